// Server mode: a real Firebird server process of our own (its own root folder
// with its configuration and a new security database, a free port on 127.0.0.1,
// run as the firebird account when the test runs as root), the installer
// creating the database through it, a login, and the server stopped by its
// process id. Skipped with the reason when the server cannot start here.

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "access/conexaoacesso.h"
#include "access/instalacao.h"
#include "access/usercontrol.h"
#include "bancoteste.h"

using namespace qx;

namespace {

// Firebird 3.0 install root. monta() symlinks its plugins, intl, message file, UDF and
// plugins.conf into the private server root. Both this path's plugins folder and the server binary
// below must exist, or the test is skipped.
const QString kRaizFirebird = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kServidor = QStringLiteral("/usr/sbin/firebird");

int portaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

bool aceita(int porta) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(porta));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Builds a 16-letter password from the system random generator. bounded(26) yields 0 to 25, so
// each letter runs from 'a' to 'a'+25, which is 'z'.
QString senhaAleatoria() {
    QString s;
    for (int i = 0; i < 16; ++i) s += QChar(u'a' + QRandomGenerator::system()->bounded(26));
    return s;
}

}  // namespace

// m_dir lives as long as the test object, so the server root, the security database and the
// installed database stay on disk until destruction. initTestCase builds and starts the server,
// the test slot uses it, and cleanupTestCase stops it.
class TestServidor : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_raiz;
    QProcess m_servidor;
    int m_porta = 0;
    // SYSDBA password of the private security database. monta sets it and the test passes it as
    // cfg.senha.
    QString m_senha;
    QString m_motivo;  // why the server could not start
    // Account ids for the server process. They stay 0 unless the test runs as root and a firebird
    // account exists, and 0 makes the child keep the test's own identity.
    uid_t m_uid = 0;
    gid_t m_gid = 0;

    // Checks prerequisites, lays out the server root and writes its configuration. It then creates
    // the security database with isql-fb, may hand the folder to the firebird account, starts the
    // server and waits for its port. The order matters: the port must be known before
    // firebird.conf is written, and security3.fdb must exist before the server starts. Each
    // failure stores its reason through falha and returns false.
    bool monta() {
        for (const QString& p : {kServidor, kRaizFirebird + QStringLiteral("/plugins")})
            if (!QFileInfo::exists(p)) return falha(p + QStringLiteral(" não existe (firebird3.0-server)"));
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty()) return falha(QStringLiteral("isql-fb não encontrado (firebird3.0-utils)"));
        m_raiz = m_dir.path() + QStringLiteral("/fb");
        // ambiente() names this lock folder in FIREBIRD_LOCK, so it must exist before isql-fb or
        // the server runs.
        QDir().mkpath(m_raiz + QStringLiteral("/lock"));
        // cfg.diretorio is m_dir/sis, and the access database goes into its SENHA subfolder, so
        // that folder is made in advance.
        QDir().mkpath(m_dir.path() + QStringLiteral("/sis/SENHA"));
        // The links let FIREBIRD point at this root while the engine files come from the installed
        // package. Link results are not checked, so a missing file only shows up later as a start
        // failure.
        for (const char* n : {"plugins", "intl", "firebird.msg", "UDF", "plugins.conf"})
            QFile::link(kRaizFirebird + QLatin1Char('/') + QLatin1String(n),
                        m_raiz + QLatin1Char('/') + QLatin1String(n));
        QFile conf(m_raiz + QStringLiteral("/firebird.conf"));
        m_porta = portaLivre();
        // Fails when firebird.conf cannot be opened for writing or when portaLivre returned 0.
        if (!conf.open(QIODevice::WriteOnly) || m_porta == 0) return falha(QStringLiteral("configuração"));
        // Limits the server to loopback on the chosen port, with this root's security3.fdb, Super
        // server mode, Srp for authentication and user management, and wire encryption enabled.
        conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2/security3.fdb\nServerMode = Super\n"
                                  "AuthServer = Srp\nUserManager = Srp\nWireCrypt = Enabled\n")
                       .arg(m_porta)
                       .arg(m_raiz)
                       .toUtf8());
        conf.close();
        // WriteOnly creates or truncates an empty databases.conf in the private root. The
        // temporary QFile closes it at the end of the statement.
        QFile(m_raiz + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);

        // A security database of this server only, with its own SYSDBA password, made by the embedded engine.
        m_senha = senhaAleatoria();
        QProcess p;
        // With the same environment, isql-fb's embedded engine uses this root's configuration and
        // lock folder while it creates security3.fdb.
        p.setProcessEnvironment(ambiente());
        p.start(isql, {QStringLiteral("-q")});
        // The script goes in through stdin. Closing the write channel afterwards gives isql-fb end
        // of input, so it can finish.
        p.write(
            QStringLiteral("CREATE DATABASE '%1/security3.fdb' USER 'SYSDBA';\n"
                           "CREATE OR ALTER USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n")
                .arg(m_raiz, m_senha)
                .toUtf8());
        p.closeWriteChannel();
        // Waits up to 30 s. A timeout or a non-zero exit makes isql's stderr the skip reason.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return falha(QStringLiteral("isql-fb: ") + QString::fromLocal8Bit(p.readAllStandardError()));

        // Run as the firebird account when we are root, as Debian's service does.
        if (::getuid() == 0) {
            if (const passwd* pw = ::getpwnam("firebird")) {
                m_uid = pw->pw_uid;
                m_gid = pw->pw_gid;
                // Gives the whole temporary tree to firebird:firebird. It then sets the top folder
                // to rwx for the owner and r-x for others, so the server can write there under
                // that account and the root test can still read it.
                QProcess::execute(QStringLiteral("chown"),
                                  {QStringLiteral("-R"), QStringLiteral("firebird:firebird"), m_dir.path()});
                QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                        QFileDevice::ExeOther);
            }
        }
        m_servidor.setProcessEnvironment(ambiente());
        m_servidor.setProcessChannelMode(QProcess::MergedChannels);
        // The uid and gid are copied into locals so the lambda captures plain values rather than
        // this. The modifier runs in the forked child before exec.
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        // With a target account set, the child drops supplementary groups and calls setgid before
        // setuid, because after setuid it could no longer change its group. If either call fails,
        // the child exits with 127 rather than running the server unchanged.
        m_servidor.setChildProcessModifier([uid, gid] {
            if (uid == 0) return;
            ::setgroups(0, nullptr);
            if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(127);
        });
        m_servidor.start(kServidor, {});
        if (!m_servidor.waitForStarted(10000)) return falha(QStringLiteral("o servidor não iniciou"));
        // Polls every 100 ms for at most 150 tries, about 15 s. If the server exits meanwhile, its
        // merged output becomes the reason.
        for (int i = 0; i < 150 && !aceita(m_porta); ++i) {
            if (m_servidor.state() != QProcess::Running)
                return falha(QStringLiteral("o servidor terminou: ") +
                             QString::fromLocal8Bit(m_servidor.readAll()));
            QThread::msleep(100);
        }
        // The loop can end by count as well as by success, so the port is checked once more.
        if (!aceita(m_porta)) return falha(QStringLiteral("a porta não abriu"));
        return true;
    }

    // Returns the system environment with FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP pointing into
    // m_raiz. It is only meaningful after monta has set m_raiz.
    QProcessEnvironment ambiente() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("FIREBIRD"), m_raiz);
        e.insert(QStringLiteral("FIREBIRD_LOCK"), m_raiz + QStringLiteral("/lock"));
        e.insert(QStringLiteral("FIREBIRD_TMP"), m_raiz);
        return e;
    }

    // Stores the reason that initTestCase passes to QSKIP, and returns false so callers can write
    // return falha(...).
    bool falha(const QString& motivo) {
        m_motivo = motivo;
        return false;
    }

    // Stops the server by pid: SIGTERM first, then up to 15 s of waiting, then SIGKILL with 5 s
    // more. It returns at once when nothing is running, so it can follow a failed monta and run
    // again in cleanup.
    void para() {
        if (m_servidor.state() == QProcess::NotRunning) return;
        const qint64 pid = m_servidor.processId();
        ::kill(pid_t(pid), SIGTERM);
        if (!m_servidor.waitForFinished(15000)) {
            ::kill(pid_t(pid), SIGKILL);
            m_servidor.waitForFinished(5000);
        }
    }

