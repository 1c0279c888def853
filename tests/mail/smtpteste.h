#pragma once
// Real pieces for the mail tests: certificates made with openssl in a temporary folder, the loopback SMTP
// server (servidor_smtp.py on aiosmtpd) started on a free port, the messages it received, and a small PDF.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace smtpteste {

// Runs a program to its end (at most 30 s); its error output on failure.
inline QString roda(const QString& programa, const QStringList& args, const QString& pasta) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(programa, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return programa + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// A test authority and two server certificates it signed: "servidor" names 127.0.0.1 and localhost,
// "outro" names another host only.
struct Certificados {
    QTemporaryDir dir;
    QString ca() const { return dir.filePath(QStringLiteral("ca.pem")); }
    QString cert(const QString& nome) const { return dir.filePath(nome + QStringLiteral(".pem")); }
    QString chave(const QString& nome) const { return dir.filePath(nome + QStringLiteral(".key")); }

    // Empty on success, else what went wrong.
    QString cria() {
        const QString openssl = QStringLiteral("openssl");
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        QString erro = roda(openssl,
                            QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                                QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                            "/CN=Autoridade de Teste"},
                            dir.path());
        const QList<std::pair<QString, QString>> servidores = {
            {QStringLiteral("servidor"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")},
            {QStringLiteral("outro"), QStringLiteral("subjectAltName=DNS:outro.exemplo.com.br")}};
        for (const auto& [nome, san] : servidores) {
            QFile ext(dir.filePath(nome + QStringLiteral(".ext")));
            if (!ext.open(QIODevice::WriteOnly)) return QStringLiteral("ext");
            ext.write(san.toUtf8() + "\n");
            ext.close();
            if (erro.isEmpty())
                erro = roda(
                    openssl,
                    QStringList{QStringLiteral("req")} + ec +
                        QStringList{"-keyout", nome + ".key", "-out", nome + ".csr", "-subj", "/CN=" + nome},
                    dir.path());
            if (erro.isEmpty())
                erro =
                    roda(openssl,
                         {"x509", "-req", "-in", nome + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                          "-CAcreateserial", "-days", "2", "-out", nome + ".pem", "-extfile", nome + ".ext"},
                         dir.path());
        }
        return erro;
    }
};

// One message as the server's own e-mail parser read it.
struct Recebida {
    QJsonObject json;
    QByteArray bruta;
    QJsonObject parte(int i) const { return json[QStringLiteral("partes")].toArray().at(i).toObject(); }
    QStringList lista(const char* campo) const {
        QStringList out;
        for (const auto& v : json[QLatin1String(campo)].toArray()) out << v.toString();
        return out;
    }
};

class Servidor {
public:
    QTemporaryDir pasta;
    int porta = 0;

    // modo: "plain", "starttls" or "tls"; certificado: "servidor" or "outro". Empty on success.
    QString inicia(const QString& modo, const Certificados* certs = nullptr,
                   const QString& certificado = QStringLiteral("servidor"), const QString& usuario = {},
                   const QString& senha = {}) {
        QStringList args = {QStringLiteral(QX_SOURCE_DIR "/tests/mail/servidor_smtp.py"), "--modo", modo,
                            "--pasta", pasta.path()};
        if (certs) args << "--cert" << certs->cert(certificado) << "--chave" << certs->chave(certificado);
        if (!usuario.isEmpty()) args << "--usuario" << usuario << "--senha" << senha;
        m_p = std::make_unique<QProcess>();
        m_p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's interpreter, where python3-aiosmtpd is installed (another python3 may come first on PATH).
        m_p->start(QStringLiteral("/usr/bin/python3"), args);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && !m_p->canReadLine() && m_p->state() != QProcess::NotRunning)
            m_p->waitForReadyRead(200);
        const QByteArray linha = m_p->readLine().trimmed();
        if (!linha.startsWith("PORTA ")) return QStringLiteral("servidor SMTP de teste não iniciou");
        porta = linha.mid(6).toInt();
        return {};
    }
    ~Servidor() {
        if (!m_p) return;
        m_p->closeWriteChannel();  // the server ends when its input closes
        if (!m_p->waitForFinished(5000)) {
            m_p->kill();
            m_p->waitForFinished(5000);
        }
    }

    // The messages received so far, in order.
    QList<Recebida> recebidas() const {
        QList<Recebida> out;
        const QDir d(pasta.path());
        for (const QString& nome : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile j(d.filePath(nome)), e(d.filePath(QString(nome).replace(QLatin1String(".json"), ".eml")));
            if (!j.open(QIODevice::ReadOnly) || !e.open(QIODevice::ReadOnly)) continue;
            out << Recebida{QJsonDocument::fromJson(j.readAll()).object(), e.readAll()};
        }
        return out;
    }
    // Waits (at most limiteMs) until n messages arrived.
    bool espera(int n, int limiteMs = 10000) const {
        QElapsedTimer t;
        t.start();
        while (recebidas().size() < n && t.elapsed() < limiteMs) QTest::qWait(20);
        return recebidas().size() >= n;
    }

private:
    std::unique_ptr<QProcess> m_p;
};

// A one-page PDF as the report layer writes it.
inline bool escrevePdf(const QString& arquivo, const QString& texto) {
    {
        QPdfWriter w(arquivo);
        w.setTitle(texto);
        QPainter p(&w);
        if (!p.isActive()) return false;
        p.drawText(QRect(0, 0, 4000, 1000), texto);
    }
    return QFile::exists(arquivo);
}

}  // namespace smtpteste
