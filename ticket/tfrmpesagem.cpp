/*
 * Builds and drives the weighing dialog. The constructor creates the scale road (BalancaPesagem),
 * the queue source, the ticket view and the name lookups. It then wires editors, buttons, plate,
 * save, actions and orders, and finishes with criaJanela, which sets the start state. Keys pass
 * through three layers: event claims the window's shortcut keys through ShortcutOverride,
 * eventFilter on every child sends them to trataTecla, and keyPressEvent falls back to the same
 * method. Closing runs podeFechar and then fecha, which m_fechada lets run only once. The last
 * part is the panel the scale road uses: caixaPesos and telaTerminal read a snapshot of the
 * editors, and aplicaPesos and aplicaTerminal write only the fields a change carries.
 */
#include "ticket/tfrmpesagem.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCompleter>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QStyle>

#include "data/dbftable.h"
#include "data/seams/clock.h"
#include "data/tdm.h"
#include "scale/dispositivosbalanca.h"
#include "scale/protocolos.h"
#include "ticket/acoesjanela.h"
#include "ui_tfrmpesagem.h"
#include "workflow/janelapesagemdados.h"
#include "workflow/janelapesagemterminal.h"

using namespace qx;

TfrmPesagem::TfrmPesagem(TDM& dm, DispositivosBalanca& d, OperatorDialogs& dialogs, QWidget* parent,
                         OpcoesPesagem opcoes)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs), m_ui(std::make_unique<Ui::TfrmPesagem>()) {
    m_ui->setupUi(this);
    // The window is passed to the scale road in two roles, along with the devices and the dialogs.
    m_balanca = std::make_unique<BalancaPesagem>(d, *this, *this, dialogs);
    // The scale road gets the same m_locale that numero and texto use, so both sides read and
    // write numbers alike.
    m_balanca->setLocale(m_locale);
    // Without a source of its own the terminal tab reads the queue table.
    if (!opcoes.fila) m_fila = std::make_unique<FonteFilaDm>(m_dm);
    // A source given in opcoes wins; m_fila only owns the fallback.
    m_balanca->setFonteFila(opcoes.fila ? opcoes.fila : m_fila.get());
    m_vista = std::make_unique<VistaPesagem>(m_dm.tbPesagem);
    m_nomes = std::make_unique<NomesPesagemDm>(m_dm);
    // The terminal query tab stays visible only when the setting is exactly "S".
    if (d.settings().ExibirAbaTerminalConsulta != QLatin1String("S"))
        m_ui->pgcPesagem->setTabVisible(m_ui->pgcPesagem->indexOf(m_ui->tsConsultaPesoAtual), false);
    configuraEntradas();
    conectaComandos();
    iniciaPlaca();
    iniciaGravacao();
    iniciaAcoes(opcoes);
    iniciaPedidos(opcoes);
    // The window sees keys before its controls (those of the partner tabs too).
    for (QWidget* w : findChildren<QWidget*>())
        if (w->window() == this) w->installEventFilter(this);
    // criaJanela runs last, after the action hooks exist and every child already has the window's
    // event filter.
    criaJanela(opcoes);
}

// The destructor also closes; m_fechada stops a second close after closeEvent or done has run.
TfrmPesagem::~TfrmPesagem() { fecha(); }

// ---- Creation --------------------------------------------------------------------------------------------

