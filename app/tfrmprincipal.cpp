/*
 * Builds the main window from the command table and runs start-up in stages. The constructor
 * creates the status panels, one action per command with its ribbon button and quick-access entry,
 * and wires the access control. FormCreate logs in and reads the ERP filter, and FormActivate,
 * queued from the first show or activation, runs the shutdown, index and company steps once. Every
 * action triggers executaComando, which hands the command to a handler; most handlers set a status
 * text, run a modal window and restore the main-form text. m_gerador is shared with the settings
 * window through two lambdas.
 */
#include "app/tfrmprincipal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include "access/ui/usercontroljanelas.h"
#include "app/cadastros.h"
#include "app/comandos.h"
#include "app/lancadorerp.h"
#include "app/tfrmajuda.h"
#include "app/tfrmauditoria.h"
#include "app/tfrmconfiguracoes.h"
#include "app/tfrmsobre.h"
#include "data/caminhos.h"
#include "data/inifile.h"
#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "mail/emailtexto.h"
#include "reports/ui/abrerelatorio.h"
#include "ticket/tfrmpesagem.h"
#include "ticket/tfrmutitestecom.h"
#include "ui_tfrmprincipal.h"

using qx::Comando;
using qx::EfeitoComando;

namespace {

// The status text every command puts back when its window closes.
const QString kFormularioPrincipal = QStringLiteral("Formulário Principal");

}  // namespace

// The command's own drawing, named after its id (actTicketPesagem: ticketpesagem.svg); a command added
// without one shows the generic window drawing.
QIcon TfrmPrincipal::iconeComando(const QString& id) {
    const QString caminho = QStringLiteral(":/icones/comandos/%1.svg").arg(id.mid(3).toLower());
    return QIcon(QFile::exists(caminho) ? caminho : QStringLiteral(":/icones/comandos/janela.svg"));
}

TfrmPrincipal::TfrmPrincipal(const qx::ServicosPrincipal& servicos, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TfrmPrincipal>()), m_s(servicos) {
    m_ui->setupUi(this);
    criaStatus();
    // One size per row: the ribbon's buttons at 32 pixels, the quick-access toolbar at 20.
    m_ui->tbAcessoRapido->setIconSize(QSize(20, 20));
    // The actions exist before the access control is created; they are handed to it only in
    // FormCreate.
    criaComandos();

    if (m_s.userControl) {
        // Owned by the window; signs the session out when destroyed, before the access control goes.
        m_acesso = new qx::UserControlJanelas(*m_s.userControl, m_s.dialogs, this);
        // Each login, the first and any after "Logoff", records the user in the window and the
        // data module.
        connect(m_acesso, &qx::UserControlJanelas::loginRealizado, this, [this](const QString& login) {
            defineUsuario(login);
            // After "Logoff" the next user may see the invoice group the last one did not, or the reverse.
            if (!m_primeiraAtivacao) grupoNotaFiscal();
        });
        connect(m_acesso, &qx::UserControlJanelas::encerrar, this, &TfrmPrincipal::encerra);
        // "Esqueci a senha" sends its one-time password through the ticket e-mail's SMTP settings.
        m_acesso->enviaEmail = [this](const QString& para, const QString& assunto, const QString& corpo) {
            // The wait box is shown for the send and called again with an empty text once it
            // returns; the send's result goes back unchanged.
            m_s.dialogs.mostraAguarde(QStringLiteral("Enviando E-mail"));
            qx::Sucesso r = qx::enviaEmailTexto(m_s.dm, para, assunto, corpo);
            m_s.dialogs.mostraAguarde(QString());
            return r;
        };
    }

    // The logo is a child outside any layout, placed at the bottom-right corner by posicionaLogo
    // and ignoring the mouse so clicks reach what lies under it.
    m_logoQX = new QLabel(this);
    m_logoQX->setObjectName(QStringLiteral("imgLogoQX"));
    m_logoQX->setPixmap(QIcon(QStringLiteral(":/icones/qxbalanca.svg")).pixmap(96, 96));
    m_logoQX->resize(96, 96);
    m_logoQX->setAttribute(Qt::WA_TransparentForMouseEvents);
    posicionaLogo();

    encerraAplicacao = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };

    // The ribbon starts every run in its white scheme; the stored style is not applied.
    m_esquema.clear();
    // An empty style gives index -1, so the white scheme is applied and aplicaEstilo returns
    // before writing anything.
    aplicaEstilo(QString());

    connect(&m_relogio, &QTimer::timeout, this, &TfrmPrincipal::atualizaRelogio);
    m_relogio.start(1000);
    // Called once here so the clock panel is filled before the first one-second tick.
    atualizaRelogio();
}

