// TfrmPesagem: the queue tab, the take-up of a queued truck and the ticket save ("Gravar"). The decisions
// and the table work are workflow/gravacao.h and workflow/fila.h; this file reads and writes widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QVBoxLayout>

#include "data/seams/clock.h"
#include "data/tdm.h"
#include "ticket/abafila.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"
#include "workflow/acoespesagem.h"
#include "workflow/diariogravacao.h"
#include "workflow/fila.h"
#include "workflow/janelapesagemdados.h"
#include "workflow/receber.h"

using namespace qx;

// Handles saving a weighing ticket, deleting it, and taking a queued truck from the queue tab into
// the weighing form. iniciaGravacao builds the shared Gravacao state (actions, journal, queue
// tab), and every other method here dereferences it, so it must run first. On "Gravar",
// btnGravarClick waits for a stable scale weight, turns the widgets into a FormularioGravacao,
// passes it to a fresh GravacaoPesagem and applies the returned outcome through aplicaDesfecho.
// PesquisaGridConsulta loads the selected queue entry, asks whether to continue, and sets edit
// rights, focus and the DaFila mode. The flags CodigoFilaAtual, VindoDaFila, EmEdicao and m_modo
// are set on take-up and cleared when a save finishes.
struct TfrmPesagem::Gravacao {
    // Fallback actions, so acoes is never null even before setAcoesPesagem is called.
    AcoesPesagem semAcoes;
    // Points into this same object, so a copy of Gravacao would still point at the original's
    // semAcoes; the struct is reached only through the shared_ptr.
    AcoesPesagem* acoes = &semAcoes;
    // Owned here; each GravacaoPesagem only borrows it through a raw pointer for one call.
    std::unique_ptr<DiarioGravacao> diario;
    // Non-owning: once added to tsFila's layout, the widget is owned by that Qt parent.
    AbaFila* aba = nullptr;
};

namespace {
// Leading and trailing spaces are dropped; empty or malformed text gives an invalid (null) QDate
// rather than an error.
QDate dataDe(const QString& texto) {
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}
}  // namespace

void TfrmPesagem::iniciaGravacao() {
    m_gravacao = std::make_shared<Gravacao>();
    // One journal file per station, placed by the path of the station's ini file.
    m_gravacao->diario =
        std::make_unique<DiarioGravacao>(DiarioGravacao::arquivoDaEstacao(m_dm.ini().path()));
    auto* aba = new AbaFila(m_dm, m_dialogs, m_ui->chkHabilitaPesquisa, m_ui->tsFila);
    m_ui->tsFila->layout()->addWidget(aba);
    m_gravacao->aba = aba;
    // The entry code carried by the signal is ignored; PesquisaGridConsulta reads the plate from
    // the tab itself, and only a double-click marks the take-up as coming from the queue.
    connect(aba, &AbaFila::tomada, this, [this](const QString&, bool duplo) { PesquisaGridConsulta(duplo); });
    // The lambda reads m_gravacao->acoes at call time, so actions set later by setAcoesPesagem
    // still take effect.
    connect(aba, &AbaFila::ordemCarregamento, this,
            [this](const QString& codigo) { m_gravacao->acoes->imprimeOrdemCarregamento(codigo); });
    // Using aba as the context object drops the connection when the tab is destroyed; the queue
    // reloads only when its own tab becomes current.
    connect(m_ui->pgcPesagem, &QTabWidget::currentChanged, aba, [this, aba](int) {
        if (m_ui->pgcPesagem->currentWidget() == m_ui->tsFila) aba->recarrega();
    });
}

void TfrmPesagem::setAcoesPesagem(AcoesPesagem* acoes) {
    // Passing null restores the do-nothing fallback instead of leaving a dangling pointer.
    m_gravacao->acoes = acoes ? acoes : &m_gravacao->semAcoes;
}

AbaFila* TfrmPesagem::abaFila() const { return m_gravacao->aba; }

