/*
 * Implements access control over the UC* tables of the connected QSqlDatabase: users and profiles,
 * their command rights, logins with a stored hash, the support account's password of the day or a
 * one-time password, the access log and the signed-in list. Every statement goes through executa,
 * which prepares the SQL and binds the values positionally. entra looks up the login, checks the
 * password through confereSenha and then usaSenhaTemporaria, and on acceptance writes a
 * UCTabUsersLogged row and a log entry; sai deletes that row. defineDireitos and criaUsuario run
 * their writes in a transaction and roll back on the first failure. All times come from the
 * injected Clock through agora.
 */
#include "access/usercontrol.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>
#include <QVariant>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "access/esquema.h"
#include "access/senhas.h"
#include "data/seams/clock.h"

namespace qx {

namespace {

// The column order here is the order in which leUsuario reads by index; both must change together.
const QString kCamposUsuario = QStringLiteral(
    "UCIdUser, UCUserName, UCLogin, UCEmail, UCPrivileged, UCTypeRec, UCProfile, UCInative, UCPASSEXPIRED, "
    "UCUserDaysSun");

// UCTypeRec "P" marks a profile and any other value a user; text columns are trimmed on reading.
Usuario leUsuario(const QSqlQuery& q) {
    Usuario u;
    u.id = q.value(0).toInt();
    u.nome = q.value(1).toString().trimmed();
    u.login = q.value(2).toString().trimmed();
    u.email = q.value(3).toString().trimmed();
    u.privilegiado = q.value(4).toInt() != 0;
    u.perfil = q.value(5).toString().trimmed() == QLatin1String("P");
    u.idPerfil = q.value(6).toInt();
    u.inativo = q.value(7).toInt() != 0;
    u.senhaExpirada = q.value(8).toInt() != 0;
    u.diasSenha = q.value(9).toInt();
    return u;
}

}  // namespace

UserControl::UserControl(QSqlDatabase db, ConfiguracaoAcesso cfg, const Clock& clock)
    : m_db(std::move(db)), m_cfg(std::move(cfg)), m_clock(clock) {}

// The date behind the password of the day and the one-time-password expiry both come from here, so
// a fixed Clock fixes them.
QDateTime UserControl::agora() const { return m_clock.now(); }

// Every statement is prepared and its values bound; nothing typed is pasted into SQL text.
static Sucesso executa(QSqlQuery& q, const QString& sql, std::initializer_list<QVariant> valores) {
    // Forward-only, because results are read once with next().
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return Falha(q.lastError().text());
    // Values are bound in list order, one for each ? in the SQL.
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) return Falha(q.lastError().text());
    return {};
}

Resultado<int> UserControl::proximoId() {
    QSqlQuery q(m_db);
    // COALESCE makes an empty table give 1; ids 1, 2 and 5 give 6. criaUsuario calls this inside
    // its transaction.
    if (auto lido = executa(q, QStringLiteral("SELECT COALESCE(MAX(UCIdUser), 0) + 1 FROM UCTabUsers"), {});
        !lido)
        return lido.falha();
    if (!q.next()) return Falha::em(QStringLiteral("UCTABUSERS"), QStringLiteral("sem próximo código"));
    return q.value(0).toInt();
}

// ---- Support account ------------------------------------------------------------------

