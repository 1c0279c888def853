#pragma once
// Sending the ticket on screen as a PDF by e-mail: to its client (the ticket window's "Envio E-mail"), to
// its supplier (after a save, when EnviarEmailTicketFornecedor is "S"). Every check and outcome reaches the
// operator through OperatorDialogs; the wait window "Enviando E-mail" stays up while the SMTP exchange runs
// on a worker thread, so the window keeps being drawn.
//
// The ticket window wires it as:
//   EmailTicket email(dm, dialogs, [&](const QString& arquivo) { /* the report layer writes the PDF */ });
//   email.setTicket({cxEdtTICKET, cbbPlacaVeic, edtEdMotorista});
//   email.btnEnvioEmailClick(codigoCliente);           // or email.EnviaEmailFornecedor(codigoFornecedor)

#include <QString>
#include <functional>
#include <memory>

#include "mail/clientesmtp.h"
#include "mail/corpoticket.h"

namespace qx {

class TDM;
class OperatorDialogs;

namespace msgEmail {
inline const QString kClienteVazio = QStringLiteral("Cliente não existe neste ticket!");
inline const QString kEmailClienteInvalido = QStringLiteral("E-mail do cliente inválido!");
inline const QString kRemetenteInvalido =
    QStringLiteral("E-mail do remetente não é válido (menu Ferramentas > Configurações > Login)!");
inline const QString kSemConfiguracao =
    QStringLiteral("Configuração do envio de e-mail não existe (menu Ferramentas > Configurações).");
inline const QString kSemDiretorioPdf = QStringLiteral(
    "Diretório do PDF do ticket não existe (menu Ferramentas > Configurações > Diretório do PDF).");
inline const QString kSemEmailEmpresa = QStringLiteral("E-mail da Empresa não cadastrado!");
inline const QString kSemConexao = QStringLiteral(
    "Não foi possível conectar ao servidor SMTP cadastrado no sistema (menu Ferramentas > Configurações)! "
    "Contate o suporte.");
inline const QString kSemPdf =
    QStringLiteral("Não foi possível gerar o pdf para envio de e-mail. Tente novamente!");
inline const QString kEnviado = QStringLiteral("E-mail enviado com sucesso!");
inline const QString kNaoConectado =
    QStringLiteral("Falha no Envio : não foi possível conectar no servidor SMTP.");
inline const QString kFalhaEnvio = QStringLiteral("Falha no Envio: \r\n");  // + the error's text
inline const QString kErro = QStringLiteral("Erro: ");                      // + the error's text
inline const QString kAguarde = QStringLiteral("Enviando E-mail");
QString clienteNaoEncontrado(const QString& codigo);  // "Cliente: " + code + " não encontrado!"
QString clienteSemEmail(const QString& codigo);  // "Cliente: " + code + " não existe e-mail no cadastro!"
}  // namespace msgEmail

// Writes the PDF of the ticket on screen to the file named (the report layer's export); a failure shows the
// report's own message and leaves no file.
using GeraPdfTicket = std::function<void(const QString& arquivo)>;

class EmailTicket {
public:
    EmailTicket(TDM& dm, OperatorDialogs& dialogs, GeraPdfTicket geraPdf);
    ~EmailTicket();

    // The ticket on screen: number, plate and driver as its editors show them.
    void setTicket(const DadosTicketEmail& ticket) { m_ticket = ticket; }

    // The client command: the client's EMAIL and EMAIL2, checked, then EnviaEmailTicket.
    void btnEnvioEmailClick(const QString& codigoCliente);
    // After a save: the supplier's address, when it has one; nothing otherwise.
    void EnviaEmailFornecedor(const QString& codigoFornecedor);
    // The checks, the PDF, the message; true when the server took it.
    bool EnviaEmailTicket(const QString& listaEmails);
    // Connects (and authenticates over TLS) with the settings; "Erro: ..." on a failure.
    bool ConectarSMTP();

    static ConfiguracaoSmtp configuracaoSmtp(const TDM& dm);

private:
    bool para(const QString& mensagem);
    bool enviaMensagem(const QString& listaEmails, const QString& arquivoPdf);
    void desconecta();

    TDM& m_dm;
    OperatorDialogs& m_dialogs;
    GeraPdfTicket m_geraPdf;
    DadosTicketEmail m_ticket;
    std::unique_ptr<ClienteSmtp> m_smtp;
};

}  // namespace qx