void TfrmPesagem::criaJanela(const OpcoesPesagem& opcoes) {
    // 1. The bar.
    m_chaveLayout = opcoes.chaveLayout;
    m_ui->btnCheckList->setVisible(opcoes.checkListPermitido);
    m_ui->btnGeraNota->setVisible(m_dm.BalancaNF);
    // The width depends on which optional buttons are shown, and every push button on the first
    // tab gets that same fixed width.
    const int largura = larguraBotoes(opcoes.checkListPermitido, m_dm.BalancaNF);
    for (QPushButton* b : m_ui->tsPesagem->findChildren<QPushButton*>()) b->setFixedWidth(largura);
    m_ui->btnFechar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // 3. The weight road.
    TaraFixaPermitida = m_dm.TaraFixa;
    m_balanca->FormCreate();
    // 4. Date, plate list, species and types.
    m_ui->edtData->setText(m_dm.clock().now().date().toString(QStringLiteral("dd/MM/yyyy")));
    preencheListas();
    // 5, 6. The ticket view and its last row.
    abreVista();
    // 7.
    setTaraEditavel(false);
    setBrutoEditavel(false);
    HabilitaEdicao(false);
    m_ui->pgcPesagem->setCurrentWidget(m_ui->tsPesagem);
    m_ui->chkBitCheckBTaraFixa->setVisible(TaraFixaPermitida);
    m_ui->edtSilo->setVisible(m_dm.ControleSilo);
    m_ui->lblSilo->setVisible(m_dm.ControleSilo);
    m_ui->edtDescricaoSilo->setVisible(m_dm.ControleSilo);
    // 8. The lot, then the last ticket again.
    if (m_dm.ControleSilo) verificaLote();
    // 10.
    m_ui->pgcPesagem->setTabVisible(m_ui->pgcPesagem->indexOf(m_ui->tsFila), m_dm.FilaPesagem);
    m_ui->pgcPesagem->setTabVisible(m_ui->pgcPesagem->indexOf(m_ui->tsPedidos), false);
    m_ui->chkPrecoFixo->setVisible(false);
    m_ui->edtProduto->setMaxLength(m_dm.TamItem);
    m_ui->grpReceber->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // 12.
    VindoDaFila = false;
    FilaRecusada = false;
    // "N" is the no-print-pending value, the same one impressaoConcluida writes on success.
    ImpressaoPendente = QStringLiteral("N");
}

