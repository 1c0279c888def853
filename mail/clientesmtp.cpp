/*
 * Drives libcurl's SMTP support behind ClienteSmtp. conecta builds a Curl holder around an easy
 * handle, and configuraConexao fills in the URL, timeouts, TLS rules and credentials from the
 * ConfiguracaoSmtp. A NOOP sent through executa then opens the session. envia reuses that same
 * handle for the sender, the recipients and the upload of the prepared bytes, which the le
 * callback feeds in pieces. Dropping the holder, through desconecta or a failed conecta, ends the
 * session, and textoErroSmtp turns each libcurl failure into the operator's text.
 */
#include "mail/clientesmtp.h"

#include <curl/curl.h>

#include <QFile>
#include <QLoggingCategory>
#include <cstring>
#include <mutex>

namespace qx {

Q_LOGGING_CATEGORY(lcMail, "qx.mail")

namespace {

void iniciaCurl() {
    // curl_global_init must run once per process before any easy handle exists; call_once also
    // keeps two worker threads from racing to do it.
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The message being uploaded, read by libcurl in pieces.
struct Leitura {
    const QByteArray* dados = nullptr;
    qsizetype posicao = 0;
};

// libcurl calls this read callback until it returns 0. Each call copies the smaller of what
// remains and the buffer's size*n bytes. For a 100-byte message and a 64-byte buffer, the calls
// return 64, then 36, then 0, which ends the upload.
size_t le(char* destino, size_t tamanho, size_t n, void* usuario) {
    auto* l = static_cast<Leitura*>(usuario);
    const qsizetype resta = l->dados->size() - l->posicao;
    const auto quanto = qsizetype(qMin<size_t>(size_t(resta), tamanho * n));
    std::memcpy(destino, l->dados->constData() + l->posicao, size_t(quanto));
    l->posicao += quanto;
    return size_t(quanto);
}

QByteArray urlServidor(const ConfiguracaoSmtp& cfg) {
    QString host = cfg.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))) host = u'[' + host + u']';
    const char* esquema = cfg.seguranca() == SegurancaSmtp::TlsImplicito ? "smtps://" : "smtp://";
    return esquema + host.toUtf8() + ":" + QByteArray::number(cfg.porta);
}

}  // namespace

// SSL off overrides everything. Otherwise TLS 1 and 3 both mean STARTTLS and 2 means implicit TLS.
// Any other value, 0 included, falls back to a plain connection.
SegurancaSmtp segurancaSmtp(int smtpSsl, int smtpTls) {
    if (smtpSsl == 0) return SegurancaSmtp::Nenhuma;
    switch (smtpTls) {
        case 1:
        case 3:
            return SegurancaSmtp::StartTls;
        case 2:
            return SegurancaSmtp::TlsImplicito;
        default:
            return SegurancaSmtp::Nenhuma;
    }
}

// For example, implicit TLS with a login but an empty password gives false, so configuraConexao
// sets no USERNAME or PASSWORD.
bool ConfiguracaoSmtp::autentica() const {
    return seguranca() != SegurancaSmtp::Nenhuma && !login.isEmpty() && !senha.isEmpty();
}

// Keeps the libcurl handle together with the buffers it is pointed at: the error buffer and the
// recipient list must stay valid as long as the handle uses them.
struct ClienteSmtp::Curl {
    CURL* h = nullptr;
    char erro[CURL_ERROR_SIZE] = {};
    curl_slist* destinatarios = nullptr;
    QByteArray url, login, senha, ca, remetente, nomeMaquina;
    // The handle is cleaned up first, because it may still refer to the recipient list freed after
    // it.
    ~Curl() {
        if (h) curl_easy_cleanup(h);  // QUIT on an open connection
        curl_slist_free_all(destinatarios);
    }
};

ClienteSmtp::ClienteSmtp(ConfiguracaoSmtp cfg) : m_cfg(std::move(cfg)) { iniciaCurl(); }

ClienteSmtp::~ClienteSmtp() { desconecta(); }

// Destroying the Curl holder closes the connection; m_conectado is cleared so the next conecta
// builds a new handle.
void ClienteSmtp::desconecta() {
    m_curl.reset();
    m_conectado = false;
}