Resultado<UserControl::Suporte> UserControl::preparaSuporte() {
    // Every failure of this step carries the same heading before its cause.
    auto falhou = [](const QString& motivo) {
        return Falha(QStringLiteral("Erro ao Criar usuário Suporte!\r\n") + motivo);
    };
    if (!conectado()) return falhou(m_db.lastError().text());
    QSqlQuery q(m_db);
    if (auto lido = executa(q, QStringLiteral("SELECT UCIdUser FROM UCTABUSERS WHERE UCUSERNAME = ?"),
                            {QString::fromLatin1(kLoginSuporte)});
        !lido)
        return falhou(lido.erro());
    // For an existing support account, the password column is set to the kMarcaSenhaDoDia marker,
    // which confereSenha checks against the date instead of a hash, and the expiry flag is
    // cleared.
    if (q.next()) {
        const int id = q.value(0).toInt();
        // The SELECT is released before the UPDATE runs on the same connection.
        q.finish();
        QSqlQuery u(m_db);
        if (auto gravado = executa(
                u,
                QStringLiteral("UPDATE UCTabUsers SET UCPassword = ?, UCPASSEXPIRED = 0 WHERE UCIdUser = ?"),
                {QString::fromLatin1(kMarcaSenhaDoDia), id});
            !gravado)
            return falhou(gravado.erro());
        return Suporte::SenhaDoDia;
    }
    q.finish();
    Usuario s;
    s.nome = s.login = QString::fromLatin1(kLoginSuporte);
    s.email = m_cfg.emailSuporte;
    s.privilegiado = true;
    s.idPerfil = 0;
    // The new support account is privileged and uses senhaInicial; the Criado result makes
    // executaLogin end start-up.
    if (auto criado = criaUsuario(s, m_cfg.senhaInicial); !criado) return falhou(criado.erro());
    registraLog(0, QStringLiteral("Usuário de suporte criado"), 1);
    return Suporte::Criado;
}

// ---- Login ----------------------------------------------------------------------------------

QString UserControl::senhaDoDiaHoje() const { return senhaDoDia(agora().date(), m_cfg); }

bool UserControl::suporteCompleto(const QString& login, const QString& senha) const {
    // The login is compared in upper case, so its case does not matter.
    return login.toUpper() == QLatin1String(kLoginSuporte) && ehSenhaDoDia(senha, agora().date(), m_cfg);
}

std::optional<UserControl::ParLinhaComando> UserControl::parLinhaComando(
    const QStringList& argumentos) const {
    // Fewer than two arguments means no automatic login.
    if (argumentos.size() < 2) return std::nullopt;
    ParLinhaComando p{argumentos[0], argumentos[1]};
    // Double quotes are removed anywhere in the text, so "\"abc\"" becomes abc.
    p.login.remove(QLatin1Char('"'));
    p.senha.remove(QLatin1Char('"'));
    if (p.login.isEmpty() || p.senha.isEmpty()) return std::nullopt;
    // The master password is compared in constant time and replaced by today's password of the
    // day; an empty senhaMestra never matches.
    if (p.login == QLatin1String(kLoginSuporte) && !m_cfg.senhaMestra.isEmpty() &&
        textosIguaisTempoConstante(p.senha, m_cfg.senhaMestra))
        p.senha = senhaDoDiaHoje();
    return p;
}

bool UserControl::confereSenha(const QString& armazenada, const QString& senha) const {
    // A stored marker means the password of the day is checked; anything else is treated as a
    // hash.
    if (armazenada.trimmed() == QLatin1String(kMarcaSenhaDoDia))
        return ehSenhaDoDia(senha, agora().date(), m_cfg);
    return confereHashSenha(senha, armazenada.trimmed());
}