TfrmPrincipal::~TfrmPrincipal() = default;

// ---- Construction -------------------------------------------------------------------

void TfrmPrincipal::criaStatus() {
    // Panel indexes: 0 system name, 1 date (set at the first activation), 2 clock, 3 status text,
    // 4 user.
    const char* nomes[5] = {"lblSistema", "lblData", "lblHora", "lblStatus", "lblUsuarioStatus"};
    for (int i = 0; i < 5; ++i) {
        // Permanent widgets: a temporary message (a status tip) never hides the panels.
        m_paineis[i] = new QLabel(this);
        m_paineis[i]->setObjectName(QLatin1String(nomes[i]));
        m_paineis[i]->setFrameShape(QFrame::StyledPanel);
        // Only the status panel (3) gets stretch 1, so it takes the bar's free width.
        m_ui->statusbar->addPermanentWidget(m_paineis[i], i == 3 ? 1 : 0);
    }
    m_paineis[0]->setText(QStringLiteral("Q.X. - Sistema "));
    m_paineis[2]->setMinimumWidth(110);
    m_paineis[3]->setText(kFormularioPrincipal);
    m_paineis[4]->setMinimumWidth(180);
}

void TfrmPrincipal::criaComandos() {
    for (const Comando& c : qx::comandosPrincipal()) {
        auto* a = new QAction(QString::fromUtf8(c.legenda), this);
        a->setObjectName(QLatin1String(c.id));
        // Without its own tip a command shows its caption with the '&' mnemonic marks removed, so
        // "&Sair" gives "Sair".
        a->setToolTip(*c.dica ? QString::fromUtf8(c.dica) : a->text().remove(QLatin1Char('&')));
        a->setIcon(iconeComando(a->objectName()));
        a->setProperty("qxComando", QLatin1String(c.id));
        // A command that cannot work here stays disabled whatever the user's rights.
        bool habilitado = true;
        // Janela commands are always disabled, Acesso needs an access control and the two scale
        // commands need a scale; every other effect starts enabled.
        switch (c.efeito) {
            case EfeitoComando::Janela:
                habilitado = false;
                break;
            case EfeitoComando::Acesso:
                habilitado = m_s.userControl != nullptr;
                break;
            case EfeitoComando::TicketPesagem:
            case EfeitoComando::TesteComunicacao:
                habilitado = m_s.balanca != nullptr;
                break;
            default:
                break;
        }
        a->setEnabled(habilitado);
        // The rights enable every command they show; one that cannot work here is disabled again.
        if (!habilitado)
            connect(a, &QAction::enabledChanged, this, [a](bool ligado) {
                if (ligado) a->setEnabled(false);
            });
        const Comando* pc = &c;
        // The lambda keeps a pointer to the table entry and passes it to executaComando on each
        // trigger.
        connect(a, &QAction::triggered, this, [this, pc] { executaComando(*pc); });
        // A button is made only when the ribbon has a group box with the command's group name;
        // otherwise the action lives only in the lists and possibly the quick-access toolbar.
        if (QGroupBox* g = grupo(QLatin1String(c.grupo))) {
            auto* b = new QToolButton(g);
            // A command hidden by the rights takes its ribbon button with it (the quick-access toolbar
            // follows its actions by itself).
            connect(a, &QAction::visibleChanged, b, [a, b] { b->setVisible(a->isVisible()); });
            // The button is named btn plus the id without its first three characters:
            // actTicketPesagem gives btnTicketPesagem.
            b->setObjectName(QStringLiteral("btn") + QLatin1String(c.id).mid(3));
            b->setDefaultAction(a);
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setAutoRaise(true);
            b->setIconSize(QSize(32, 32));
            // Whole captions, never elided: the ribbon sets the window's minimum width.
            b->setMinimumSize(b->sizeHint());
            g->layout()->addWidget(b);
        }
        if (c.acessoRapido) m_ui->tbAcessoRapido->addAction(a);
        // m_comandos keeps the table order; m_porId serves comando(id), which returns null for an
        // unknown id.
        m_comandos << a;
        m_porId.insert(QLatin1String(c.id), a);
    }
}