void TfrmPesagem::preencheListas() {
    // Plates of VEICULO in the table's order, offered while the plate is typed.
    const QStringList placas = placasVeiculos(m_dm);
    // The plate list is a snapshot taken here, so plates stored later are not offered. Model and
    // completer both belong to the window.
    auto* completer = new QCompleter(new QStringListModel(placas, this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_ui->edtPlaca->setCompleter(completer);
    m_ui->edtPlaca->setReadOnly(true);

    const ListaEspecies especies = listaEspecies(m_dm.CfgCadEsp, linhasEspecie(m_dm));
    // When listaEspecies reports avisoFixas, the operator is told before the combo is filled.
    if (especies.avisoFixas) m_dialogs.informacao(kMsgEspeciesFixas);
    m_ui->cbbComboBEspecie->clear();
    // The legend is shown and the value kept as item data; conectaComandos compares the type
    // combo's data with TipoPesagem.
    for (const ItemEspecie& i : especies.itens) m_ui->cbbComboBEspecie->addItem(i.legenda, i.valor);
    m_ui->cbbComboBTPCarga->clear();
    for (const ItemEspecie& i : listaTipos(m_dm.BalancaNF))
        m_ui->cbbComboBTPCarga->addItem(i.legenda, i.valor);
}

void TfrmPesagem::abreVista() {
    // The view opens for today's date. On failure the message carries the error text and the view
    // is closed, but its position is still read below.
    if (const Sucesso aberta = m_vista->abre(m_dm.clock().now().date()); !aberta) {
        m_dialogs.informacao(kMsgErroTabelaPesagem + aberta.erro());
        m_vista->fecha();
    }
    const PosicaoVista pos = m_vista->posicao();
    if (pos.temLinha) MostraPesagem();
    // The bar is laid out with m_semLote as it stands here; verificaLote runs later and may still
    // disable Incluir and Alterar.
    aplicaBarra(barraInicial(pos, pos.temLinha, m_semLote));
}

void TfrmPesagem::verificaLote() {
    const QDate hoje = m_dm.clock().now().date();
    const Resultado<QString> lote = loteAtual(m_dm, hoje, m_dm.ControleLote);
    // A failed lookup counts the same as having no lot.
    LoteAtual = lote ? *lote : QString();
    // Only with lot control on does a missing lot block inclusion and change, and m_semLote
    // remembers it.
    if (m_dm.ControleLote && LoteAtual.isEmpty()) {
        m_dialogs.informacao(kMsgSemLote);
        m_semLote = true;
        m_ui->btnIncluir->setEnabled(false);
        m_ui->btnAlterar->setEnabled(false);
    }
    // After the lot message, the last ticket is shown again.
    if (m_vista->temLinha()) {
        m_vista->ultimo();
        MostraPesagem();
    }
}

void TfrmPesagem::configuraEntradas() {
    // Each validator belongs to the window.
    auto regra = [this](const char* padrao) {
        return new QRegularExpressionValidator(QRegularExpression(QLatin1String(padrao)), this);
    };
    // The terminal's editors take only digits and the comma.
    m_ui->EdtTara->setValidator(regra("[0-9,]*"));
    m_ui->edtPesoBruto->setValidator(regra("[0-9,]*"));
    // Ten characters of digits and slashes fit a dd/MM/yyyy date.
    m_ui->edtData->setValidator(regra("[0-9/]{0,10}"));
    m_ui->edtVencimento->setValidator(regra("[0-9/]{0,10}"));
    for (QLineEdit* e : {m_ui->edtCliente, m_ui->edtFornecedor, m_ui->edtTransportadora}) {
        // Client, supplier and carrier codes take at most 5 digits.
        e->setValidator(regra("[0-9]*"));
        e->setMaxLength(5);
    }
    m_ui->edtProduto->setValidator(regra("[0-9]*"));
    m_ui->edtQuantidade->setValidator(regra("[0-9]{0,5}"));
    m_ui->EvNumEdTara->setValidator(regra("[0-9]{0,8}"));
    m_ui->EvNumEdPBruto->setValidator(regra("[0-9]{0,8}"));
    // The unit value accepts up to 9 characters and both the dot and the comma.
    m_ui->edtValorUnitario->setValidator(regra("[0-9.,]{0,9}"));
    m_ui->edtObs->setMaxLength(200);
}

void TfrmPesagem::conectaComandos() {
    // Each button is paired with its member function so that a single loop connects them all.
    const std::pair<QPushButton*, void (TfrmPesagem::*)()> comandos[] = {
        {m_ui->btnIncluir, &TfrmPesagem::btnIncluirClick},
        {m_ui->btnGravar, &TfrmPesagem::btnGravarClick},
        {m_ui->btnAlterar, &TfrmPesagem::btnAlterarClick},
        {m_ui->BtnCancelar, &TfrmPesagem::BtnCancelarClick},
        {m_ui->BtnExcluir, &TfrmPesagem::BtnExcluirClick},
        {m_ui->btnPrimeiro, &TfrmPesagem::btnPrimeiroClick},
        {m_ui->btnAnterior, &TfrmPesagem::btnAnteriorClick},
        {m_ui->btnProximo, &TfrmPesagem::btnProximoClick},
        {m_ui->btnUltimo, &TfrmPesagem::btnUltimoClick},
        {m_ui->btnCheckList, &TfrmPesagem::btnCheckListClick}};
    for (const auto& [botao, acao] : comandos) connect(botao, &QPushButton::clicked, this, acao);
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::close);
    // The hooks are std::function members that may be empty. The check runs at click time, so
    // hooks set after this point (as iniciaAcoes does) still work, and an unset hook does nothing.
    const std::pair<QPushButton*, std::function<void()> TfrmPesagem::*> ganchos[] = {
        {m_ui->btnVisualizar, &TfrmPesagem::visualiza},
        {m_ui->btnImprimir, &TfrmPesagem::imprime},
        {m_ui->btnGeraNota, &TfrmPesagem::geraNota},
        {m_ui->btnEnvioEmail, &TfrmPesagem::enviaEmail}};
    for (const auto& [botao, gancho] : ganchos)
        connect(botao, &QPushButton::clicked, this, [this, gancho] {
            if (this->*gancho) (this->*gancho)();
        });

    connect(m_ui->cbbComboBPesagem, &QComboBox::activated, this,
            [this] { m_balanca->cbbComboBPesagemClick(); });
    // The filter lets the window see the selector's FocusOut in eventFilter.
    m_ui->cbbComboBPesagem->installEventFilter(this);
    connect(m_ui->pgcPesagem, &QTabWidget::currentChanged, this, [this](int i) {
        // The terminal tab is refreshed each time it becomes the current tab.
        if (m_ui->pgcPesagem->widget(i) == m_ui->tsConsultaPesoAtual)
            m_balanca->terminal().tsConsultaPesoAtualShow();
    });
    connect(m_ui->lstFila, &QListWidget::itemClicked, this, [this] { m_balanca->terminal().lstFilaClick(); });
    connect(m_ui->EdtTara, &QLineEdit::editingFinished, this, [this] { m_balanca->terminal().editorExit(); });
    connect(m_ui->edtPesoBruto, &QLineEdit::editingFinished, this,
            [this] { m_balanca->terminal().editorExit(); });

    // Net weight and title value while editing.
    connect(m_ui->EvNumEdTara, &QLineEdit::textEdited, this, [this] { recalculaLiquido(); });
    connect(m_ui->EvNumEdPBruto, &QLineEdit::textEdited, this, [this] {
        // Gross edits recompute the net only in manual weighing or with the manual selector.
        if (m_balanca->FormaPesagem == FormaPesagem::Manual || seletor() == SelManual) recalculaLiquido();
        // The title value follows the gross only while saving is enabled and the load type is
        // Ticket.
        if (gravarHabilitado() && m_ui->cbbComboBTPCarga->currentData().toInt() == int(TipoPesagem::Ticket))
            recalculaTitulo();
    });
    connect(m_ui->EvNumEdTara, &QLineEdit::editingFinished, this, [this] {
        if (m_ui->cbbComboBTPCarga->currentData().toInt() == int(TipoPesagem::Ticket)) recalculaTitulo();
    });
    connect(m_ui->edtValorUnitario, &QLineEdit::textEdited, this, [this] { recalculaTitulo(); });
    connect(m_ui->chkPrecoFixo, &QCheckBox::clicked, this, [this] { recalculaTitulo(); });
    // The receivables part is re-evaluated on a type change only while saving is enabled.
    connect(m_ui->cbbComboBTPCarga, &QComboBox::currentIndexChanged, this, [this] {
        if (gravarHabilitado()) EnabledReceber();
    });
}

// ---- Keys
// ---------------------------------------------------------------------------------------------------

void TfrmPesagem::mostraAba(QWidget* aba) {
    // indexOf gives -1 for a widget that is not a tab; that case is ignored.
    const int i = m_ui->pgcPesagem->indexOf(aba);
    if (i >= 0) m_ui->pgcPesagem->setCurrentIndex(i);
}

// Returns true when the window has used the key. keyPressEvent and eventFilter both call it, so
// the same keys work whatever control has focus.
bool TfrmPesagem::trataTecla(QKeyEvent* e) {
    QTabWidget* abas = m_ui->pgcPesagem;
    auto visivel = [abas](QWidget* w) { return abas->isTabVisible(abas->indexOf(w)); };
    auto habilitada = [abas, &visivel](QWidget* w) {
        return visivel(w) && abas->isTabEnabled(abas->indexOf(w));
    };
    // Insert starts a new ticket only from the first tab.
    const bool naPrimeira = abas->currentWidget() == m_ui->tsPesagem;
    switch (e->key()) {
        case Qt::Key_Escape:
            // Escape cancels a cancellable edit and goes back to the first tab. Otherwise it
            // closes, which runs through closeEvent and podeFechar.
            if (m_ui->BtnCancelar->isEnabled()) {
                mostraAba(m_ui->tsPesagem);
                BtnCancelarClick();
            } else {
                close();
            }
            return true;
        case Qt::Key_Insert:
            if (naPrimeira && m_ui->btnIncluir->isEnabled()) btnIncluirClick();
            return true;
        case Qt::Key_F1:
            mostraAba(m_ui->tsPesagem);
            return true;
        case Qt::Key_F2:
        // F2 and F3 need their tab to be both visible and enabled.
        case Qt::Key_F3: {
            QWidget* aba = e->key() == Qt::Key_F2 ? m_ui->tsFila : m_ui->tsConsulta;
            if (habilitada(aba)) mostraAba(aba);
            return true;
        }
        case Qt::Key_F4:
        case Qt::Key_F9: {
            QWidget* aba = e->key() == Qt::Key_F4 ? m_ui->tsPedidos : m_ui->tsConsultaPesoAtual;
            // F4 and F9 only need their tab to be visible.
            if (visivel(aba)) mostraAba(aba);
            return true;
        }
        case Qt::Key_F5:
            // F5 gives focus to the first combo box of the query tab, and only while that tab is
            // current.
            if (abas->currentWidget() == m_ui->tsConsulta)
                if (auto* filtro = m_ui->tsConsulta->findChild<QComboBox*>()) filtro->setFocus();
            return true;
        case Qt::Key_End:
            // End is consumed only when it saves; otherwise it goes on, so editors keep End as a
            // cursor key.
            if (m_ui->btnGravar->isEnabled()) {
                btnGravarClick();
                return true;
            }
            return false;
        case Qt::Key_F7:
            // F7 opens the product search only during an edit while saving is disabled.
            if (!m_ui->btnGravar->isEnabled() && EmEdicao) {
                m_ui->edtProduto->setFocus();
                abrePesquisa(m_ui->edtProduto);
            }
            return true;
        case Qt::Key_F11:
            // F11 reopens identification only while cancelling is possible and the ticket came
            // from a queue entry.
            if (m_ui->BtnCancelar->isEnabled() && !CodigoFilaAtual.isEmpty()) HabilitaIdentificacao(true);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Any modifier besides the keypad one leaves Enter to default handling. Plain Enter
            // moves to the next control, as Tab does.
            if (e->modifiers() & ~Qt::KeypadModifier) return false;
            focusNextChild();
            return true;
        default:
            return false;
    }
}

void TfrmPesagem::keyPressEvent(QKeyEvent* e) {
    if (!trataTecla(e)) QDialog::keyPressEvent(e);
}

bool TfrmPesagem::eventFilter(QObject* obj, QEvent* e) {
    // Leaving the scale selector tells the scale road; the event still goes on to the selector.
    if (obj == m_ui->cbbComboBPesagem && e->type() == QEvent::FocusOut) m_balanca->cbbComboBPesagemExit();
    if (e->type() == QEvent::FocusOut && obj == m_ui->edtData && m_ui->edtData->text().trimmed().isEmpty())
        m_ui->edtData->setText(m_dm.clock().now().date().toString(QStringLiteral("dd/MM/yyyy")));
    if (e->type() == QEvent::FocusOut && obj == m_ui->EvNumEdPBruto) {
        // Leaving the gross writes "0" into an empty gross or tare.
        for (QLineEdit* p : {m_ui->EvNumEdPBruto, m_ui->EvNumEdTara})
            if (p->text().trimmed().isEmpty()) p->setText(QStringLiteral("0"));
    }
    // Key handling is limited to widgets before the event is cast.
    if (e->type() == QEvent::KeyPress && obj->isWidgetType()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter on the species combo jumps straight to Gravar.
        if (enter && obj == m_ui->cbbComboBEspecie) {
            m_ui->btnGravar->setFocus();
            return true;
        }
        // The filter selector and the grids of the orders and query tabs have their own Enter.
        if (enter && enterNasAbas(obj)) return true;
        // Enter on a button is its click; every other control passes the window's keys on first.
        if (auto* botao = qobject_cast<QAbstractButton*>(obj); enter && botao) {
            botao->click();
            return true;
        }
        // The window's keys act before the focused control; keys that trataTecla declines reach
        // the control.
        if (trataTecla(k)) return true;
    }
    return QDialog::eventFilter(obj, e);
}

// ---- Close
// ----------------------------------------------------------------------------------------------------

bool TfrmPesagem::event(QEvent* e) {
    // Each activation before the close informs the scale road and gives focus to Incluir when it
    // is enabled.
    if (e->type() == QEvent::WindowActivate && !m_fechada) {
        m_balanca->FormActivate();
        if (m_ui->btnIncluir->isEnabled()) m_ui->btnIncluir->setFocus();
    }
    // The window sees its keys before its controls.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
            case Qt::Key_Escape:
            case Qt::Key_Insert:
            case Qt::Key_F1:
            case Qt::Key_F2:
            case Qt::Key_F3:
            case Qt::Key_F4:
            case Qt::Key_F5:
            case Qt::Key_F7:
            case Qt::Key_F9:
            case Qt::Key_F11:
                // Accepting the override makes Qt deliver these keys as key presses instead of
                // shortcuts. The list matches trataTecla's keys except End and Enter, which
                // controls may keep.
                e->accept();
                return true;
            default:
                break;
        }
    }
    return QDialog::event(e);
}