Resultado<Sessao> UserControl::entra(const QString& login, const QString& senha) {
    if (!conectado()) return Falha(QStringLiteral("Controle de usuários não conectado."));
    // Rows left by dead processes on this machine are removed before this session adds its own.
    removeSessoesOrfas();
    QSqlQuery q(m_db);
    // The login is matched without regard to case and only against users ('U'), so profiles cannot
    // sign in.
    if (auto lido = executa(q,
                            QStringLiteral("SELECT UCIdUser, UCUserName, UCLogin, UCPassword, UCInative, "
                                           "UCPASSEXPIRED FROM UCTabUsers WHERE UPPER(UCLogin) = ? AND "
                                           "UCTypeRec = 'U'"),
                            {login.trimmed().toUpper()});
        !lido)
        return lido.falha();
    // An unknown user gets the same message as a wrong password; only the log tells them apart.
    if (!q.next()) {
        registraLog(0, QStringLiteral("Login recusado (usuário desconhecido)"), 2);
        return Falha(QStringLiteral("Usuário ou senha inválidos!"));
    }
    Sessao s;
    s.idUsuario = q.value(0).toInt();
    s.nome = q.value(1).toString().trimmed();
    s.login = q.value(2).toString().trimmed();
    const QString armazenada = q.value(3).toString();
    const bool inativo = q.value(4).toInt() != 0;
    s.trocaSenha = q.value(5).toInt() != 0;
    q.finish();
    bool aceita = confereSenha(armazenada, senha);
    // An inactive user's one-time password is left alone: the login is refused below either way.
    if (!aceita && !inativo && usaSenhaTemporaria(s.idUsuario, senha)) aceita = s.trocaSenha = true;
    if (!aceita) {
        registraLog(s.idUsuario, QStringLiteral("Login recusado (senha inválida)"), 2);
        return Falha(QStringLiteral("Usuário ou senha inválidos!"));
    }
    if (inativo) {
        registraLog(s.idUsuario, QStringLiteral("Login recusado (usuário inativo)"), 2);
        return Falha(QStringLiteral("Usuário inativo! Procure o administrador do sistema."));
    }
    // The full-support flag depends on the password typed, not on the stored one.
    s.suporteCompleto = suporteCompleto(s.login, senha);
    s.direitos = direitosEfetivos(s.idUsuario);
    // A new UUID per session is the key of the signed-in row that sai deletes.
    s.idLogon = QUuid::createUuid().toString(QUuid::WithBraces);
    QSqlQuery l(m_db);
    // The session goes on without its row in the signed-in list: that list only informs.
    (void)executa(
        l,
        QStringLiteral("INSERT INTO UCTabUsersLogged (UCIdLogon, UCIdUser, UCApplicationId, UCMachineName, "
                       "UCData, UCPid) VALUES (?, ?, ?, ?, ?, ?)"),
        {s.idLogon, s.idUsuario, m_cfg.aplicacaoId, QSysInfo::machineHostName(), agora(),
         QCoreApplication::applicationPid()});
    registraLog(s.idUsuario, QStringLiteral("Login"), 0);
    return s;
}

void UserControl::sai(const Sessao& sessao) {
    // A session without idLogon was never signed in, so there is nothing to delete.
    if (!conectado() || sessao.idLogon.isEmpty()) return;
    QSqlQuery q(m_db);
    (void)executa(q, QStringLiteral("DELETE FROM UCTabUsersLogged WHERE UCIdLogon = ?"), {sessao.idLogon});
    registraLog(sessao.idUsuario, QStringLiteral("Logoff"), 0);
}

// ---- Rights ---------------------------------------------------------------------------------

void UserControl::aplicaDireitos(const QStringList& comandos, const Sessao& sessao,
                                 const std::function<void(int, bool)>& visivel,
                                 const std::function<void()>& servicaFila) {
    for (int i = 0; i < comandos.size(); ++i) {
        // For 25 commands, servicaFila runs after the 10th and the 20th.
        visivel(i, sessao.suporteCompleto || sessao.direitos.contains(comandos[i]));
        if ((i + 1) % 10 == 0 && servicaFila) servicaFila();
    }
}

QSet<QString> UserControl::direitosProprios(int idUsuario) {
    QSet<QString> out;
    QSqlQuery q(m_db);
    // Rights are filtered by user, aplicacaoId and kFormularioPrincipal; a failed query gives an
    // empty set.
    if (!executa(q,
                 QStringLiteral("SELECT UCCompName FROM UCTabRights WHERE UCIdUser = ? AND UCModule = ? AND "
                                "UCFormName = ?"),
                 {idUsuario, m_cfg.aplicacaoId, QString::fromLatin1(kFormularioPrincipal)}))
        return out;
    while (q.next()) out.insert(q.value(0).toString().trimmed());
    return out;
}

QSet<QString> UserControl::direitosEfetivos(int idUsuario) {
    QSet<QString> out = direitosProprios(idUsuario);
    const auto u = usuario(idUsuario);
    // Adds the profile's own rights, one level deep, and skips a record that names itself as its
    // profile.
    if (u && u->idPerfil > 0 && u->idPerfil != idUsuario) out.unite(direitosProprios(u->idPerfil));
    return out;
}