QGroupBox* TfrmPrincipal::grupo(const QString& nome) const {
    // Searches the ribbon's descendants by object name; null when no group box has that name.
    return m_ui->ribbon->findChild<QGroupBox*>(nome);
}

// ---- Start-up -------------------------------------------------------------------------

bool TfrmPrincipal::FormCreate(const qx::ArgumentosLogin& login) {
    setWindowState(windowState() | Qt::WindowMaximized);
    // Armed here so the first show or activation queues FormActivate.
    m_primeiraAtivacao = true;
    m_login = login;
    if (m_acesso) {
        m_acesso->setEmpresa(m_s.dm.DadosSisEmpresa);
        // Help is for every user: it is not among the commands the rights govern.
        QList<QAction*> comRegras = m_comandos;
        comRegras.removeOne(comando(QStringLiteral("actAjuda")));
        m_acesso->setAcoes(comRegras);
        // The pair of the command line, already without "--ini" and its file: both texts or none.
        const bool ok =
            login.presentes ? m_acesso->executaLogin(login.login, login.senha) : m_acesso->executaLogin();
        // A failed or cancelled login marks the program as ending and returns false before the
        // user, the ERP filter or the ribbon tab are set.
        if (!ok) {
            m_encerrando = true;
            return false;
        }
        defineUsuario(m_acesso->usuarioLogado());
    } else {
        defineUsuario(login.presentes ? login.login : qEnvironmentVariable("USER"));
    }
    const QString iniErp = qx::caminhos::iniErp(m_s.dm.DiretorioRaiz);
    // The grid filter is read only when the ERP ini path is known and the file exists and loads;
    // otherwise m_filtroGrid is left as it was.
    if (!iniErp.isEmpty() && QFileInfo::exists(iniErp)) {
        qx::IniFile ini;
        if (ini.load(iniErp))
            m_filtroGrid = ini.readString(QStringLiteral("GERAL"), QStringLiteral("FILTRO_GRID"));
    }
    m_ui->ribbon->setCurrentWidget(m_ui->tabCadastro);
    return true;
}

void TfrmPrincipal::defineUsuario(const QString& login) {
    m_usuario = login;
    m_s.dm.setUsuarioLogado(login);
    // Once the first activation filled the panels, a new login ("Logoff") shows at once.
    if (!m_primeiraAtivacao) {
        m_paineis[4]->setText(QStringLiteral("Usuário:  ") + m_usuario);
        m_ui->lblUsuario->setText(QStringLiteral("Usuário: ") + m_usuario);
    }
}

void TfrmPrincipal::grupoNotaFiscal() {
    QAction* ticket = comando(QStringLiteral("actTicketNF"));
    QAction* nfe = comando(QStringLiteral("actNFePedidos"));
    QGroupBox* g = grupo(QStringLiteral("grpNotaFiscal"));
    // Acts only when both actions and the group exist and the group holds exactly its two buttons.
    if (!ticket || !nfe || !g || g->findChildren<QToolButton*>().size() != 2) return;
    auto fora = [](QAction* a) { return !a->isEnabled() || !a->isVisible(); };
    // The group hides when both commands are disabled or hidden, and shows again as soon as one of
    // them is usable.
    if (fora(ticket) && fora(nfe))
        g->hide();
    else if (g->isHidden())
        g->show();
}

