/*
 * Sends the ticket on screen as a PDF attachment. btnEnvioEmailClick and EnviaEmailFornecedor look
 * up the addresses through named queries and then call EnviaEmailTicket. EnviaEmailTicket checks
 * the settings, connects through ConectarSMTP, has the callback write a fresh PDF, and sends it
 * through enviaMensagem. Each network step runs through executaForaDaInterface. m_smtp holds the
 * one connection between ConectarSMTP and the desconecta that follows every attempt. Every outcome
 * reaches the operator as a dialog, and para closes the wait window before its message.
 */
#include "mail/emailticket.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "data/qxutil.h"
#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "mail/foradainterface.h"
#include "mail/mensagemmime.h"
#include "mail/validaemail.h"

namespace qx {

namespace msgEmail {
QString clienteNaoEncontrado(const QString& codigo) {
    return QStringLiteral("Cliente: ") + codigo + QStringLiteral(" não encontrado!");
}
QString clienteSemEmail(const QString& codigo) {
    return QStringLiteral("Cliente: ") + codigo + QStringLiteral(" não existe e-mail no cadastro!");
}
}  // namespace msgEmail

namespace {

// ERP codes are right-aligned in their five characters.
QString codigoErp(const QString& codigo) { return qxUtil::alinhaDireita(codigo.trimmed(), 5); }

}  // namespace

EmailTicket::EmailTicket(TDM& dm, OperatorDialogs& dialogs, GeraPdfTicket geraPdf)
    : m_dm(dm), m_dialogs(dialogs), m_geraPdf(std::move(geraPdf)) {}

EmailTicket::~EmailTicket() { desconecta(); }

ConfiguracaoSmtp EmailTicket::configuracaoSmtp(const TDM& dm) {
    ConfiguracaoSmtp c;
    c.host = dm.SmtpHost.trimmed();
    c.porta = dm.SmtpPorta;
    c.login = dm.SmtpLogin;
    c.senha = dm.SmtpSenha;
    c.ssl = dm.SmtpSSL;
    c.tls = dm.SmtpTLS;
    c.timeoutSegundos = dm.SmtpTimeout;
    c.arquivoCA = dm.SmtpArquivoCA;
    return c;
}

// Always returns false, so a check can report its message and end the send in one "return
// para(...)".
bool EmailTicket::para(const QString& mensagem) {
    m_dialogs.mostraAguarde(QString());
    m_dialogs.informacao(mensagem);
    return false;
}

// m_smtp is moved out first, so the member is already empty while the worker thread destroys the
// client.
void EmailTicket::desconecta() {
    if (!m_smtp) return;
    // QUIT goes over the network too: off the window's thread.
    std::unique_ptr<ClienteSmtp> smtp = std::move(m_smtp);
    executaForaDaInterface([&smtp] { smtp.reset(); });
}

void EmailTicket::btnEnvioEmailClick(const QString& codigoCliente) {
    if (codigoCliente.trimmed().isEmpty()) {
        m_dialogs.informacao(msgEmail::kClienteVazio);
        return;
    }
    QSqlQuery q(m_dm.AdsConnection1());
    // A query that cannot be prepared is reported as the client not found.
    if (!m_dm.preparaComando(q, "email.cliente"))
        return m_dialogs.informacao(msgEmail::clienteNaoEncontrado(codigoCliente));
    q.bindValue(QStringLiteral(":CODIGO"), codigoErp(codigoCliente));
    if (!q.exec() || !q.next()) return m_dialogs.informacao(msgEmail::clienteNaoEncontrado(codigoCliente));
    QString lista;
    for (int campo : {0, 1}) {
        const QString email = q.value(campo).toString();
        if (!email.trimmed().isEmpty()) lista += email + QLatin1Char(';');
    }
    q.finish();
    lista = lista.trimmed();
    if (lista.isEmpty()) return m_dialogs.informacao(msgEmail::clienteSemEmail(codigoCliente));
    if (!validaEmailsSplit(lista)) return m_dialogs.informacao(msgEmail::kEmailClienteInvalido);
    EnviaEmailTicket(lista);
}

// Shows nothing when the query cannot be prepared or run or finds no supplier; the address read is
// passed on unchecked.
void EmailTicket::EnviaEmailFornecedor(const QString& codigoFornecedor) {
    QSqlQuery q(m_dm.AdsConnection1());
    if (!m_dm.preparaComando(q, "email.fornecedor")) return;
    q.bindValue(QStringLiteral(":CODIGO"), codigoErp(codigoFornecedor));
    if (!q.exec() || !q.next()) return;
    const QString email = q.value(0).toString();
    q.finish();
    EnviaEmailTicket(email);
}

// An existing connected client is reused. Missing host, login or password returns false without a
// dialog of its own; the caller then shows kSemConexao.
bool EmailTicket::ConectarSMTP() {
    if (m_smtp && m_smtp->conectado()) return true;
    const ConfiguracaoSmtp cfg = configuracaoSmtp(m_dm);
    if (cfg.host.isEmpty() || cfg.login.isEmpty() || cfg.senha.isEmpty()) return false;
    m_smtp = std::make_unique<ClienteSmtp>(cfg);
    ClienteSmtp* smtp = m_smtp.get();
    // The raw pointer is captured so the worker thread never touches m_smtp itself.
    const Sucesso r = executaForaDaInterface([smtp] { return smtp->conecta(); });
    if (r) return true;
    m_smtp.reset();
    m_dialogs.mostraAguarde(QString());
    // A failed connection shows "Erro: " plus the client's text. EnviaEmailTicket then adds
    // kSemConexao after it.
    m_dialogs.messageBox(msgEmail::kErro + r.erro(), MsgKind::Custom, BtnOk);
    return false;
}

// The checks run in a fixed order: sender login, credentials, PDF directory, company e-mail,
// connection. The first one that fails ends the send with its message.
bool EmailTicket::EnviaEmailTicket(const QString& listaEmails) {
    m_dialogs.mostraAguarde(msgEmail::kAguarde);
    if (!ValidaEmail(m_dm.SmtpLogin)) return para(msgEmail::kRemetenteInvalido);
    if (m_dm.SmtpLogin.trimmed().isEmpty() || m_dm.SmtpSenha.trimmed().isEmpty())
        return para(msgEmail::kSemConfiguracao);
    if (m_dm.DiretorioPDF.isEmpty() || !QDir(m_dm.DiretorioPDF).exists())
        return para(msgEmail::kSemDiretorioPdf);
    if (m_dm.DadosSisEmail.trimmed().isEmpty()) return para(msgEmail::kSemEmailEmpresa);
    if (!ConectarSMTP()) return para(msgEmail::kSemConexao);

    // A file left by an earlier attempt is never sent in place of this ticket's.
    const QString arquivo = QDir(m_dm.DiretorioPDF).filePath(nomePdfTicket(m_ticket.ticket));
    QFile::remove(arquivo);
    if (m_geraPdf) m_geraPdf(arquivo);
    // No file means the PDF layer failed; the open connection is closed before reporting.
    if (!QFile::exists(arquivo)) {
        desconecta();
        return para(msgEmail::kSemPdf);
    }
    const bool ok = enviaMensagem(listaEmails, arquivo);
    // The connection is closed after every attempt, so each ticket opens its own session.
    desconecta();
    return ok;
}

// The whole message is assembled first, and the connection is checked just before sending.
bool EmailTicket::enviaMensagem(const QString& listaEmails, const QString& arquivoPdf) {
    QFile f(arquivoPdf);
    if (!f.open(QIODevice::ReadOnly)) return para(msgEmail::kSemPdf);
    MensagemEmail m;
    m.remetente = m_dm.DadosSisEmail.trimmed();
    m.nomeRemetente = m_dm.DadosSisEmpresa;
    m.destinatarios = limpaDestinatarios(listaEmails);
    m.assunto = assuntoEmailTicket(m_ticket.ticket);
    m.data = m_dm.clock().now();
    m.corpo = corpoEmailTicket(m_ticket, m_dm.DadosSisEmpresa, m_dm.BalTEma, m.data);
    // The attachment carries the PDF's file name without its directory.
    m.anexos << Anexo{QFileInfo(arquivoPdf).fileName(), EmailTipoMIME(21), f.readAll()};
    m.separador = novoSeparador();
    m.idMensagem = novoIdMensagem(m.remetente.section(QLatin1Char('@'), 1));
    const QByteArray bytes = montaMensagemMime(m);

    if (!m_smtp || !m_smtp->conectado()) return para(msgEmail::kNaoConectado);
    ClienteSmtp* smtp = m_smtp.get();
    const Sucesso r = executaForaDaInterface(
        [smtp, &m, &bytes] { return smtp->envia(m.remetente, m.destinatarios, bytes); });
    // The wait window is closed before the outcome is shown.
    m_dialogs.mostraAguarde(QString());
    if (!r) {
        m_dialogs.informacao(msgEmail::kFalhaEnvio + r.erro());
        return false;
    }
    m_dialogs.informacao(msgEmail::kEnviado);
    return true;
}

}  // namespace qx