bool TfrmPesagem::podeFechar() {
    // On the terminal tab the window closes without asking, even during an edit.
    if (terminalAtivo()) return true;
    // Only an edit in progress asks for confirmation; a refusal keeps the window open.
    if (EmEdicao && !m_dialogs.confirma(kMsgConfirmaFechar)) return false;
    return true;
}

void TfrmPesagem::fecha() {
    // The guard lets fecha run only once, whether it is reached from closeEvent, done or the
    // destructor.
    if (m_fechada) return;
    m_fechada = true;
    m_balanca->FormClose();
    // An unsaved change to the ticket table is cancelled, and the result is ignored.
    if (m_dm.tbPesagem.editando()) (void)m_dm.tbPesagem.cancel();
    m_vista->fecha();
    m_dm.tbFila.close();
    m_dm.ibdReceber.close();
    m_dm.ibdSinf.close();
}

void TfrmPesagem::closeEvent(QCloseEvent* e) {
    // Once the window is closed, no further question is asked.
    if (!m_fechada && !podeFechar()) {
        e->ignore();
        return;
    }
    fecha();
    QDialog::closeEvent(e);
}

void TfrmPesagem::done(int r) {
    // accept and reject end here and hide the dialog without a close event, so the same check runs
    // here too.
    if (!m_fechada && !podeFechar()) return;
    fecha();
    QDialog::done(r);
}