void TfrmPrincipal::FormActivate() {
    if (!m_primeiraAtivacao || m_encerrando) return;
    // Clearing the flag first makes a second queued call (show and activation can each queue one)
    // return at once.
    m_primeiraAtivacao = false;
    qx::TDM& dm = m_s.dm;

    const QString desliga = qx::caminhos::marcaDesliga(dm.DiretorioRaiz);
    // With the marker present the company, layout key, locale, date and status are skipped; the
    // user panel and client logo are still filled before returning.
    const bool parar = QFileInfo::exists(desliga);
    if (parar) {
        m_s.dialogs.informacao(
            QStringLiteral(" QXBalança será encerrado!\nArquivo desliga.qx no diretório ") + desliga);
        encerra();
    } else {
        preencheEmpresa();
        // The layout key the ticket window will use is taken from the data module here, once.
        m_gerador = dm.Gerador;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // dayOfWeek() runs from 1 (Monday) to 7 (Sunday), hence the -1: a Wednesday shows "Qua - "
        // followed by dd/MM/yyyy.
        static const char* dias[7] = {"Seg", "Ter", "Qua", "Qui", "Sex", "Sab", "Dom"};
        const QDate hoje = m_s.clock.now().date();
        m_paineis[1]->setText(QLatin1String(dias[hoje.dayOfWeek() - 1]) + QStringLiteral(" - ") +
                              hoje.toString(QStringLiteral("dd/MM/yyyy")));
        setStatus(kFormularioPrincipal);
    }
    m_paineis[4]->setText(QStringLiteral("Usuário:  ") + m_usuario);
    carregaLogoCliente();
    // A station being stopped neither reindexes the ERP nor opens its tables.
    if (parar) return;

    // Reindexa "S" asks the ERP launcher for its system reindex before the index check.
    if (dm.Reindexa == QLatin1String("S"))
        m_s.erp.ExecutaQXZUNQxHarbour(QStringLiteral("172"), false, QStringLiteral("Reindexação do Sistema"));
    // A failed index check ends the program before the wait box and the tables.
    if (!dm.procIndicesOk()) {
        encerra();
        return;
    }
    // The wait box covers the invoice-group check and the opening of the ticket table, and is
    // cleared with an empty text.
    m_s.dialogs.mostraAguarde(QStringLiteral("Iniciando Sistema..."));
    grupoNotaFiscal();
    dm.abrePesagemRecente();
    m_s.dialogs.mostraAguarde(QString());
}

void TfrmPrincipal::preencheEmpresa() {
    const qx::TDM& dm = m_s.dm;
    m_ui->lblEmpresa->setText(QStringLiteral("Empresa: ") + dm.EmpresaNome);
    m_ui->lblEndereco->setText(QStringLiteral("End.: ") + dm.EmpresaEndereco);
    m_ui->lblBairro->setText(QStringLiteral("Bairro: ") + dm.EmpresaBairro);
    m_ui->lblCidadeUF->setText(QStringLiteral("Cidade/UF: ") + dm.EmpresaCidade + QLatin1Char('-') +
                               dm.EmpresaUF);
    m_ui->lblTelefone->setText(QStringLiteral("Telefone: ") + dm.EmpresaTelefone);
    m_ui->lblUsuario->setText(QStringLiteral("Usuário: ") + m_usuario);
}

void TfrmPrincipal::carregaLogoCliente() {
    const QString arquivo = qx::caminhos::logoCliente(m_s.dm.Unidade);
    // No logo file for the unit leaves the picture as it is.
    if (arquivo.isEmpty()) return;
    QPixmap logo;
    if (logo.load(arquivo)) m_ui->imgLogoCliente->setPixmap(logo);  // an unreadable picture is ignored
}

void TfrmPrincipal::encerra() {
    // The flag is set before the hook, so a FormActivate still queued returns without running.
    m_encerrando = true;
    if (encerraAplicacao) encerraAplicacao();
}

// ---- Window events --------------------------------------------------------------------

void TfrmPrincipal::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Queued: the checks show modal boxes, which must not run inside the activation itself.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_primeiraAtivacao)
        QMetaObject::invokeMethod(this, &TfrmPrincipal::FormActivate, Qt::QueuedConnection);
}

void TfrmPrincipal::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Platforms without window activation (offscreen) still finish start-up.
    if (m_primeiraAtivacao)
        QMetaObject::invokeMethod(this, &TfrmPrincipal::FormActivate, Qt::QueuedConnection);
}

void TfrmPrincipal::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    posicionaLogo();
}

void TfrmPrincipal::posicionaLogo() {
    // Does nothing until the constructor has created the label.
    if (!m_logoQX) return;
    // Keeps the 96-pixel logo 20 pixels from the right edge and 33 from the bottom; raise() keeps
    // it above sibling widgets.
    m_logoQX->move(width() - m_logoQX->width() - 20, height() - m_logoQX->height() - 33);
    m_logoQX->raise();
}

// ---- Status and styles ----------------------------------------------------------------

void TfrmPrincipal::setStatus(const QString& texto) { m_paineis[3]->setText(texto); }

void TfrmPrincipal::atualizaRelogio() {
    m_paineis[2]->setText(QStringLiteral("Hora: ") + m_s.clock.now().toString(QStringLiteral("HH:mm:ss")));
}