// Turns the widget texts into typed values for the save decision; it reads the form and changes
// nothing.
FormularioGravacao TfrmPesagem::formularioGravacao() const {
    const FormularioPesagem j = formulario();
    FormularioGravacao f;
    f.tipo = j.tipo;
    // Clamps the selector to 0..3, so -1 becomes 0 and 5 becomes 3 before the cast to
    // FormaPesagem.
    f.forma = FormaPesagem(std::clamp(seletor(), 0, 3));
    f.tara = pesoDeTexto(j.tara);
    f.bruto = pesoDeTexto(j.bruto);
    // The live scale reading, kept apart from the tare and gross typed or captured in the form.
    f.pesoAoVivo = pesoAtual();
    f.status = j.status;
    f.taraFixa = taraFixaMarcada();
    f.data = dataDe(j.data);
    f.numeroTicket = j.numeroTicket;
    f.placa = j.placa;
    f.ufPlaca = j.ufPlaca;
    f.placa2 = j.placa2;
    f.ufPlaca2 = j.ufPlaca2;
    f.placa3 = j.placa3;
    f.ufPlaca3 = j.ufPlaca3;
    f.produto = j.produto;
    f.cliente = j.cliente;
    f.fornecedor = j.fornecedor;
    f.transportadora = j.transportadora;
    f.pesoMaxTransportador = numero(j.pesoMaximo);
    f.motorista = j.motorista;
    f.obs = j.obs;
    f.especie = j.especie;
    f.qtdEspecie = j.quantidade;
    f.silo = j.silo;
    f.siloVisivel = j.siloVisivel;
    f.receberHabilitado = m_ui->grpReceber->isEnabled();
    f.vencimento = dataDe(j.vencimento);
    f.valorUnitario = numero(j.valorUnitario);
    f.quantidade = numero(j.quantidade);
    // Strips the currency sign before parsing, so "R$ 1.234,50" reaches numero as "1.234,50".
    f.valorTitulo = numero(QString(j.valorTitulo).remove(QStringLiteral("R$")).trimmed());
    // A blank document type leaves codDoc at its default instead of setting an empty string.
    if (!j.tipoDocumento.trimmed().isEmpty()) f.codDoc = j.tipoDocumento.trimmed();
    f.alterando = m_modo == ModoPesagem::Alterando;
    f.codigoFilaAtual = CodigoFilaAtual;
    f.vindoDaFila = VindoDaFila;
    return f;
}

// Maps a focus request to its editor; Nenhum leaves alvo null, so nothing moves.
void TfrmPesagem::focaCampo(FocoPesagem foco) {
    Ui::TfrmPesagem& u = *m_ui;
    QWidget* alvo = nullptr;
    switch (foco) {
        case FocoPesagem::Placa:
            alvo = u.edtPlaca;
            break;
        case FocoPesagem::Produto:
            alvo = u.edtProduto;
            break;
        case FocoPesagem::Silo:
            alvo = u.edtSilo;
            break;
        case FocoPesagem::Acoplamento1:
            alvo = u.edtPlaca2;
            break;
        case FocoPesagem::Acoplamento2:
            alvo = u.edtPlaca3;
            break;
        case FocoPesagem::Cliente:
            alvo = u.edtCliente;
            break;
        case FocoPesagem::Vencimento:
            alvo = u.edtVencimento;
            break;
        case FocoPesagem::ValorUnitario:
            alvo = u.edtValorUnitario;
            break;
        case FocoPesagem::Quantidade:
            alvo = u.edtQuantidade;
            break;
        case FocoPesagem::Tara:
            alvo = u.EvNumEdTara;
            break;
        case FocoPesagem::Bruto:
            alvo = u.EvNumEdPBruto;
            break;
        case FocoPesagem::FormaPesagem:
            alvo = u.cbbComboBPesagem;
            break;
        case FocoPesagem::Especie:
            alvo = u.cbbComboBEspecie;
            break;
        case FocoPesagem::Nenhum:
            break;
    }
    // A disabled field is never focused, so a request for a field that is switched off is ignored.
    if (alvo && alvo->isEnabled()) alvo->setFocus();
}

