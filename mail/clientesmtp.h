#pragma once
// The SMTP client: one connection through libcurl (OpenSSL), opened by conecta() (greeting, STARTTLS or
// implicit TLS, authentication) and used by envia(); QUIT on desconecta() or destruction. Blocking calls,
// meant for a worker thread (see foradainterface.h); one object is used by one thread at a time.
//
// Security, whatever the settings say: certificates are always verified (the system's store, plus the
// optional CA file of company servers) and so is the host name; TLS 1.2 or newer; the login and password
// are sent only over an encrypted connection; STARTTLS, once chosen, is required (a server that does not
// offer it is refused instead of getting the password in clear).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "data/resultado.h"

namespace qx {

// How the connection is secured, parsed once from SmtpSSL and SmtpTLS.
enum class SegurancaSmtp {
    Nenhuma,       // SmtpSSL 0 or SmtpTLS 0: plain connection, no credentials sent
    StartTls,      // SmtpTLS 1 (explicit) and 3 (required): upgrade on the open connection
    TlsImplicito,  // SmtpTLS 2: secure from the first byte
};
SegurancaSmtp segurancaSmtp(int smtpSsl, int smtpTls);

struct ConfiguracaoSmtp {
    QString host;
    int porta = 25;
    QString login, senha;
    int ssl = 0, tls = 0;
    int timeoutSegundos = 10;  // 0: the library's own limits
    QString arquivoCA;         // extra trusted certificates (PEM), besides the system's store

    SegurancaSmtp seguranca() const { return segurancaSmtp(ssl, tls); }
    // Credentials go out only over an encrypted connection, and only when both are set.
    bool autentica() const;
};

class ClienteSmtp {
public:
    explicit ClienteSmtp(ConfiguracaoSmtp cfg);
    ~ClienteSmtp();
    ClienteSmtp(const ClienteSmtp&) = delete;
    ClienteSmtp& operator=(const ClienteSmtp&) = delete;

    // Opens the connection and authenticates when autentica(); the failure's text in Portuguese.
    Sucesso conecta();
    bool conectado() const { return m_conectado; }
    // Sends one message (its bytes as montaMensagemMime made them) on the open connection.
    Sucesso envia(const QString& remetente, const QStringList& destinatarios, const QByteArray& mensagem);
    void desconecta();

    const ConfiguracaoSmtp& configuracao() const { return m_cfg; }

private:
    struct Curl;
    Sucesso executa(bool conexao);
    void configuraConexao();

    ConfiguracaoSmtp m_cfg;
    std::unique_ptr<Curl> m_curl;
    bool m_conectado = false;
};

// The operator's text for a libcurl failure (code and the library's detail).
QString textoErroSmtp(int codigoCurl, const QString& detalhe, const ConfiguracaoSmtp& cfg);

}  // namespace qx