void TfrmPrincipal::aplicaEstilo(const QString& estilo) {
    struct Esquema {
        const char* nome;
        const char* fita;
        const char* texto;
        QColor painel;
    };
    static const Esquema branco{"White", "#ffffff", "#000000", QColor(0xf4, 0xf4, 0xf4)};
    static const Esquema esquemas[3] = {
        {"Blue", "#d5e4f7", "#000000", QColor(0x87, 0xce, 0xeb)},    // Luna: sky blue
        {"Silver", "#e6e7ea", "#000000", QColor(0xc0, 0xc0, 0xc0)},  // silver
        {"Black", "#4b4b4b", "#ffffff", QColor(0x80, 0x80, 0x80)},   // Obisidian: grey
    };
    // Example: "1" gives index 1, silver, with ribbon #e6e7ea and a silver panel; "5" or an empty
    // text falls back to white.
    const int i = estilo.isEmpty() ? -1 : estilo.toInt();
    const Esquema& e = (i >= 0 && i < 3) ? esquemas[i] : branco;
    m_esquema = QLatin1String(e.nome);
    // The sheet paints the ribbon's pages, group boxes and tool buttons with the scheme's
    // background and text colours.
    m_ui->ribbon->setStyleSheet(
        QStringLiteral("QTabWidget#ribbon > QStackedWidget > QWidget, QTabWidget#ribbon "
                       "QGroupBox, QTabWidget#ribbon QToolButton { background-color: %1; "
                       "color: %2; }")
            .arg(QLatin1String(e.fita), QLatin1String(e.texto)));
    // The left panel takes the scheme colour through its palette's Window role.
    QPalette p = m_ui->pnlEsquerdo->palette();
    p.setColor(QPalette::Window, e.painel);
    m_ui->pnlEsquerdo->setPalette(p);
    m_ui->statusbar->update();
    // Only the three named schemes are written to the configuration; white is applied but never
    // stored.
    if (i < 0 || i > 2) return;
    if (!m_s.dm.gravaEstilo(estilo))
        m_s.dialogs.erro(QStringLiteral("Erro ao gravar o estilo no arquivo de configuração."));
}

// ---- Commands ---------------------------------------------------------------------------

void TfrmPrincipal::executaComando(const Comando& c) {
    // The command's status text; an empty one leaves the current status untouched in the cases
    // that check it.
    const QString status = QString::fromUtf8(c.status);
    switch (c.efeito) {
        case EfeitoComando::Erp:
            // The command's value is the ERP option and its caption the description passed to the
            // launcher.
            m_s.erp.ExecutaQXZUNQxHarbour(QLatin1String(c.valor), false, QString::fromUtf8(c.legenda));
            break;
        case EfeitoComando::TicketPesagem:
            btnTicketPesagemClick();
            break;
        case EfeitoComando::TesteComunicacao:
            btnTesteComunicacaoClick();
            break;
        case EfeitoComando::Configuracoes:
            btnConfiguracoesClick();
            break;
        case EfeitoComando::Sobre:
            btnSobreClick();
            break;
        case EfeitoComando::Ajuda:
            btnAjudaClick();
            break;
        case EfeitoComando::Auditoria:
            btnTrilhaAuditoriaClick();
            break;
        case EfeitoComando::Estilo:
            aplicaEstilo(QLatin1String(c.valor));
            break;
        case EfeitoComando::Sair:
            close();
            break;
        case EfeitoComando::Cadastro:
            if (!status.isEmpty()) setStatus(status);
            // The main-form text is put back once abreCadastro returns.
            qx::abreCadastro(m_s.dm, QLatin1String(c.valor), this);
            setStatus(kFormularioPrincipal);
            break;
        case EfeitoComando::Relatorio:
            if (!status.isEmpty()) setStatus(status);
            // The report restores the status through the callback it is given, not on return.
            qx::abreRelatorio(m_s.dm, m_s.dialogs, QLatin1String(c.valor), this,
                              [this] { setStatus(kFormularioPrincipal); });
            break;
        case EfeitoComando::Janela:
        case EfeitoComando::Acesso:
            if (!status.isEmpty()) setStatus(status);
            break;
    }
}

void TfrmPrincipal::btnSobreClick() {
    setStatus(QStringLiteral("Informação sobre o sistema."));
    TfrmSobre frm(this);
    // The status is restored through the dialog's aoFechar hook when it closes.
    frm.aoFechar = [this] { setStatus(kFormularioPrincipal); };
    frm.exec();
}