Sucesso UserControl::concede(int idUsuario, const QString& comando) {
    // A right already held is not inserted again, so no duplicate rows appear.
    if (direitosProprios(idUsuario).contains(comando)) return {};
    QSqlQuery q(m_db);
    return executa(q,
                   QStringLiteral("INSERT INTO UCTabRights (UCIdUser, UCModule, UCCompName, UCFormName) "
                                  "VALUES (?, ?, ?, ?)"),
                   {idUsuario, m_cfg.aplicacaoId, comando, QString::fromLatin1(kFormularioPrincipal)});
}

Sucesso UserControl::revoga(int idUsuario, const QString& comando) {
    QSqlQuery q(m_db);
    return executa(q,
                   QStringLiteral("DELETE FROM UCTabRights WHERE UCIdUser = ? AND UCModule = ? AND "
                                  "UCCompName = ? AND UCFormName = ?"),
                   {idUsuario, m_cfg.aplicacaoId, comando, QString::fromLatin1(kFormularioPrincipal)});
}

Sucesso UserControl::defineDireitos(int idUsuario, const QSet<QString>& comandos) {
    const QSet<QString> atuais = direitosProprios(idUsuario);
    // Only the difference is written: current {A, B} and wanted {B, C} revoke A and grant C, and
    // any failure rolls both back.
    if (!m_db.transaction()) return Falha(m_db.lastError().text());
    Sucesso ok;
    for (const QString& c : atuais)
        if (ok && !comandos.contains(c)) ok = revoga(idUsuario, c);
    for (const QString& c : comandos)
        if (ok && !atuais.contains(c)) ok = concede(idUsuario, c);
    if (!ok) {
        m_db.rollback();
        return ok;
    }
    if (!m_db.commit()) return Falha(m_db.lastError().text());
    return {};
}

// ---- Users and profiles ---------------------------------------------------------------------

QList<Usuario> UserControl::usuarios(bool incluiPerfis) {
    QList<Usuario> out;
    QSqlQuery q(m_db);
    const QString sql =
        QStringLiteral("SELECT ") + kCamposUsuario +
        (incluiPerfis ? QStringLiteral(" FROM UCTabUsers ORDER BY UCTypeRec DESC, UCUserName")
                      : QStringLiteral(" FROM UCTabUsers WHERE UCTypeRec = 'U' ORDER BY UCUserName"));
    if (!executa(q, sql, {})) return out;
    while (q.next()) out << leUsuario(q);
    return out;
}

std::optional<Usuario> UserControl::usuario(int id) {
    QSqlQuery q(m_db);
    if (!executa(q,
                 QStringLiteral("SELECT ") + kCamposUsuario +
                     QStringLiteral(" FROM UCTabUsers WHERE UCIdUser = ?"),
                 {id}) ||
        !q.next())
        return std::nullopt;
    return leUsuario(q);
}

std::optional<Usuario> UserControl::usuarioPorLogin(const QString& login) {
    QSqlQuery q(m_db);
    if (!executa(q,
                 QStringLiteral("SELECT ") + kCamposUsuario +
                     QStringLiteral(" FROM UCTabUsers WHERE UPPER(UCLogin) = ? AND UCTypeRec = 'U'"),
                 {login.trimmed().toUpper()}) ||
        !q.next())
        return std::nullopt;
    return leUsuario(q);
}

