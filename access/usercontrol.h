#pragma once
// UserControl: users, profiles, per-command rights, the access log and the
// signed-in list on the access-control database. No widgets: the windows in
// access/ui drive this class.
//
// Rights: one UCTabRights row (UCIdUser, UCModule = application id,
// UCCompName = the command's object name, UCFormName = "TfrmPrincipal") per
// command a user or a profile may use; a user has its own rights and those of
// its profile. Profiles are UCTabUsers rows with UCTypeRec "P".

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "access/configuracaoacesso.h"
#include "data/resultado.h"

namespace qx {

class Clock;

inline constexpr const char* kLoginSuporte = "Q.X.";
inline constexpr const char* kFormularioPrincipal = "TfrmPrincipal";

struct Usuario {
    int id = 0;
    QString nome;   // UCUserName (the profile's name for a profile)
    QString login;  // UCLogin
    QString email;
    bool privilegiado = false;
    bool perfil = false;  // UCTypeRec "P"
    int idPerfil = 0;     // UCProfile
    bool inativo = false;
    bool senhaExpirada = false;
    int diasSenha = 0;  // UCUserDaysSun
};

struct Sessao {
    int idUsuario = 0;
    QString login, nome;
    QString idLogon;
    // The support login with its password of the day: every command.
    bool suporteCompleto = false;
    // The password has expired (or a one-time password was used): a new one before the session goes on.
    bool trocaSenha = false;
    QSet<QString> direitos;  // command names the user may use
};

// "Esqueci a senha": a one-time password made for a user, to be sent to the user's e-mail.
struct SenhaTemporaria {
    int idUsuario = 0;
    QString login, nome, email;
    QString senha;  // only in memory, for the message; its hash is what the database keeps
    QDateTime validade;
};

struct RegistroLog {
    int idUsuario = 0;
    QString msg;
    QDateTime data;
    int nivel = 0;
};

struct UsuarioConectado {
    QString idLogon;
    int idUsuario = 0;
    QString login, aplicacao, maquina;
    QDateTime data;
    qint64 pid = 0;  // 0: not recorded
};

class UserControl {
public:
    UserControl(QSqlDatabase db, ConfiguracaoAcesso cfg, const Clock& clock);

    const ConfiguracaoAcesso& configuracao() const { return m_cfg; }
    QSqlDatabase& banco() { return m_db; }
    bool conectado() const { return m_db.isValid() && m_db.isOpen(); }

    // Every change and the login answer a result: on failure its message is the text the operator sees.
    // The lists and look-ups below answer what they could read (nothing when the database fails).

    // ---- UserControl1Login: the support account before the login window ----
    // A failure's message starts with "Erro ao Criar usuário Suporte!" and then says why.
    enum class Suporte { SenhaDoDia, Criado };
    Resultado<Suporte> preparaSuporte();
    static QString mensagemSuporteCriado() {
        return QStringLiteral("Usuário de Suporte criado. Entre no sistema novamente!  ");
    }

    // ---- Login ----------------------------------------------------------------
    // The password is used only here and in suporteCompleto; it is never kept.
    Resultado<Sessao> entra(const QString& login, const QString& senha);
    void sai(const Sessao& sessao);  // Logoff and the end of the program
    // True for the support login (upper-cased) with the password of the day.
    bool suporteCompleto(const QString& login, const QString& senha) const;
    // Command-line pair: both needed; the support login with the master
    // password becomes the support login with the password of the day.
    struct ParLinhaComando {
        QString login, senha;
    };
    std::optional<ParLinhaComando> parLinhaComando(const QStringList& argumentos) const;
    QString senhaDoDiaHoje() const;

    // ---- Rights after login ------------------------------------------------------
    // visivel(i, true) for every command the session may use (every command for
    // the full support), visivel(i, false) for the others; servicaFila() after
    // every tenth command.
    static void aplicaDireitos(const QStringList& comandos, const Sessao& sessao,
                               const std::function<void(int, bool)>& visivel,
                               const std::function<void()>& servicaFila);
    QSet<QString> direitosEfetivos(int idUsuario);
    QSet<QString> direitosProprios(int idUsuario);
    Sucesso defineDireitos(int idUsuario, const QSet<QString>& comandos);
    Sucesso concede(int idUsuario, const QString& comando);
    Sucesso revoga(int idUsuario, const QString& comando);

    // ---- Users and profiles ------------------------------------------------------
    QList<Usuario> usuarios(bool incluiPerfis = true);
    std::optional<Usuario> usuario(int id);
    std::optional<Usuario> usuarioPorLogin(const QString& login);
    // New user or profile with its password (ignored for a profile); the new id.
    Resultado<int> criaUsuario(const Usuario& u, const QString& senha);
    Sucesso alteraUsuario(const Usuario& u);
    Sucesso ativa(int idUsuario, bool ativo);
    Sucesso defineSenha(int idUsuario, const QString& senha);
    // "Alterar Senha": the current password, then the new one twice.
    Sucesso alteraSenha(const Sessao& sessao, const QString& atual, const QString& nova,
                        const QString& confirma);
    // The new password a session with trocaSenha must choose (the login has just proved who it is).
    Sucesso defineNovaSenha(Sessao& sessao, const QString& nova, const QString& confirma);

    // ---- One-time password ("Esqueci a senha") ----------------------------------------------
    // For an active user with an e-mail (not the support account): a random password, valid once and for
    // kMinutosSenhaTemporaria, replacing any earlier one. Logging in with it expires the user's password,
    // so that a new one is chosen at once. A failure says why the user cannot have one.
    static constexpr int kMinutosSenhaTemporaria = 30;
    Resultado<SenhaTemporaria> criaSenhaTemporaria(const QString& login);
    // Drops the user's one-time password (its message could not be sent).
    void descartaSenhaTemporaria(int idUsuario);

    // ---- Log and signed-in list --------------------------------------------------
    void registraLog(int idUsuario, const QString& msg, int nivel = 0);
    QList<RegistroLog> log(int limite = 500);
    QList<UsuarioConectado> conectados();
    // Drops the sessions of this machine whose program is no longer running (killed, crashed); sessions
    // of other machines and of programs that do not record their process stay. The number dropped.
    int removeSessoesOrfas();

private:
    Resultado<int> proximoId();
    bool confereSenha(const QString& armazenada, const QString& senha) const;
    // True when senha is the user's one-time password, still valid: it is used up and the password expires.
    bool usaSenhaTemporaria(int idUsuario, const QString& senha);
    QDateTime agora() const;

    QSqlDatabase m_db;
    ConfiguracaoAcesso m_cfg;
    const Clock& m_clock;
};

}  // namespace qx
