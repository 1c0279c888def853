#pragma once
// The access control as the main window uses it: the login at start-up (with
// the support-account steps before it), the rights on the command list, and
// the pack's three commands "Alterar Senha", "Configurar Usuários", "Logoff".
//
// The two calls of the start-up (TfrmPrincipal::FormCreate):
//   acesso.setAcoes(listaDeAcoes);             // the command list, by objectName
//   if (!acesso.executaLogin(loginCmd, senhaCmd)) -> end the program
// After them usuarioLogado() is the login name for UsuarioLogado.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "access/comandosprincipal.h"
#include "access/usercontrol.h"
#include "data/resultado.h"

class QAction;
class QWidget;

namespace qx {

class OperatorDialogs;
class TfrmLogin;

class UserControlJanelas : public QObject {
    Q_OBJECT
public:
    UserControlJanelas(UserControl& uc, OperatorDialogs& dialogs, QWidget* principal = nullptr);

    // Call 1: the main window's command list. Rights are kept by each
    // action's objectName; the actions captioned "Alterar Senha",
    // "Configurar Usuários" and "Logoff" are connected to the pack's commands.
    void setAcoes(const QList<QAction*>& acoes);
    // The company offered by the login window (DadosSisEmpresa) and others to list.
    void setEmpresa(const QString& atual, const QStringList& outras = {});

    // Call 2: UserControl1Login, then the automatic login when the command line
    // gave both texts (double quotes removed; the support login with the master
    // password becomes the password of the day), otherwise the login window.
    // False: the program must end (support account created, its error, or
    // "&Fechar" on the login window).
    bool executaLogin(const QString& loginCmd = {}, const QString& senhaCmd = {});
    // The same from the program's arguments (the first two after the program name).
    bool executaLoginArgumentos(const QStringList& argumentosSemPrograma);

    const std::optional<Sessao>& sessao() const { return m_sessao; }
    QString usuarioLogado() const { return m_sessao ? m_sessao->login : QString(); }

    // Rights after login: shows and enables every command for the support with
    // its password of the day, otherwise hides (and disables) every command
    // without a right. Events are serviced after every tenth command.
    void aplicaDireitos();
    int filaServicada() const { return m_filaServicada; }

    // The pack's commands.
    void alterarSenha();
    void configurarUsuarios();
    // Ends the session and shows the login again; false when the operator
    // closed the login window (the program must end: encerrar is emitted).
    bool logoff();

    // "Esqueci a senha" of the login window: with a registered e-mail, a one-time password is sent through
    // enviaEmail (valid once and for a limited time; a new password is chosen at the login that uses it);
    // otherwise the operator is told to ask the administrator.
    void esqueciSenha(const QString& login);
    // Sends a text message (the program gives the SMTP path); unset, "Esqueci a senha" sends nothing.
    std::function<Sucesso(const QString& para, const QString& assunto, const QString& corpo)> enviaEmail;
    static QString mensagemSemRecuperacao();

    // Tests reach the login window through this hook (called before exec).
    std::function<void(TfrmLogin&)> aoAbrirLogin;

    ~UserControlJanelas() override;

signals:
    void loginRealizado(const QString& login);
    void encerrar();

private:
    bool janelaLogin();
    bool confirma(const QString& login, const QString& senha);
    bool escolheNovaSenha(Sessao& sessao);
    void UserControl1LoginSucess();
    void UserControl1AfterLogin();

    UserControl& m_uc;
    OperatorDialogs& m_dialogs;
    QPointer<QWidget> m_principal;
    QList<QPointer<QAction>> m_acoes;
    QString m_empresa;
    QStringList m_empresas;
    std::optional<Sessao> m_sessao;
    int m_filaServicada = 0;
};

}  // namespace qx