// ---- PainelPesagem
// -----------------------------------------------------------------------------------------------

double TfrmPesagem::numero(const QString& t) const {
    bool ok = false;
    // The text is parsed with the window's locale. Empty or unparseable text gives 0, so "abc"
    // becomes 0.0.
    const double v = m_locale.toDouble(t.trimmed(), &ok);
    return ok ? v : 0.0;
}

QString TfrmPesagem::texto(double v) const { return numeroLocal(v, m_locale); }

// ---- The weights box and the terminal tab
// ------------------------------------------------------------------

CaixaPesos TfrmPesagem::caixaPesos() const {
    CaixaPesos c;
    c.pesoAtual = m_ui->edtEdBPeso->text();
    c.tara = numero(m_ui->EvNumEdTara->text());
    c.bruto = numero(m_ui->EvNumEdPBruto->text());
    c.brutoTemFoco = m_ui->EvNumEdPBruto->hasFocus();
    c.gravarHabilitado = gravarHabilitado();
    c.taraFixa = taraFixaMarcada();
    c.seletor = m_ui->cbbComboBPesagem->currentIndex();
    return c;
}

void TfrmPesagem::aplicaPesos(const MudancaPesos& m) {
    // Each field is applied only when the change sets it; an unset field leaves its control as it
    // is.
    if (m.pesoAtual) escrevePesoAtual(*m.pesoAtual);
    if (m.tara) setValorTara(*m.tara);
    if (m.bruto) setValorBruto(*m.bruto);
    // textoBruto writes raw text, while bruto goes through locale formatting.
    if (m.textoBruto) m_ui->EvNumEdPBruto->setText(*m.textoBruto);
    if (m.liquido) m_ui->EvNumEdPLiq->setText(texto(*m.liquido));
    if (m.taraEditavel) setTaraEditavel(*m.taraEditavel);
    if (m.taraHabilitada) m_ui->EvNumEdTara->setEnabled(*m.taraHabilitada);
    if (m.brutoEditavel) setBrutoEditavel(*m.brutoEditavel);
    if (m.brutoHabilitado) m_ui->EvNumEdPBruto->setEnabled(*m.brutoHabilitado);
    if (m.seletor) m_ui->cbbComboBPesagem->setCurrentIndex(*m.seletor);
    if (m.estadoPeso) {
        const QString t = textoEstadoPeso(*m.estadoPeso);
        m_ui->lblEstadoPeso->setText(t);
        // A stable weight shows in dark green; any other state shows in dark orange.
        m_ui->lblEstadoPeso->setStyleSheet(*m.estadoPeso == EstadoPeso::Estavel
                                               ? QStringLiteral("font-weight: bold; color: darkgreen;")
                                               : QStringLiteral("font-weight: bold; color: darkorange;"));
        // The label is hidden whenever the state's text is empty.
        m_ui->lblEstadoPeso->setVisible(!t.isEmpty());
    }
}

