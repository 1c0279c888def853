/*
 * Runs the monthly general movement report from its window and keeps each run's work table until
 * the next run or the close. The constructor resets both combos, binds the period pair and the
 * product range, and binds the code range through cbbMovimentoChange, which the movement combo
 * then calls on every change. btnVisualizarClick checks the typed period and runs executaMovMensal
 * inside executa. It then keeps the returned table in m_tabela and previews the rows.
 * aoFecharJanela removes that table and closes the client table.
 */
#include "reports/ui/tfrmmovmensal.h"

#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "reports/relmovimento.h"
#include "search/configurapesquisas.h"
#include "ui/tconfiguraeditdata.h"
#include "ui_tfrmmovmensal.h"

using qx::relatorios::TipoRelatorio;
using qx::sql::MovimentoPor;

TfrmMovMensal::TfrmMovMensal(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida,
                             QWidget* parent)
    : JanelaRelatorio(dm, dialogs, saida, parent),
      m_ui(std::make_unique<Ui::TfrmMovMensal>()),
      m_query(dm.AdsConnection1()) {
    m_ui->setupUi(this);
    setFixedSize(440, 400);
    preparaBotoes(m_ui->btnVisualizar, m_ui->btnFechar);
    m_ui->cbbTipo->setCurrentIndex(0);
    m_ui->cbbMovimento->setCurrentIndex(0);
    m_periodo = new TconfiguraEditData(m_ui->edtDataIni, m_ui->edtDataFim, dialogs, dm.clock(), this);
    const qx::ContextoPesquisa ctx = qx::contextoDe(dm, this);
    TconfiguraPesquisas::produtos(ctx, m_ui->edtProdIni, m_ui->edtProdFim, &m_query, dm.TamItem);
    // This is run once by hand for index 0, because the connect below only reacts to later
    // changes; it binds the code range and sets its visibility for the starting choice.
    cbbMovimentoChange(0);
    connect(m_ui->cbbMovimento, &QComboBox::currentIndexChanged, this, &TfrmMovMensal::cbbMovimentoChange);
    connect(m_ui->btnVisualizar, &QPushButton::clicked, this, &TfrmMovMensal::btnVisualizarClick);
    m_ui->cbbTipo->setFocus();
}

TfrmMovMensal::~TfrmMovMensal() = default;

void TfrmMovMensal::cbbMovimentoChange(int indice) {
    // Each binding replaces the previous one.
    delete m_pesquisaCodigo;
    m_pesquisaCodigo = nullptr;
    const auto por = MovimentoPor(indice);
    // Client and supplier both use the code range; only Produto hides it and leaves
    // m_pesquisaCodigo null.
    const bool codigo = por != MovimentoPor::Produto;
    for (QWidget* w : {static_cast<QWidget*>(m_ui->lblCodIni), static_cast<QWidget*>(m_ui->edtCodIni),
                       static_cast<QWidget*>(m_ui->lblCodFim), static_cast<QWidget*>(m_ui->edtCodFim)})
        w->setVisible(codigo);
    // Returning here leaves the range unbound, which is why pesquisaCodigo() returns null under
    // Produto.
    if (!codigo) return;
    const qx::ContextoPesquisa ctx = qx::contextoDe(m_dm, this);
    m_pesquisaCodigo =
        por == MovimentoPor::Cliente
            ? TconfiguraPesquisas::clientes(ctx, m_ui->edtCodIni, m_ui->edtCodFim, &m_query)
            : TconfiguraPesquisas::fornecedores(ctx, m_ui->edtCodIni, m_ui->edtCodFim, &m_query);
}

qx::relatorios::SelecaoMovMensal TfrmMovMensal::selecao() const {
    qx::relatorios::SelecaoMovMensal s;
    s.tipo = TipoRelatorio(m_ui->cbbTipo->currentIndex());
    s.por = MovimentoPor(m_ui->cbbMovimento->currentIndex());
    s.dataInicial = m_periodo->textoInicio();
    s.dataFinal = m_periodo->textoFim();
    s.produtoInicial = m_ui->edtProdIni->text();
    s.produtoFinal = m_ui->edtProdFim->text();
    // Under Produto the code fields of s stay default-built, so text left in the hidden editors
    // never reaches the run.
    if (s.por != MovimentoPor::Produto) {
        s.codigoInicial = m_ui->edtCodIni->text();
        s.codigoFinal = m_ui->edtCodFim->text();
    }
    s.somenteCanceladas = m_ui->chkCanceladas->isChecked();
    return s;
}

void TfrmMovMensal::btnVisualizarClick() {
    const qx::relatorios::SelecaoMovMensal s = selecao();
    // A period that fails to read shows its own message and nothing runs; the previous run's table
    // is still kept in that case, because the reset comes after this check.
    if (const auto p = qx::relatorios::periodoDigitado(s.dataInicial, s.dataFinal); !p) {
        m_dialogs.informacao(p.erro());
        return;
    }
    m_tabela.reset();  // the last run's table goes before the next is made
    // The run's result leaves the callback through this optional, which the lines below read.
    std::optional<qx::Resultado<qx::relatorios::ExecucaoMovMensal>> r;
    executa([&](qx::Progresso& p) {
        r.emplace(qx::relatorios::executaMovMensal(m_dm, s, p, m_pastaTemporaria));
    });
    if (!*r) {
        m_dialogs.erro(r->erro());
        return;
    }
    // A cancelled run's table is never moved into m_tabela, so after a cancel the window holds no
    // table.
    if ((*r)->cancelada) return;
    // The table is kept even when no rows came back, so that the next run or aoFecharJanela still
    // removes it.
    m_tabela = std::move((*r)->tabela);
    if ((*r)->linhas.isEmpty()) {
        m_dialogs.informacao(qx::relatorios::kNenhumRegistro);
        return;
    }
    // The rows are moved into the layout, since r is not read again after this line.
    visualiza(qx::rel::relatorioMovMensal(std::move((*r)->linhas), s.tipo, s.por, (*r)->variaveis,
                                          m_dm.clock().now().date()));
}

void TfrmMovMensal::aoFecharJanela() {
    // The client table is closed on every close, whether or not this window opened it.
    m_dm.tbCliente.close();
    // A failed remove() only shows a message; the pointer is reset anyway, so a later close does
    // not try to remove the same table again.
    if (m_tabela && !m_tabela->remove()) m_dialogs.erro(QStringLiteral("Erro na exclusão da tabela!"));
    m_tabela.reset();
}
