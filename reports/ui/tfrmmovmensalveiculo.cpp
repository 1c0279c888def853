/*
 * Builds both vehicle movement windows from one class. The public constructor makes the supplier
 * window. The protected one, used by TfrmRelMovMensVeicCliente, passes porCliente to make the
 * client window. monta runs after setupUi: for clients it changes the title and captions and hides
 * the grouping, then it binds the period, code range, product range and plates. selecao,
 * btnVisualizarClick and aoFecharJanela branch on m_porCliente in the same way. btnVisualizarClick
 * checks the selection, runs executaMovVeiculo inside executa and previews the rows.
 */
#include "reports/ui/tfrmmovmensalveiculo.h"

#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "reports/relmovimento.h"
#include "search/configurapesquisas.h"
#include "ui/tconfiguraeditdata.h"
#include "ui_tfrmmovmensalveiculo.h"

using qx::relatorios::TipoRelatorio;

TfrmMovMensalVeiculo::TfrmMovMensalVeiculo(qx::TDM& dm, qx::OperatorDialogs& dialogs,
                                           qx::rel::SaidaRelatorio* saida, QWidget* parent)
    : TfrmMovMensalVeiculo(dm, dialogs, saida, parent, false) {}

TfrmMovMensalVeiculo::TfrmMovMensalVeiculo(qx::TDM& dm, qx::OperatorDialogs& dialogs,
                                           qx::rel::SaidaRelatorio* saida, QWidget* parent, bool porCliente)
    : JanelaRelatorio(dm, dialogs, saida, parent),
      m_porCliente(porCliente),
      m_ui(std::make_unique<Ui::TfrmMovMensalVeiculo>()),
      m_query(dm.AdsConnection1()) {
    m_ui->setupUi(this);
    monta();
}

TfrmMovMensalVeiculo::~TfrmMovMensalVeiculo() = default;

void TfrmMovMensalVeiculo::monta() {
    if (m_porCliente) {
        setWindowTitle(QStringLiteral("Movimentação Mensal de Veículos/Cliente"));
        m_ui->lblCodIni->setText(QStringLiteral("Cliente Inicial (F8):"));
        m_ui->lblCodFim->setText(QStringLiteral("Cliente Final (F8):"));
        // The client window always groups by plate, as selecao fixes, so the grouping choice is
        // hidden instead of being left open to pick.
        m_ui->lblAgrupa->hide();
        m_ui->cbbAgrupa->hide();
    }
    preparaBotoes(m_ui->btnVisualizar, m_ui->btnFechar);
    // The current month first; the period pair's own defaults then apply.
    const QDate hoje = m_dm.clock().now().date();
    m_ui->edtDataIni->setText(qx::textoData(QDate(hoje.year(), hoje.month(), 1)));
    m_ui->edtDataFim->setText(qx::textoData(qx::fimDoMes(hoje)));
    m_periodo = new TconfiguraEditData(m_ui->edtDataIni, m_ui->edtDataFim, m_dialogs, m_dm.clock(), this);
    const qx::ContextoPesquisa ctx = qx::contextoDe(m_dm, this);
    // The binding returned here is not kept: it is made once, because a window's kind never
    // changes.
    if (m_porCliente)
        TconfiguraPesquisas::clientes(ctx, m_ui->edtCodIni, m_ui->edtCodFim, &m_query);
    else
        TconfiguraPesquisas::fornecedores(ctx, m_ui->edtCodIni, m_ui->edtCodFim, &m_query);
    TconfiguraPesquisas::produtos(ctx, m_ui->edtProdIni, m_ui->edtProdFim, &m_query, m_dm.TamItem);
    preparaPlacas(m_ui->cbbPlaca);
    connect(m_ui->btnVisualizar, &QPushButton::clicked, this, &TfrmMovMensalVeiculo::btnVisualizarClick);
    m_ui->cbbTipo->setFocus();
}

qx::relatorios::SelecaoMovVeiculo TfrmMovMensalVeiculo::selecao() const {
    qx::relatorios::SelecaoMovVeiculo s;
    s.porCliente = m_porCliente;
    s.tipo = TipoRelatorio(m_ui->cbbTipo->currentIndex());
    // For the supplier window the grouping combo index is cast straight to AgrupaVeiculo, so the
    // combo's item order must match the enum; the client window ignores the hidden combo.
    s.agrupa = m_porCliente ? qx::sql::AgrupaVeiculo::Placa
                            : qx::sql::AgrupaVeiculo(m_ui->cbbAgrupa->currentIndex());
    s.dataInicial = m_periodo->textoInicio();
    s.dataFinal = m_periodo->textoFim();
    s.codigoInicial = m_ui->edtCodIni->text();
    s.codigoFinal = m_ui->edtCodFim->text();
    s.produtoInicial = m_ui->edtProdIni->text();
    s.produtoFinal = m_ui->edtProdFim->text();
    s.placa = m_ui->cbbPlaca->currentText();
    s.toneladas = m_ui->chkToneladas->isChecked();
    return s;
}

void TfrmMovMensalVeiculo::btnVisualizarClick() {
    const qx::relatorios::SelecaoMovVeiculo s = selecao();
    // Only the client window runs the interval checks, and they come before the period check, so
    // their message is the one shown when both would fail.
    if (m_porCliente)
        if (const auto erro = qx::relatorios::verificaMovVeiculoCliente(s)) {
            m_dialogs.informacao(*erro);
            return;
        }
    if (const auto p = qx::relatorios::periodoDigitado(s.dataInicial, s.dataFinal); !p) {
        m_dialogs.informacao(p.erro());
        return;
    }
    std::optional<qx::Resultado<qx::relatorios::ExecucaoMovVeiculo>> r;
    executa([&](qx::Progresso& p) { r.emplace(qx::relatorios::executaMovVeiculo(m_dm, s, p)); });
    if (!*r) {
        m_dialogs.erro(r->erro());
        return;
    }
    // A cancelled run shows nothing and an empty one shows the no-records notice; only a run with
    // rows reaches visualiza.
    if ((*r)->cancelada) return;
    if ((*r)->linhas.isEmpty()) {
        m_dialogs.informacao(qx::relatorios::kNenhumRegistro);
        return;
    }
    // The date given to the layout is the clock's current date, read after the run has finished.
    visualiza(qx::rel::relatorioMovVeiculo((*r)->linhas, s, (*r)->variaveis, m_dm.clock().now().date()));
}

void TfrmMovMensalVeiculo::aoFecharJanela() {
    // Only the supplier window closes the client table here; the client window does not close it.
    if (!m_porCliente) m_dm.tbCliente.close();
}

// This only passes porCliente as true; every difference in behaviour comes from the base class's
// branches on that flag.
TfrmRelMovMensVeicCliente::TfrmRelMovMensVeicCliente(qx::TDM& dm, qx::OperatorDialogs& dialogs,
                                                     qx::rel::SaidaRelatorio* saida, QWidget* parent)
    : TfrmMovMensalVeiculo(dm, dialogs, saida, parent, true) {}