Resultado<int> UserControl::criaUsuario(const Usuario& u, const QString& senha) {
    if (u.nome.trimmed().isEmpty()) return Falha(QStringLiteral("Informe o nome."));
    // A profile needs only a name; login, uniqueness and password length apply to users.
    if (!u.perfil) {
        if (u.login.trimmed().isEmpty()) return Falha(QStringLiteral("Informe o login."));
        if (usuarioPorLogin(u.login)) return Falha(QStringLiteral("Login já cadastrado!"));
        if (senha.size() < m_cfg.senhaTamanhoMinimo)
            return Falha(
                QStringLiteral("A senha deve ter ao menos %1 caracteres.").arg(m_cfg.senhaTamanhoMinimo));
    }
    // Profiles are stored with NULL login and NULL password.
    const QString hash = u.perfil ? QString() : geraHashSenha(senha);
    if (!u.perfil && hash.isEmpty()) return Falha(QStringLiteral("Falha ao proteger a senha."));
    // The MAX+1 read and the insert share one transaction.
    if (!m_db.transaction()) return Falha(m_db.lastError().text());
    const Resultado<int> id = proximoId();
    Sucesso ok = Sucesso::de(id);
    QSqlQuery q(m_db);
    if (ok)
        ok = executa(
            q,
            QStringLiteral("INSERT INTO UCTabUsers (UCIdUser, UCUserName, UCLogin, UCPassword, UCEmail, "
                           "UCPrivileged, UCTypeRec, UCProfile, UCPASSEXPIRED, UCUserExpired, UCUserDaysSun, "
                           "UCInative) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"),
            {*id, u.nome.trimmed(), u.perfil ? QVariant() : QVariant(u.login.trimmed()),
             u.perfil ? QVariant() : QVariant(hash), u.email.trimmed(), int(u.privilegiado),
             QString::fromLatin1(u.perfil ? "P" : "U"), u.idPerfil, u.diasSenha, int(u.inativo)});
    if (!ok) {
        m_db.rollback();
        return ok.falha();
    }
    if (!m_db.commit()) return Falha(m_db.lastError().text());
    return *id;
}

Sucesso UserControl::alteraUsuario(const Usuario& u) {
    if (u.nome.trimmed().isEmpty()) return Falha(QStringLiteral("Informe o nome."));
    if (!u.perfil) {
        const auto outro = usuarioPorLogin(u.login);
        // The same login is allowed when it belongs to the record being saved.
        if (outro && outro->id != u.id) return Falha(QStringLiteral("Login já cadastrado!"));
    }
    QSqlQuery q(m_db);
    // Neither the password, the record type nor the expiry flag changes here.
    return executa(
        q,
        QStringLiteral("UPDATE UCTabUsers SET UCUserName = ?, UCLogin = ?, UCEmail = ?, UCPrivileged = ?, "
                       "UCProfile = ?, UCInative = ?, UCUserDaysSun = ? WHERE UCIdUser = ?"),
        {u.nome.trimmed(), u.perfil ? QVariant() : QVariant(u.login.trimmed()), u.email.trimmed(),
         int(u.privilegiado), u.idPerfil, int(u.inativo), u.diasSenha, u.id});
}

Sucesso UserControl::ativa(int idUsuario, bool ativo) {
    QSqlQuery q(m_db);
    // The inverse is stored: ativo true writes 0 to UCInative.
    return executa(q, QStringLiteral("UPDATE UCTabUsers SET UCInative = ? WHERE UCIdUser = ?"),
                   {int(!ativo), idUsuario});
}

Sucesso UserControl::defineSenha(int idUsuario, const QString& senha) {
    // Length is counted in characters; with a minimum of 6, "abc12" is refused.
    if (senha.size() < m_cfg.senhaTamanhoMinimo)
        return Falha(
            QStringLiteral("A senha deve ter ao menos %1 caracteres.").arg(m_cfg.senhaTamanhoMinimo));
    const QString hash = geraHashSenha(senha);
    if (hash.isEmpty()) return Falha(QStringLiteral("Falha ao proteger a senha."));
    QSqlQuery q(m_db);
    // A new password also clears the expiry flag.
    return executa(
        q, QStringLiteral("UPDATE UCTabUsers SET UCPassword = ?, UCPASSEXPIRED = 0 WHERE UCIdUser = ?"),
        {hash, idUsuario});
}