private slots:
    void initTestCase() {
        BancoTeste::preparaLocks();
        // monta can fail after the server has already started, so para() runs before the skip. A
        // QSKIP in initTestCase skips every test of the class.
        if (!monta()) {
            para();
            QSKIP(qPrintable(QStringLiteral("servidor Firebird não pôde iniciar aqui: ") + m_motivo));
        }
    }

    // Installs through the server with a fixed clock, then logs in over a fresh connection. Last,
    // it checks that a wrong SYSDBA password is reported as a database error.
    void instalaEEntraPeloServidor() {
        FixedClock relogio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        ConfiguracaoAcesso cfg = configuracaoAcessoPadrao();
        // The "host/port" form of ip makes the configuration non-embedded, as the next check
        // requires.
        cfg.ip = QStringLiteral("127.0.0.1/%1").arg(m_porta);
        cfg.diretorio = m_dir.path() + QStringLiteral("/sis");
        cfg.usuario = QStringLiteral("SYSDBA");
        cfg.senha = m_senha;
        QVERIFY(!cfg.embarcado());
        OpcoesInstalacao op;
        op.demo = true;
        op.senhaAdmin = QStringLiteral("admin-srv");
        op.senhaOperador = QStringLiteral("oper-srv");
        const auto instalado = instalaAcesso(cfg, op, relogio);
        QVERIFY2(instalado, qPrintable(instalado.erro()));
        const QString arquivo = caminhoBancoAcesso(cfg);
        QVERIFY(QFileInfo::exists(arquivo));
        // When m_uid is set, the file's owner being the firebird account shows that the server
        // process created it, not the test.
        if (m_uid != 0) QCOMPARE(QFileInfo(arquivo).ownerId(), m_uid);  // written by the server process

        {
            FalhaConexao falha;
            QSqlDatabase db = abreConexaoAcesso(cfg, QStringLiteral("servidor"), &falha);
            QVERIFY2(db.isOpen(), qPrintable(falha.texto));
            UserControl uc(db, cfg, relogio);
            QCOMPARE(suporte(uc), QStringLiteral("SenhaDoDia"));
            const auto s = uc.entra(QStringLiteral("OPERADOR"), QStringLiteral("oper-srv"));
            QVERIFY2(s, qPrintable(s.erro()));
            QVERIFY(s->direitos.contains(QStringLiteral("actTicketPesagem")));
            // Q.X. with today's password of the day gets full support.
            QVERIFY(uc.entra(QStringLiteral("Q.X."), uc.senhaDoDiaHoje())->suporteCompleto);
            QVERIFY(!uc.entra(QStringLiteral("ADMIN"), QStringLiteral("errada")));
            // The connection is closed and its QSqlDatabase goes out of scope before
            // removeDatabase, so no copy still uses "servidor".
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("servidor"));

        // A wrong database password is a database error: the first of the two messages.
        cfg.senha = QStringLiteral("errada");
        // falha is declared outside the scope so it can still be checked after the connection is
        // removed.
        FalhaConexao falha;
        {
            QSqlDatabase db = abreConexaoAcesso(cfg, QStringLiteral("servidor2"), &falha);
            QVERIFY(!db.isOpen());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("servidor2"));
        QVERIFY(falha.erroBanco);
    }

    // Checks that the process has really ended, so no server outlives the test.
    void cleanupTestCase() {
        para();
        QCOMPARE(m_servidor.state(), QProcess::NotRunning);
    }
};

QTEST_GUILESS_MAIN(TestServidor)
#include "test_servidor.moc"