// Three endings are handled: Parou keeps the form in edit, while Alterou and Concluiu reset the
// window to navigation.
void TfrmPesagem::aplicaDesfecho(const DesfechoGravacao& d) {
    const FormularioGravacao& f = d.formulario;
    if (d.fim == DesfechoGravacao::Fim::Parou) {
        // The weights the decision took from the scale stay in the form for the next press.
        setValorTara(f.tara);
        setValorBruto(f.bruto);
        focaCampo(d.foco);
        return;
    }
    // AlteraPesagem posts the altered row and takes the weight road up again when it is down.
    if (d.fim == DesfechoGravacao::Fim::Alterou && m_balanca->BalancaConectada == 0)
        m_balanca->ConectaBalanca();
    // Clearing the queue take-up state here stops the next plate exit or save from seeing the
    // previous truck's queue code.
    EmEdicao = false;
    CodigoFilaAtual.clear();
    VindoDaFila = false;
    m_modo = ModoPesagem::Navegando;
    // Releases the record locks held on the weighing table during editing.
    m_dm.tbPesagem.unlockAll();
    HabilitaIdentificacao(false);
    HabilitaEdicao(false);
    setTaraEditavel(false);
    setBrutoEditavel(false);
    // Only a finished weighing zeroes the live display and hides the estimated load and
    // fixed-price controls; an alteration leaves them as they are.
    if (d.fim == DesfechoGravacao::Fim::Concluiu) {
        escrevePesoAtual(QStringLiteral("000000"));
        m_ui->lblCargaEstimada->setVisible(false);
        m_ui->chkPrecoFixo->setChecked(false);
        m_ui->chkPrecoFixo->setVisible(false);
    }
    posicionaAposGravar();
    // Undoes any form of weighing chosen for this ticket and goes back to the configured one.
    m_balanca->FormaPesagem = m_balanca->formaConfigurada();
    TaraFixaPermitida = m_dm.TaraFixa;
    if (m_ui->btnIncluir->isVisible() && m_ui->btnIncluir->isEnabled()) m_ui->btnIncluir->setFocus();
    // The orders tab is hidden again; mudancaEditor shows it when a client is typed.
    m_ui->pgcPesagem->setTabVisible(m_ui->pgcPesagem->indexOf(m_ui->tsPedidos), false);
    HabilitaAbas(true);
    // Reloads the queue so the entry just weighed shows its new state.
    m_gravacao->aba->recarrega();
}

void TfrmPesagem::btnGravarClick() {
    // Returns if the button is off or a stability wait is already running, so a second press
    // cannot start a nested wait.
    if (!m_ui->btnGravar->isEnabled() || m_balanca->esperandoPesoEstavel()) return;
    {
        // If the window is deleted during the wait, vivo turns null and the method leaves without
        // touching members.
        QPointer<TfrmPesagem> vivo(this);
        const bool estavel = m_balanca->esperaPesoEstavel();
        if (!vivo) return;
        if (!estavel) {
            m_dialogs.atencao(kMsgPesoNaoEstabilizou);
            return;
        }
    }
    // Built for each press, using the current actions and the station journal; its config comes
    // from the current batch, LoteAtual.
    GravacaoPesagem g(m_dm, *m_gravacao->acoes, m_gravacao->diario.get());
    g.config = GravacaoPesagem::configDe(m_dm, LoteAtual);
    aplicaDesfecho(g.btnGravarClick(formularioGravacao()));
}

// "Excluir": the ticket and its receivable as one step (or the ticket cancelled where the company keeps
// its rows).
void TfrmPesagem::excluiTicket() {
    // Only a failure shows anything here: its message is shown as a warning.
    GravacaoPesagem g(m_dm, *m_gravacao->acoes, m_gravacao->diario.get());
    if (auto r = g.excluiTicket(NumeroTicket); !r) m_dialogs.atencao(r.erro());
}

