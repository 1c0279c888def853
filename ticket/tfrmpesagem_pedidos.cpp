// TfrmPesagem: the orders tab, "Gerar Nota" and the query tab. The decisions and the table work are
// workflow/pedidos.h and workflow/consultapesagem.h; the tabs' widgets are abapedidos.h and abaconsulta.h;
// this file wires them to the window.
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "data/tdm.h"
#include "ticket/abaconsulta.h"
#include "ticket/abapedidos.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"
#include "workflow/janelapesagemdados.h"

using namespace qx;

// Builds the orders and query tabs, puts them into the window's tab pages and turns their signals
// into window actions. The Pedidos state lives in a shared_ptr created by iniciaPedidos, which
// must run before the getters and note actions that dereference it. A tab-change handler remembers
// the previous tab, so leaving the query tab refreshes the weighing view, entering it reloads the
// grid, and entering orders loads the current client's orders.
struct TfrmPesagem::Pedidos {
    AbaPedidos* pedidos = nullptr;
    AbaConsulta* consulta = nullptr;
    // Copied from the options once; both note paths use this copy.
    LancaErp erp;
    // The previous current tab, needed to notice when the query tab is left.
    QWidget* abaAnterior = nullptr;
};

void TfrmPesagem::iniciaPedidos(const OpcoesPesagem& opcoes) {
    m_pedidos = std::make_shared<Pedidos>();
    m_pedidos->erp = opcoes.erp;
    auto* pedidos = new AbaPedidos(m_ui->tsPedidos);
    m_ui->tsPedidos->layout()->addWidget(pedidos);
    m_pedidos->pedidos = pedidos;
    connect(pedidos, &AbaPedidos::tomado, this, [this](const LinhaPedido& l) { tomaProdutoPedido(l); });

    auto* consulta = new AbaConsulta(m_dm, m_dm.tbPesagem, m_ui->tsConsulta);
    m_ui->tsConsulta->layout()->addWidget(consulta);
    m_pedidos->consulta = consulta;
    connect(consulta, &AbaConsulta::mostrar, this, [this] { ConsultaGridPesquisa(); });
    connect(consulta, &AbaConsulta::duploClique, this, [this] { mostraAba(m_ui->tsPesagem); });
    connect(consulta, &AbaConsulta::pesquisou, this, [this] { atualizaVistaAposMover(); });
    // The order matters: the chosen record is shown, the view is refreshed, the delete runs on it,
    // and then the grid reloads.
    connect(consulta, &AbaConsulta::excluir, this, [this, consulta] {
        MostraPesagem();
        atualizaVistaAposMover();
        BtnExcluirClick();
        consulta->recarrega();
    });

    // tbsPedidosShow, tbs3Show, and leaving the query tab (tbs3Exit).
    m_pedidos->abaAnterior = m_ui->pgcPesagem->currentWidget();
    connect(m_ui->pgcPesagem, &QTabWidget::currentChanged, this, [this](int i) {
        if (!m_pedidos) return;  // the window is being taken down
        QWidget* aba = m_ui->pgcPesagem->widget(i);
        QWidget* anterior = m_pedidos->abaAnterior;
        m_pedidos->abaAnterior = aba;
        // Leaving the query tab for any other tab runs ConsultaGridPesquisa, which disconnects the
        // scale.
        if (anterior == m_ui->tsConsulta && aba != m_ui->tsConsulta) ConsultaGridPesquisa();
        if (aba == m_ui->tsConsulta) m_pedidos->consulta->mostra();
        // A load failure is only shown as a warning; the tab stays open.
        if (aba == m_ui->tsPedidos)
            if (const Sucesso r = m_pedidos->pedidos->carrega(m_dm, m_ui->edtCliente->text()); !r)
                m_dialogs.atencao(r.erro());
    });

    // Exposes the note action as a callback for callers outside this file.
    geraNota = [this] { btnGeraNotaClick(); };
}

AbaPedidos* TfrmPesagem::abaPedidos() const { return m_pedidos->pedidos; }
AbaConsulta* TfrmPesagem::abaConsulta() const { return m_pedidos->consulta; }

// Returns true when the Enter key was used here, so the window's Enter-as-Tab is skipped.
bool TfrmPesagem::enterNasAbas(QObject* obj) {
    if (!m_pedidos) return false;
    // Enter-as-Tab is off on the filter selector and the grids: they have their own Enter.
    if (obj == m_pedidos->consulta->filtro()) {
        m_pedidos->consulta->enterFiltro();
        return true;
    }
    if (obj == m_pedidos->consulta->grade()) {
        m_pedidos->consulta->enterGrade();
        return true;
    }
    if (obj == m_pedidos->pedidos->grade()) {
        QTableView* g = m_pedidos->pedidos->grade();
        // No current row gives row -1, and then linha returns null, so Enter does nothing but is
        // still consumed.
        if (const LinhaPedido* l = m_pedidos->pedidos->modelo().linha(g->currentIndex().row()))
            tomaProdutoPedido(*l);
        return true;
    }
    return false;
}

void TfrmPesagem::tomaProdutoPedido(const LinhaPedido& l) {
    m_ui->edtProduto->setText(l.produto);
    mostraAba(m_ui->tsPesagem);
    const Resultado<QString> descricao = descricaoProdutoPedido(m_dm, l.produto);
    // On failure the warning is shown and the description is cleared instead of keeping an old
    // text.
    if (!descricao) m_dialogs.atencao(descricao.erro());
    m_ui->edtDescricaoProduto->setText(descricao.valorOu(QString()));
    m_ui->edtProduto->setFocus();
}

void TfrmPesagem::btnGeraNotaClick() {
    const FormularioPesagem f = formulario();
    // The note decision gets status, save state, type, whether a row is shown and the ticket
    // number.
    const EstadoNota e{f.status, gravarHabilitado(), f.tipo, m_vista->temLinha(),
                       m_ui->edtNumeroTicket->text()};
    (void)qx::geraNota(e, m_dialogs, m_pedidos->erp);
}

// Any result of the call is discarded.
void TfrmPesagem::geraNotaGravada(const QString& ticket) { (void)chamaNotaFiscal(ticket, m_pedidos->erp); }

void TfrmPesagem::ConsultaGridPesquisa() {
    // Disconnects the scale and shows the selector as disconnected before showing the record.
    m_balanca->DesconectaBalanca();
    m_ui->cbbComboBPesagem->setCurrentIndex(SelDesconectado);
    HabilitaIdentificacao(false);
    MostraPesagem();
    atualizaVistaAposMover();
}