void TfrmPesagem::escrevePesoAtual(const QString& t) { m_ui->edtEdBPeso->setText(t); }
void TfrmPesagem::repintaPeso() { m_ui->edtEdBPeso->repaint(); }
void TfrmPesagem::setValorTara(double v) { m_ui->EvNumEdTara->setText(texto(v)); }
void TfrmPesagem::setValorBruto(double v) { m_ui->EvNumEdPBruto->setText(texto(v)); }
void TfrmPesagem::setTaraEditavel(bool e) { m_ui->EvNumEdTara->setReadOnly(!e); }
void TfrmPesagem::setBrutoEditavel(bool e) { m_ui->EvNumEdPBruto->setReadOnly(!e); }
bool TfrmPesagem::gravarHabilitado() const { return m_ui->btnGravar->isEnabled(); }
bool TfrmPesagem::taraFixaMarcada() const { return m_ui->chkBitCheckBTaraFixa->isChecked(); }

void TfrmPesagem::statusConexao(bool conectado) {
    m_ui->lblStatusBalanca->setStyleSheet(conectado ? QStringLiteral("background: green; border-radius: 8px;")
                                                    : QStringLiteral("background: red; border-radius: 8px;"));
    // repaint draws at once instead of waiting for the event loop.
    m_ui->lblStatusBalanca->repaint();
}