void TfrmPesagem::PesquisaGridConsulta(bool porDuploClique) {
    const QString placa = m_gravacao->aba->placaAtual();
    // With no plate selected in the queue tab, nothing happens.
    if (placa.isEmpty()) return;
    FilaPesagem fila(m_dm);
    auto naFila = fila.placaNaFila(placa);
    // Stops if the lookup failed or the plate is no longer queued.
    if (!naFila || !*naFila) return;
    const EntradaFila e = fila.entradaAtual();
    // A single take-up leaves VindoDaFila as it was; only a double-click sets it.
    if (porDuploClique) VindoDaFila = true;
    LimpaCampos();
    HabilitaIdentificacao(false);
    HabilitaEdicao(true);
    // CarregaFila: weights, species, silo, trailers and the choices of the entry.
    const CargaFila c =
        cargaFila(e, m_dm.ControleSilo, m_balanca->BalancaConectada != 0, m_balanca->FormaPesagem);
    CodigoFilaAtual = e.codigo;
    FormularioPesagem f = formulario();
    f.data = e.data.toString(QStringLiteral("dd/MM/yyyy"));
    f.hora = e.hora;
    f.tipo = e.tipoCarga;
    f.status = statusDaPosicao(c.status);
    // The product code is right-justified to TamItem with spaces, e.g. "12" with TamItem 5 becomes
    // "   12", as stored codes are padded.
    f.produto = e.codProduto.trimmed().rightJustified(m_dm.TamItem, QLatin1Char(' '));
    f.descricaoProduto = m_nomes->descricaoProduto(f.produto);
    f.placa = e.placa;
    f.placa2 = e.placa2;
    f.ufPlaca2 = e.ufPlaca2;
    f.placa3 = e.placa3;
    f.ufPlaca3 = e.ufPlaca3;
    f.obs = e.obs;
    f.tara = textoPeso(e.tara);
    f.bruto = textoPeso(e.pesoBruto);
    f.liquido = textoPeso(e.pesoLiquido);
    f.especie = e.especie;
    f.quantidade = e.qtdEspecie;
    // A silo code of 0 means none; the silo also stays blank when silo control is off.
    f.silo = m_dm.ControleSilo && e.codSilo ? QString::number(e.codSilo) : QString();
    f.descricaoSilo = f.silo.isEmpty() ? QString() : m_nomes->descricaoSilo(e.codSilo);
    // The silo is shown only for load type 0, even when cargaFila allows it.
    f.siloVisivel = c.siloVisivel && e.tipoCarga == 0;
    aplicaFormulario(f);
    // Driver, plate state and the parties with their names: the plate entry's reading of a queue entry.
    aplicaAlteracoes(m_entrada->preencheDaFila(e));
    escrevePesoAtual(QStringLiteral("000000"));
    setSeletor(int(c.forma));
    m_ui->pgcPesagem->setCurrentWidget(m_ui->tsPesagem);
    // Declining leaves the entry shown read-only, with Alterar and Excluir enabled, and clears the
    // take-up state so nothing is tied to the queue.
    if (!m_dialogs.confirma(QStringLiteral("Deseja continuar a Pesagem?"))) {
        m_ui->btnGravar->setEnabled(false);
        m_ui->BtnCancelar->setEnabled(false);
        m_ui->btnAlterar->setEnabled(true);
        m_ui->BtnExcluir->setEnabled(true);
        MostraPesagem();
        HabilitaIdentificacao(false);
        HabilitaEdicao(false);
        VindoDaFila = false;
        CodigoFilaAtual.clear();
        return;
    }
    HabilitaIdentificacao(true);
    // In a manual take-up profile, tare and gross open only when the selector is manual; focus
    // goes to tare for load type 1 and to gross otherwise.
    if (m_balanca->perfil().tomadaManual) {
        if (seletor() == SelManual) {
            setTaraEditavel(true);
            setBrutoEditavel(true);
            focaCampo(e.tipoCarga == 1 ? FocoPesagem::Tara : FocoPesagem::Bruto);
        }
    } else {
        // Replays the type click so the entry's type rules are applied, then focuses the first
        // weight left editable.
        cbbComboBTPCargaClick();
        const auto editavel = [](const QLineEdit* p) { return p->isEnabled() && !p->isReadOnly(); };
        if (editavel(m_ui->EvNumEdTara))
            focaCampo(FocoPesagem::Tara);
        else if (editavel(m_ui->EvNumEdPBruto))
            focaCampo(FocoPesagem::Bruto);
    }
    ConfiguraBotoes(1);
    m_ui->edtPlaca->setReadOnly(true);
    // The receivable group is set up only for Ticket-type entries.
    if (e.tipoCarga == int(TipoPesagem::Ticket)) EnabledReceber();
    // With invoice weighing (BalancaNF) or status 1, only the party of the load's side is locked;
    // otherwise identity fields and both weights are locked.
    if (m_dm.BalancaNF || c.status == 1) {
        if (e.tipoCarga == 0) m_ui->edtFornecedor->setEnabled(false);
        if (e.tipoCarga == 1) m_ui->edtCliente->setEnabled(false);
    } else {
        for (QWidget* w :
             {static_cast<QWidget*>(m_ui->edtProduto), static_cast<QWidget*>(m_ui->edtFornecedor),
              static_cast<QWidget*>(m_ui->edtCliente), static_cast<QWidget*>(m_ui->edtTransportadora),
              static_cast<QWidget*>(m_ui->cbbComboBTPCarga), static_cast<QWidget*>(m_ui->edtHora)})
            w->setEnabled(false);
        setTaraEditavel(false);
        setBrutoEditavel(false);
    }
    m_balanca->cbbComboBPesagemExit();
    ProximoTicket();
    EmEdicao = true;
    // The DaFila mode and EmEdicao stay until aplicaDesfecho or a cancel resets them.
    m_modo = ModoPesagem::DaFila;
    if (seletor() == SelAutomatica || seletor() == SelSocket) m_ui->cbbComboBEspecie->setFocus();
    HabilitaAbas(false);
}