Sucesso UserControl::alteraSenha(const Sessao& sessao, const QString& atual, const QString& nova,
                                 const QString& confirma) {
    QSqlQuery q(m_db);
    if (!executa(q, QStringLiteral("SELECT UCPassword FROM UCTabUsers WHERE UCIdUser = ?"),
                 {sessao.idUsuario}) ||
        !q.next())
        return Falha(QStringLiteral("Usuário não encontrado."));
    const QString armazenada = q.value(0).toString();
    q.finish();
    // Checks run in order: current password, confirmation, then whether the new password differs
    // from the current one.
    if (!confereSenha(armazenada, atual)) return Falha(QStringLiteral("Senha atual não confere!"));
    if (nova != confirma) return Falha(QStringLiteral("A confirmação não confere com a nova senha!"));
    if (nova == atual) return Falha(QStringLiteral("A nova senha deve ser diferente da atual!"));
    if (auto definida = defineSenha(sessao.idUsuario, nova); !definida) return definida;
    registraLog(sessao.idUsuario, QStringLiteral("Senha alterada"), 1);
    return {};
}

Sucesso UserControl::defineNovaSenha(Sessao& sessao, const QString& nova, const QString& confirma) {
    // Reachable only from a session flagged for a change, which is why no current password is
    // asked.
    if (!sessao.trocaSenha) return Falha(QStringLiteral("Informe a senha atual."));
    if (nova != confirma) return Falha(QStringLiteral("A confirmação não confere com a nova senha!"));
    if (auto definida = defineSenha(sessao.idUsuario, nova); !definida) return definida;
    // The flag is cleared on the caller's session object, which escolheNovaSenha then reads.
    sessao.trocaSenha = false;
    registraLog(sessao.idUsuario, QStringLiteral("Senha definida no login"), 1);
    return {};
}

// ---- One-time password ----------------------------------------------------------------------

namespace {

QString senhaAleatoria() {
    // No look-alike characters (0/O, 1/l/I): the operator types it from the message.
    static const QString kLetras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString out;
    // Ten characters, each drawn from kLetras with the system random generator.
    for (int i = 0; i < 10; ++i) out += kLetras.at(int(QRandomGenerator::system()->bounded(kLetras.size())));
    return out;
}

}  // namespace

Resultado<SenhaTemporaria> UserControl::criaSenhaTemporaria(const QString& login) {
    const auto u = usuarioPorLogin(login);
    if (!u) return Falha(QStringLiteral("Usuário não encontrado."));
    // Support, inactive and e-mail-less users all get the same refusal.
    if (u->login.toUpper() == QLatin1String(kLoginSuporte) || u->inativo || u->email.trimmed().isEmpty())
        return Falha(QStringLiteral("Usuário sem e-mail cadastrado."));
    // The table is created on demand the first time a one-time password is made.
    if (auto tabela = garanteTabelaSenhaTemporaria(m_db); !tabela) return tabela.falha();
    SenhaTemporaria t{u->id,
                      u->login,
                      u->nome,
                      u->email.trimmed(),
                      senhaAleatoria(),
                      agora().addSecs(kMinutosSenhaTemporaria * 60)};
    const QString hash = geraHashSenha(t.senha);
    if (hash.isEmpty()) return Falha(QStringLiteral("Falha ao proteger a senha."));
    QSqlQuery q(m_db);
    // A user has at most one one-time password: any previous one is deleted first.
    if (auto apagada =
            executa(q, QStringLiteral("DELETE FROM UCTabSenhaTemp WHERE UCIdUser = ?"), {t.idUsuario});
        !apagada)
        return apagada.falha();
    if (auto gravada = executa(
            q, QStringLiteral("INSERT INTO UCTabSenhaTemp (UCIdUser, UCHash, UCValidade) VALUES (?, ?, ?)"),
            {t.idUsuario, hash, t.validade});
        !gravada)
        return gravada.falha();
    registraLog(t.idUsuario, QStringLiteral("Senha temporária criada"), 1);
    return t;
}

void UserControl::descartaSenhaTemporaria(int idUsuario) {
    // Without the table there is nothing to discard.
    if (!m_db.tables().contains(QStringLiteral("UCTABSENHATEMP"), Qt::CaseInsensitive)) return;
    QSqlQuery q(m_db);
    (void)executa(q, QStringLiteral("DELETE FROM UCTabSenhaTemp WHERE UCIdUser = ?"), {idUsuario});
}

