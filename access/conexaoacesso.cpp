/*
 * Turns the access settings into a Firebird connection: a path built from the ERP directory, an
 * optional host and port split from the IP setting, and a QIBASE connection opened under a given
 * name. For embedded use, preparaMotorEmbarcado runs first so the engine finds a usable lock
 * directory. conectaControleUsuarios wraps the open for start-up and reports a failure through
 * OperatorDialogs. criaBancoAcesso bypasses Qt, loads the client library at run time and issues
 * CREATE DATABASE itself.
 */
#include "access/conexaoacesso.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QSqlError>
#include <cstdint>

#include "data/seams/operatordialogs.h"

Q_LOGGING_CATEGORY(lcAcesso, "qx.access")

namespace qx {

namespace {

// porta stays -1 when no valid port was given; abreConexaoAcesso also passes -1 for the embedded
// case.
struct Servidor {
    QString host;
    int porta = -1;
};

// Splits at the first slash: "srv/3050" gives host "srv" and port 3050, while "srv/x" or "srv/0"
// give host "srv" and port -1. Without a slash, the whole trimmed text is the host.
Servidor servidor(const ConfiguracaoAcesso& cfg) {
    Servidor s;
    const QString ip = cfg.ip.trimmed();
    const qsizetype barra = ip.indexOf(QLatin1Char('/'));
    if (barra < 0) {
        s.host = ip;
    } else {
        s.host = ip.left(barra);
        bool ok = false;
        const int p = ip.mid(barra + 1).toInt(&ok);
        if (ok && p > 0) s.porta = p;
    }
    return s;
}

}  // namespace

QString caminhoBancoAcesso(const ConfiguracaoAcesso& cfg) {
    // A directory with any '/' or with no '\' at all uses '/'. So "C:\ERP" gives
    // "C:\ERP\SENHA\QXZUNQUC.FDB", "/srv/erp" gives "/srv/erp/SENHA/QXZUNQUC.FDB", and an empty
    // directory gives "/SENHA/QXZUNQUC.FDB".
    const bool barraNormal =
        cfg.diretorio.contains(QLatin1Char('/')) || !cfg.diretorio.contains(QLatin1Char('\\'));
    const QChar sep = barraNormal ? QLatin1Char('/') : QLatin1Char('\\');
    return cfg.diretorio + sep + QStringLiteral("SENHA") + sep + QLatin1String(kArquivoBancoAcesso);
}

QString textoConexaoAcesso(const ConfiguracaoAcesso& cfg) {
    // For a server, host "srv" with port 3050 gives "srv/3050:/srv/erp/SENHA/QXZUNQUC.FDB", and
    // without a port "srv:/srv/erp/...". criaBancoAcesso quotes this whole text into CREATE
    // DATABASE.
    if (cfg.embarcado()) return caminhoBancoAcesso(cfg);
    const Servidor s = servidor(cfg);
    QString t = s.host;
    if (s.porta > 0) t += QLatin1Char('/') + QString::number(s.porta);
    return t + QLatin1Char(':') + caminhoBancoAcesso(cfg);
}

void preparaMotorEmbarcado() {
    // A FIREBIRD_LOCK already present in the environment is always kept.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK")) return;
    const QString padrao = QStringLiteral("/tmp/firebird");
    const QFileInfo info(padrao);
    // The default directory is used as it is when this process can write and search it, or when it
    // does not exist yet.
    if (info.exists() && ::access(QFile::encodeName(padrao).constData(), W_OK | X_OK) == 0) return;
    if (!info.exists()) return;  // the engine creates it itself
    // The user id in the name gives each user a separate directory, and its permissions are
    // owner-only.
    const QString proprio =
        QDir::tempPath() + QStringLiteral("/qxbalanca-firebird-") + QString::number(::getuid());
    QDir().mkpath(proprio);
    QFile::setPermissions(proprio, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // qputenv changes only this process and the processes it starts afterwards, so it must run
    // before the engine's first attach.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(proprio));
    qCInfo(lcAcesso) << "Firebird lock directory:" << proprio;
}

QSqlDatabase abreConexaoAcesso(const ConfiguracaoAcesso& cfg, const QString& nomeConexao,
                               FalhaConexao* falha) {
    // A connection already registered under this name is reused without opening it, so repeated
    // calls reconfigure one handle instead of registering duplicates.
    QSqlDatabase db = QSqlDatabase::contains(nomeConexao)
                          ? QSqlDatabase::database(nomeConexao, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nomeConexao);
    // An invalid handle means the QIBASE driver could not be loaded. erroBanco stays false, so the
    // generic message is chosen.
    if (!db.isValid()) {
        if (falha) *falha = {false, QStringLiteral("Driver QIBASE não disponível.")};
        return db;
    }
    if (cfg.embarcado()) {
        preparaMotorEmbarcado();
        db.setHostName(QString());
        db.setPort(-1);
    } else {
        const Servidor s = servidor(cfg);
        db.setHostName(s.host);
        db.setPort(s.porta);
    }
    db.setDatabaseName(caminhoBancoAcesso(cfg));
    db.setUserName(cfg.usuario);
    db.setPassword(cfg.senha);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // Closing first makes the new host, path and credentials apply to a handle that was already
    // open.
    db.close();
    if (!db.open()) {
        if (falha) {
            const QSqlError e = db.lastError();
            // A connection error or any native error code counts as a database-side failure, which
            // selects the message naming the database file.
            falha->erroBanco = e.type() == QSqlError::ConnectionError || !e.nativeErrorCode().isEmpty();
            falha->texto = e.text();
        }
    }
    return db;
}

QString mensagemFalhaConexao(const FalhaConexao& falha) {
    if (falha.erroBanco)
        return QStringLiteral("Erro o iniciar o Controle de Usuários (QXZUNQUC.FDB não encontrado)!ϵ") +
               falha.texto;
    return QStringLiteral("Erro ao iniciar o controle dos usuários!ϵ") + falha.texto;
}

bool conectaControleUsuarios(QSqlDatabase& db, const ConfiguracaoAcesso& cfg, OperatorDialogs& dialogs) {
    // The caller's connection name is kept when it has one, so reopening replaces that connection
    // instead of adding a second.
    const QString nome = db.isValid() ? db.connectionName() : QStringLiteral("qx_usercontrol");
    FalhaConexao falha;
    db = abreConexaoAcesso(cfg, nome, &falha);
    if (db.isValid() && db.isOpen()) return true;
    dialogs.messageBox(mensagemFalhaConexao(falha), MsgKind::Information, BtnOk);
    return false;
}

// ---- Creation through the client library's C interface ---------------------------

namespace {

using IscStatus = std::intptr_t;
using IscHandle = unsigned int;
using ExecuteImmediate = IscStatus (*)(IscStatus*, IscHandle*, IscHandle*, unsigned short, const char*,
                                       unsigned short, const void*);
using DetachDatabase = IscStatus (*)(IscStatus*, IscHandle*);
using Interpret = int (*)(char*, unsigned int, const IscStatus**);

// fb_interpret advances v through the status vector and writes one message per call, returning 0
// when none remain. The messages are joined one per line.
QString textoErro(Interpret interpretar, const IscStatus* status) {
    QString out;
    char buf[512];
    const IscStatus* v = status;
    while (interpretar(buf, sizeof buf, &v) > 0) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        out += QString::fromLocal8Bit(buf);
    }
    return out;
}

// Wraps the text in single quotes and doubles any inner quote: a'b becomes 'a''b'.
QString citado(const QString& s) {
    QString t = s;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

}  // namespace

Sucesso criaBancoAcesso(const ConfiguracaoAcesso& cfg) {
    // For a local file, the SENHA folder is made before the engine writes the file into it.
    if (cfg.embarcado()) {
        preparaMotorEmbarcado();
        QDir().mkpath(QFileInfo(caminhoBancoAcesso(cfg)).absolutePath());
    }
    QLibrary lib;
    // An empty setting or a Windows name ending in ".dll" loads fbclient with major version 2
    // (libfbclient.so.2). Any other value is used as the library path as given.
    if (cfg.dll.isEmpty() || cfg.dll.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        lib.setFileNameAndVersion(QStringLiteral("fbclient"), 2);
    else
        lib.setFileName(cfg.dll);
    if (!lib.load()) return Falha(lib.errorString());
    auto executar = reinterpret_cast<ExecuteImmediate>(lib.resolve("isc_dsql_execute_immediate"));
    auto desligar = reinterpret_cast<DetachDatabase>(lib.resolve("isc_detach_database"));
    auto interpretar = reinterpret_cast<Interpret>(lib.resolve("fb_interpret"));
    if (!executar || !desligar || !interpretar)
        return Falha(QStringLiteral("Biblioteca do Firebird sem as funções esperadas: ") + lib.fileName());
    // CREATE DATABASE takes no parameters; its texts come from the settings and are quoted.
    const QByteArray sql = (QStringLiteral("CREATE DATABASE ") + citado(textoConexaoAcesso(cfg)) +
                            QStringLiteral(" USER ") + citado(cfg.usuario) + QStringLiteral(" PASSWORD ") +
                            citado(cfg.senha) + QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8"))
                               .toUtf8();
    IscStatus status[20] = {};
    IscHandle banco = 0, transacao = 0;
    // Dialect 3 with zero handles: CREATE DATABASE attaches and fills banco with the new
    // database's handle.
    executar(status, &banco, &transacao, 0, sql.constData(), 3, nullptr);
    // A status vector that starts with 1 followed by a nonzero code signals an error; its messages
    // become the failure text.
    if (status[0] == 1 && status[1] != 0) return Falha(textoErro(interpretar, status));
    IscStatus st2[20] = {};
    // Detaching ends the attachment that CREATE DATABASE left open; its status is not examined.
    desligar(st2, &banco);
    return {};
}

}  // namespace qx