bool TfrmPesagem::terminalAtivo() const {
    return m_ui->pgcPesagem->currentWidget() == m_ui->tsConsultaPesoAtual;
}

TelaTerminal TfrmPesagem::telaTerminal() const {
    TelaTerminal t;
    t.ativo = terminalAtivo();
    for (int i = 0; i < m_ui->lstFila->count(); ++i) t.linhas << m_ui->lstFila->item(i)->text();
    const auto* it = m_ui->lstFila->currentItem();
    // With no current item the selected line is empty.
    t.linhaSelecionada = it ? it->text() : QString();
    t.tara = numero(m_ui->EdtTara->text());
    t.bruto = numero(m_ui->edtPesoBruto->text());
    return t;
}

void TfrmPesagem::aplicaTerminal(const MudancaTerminal& m) {
    if (m.linhas) {
        // The list is replaced as a whole before the selection, so the row index refers to the new
        // lines.
        m_ui->lstFila->clear();
        m_ui->lstFila->addItems(*m.linhas);
    }
    if (m.selecionada) m_ui->lstFila->setCurrentRow(*m.selecionada);
    if (m.pesoAtual) m_ui->edtPesoAtual->setText(*m.pesoAtual);
    if (m.tipoCarga) m_ui->lblTipoCarga->setText(*m.tipoCarga);
    if (m.tara) m_ui->EdtTara->setText(texto(*m.tara));
    if (m.bruto) m_ui->edtPesoBruto->setText(texto(*m.bruto));
    if (m.liquido) m_ui->EdtPesoLiquido->setText(texto(*m.liquido));
    if (m.taraHabilitada) m_ui->EdtTara->setEnabled(*m.taraHabilitada);
    if (m.brutoHabilitado) m_ui->edtPesoBruto->setEnabled(*m.brutoHabilitado);
    if (m.extenso) {
        m_ui->lblExtenso->setText(m.extenso->texto);
        m_ui->lblExtenso->setVisible(m.extenso->visivel);
    }
}