bool UserControl::usaSenhaTemporaria(int idUsuario, const QString& senha) {
    if (!m_db.tables().contains(QStringLiteral("UCTABSENHATEMP"), Qt::CaseInsensitive)) return false;
    QSqlQuery q(m_db);
    if (!executa(q, QStringLiteral("SELECT UCHash, UCValidade FROM UCTabSenhaTemp WHERE UCIdUser = ?"),
                 {idUsuario}) ||
        !q.next())
        return false;
    const QString hash = q.value(0).toString();
    const bool vencida = q.value(1).toDateTime() < agora();
    q.finish();
    // An expired row is deleted even if the typed text would have matched it.
    if (vencida) descartaSenhaTemporaria(idUsuario);
    if (vencida || !confereHashSenha(senha, hash)) return false;
    // Valid once: gone before the session starts, and the user's password expires with it.
    descartaSenhaTemporaria(idUsuario);
    QSqlQuery u(m_db);
    (void)executa(u, QStringLiteral("UPDATE UCTabUsers SET UCPASSEXPIRED = 1 WHERE UCIdUser = ?"),
                  {idUsuario});
    registraLog(idUsuario, QStringLiteral("Login com senha temporária"), 1);
    return true;
}

// ---- Log and signed-in list -----------------------------------------------------------------

void UserControl::registraLog(int idUsuario, const QString& msg, int nivel) {
    if (!conectado()) return;
    QSqlQuery q(m_db);
    (void)executa(q,
                  QStringLiteral("INSERT INTO UCLog (UCIdUser, UCApplicationId, UCMsg, UCData, UCNivel) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {idUsuario, m_cfg.aplicacaoId, msg.left(250), agora(), nivel});
}

QList<RegistroLog> UserControl::log(int limite) {
    QList<RegistroLog> out;
    QSqlQuery q(m_db);
    if (!executa(q,
                 QStringLiteral("SELECT FIRST %1 UCIdUser, UCMsg, UCData, UCNivel FROM UCLog "
                                "WHERE UCApplicationId = ? ORDER BY UCData DESC")
                     .arg(qMax(1, limite)),
                 {m_cfg.aplicacaoId}))
        return out;
    while (q.next())
        out << RegistroLog{q.value(0).toInt(), q.value(1).toString(), q.value(2).toDateTime(),
                           q.value(3).toInt()};
    return out;
}

QList<UsuarioConectado> UserControl::conectados() {
    QList<UsuarioConectado> out;
    QSqlQuery q(m_db);
    // The UCPid column must exist before it is selected.
    if (!garanteColunaPid(m_db) ||
        !executa(
            q,
            QStringLiteral("SELECT L.UCIdLogon, L.UCIdUser, U.UCLogin, L.UCApplicationId, L.UCMachineName, "
                           "L.UCData, L.UCPid FROM UCTabUsersLogged L LEFT JOIN UCTabUsers U ON U.UCIdUser = "
                           "L.UCIdUser ORDER BY L.UCData"),
            {}))
        return out;
    while (q.next())
        out << UsuarioConectado{q.value(0).toString().trimmed(), q.value(1).toInt(),
                                q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                                q.value(4).toString().trimmed(), q.value(5).toDateTime(),
                                q.value(6).toLongLong()};
    return out;
}

namespace {

// A process of this machine that still exists (EPERM: it exists under another user).
bool processoVivo(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

}  // namespace

int UserControl::removeSessoesOrfas() {
    if (!conectado()) return 0;
    const QString maquina = QSysInfo::machineHostName();
    int removidas = 0;
    for (const UsuarioConectado& c : conectados()) {
        // Rows without a pid, rows from other machines and rows whose process still exists are
        // kept.
        if (c.pid <= 0 || c.maquina.compare(maquina, Qt::CaseInsensitive) != 0 || processoVivo(c.pid))
            continue;
        QSqlQuery q(m_db);
        if (executa(q, QStringLiteral("DELETE FROM UCTabUsersLogged WHERE UCIdLogon = ?"), {c.idLogon}))
            ++removidas;
    }
    return removidas;
}

}  // namespace qx