void TfrmPrincipal::btnTrilhaAuditoriaClick() {
    setStatus(QStringLiteral("Trilha de Auditoria."));
    // The audit window gets the data directory and today's date from the data module's clock.
    TfrmAuditoria frm(m_s.dm.DiretorioDados, m_s.dm.clock().now().date(), this);
    frm.exec();
    setStatus(kFormularioPrincipal);
}

void TfrmPrincipal::btnAjudaClick() {
    setStatus(QStringLiteral("Ajuda do sistema."));
    {
        TfrmAjuda frm(m_s.dm.ini(), this);
        frm.exec();
    }
    setStatus(kFormularioPrincipal);
}

void TfrmPrincipal::btnTesteComunicacaoClick() {
    if (!m_s.balanca) return;
    // The test window receives a status setter so it can change the bar text itself.
    abreTesteComunicacao(*m_s.balanca, m_s.dialogs, this, [this](const QString& t) { setStatus(t); });
}

void TfrmPrincipal::btnTicketPesagemClick() {
    if (!m_s.balanca) return;
    setStatus(QStringLiteral("Formulário de Pesagem"));
    {
        OpcoesPesagem opcoes;
        // The ticket's checklist button follows the checklist command of this user.
        const QAction* checkList = comando(QStringLiteral("actCheckList"));
        // A missing checklist command counts as not permitted.
        opcoes.checkListPermitido = checkList && checkList->isEnabled();
        opcoes.chaveLayout = m_gerador;
        // Forwards the ticket window's ERP calls, all five arguments, to the launcher.
        opcoes.erp = [this](const QString& opcao, bool flag, const QString& descricao, const QString& extra1,
                            const QString& extra2) {
            return m_s.erp.ExecutaQXZUNQxHarbour(opcao, flag, descricao, extra1, extra2);
        };
        TfrmPesagem frm(m_s.dm, *m_s.balanca, m_s.dialogs, this, opcoes);
        frm.exec();
    }
    setStatus(kFormularioPrincipal);
}

void TfrmPrincipal::btnConfiguracoesClick() {
    // The marker comes from the marcaBackup hook when set, else from the backup path on the
    // current unit; while it exists the settings window does not open.
    if (QFileInfo::exists(marcaBackup ? marcaBackup()
                                      : qx::caminhos::marcaBackup(qx::caminhos::unidade({})))) {
        m_s.dialogs.informacao(QStringLiteral("Backup em andamento. Aguarde ser finalizado!"));
        return;
    }
    setStatus(QStringLiteral("Formulário de Configuraçãos da Porta Serial"));
    // The directory before the window opens, compared after it closes to detect a change saved
    // there.
    const QString diretorio = m_s.dm.DiretorioDados;
    {
        // The getter and setter let the settings window read and replace the layout key held in
        // m_gerador.
        TfrmConfiguracoes frm(
            qx::ServicosConfiguracoes{m_s.dm, m_s.dialogs, m_s.balanca, [this] { return m_gerador; },
                                      [this](const QString& g) { m_gerador = g; }},
            this);
        frm.aoFechar = [this] { setStatus(kFormularioPrincipal); };
        frm.exec();
    }
    if (m_s.dm.DiretorioDados != diretorio) trocaDiretorioDados();
}

// A new data directory saved in the settings window: the tables, the SQL connection and the company move
// to it at once.
void TfrmPrincipal::trocaDiretorioDados() {
    qx::TDM& dm = m_s.dm;
    // Without a connected directory nothing else is tried.
    if (const qx::Sucesso aponta = dm.apontaDiretorioDados(); !aponta) {
        m_s.dialogs.erro(QStringLiteral("Erro ao conectar o diretório de dados %1: %2")
                             .arg(dm.DiretorioDados, aponta.erro()));
        return;
    }
    // Failures reading the system table or the company are reported, but the switch goes on and
    // refreshes the company panel.
    if (const qx::Sucesso dadosSis = dm.leDadosSis(); !dadosSis)
        m_s.dialogs.erro(QStringLiteral("Erro ao ler DADOSSIS.DBF: ") + dadosSis.erro());
    if (const qx::Sucesso empresa = dm.verificaEmpresaETabelas(); !empresa)
        m_s.dialogs.erro(QStringLiteral("Erro ao ler os dados da empresa: ") + empresa.erro());
    preencheEmpresa();
    // The ticket table reopens only when the index check passes.
    if (dm.procIndicesOk()) dm.abrePesagemRecente();
}
