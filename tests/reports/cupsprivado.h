#pragma once
// A private CUPS server in a temporary folder, for tests: its own socket (CUPS_SERVER points every client of
// this process at it), a PDF queue through cups-pdf and raw socket queues to a loopback listener that keeps
// the bytes of each connection. Nothing under /etc/cups is touched but the one cups-pdf settings file of this
// server, removed at the end.

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace teste {

// Saves every connection's bytes once the connection closes.
class Ouvinte : public QObject {
public:
    QTcpServer servidor;
    QList<QByteArray> recebidos;

    bool abre() {
        QObject::connect(&servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = servidor.nextPendingConnection()) {
                auto* dados = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, dados] { *dados += s->readAll(); });
                QObject::connect(s, &QTcpSocket::disconnected, this, [this, s, dados] {
                    *dados += s->readAll();
                    recebidos.append(*dados);
                    delete dados;
                    s->deleteLater();
                });
            }
        });
        return servidor.listen(QHostAddress::LocalHost, 0);
    }
};

class CupsPrivado {
public:
    QTemporaryDir base;
    QProcess cupsd;
    Ouvinte ouvinte;
    QString erro;

    ~CupsPrivado() {
        if (cupsd.state() != QProcess::NotRunning) {
            lp({QStringLiteral("cancel"), QStringLiteral("-a"), QStringLiteral("-x")});
            cupsd.terminate();
            if (!cupsd.waitForFinished(3000)) cupsd.kill();
        }
        if (!m_confPdf.isEmpty()) QFile::remove(m_confPdf);
    }

    QString caminho(const QString& p) const { return base.filePath(p); }
    QString pastaPdf() const { return caminho(QStringLiteral("pdf")); }

    // Starts the server and waits until it answers; false with erro set.
    bool inicia() {
        if (!base.isValid() || !ouvinte.abre()) return falha(QStringLiteral("pasta ou ouvinte"));
        ::chmod(QFile::encodeName(base.path()).constData(), 0755);
        for (const char* p : {"etc", "spool/tmp", "run", "cache", "log", "pdf"})
            QDir().mkpath(caminho(QLatin1String(p)));
        ::chmod(QFile::encodeName(pastaPdf()).constData(), 0777);
        const group* grupoLp = ::getgrnam("lp");
        for (const auto& [p, modo] : {std::pair{"spool", 0710}, {"spool/tmp", 01770}, {"cache", 0770}}) {
            const QByteArray c = QFile::encodeName(caminho(QLatin1String(p)));
            if (grupoLp && ::chown(c.constData(), uid_t(-1), grupoLp->gr_gid) != 0)
                return falha(QStringLiteral("chown"));
            ::chmod(c.constData(), mode_t(modo));
        }
        const QString d = base.path();
        escreve(
            QStringLiteral("etc/cups-files.conf"),
            QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nStateDir %1/run\n"
                           "CacheDir %1/cache\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                           "PageLog %1/log/page_log\nSystemGroup root\n")
                .arg(d));
        escreve(
            QStringLiteral("etc/cupsd.conf"),
            QStringLiteral("Listen %1/run/cups.sock\nBrowsing No\nWebInterface No\nPreserveJobFiles No\n"
                           "DefaultAuthType None\nLogLevel warn\nJobRetryInterval 1\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                .arg(d));
        qputenv("CUPS_SERVER", QFile::encodeName(caminho(QStringLiteral("run/cups.sock"))));
        cupsd.start(QStringLiteral("cupsd"),
                    {QStringLiteral("-f"), QStringLiteral("-c"), caminho(QStringLiteral("etc/cupsd.conf")),
                     QStringLiteral("-s"), caminho(QStringLiteral("etc/cups-files.conf"))});
        if (!cupsd.waitForStarted(5000)) return falha(QStringLiteral("cupsd não iniciou"));
        const bool pronto = espera(
            [this] {
                return lp({QStringLiteral("lpstat"), QStringLiteral("-r")}).contains("is running");
            },
            10000);
        return pronto || falha(QStringLiteral("cupsd não respondeu"));
    }

    // A queue that writes PDF files into pastaPdf().
    bool filaPdf(const QString& fila) {
        const QString nome = QStringLiteral("qxteste%1").arg(::getpid());
        m_confPdf = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(nome);
        QFile f(m_confPdf);
        if (!f.open(QIODevice::WriteOnly)) return falha(QStringLiteral("sem acesso a ") + m_confPdf);
        f.write(QStringLiteral("Out %1\nAnonDirName %1\nUserUMask 0022\n").arg(pastaPdf()).toUtf8());
        f.close();
        return admin({QStringLiteral("-p"), fila, QStringLiteral("-E"), QStringLiteral("-v"),
                      QStringLiteral("cups-pdf:/") + nome, QStringLiteral("-P"),
                      QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-o"),
                      QStringLiteral("pdftops-renderer-default=pdftocairo")});
    }

    // A raw queue to the listener.
    bool filaBruta(const QString& fila) {
        return admin({QStringLiteral("-p"), fila, QStringLiteral("-E"), QStringLiteral("-v"),
                      QStringLiteral("socket://127.0.0.1:%1").arg(ouvinte.servidor.serverPort()),
                      QStringLiteral("-m"), QStringLiteral("raw")});
    }

    // Runs a CUPS client command against this server; its standard output.
    QByteArray lp(const QStringList& comando) {
        QProcess p;
        p.start(comando.first(), comando.mid(1));
        if (!p.waitForFinished(10000)) p.kill();
        return p.readAllStandardOutput();
    }

    // Waits until the queue has no job left that is not completed.
    bool semPendentes(const QString& fila, int ms = 20000) {
        return espera(
            [&] {
                return lp({QStringLiteral("lpstat"), QStringLiteral("-W"), QStringLiteral("not-completed"),
                           QStringLiteral("-o"), fila})
                    .trimmed()
                    .isEmpty();
            },
            ms);
    }

    // The finished PDF of a job, empty when it did not come within the time.
    QString pdfDoJob(int job, int ms = 20000) {
        QString achado;
        espera(
            [&] {
                const auto l =
                    QDir(pastaPdf()).entryInfoList({QStringLiteral("*-job_%1.pdf").arg(job)}, QDir::Files);
                if (l.isEmpty() || l.first().size() == 0) return false;
                achado = l.first().filePath();
                return true;
            },
            ms);
        return achado;
    }

    // Polls the condition (events processed between polls) until it holds or the time runs out.
    template <class F>
    static bool espera(F&& condicao, int ms) {
        QDeadlineTimer prazo(ms);
        while (!condicao()) {
            if (prazo.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
        return true;
    }

private:
    QString m_confPdf;

    bool falha(const QString& e) {
        erro = e;
        return false;
    }
    void escreve(const QString& rel, const QString& texto) {
        QFile f(caminho(rel));
        if (f.open(QIODevice::WriteOnly)) f.write(texto.toUtf8());
    }
    bool admin(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("lpadmin"), args);
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return falha(QStringLiteral("lpadmin: ") + QString::fromUtf8(p.readAllStandardError()));
        return true;
    }
};

}  // namespace teste