void ClienteSmtp::configuraConexao() {
    Curl& c = *m_curl;
    c.url = urlServidor(m_cfg);
    curl_easy_setopt(c.h, CURLOPT_URL, c.url.constData());
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, c.erro);
    // Stops libcurl from using signals for its timeouts, since these calls run on a worker thread.
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    // Limits the handle to the two SMTP schemes, whatever the URL says.
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (m_cfg.timeoutSegundos > 0) {
        // Setting is in seconds and libcurl takes milliseconds: 10 seconds becomes 10000 ms. A
        // value of 0 leaves both this limit and the low-speed limit at libcurl's defaults.
        curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT_MS, long(m_cfg.timeoutSegundos) * 1000L);
        // A server that stops answering half-way ends by the same limit.
        curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_TIME, long(m_cfg.timeoutSegundos));
    }
    const SegurancaSmtp seg = m_cfg.seguranca();
    // CURLUSESSL_ALL makes STARTTLS mandatory, so a server that does not offer it fails with
    // CURLE_USE_SSL_FAILED. Implicit TLS already gets TLS from the smtps scheme, so it needs no
    // upgrade here.
    curl_easy_setopt(c.h, CURLOPT_USE_SSL,
                     long(seg == SegurancaSmtp::StartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets the lowest TLS version libcurl will accept.
    curl_easy_setopt(c.h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // Once a CA file is configured, it becomes CAINFO and the system certificate directory becomes
    // CAPATH, so both sources are searched.
    if (!m_cfg.arquivoCA.trimmed().isEmpty()) {
        c.ca = QFile::encodeName(m_cfg.arquivoCA.trimmed());
        curl_easy_setopt(c.h, CURLOPT_CAINFO, c.ca.constData());
        curl_easy_setopt(c.h, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    if (m_cfg.autentica()) {
        c.login = m_cfg.login.toUtf8();
        c.senha = m_cfg.senha.toUtf8();
        curl_easy_setopt(c.h, CURLOPT_USERNAME, c.login.constData());
        curl_easy_setopt(c.h, CURLOPT_PASSWORD, c.senha.constData());
    }
}

// Clearing the error buffer first keeps a message from an earlier call from being reported for
// this one. When libcurl leaves the buffer empty, curl_easy_strerror supplies the detail instead.
// The conexao flag only changes the wording of the log line.
Sucesso ClienteSmtp::executa(bool conexao) {
    m_curl->erro[0] = '\0';
    const CURLcode r = curl_easy_perform(m_curl->h);
    if (r == CURLE_OK) return {};
    const QString detalhe = QString::fromUtf8(m_curl->erro).trimmed();
    qCInfo(lcMail) << (conexao ? "connection to" : "sending through") << m_cfg.host << m_cfg.porta
                   << "failed:" << int(r) << detalhe;
    return Falha(
        textoErroSmtp(int(r), detalhe.isEmpty() ? QString::fromUtf8(curl_easy_strerror(r)) : detalhe, m_cfg));
}

// Calling this while already connected returns success at once and sends nothing.
Sucesso ClienteSmtp::conecta() {
    if (m_conectado) return {};
    m_curl = std::make_unique<Curl>();
    m_curl->h = curl_easy_init();
    if (!m_curl->h) return Falha(QStringLiteral("não foi possível iniciar o cliente SMTP"));
    configuraConexao();
    // A NOOP opens the connection (greeting, TLS, login) and leaves it open for the message.
    curl_easy_setopt(m_curl->h, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(m_curl->h, CURLOPT_NOBODY, 1L);
    Sucesso r = executa(true);
    // The NOOP settings are undone so that the next perform on this handle, in envia, makes a
    // normal mail transfer instead of another NOOP.
    curl_easy_setopt(m_curl->h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(m_curl->h, CURLOPT_NOBODY, 0L);
    m_conectado = r.ok();
    // After a failure the handle is dropped, so a later conecta starts from a fresh one.
    if (!m_conectado) m_curl.reset();
    return r;
}

Sucesso ClienteSmtp::envia(const QString& remetente, const QStringList& destinatarios,
                           const QByteArray& mensagem) {
    // Works only on a session that conecta has opened.
    if (!m_conectado) return Falha(QStringLiteral("não foi possível conectar no servidor SMTP."));
    Curl& c = *m_curl;
    // The list from an earlier envia on the same connection is freed, so recipients never carry
    // over from one message to the next.
    curl_slist_free_all(c.destinatarios);
    c.destinatarios = nullptr;
    for (const QString& d : destinatarios)
        c.destinatarios = curl_slist_append(c.destinatarios, ("<" + d.toUtf8() + ">").constData());
    c.remetente = "<" + remetente.toUtf8() + ">";
    // The read state lives on this stack frame, which is why READDATA is cleared again before
    // returning.
    Leitura leitura{&mensagem, 0};
    curl_easy_setopt(c.h, CURLOPT_MAIL_FROM, c.remetente.constData());
    curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.destinatarios);
    curl_easy_setopt(c.h, CURLOPT_READFUNCTION, le);
    curl_easy_setopt(c.h, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c.h, CURLOPT_INFILESIZE_LARGE, curl_off_t(mensagem.size()));
    curl_easy_setopt(c.h, CURLOPT_UPLOAD, 1L);
    Sucesso r = executa(false);
    // Upload mode is switched off again so the handle is left without a pending transfer.
    curl_easy_setopt(c.h, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c.h, CURLOPT_READDATA, nullptr);
    return r;
}

// The libcurl codes the operator is most likely to meet each get their own sentence; the
// configured timeout is quoted for CURLE_OPERATION_TIMEDOUT.
QString textoErroSmtp(int codigoCurl, const QString& detalhe, const ConfiguracaoSmtp& cfg) {
    const QString servidor = cfg.host.trimmed() + QLatin1Char(':') + QString::number(cfg.porta);
    QString texto;
    switch (CURLcode(codigoCurl)) {
        case CURLE_COULDNT_RESOLVE_HOST:
            texto = QStringLiteral("servidor SMTP %1 não encontrado").arg(cfg.host.trimmed());
            break;
        case CURLE_COULDNT_CONNECT:
            texto =
                QStringLiteral("o servidor SMTP %1 recusou a conexão ou não está acessível").arg(servidor);
            break;
        case CURLE_OPERATION_TIMEDOUT:
            texto = QStringLiteral("o servidor SMTP %1 não respondeu no tempo limite de %2 segundo(s)")
                        .arg(servidor)
                        .arg(cfg.timeoutSegundos);
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            texto =
                QStringLiteral(
                    "o certificado do servidor SMTP %1 não foi aceito (não confere com o nome do servidor "
                    "ou não vem de uma autoridade confiável); nada foi enviado")
                    .arg(servidor);
            break;
        case CURLE_SSL_CACERT_BADFILE:
            texto = QStringLiteral("o arquivo de certificados configurado não pôde ser lido");
            break;
        case CURLE_SSL_CONNECT_ERROR:
            texto =
                QStringLiteral("não foi possível estabelecer a conexão segura (TLS 1.2 ou superior) com %1")
                    .arg(servidor);
            break;
        case CURLE_USE_SSL_FAILED:
            texto = QStringLiteral("o servidor SMTP %1 não oferece conexão segura (STARTTLS)").arg(servidor);
            break;
        case CURLE_LOGIN_DENIED:
            texto = QStringLiteral("o servidor SMTP recusou o login e a senha");
            break;
        default:
            // Any other code is checked for an SMTP 530 reply in the detail, the server's demand
            // for authentication, and gets its own advice.
            if (detalhe.contains(QLatin1String(" 530")))
                texto = QStringLiteral(
                    "o servidor SMTP exige autenticação; o login e a senha só são enviados em conexão segura "
                    "(configure SSL e TLS)");
            else
                texto = QStringLiteral("o servidor SMTP %1 respondeu com erro").arg(servidor);
    }
    // A non-empty detail is appended in parentheses, e.g. "... respondeu com erro (detail)".
    return detalhe.isEmpty() ? texto : texto + QStringLiteral(" (") + detalhe + QLatin1Char(')');
}

}  // namespace qx
