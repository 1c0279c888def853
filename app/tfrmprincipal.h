#pragma once
// TfrmPrincipal, the main window: the ribbon of commands, the company panel, the status bar with date,
// clock, activity and user, the colour styles, the logos, and the last steps of start-up (the login
// arguments and the access control's login when the window is created, the checks of its first
// activation), the rights on every command and the access control's three commands.

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/inicializacao.h"

class QAction;
class QLabel;
class QGroupBox;

namespace Ui {
class TfrmPrincipal;
}

namespace qx {
class Clock;
class DispositivosBalanca;
class LancadorErp;
class OperatorDialogs;
class TDM;
class UserControl;
class UserControlJanelas;
struct Comando;

// What the main window works with; the program creates them before the window and frees them after it.
struct ServicosPrincipal {
    TDM& dm;
    OperatorDialogs& dialogs;
    const Clock& clock;
    LancadorErp& erp;
    DispositivosBalanca* balanca = nullptr;  // null: the scale commands stay disabled
    // The access control of the run (login, rights, its three commands). Null only for tests of the window
    // alone: no login, the user is the command line's name or $USER and the three commands stay disabled.
    UserControl* userControl = nullptr;
};
}  // namespace qx

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmPrincipal(const qx::ServicosPrincipal& servicos, QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // Start-up, stage 2: the company offered by the login, the command list given to the access control,
    // the login (automatic with the command line's pair), the ERP's grid-filter setting, the first ribbon
    // tab. False when the program must end (support account just created or its error, login window
    // closed); the caller then ends the program without running the message loop.
    bool FormCreate(const qx::ArgumentosLogin& login);
    // Start-up, stage 3: runs once, at the first activation (later calls do nothing).
    void FormActivate();

    // Every command of the window, in the order of the command table.
    const QList<QAction*>& comandos() const { return m_comandos; }
    QAction* comando(const QString& id) const { return m_porId.value(id); }
    QGroupBox* grupo(const QString& nome) const;

    // Status panels 0 to 4.
    QLabel* painelStatus(int i) const { return m_paineis[i]; }
    void setStatus(const QString& texto);
    // The one-second clock (panel 2); tests call atualizaRelogio() themselves.
    QTimer& relogio() { return m_relogio; }
    void atualizaRelogio();

    // Style "0" blue (Luna), "1" silver, "2" black (Obisidian): applied and written to Balanca.ESTILO.
    void aplicaEstilo(const QString& estilo);
    QString esquemaFita() const { return m_esquema; }

    // The access control's windows, created with the main window when it has an access control (null
    // otherwise). Tests reach the login window through its aoAbrirLogin hook.
    qx::UserControlJanelas* acesso() const { return m_acesso; }

    const qx::ArgumentosLogin& argumentosLogin() const { return m_login; }
    const QString& UsuarioLogado() const { return m_usuario; }
    const QString& Gerador() const { return m_gerador; }
    void setGerador(const QString& g) { m_gerador = g; }
    const QString& filtroGrid() const { return m_filtroGrid; }
    bool primeiraAtivacaoPendente() const { return m_primeiraAtivacao; }
    // True once start-up decided that the program ends (desliga.qx, a missing ticket index, the login's
    // end of the program, the login window closed after "Logoff").
    bool encerrando() const { return m_encerrando; }
    // Ends the application; by default a queued quit, so that the current step finishes first.
    std::function<void()> encerraAplicacao;
    // The backup marker \desliga.txt at the root of the current drive; tests point it elsewhere.
    std::function<QString()> marcaBackup;

    QLabel* logoQX() const { return m_logoQX; }
    static QIcon iconeComando(const QString& id);

    // Command handlers.
    void executaComando(const qx::Comando& c);
    void btnConfiguracoesClick();
    void btnSobreClick();
    void btnAjudaClick();
    void btnTrilhaAuditoriaClick();
    void btnTesteComunicacaoClick();
    void btnTicketPesagemClick();

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void criaComandos();
    void criaStatus();
    void posicionaLogo();
    void preencheEmpresa();
    void carregaLogoCliente();
    void encerra();
    void defineUsuario(const QString& login);
    void grupoNotaFiscal();
    void trocaDiretorioDados();

    std::unique_ptr<Ui::TfrmPrincipal> m_ui;
    qx::ServicosPrincipal m_s;
    QList<QAction*> m_comandos;
    QHash<QString, QAction*> m_porId;
    QLabel* m_paineis[5] = {};
    QLabel* m_logoQX = nullptr;
    qx::UserControlJanelas* m_acesso = nullptr;  // child of the window
    QTimer m_relogio;
    QString m_esquema = QStringLiteral("White");
    qx::ArgumentosLogin m_login;
    QString m_usuario;
    QString m_gerador;
    QString m_filtroGrid;
    bool m_primeiraAtivacao = false;
    bool m_encerrando = false;
};
