/*
 * Builds the daily movements report window and turns its fields into the selection for that
 * report. The constructor opens whichever of the party, item and company tables it finds closed,
 * puts the current month in the period pair and binds the product range search. It then binds the
 * party range through cbbTipoChange, which the type combo also calls on every change. Because
 * selecao reads that same combo, the party range and the report type stay in step. aoFecharJanela
 * closes only the tables the constructor opened, and the destructor calls it as well.
 */
#include "reports/ui/tfrmmovimentacoes.h"

#include "data/seams/clock.h"
#include "data/tdm.h"
#include "reports/relatoriosdiarios.h"
#include "search/configurapesquisas.h"
#include "ui/tconfiguraeditdata.h"
#include "ui_tfrmmovimentacoes.h"

using qx::sql::TipoMovimento;

TfrmMovimentacoes::TfrmMovimentacoes(qx::TDM& dm, qx::OperatorDialogs& dialogs,
                                     qx::rel::SaidaRelatorio* saida, QWidget* parent)
    : JanelaRelatorio(dm, dialogs, saida, parent),
      m_ui(std::make_unique<Ui::TfrmMovimentacoes>()),
      m_query(dm.AdsConnection1()) {
    m_ui->setupUi(this);
    // The parties, items and company the report names are opened with the window (each in the order its
    // table takes on opening); the ones it opened are closed with it, so that no file stays held after.
    for (qx::DbfTable* t : {&dm.tbCliente, &dm.tbFornecedor, &dm.tbProduto, &dm.tbEmpresa})
        if (!t->isOpen() && t->open()) m_abertas.append(t);
    preparaBotoes(m_ui->btnVisualizar, m_ui->btnFechar);
    const QDate hoje = dm.clock().now().date();
    // The current month: on the 17th of a 30-day month the pair starts at day 1 and ends at day
    // 30.
    m_ui->edtDataIni->setText(qx::textoData(QDate(hoje.year(), hoje.month(), 1)));
    m_ui->edtDataFim->setText(qx::textoData(qx::fimDoMes(hoje)));
    m_periodo = new TconfiguraEditData(m_ui->edtDataIni, m_ui->edtDataFim, dialogs, dm.clock(), this);
    TconfiguraPesquisas::produtos(qx::contextoDe(dm, this), m_ui->edtProdIni, m_ui->edtProdFim, &m_query,
                                  dm.TamItem);
    // This is called once by hand for the starting index, because connecting alone emits nothing
    // until the index changes; without it the party captions and search would be missing at first.
    cbbTipoChange(0);
    connect(m_ui->cbbTipo, &QComboBox::currentIndexChanged, this, &TfrmMovimentacoes::cbbTipoChange);
    connect(m_ui->btnVisualizar, &QPushButton::clicked, this, &TfrmMovimentacoes::btnVisualizarClick);
    m_ui->cbbTipo->setFocus();
}

// aoFecharJanela clears the list it walks, so when the destructor runs it after an earlier call,
// no table is closed twice.
TfrmMovimentacoes::~TfrmMovimentacoes() { aoFecharJanela(); }

void TfrmMovimentacoes::aoFecharJanela() {
    for (qx::DbfTable* t : m_abertas) t->close();
    m_abertas.clear();
}

void TfrmMovimentacoes::cbbTipoChange(int indice) {
    delete m_pesquisaParte;  // each binding replaces the previous one
    m_pesquisaParte = nullptr;
    // The codes typed so far belong to the other table, so the range is emptied before the new
    // binding is made.
    m_ui->edtParteIni->clear();
    m_ui->edtParteFim->clear();
    const qx::ContextoPesquisa ctx = qx::contextoDe(m_dm, this);
    // The combo index is cast straight to TipoMovimento, so the combo's item order must match the
    // enum's order; every index other than Entrada binds clients.
    if (TipoMovimento(indice) == TipoMovimento::Entrada) {
        m_ui->lblParteIni->setText(QStringLiteral("Fornecedor Inicial (F8):"));
        m_ui->lblParteFim->setText(QStringLiteral("Fornecedor Final (F8):"));
        m_pesquisaParte =
            TconfiguraPesquisas::fornecedores(ctx, m_ui->edtParteIni, m_ui->edtParteFim, &m_query);
    } else {
        m_ui->lblParteIni->setText(QStringLiteral("Cliente Inicial (F8):"));
        m_ui->lblParteFim->setText(QStringLiteral("Cliente Final(F8):"));
        m_pesquisaParte = TconfiguraPesquisas::clientes(ctx, m_ui->edtParteIni, m_ui->edtParteFim, &m_query);
    }
}

qx::SelecaoMovimentacoes TfrmMovimentacoes::selecao() const {
    qx::SelecaoMovimentacoes s;
    // This uses the same index-to-enum cast as cbbTipoChange, so the report type always agrees
    // with the table the party range searches.
    s.tipo = TipoMovimento(m_ui->cbbTipo->currentIndex());
    s.parteIni = m_ui->edtParteIni->text();
    s.parteFim = m_ui->edtParteFim->text();
    s.produtoIni = m_ui->edtProdIni->text();
    s.produtoFim = m_ui->edtProdFim->text();
    s.dataIni = m_periodo->textoInicio();
    s.dataFim = m_periodo->textoFim();
    return s;
}

void TfrmMovimentacoes::btnVisualizarClick() {
    const qx::SelecaoMovimentacoes s = selecao();
    // The selection is taken before executa is called, so the lambda captures by reference a value
    // that cannot change while the report runs.
    executa([&](qx::Progresso& p) { qx::rel::visualizaMovimentacoes(m_dm, saida(), s, p); });
}
