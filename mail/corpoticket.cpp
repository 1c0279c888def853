/*
 * Builds the ticket e-mail's subject, attachment file name and plain-text body from the ticket's
 * data, the company name and the time of sending.
 */
#include "mail/corpoticket.h"

#include <QStringList>

namespace qx {

QString assuntoEmailTicket(const QString& ticket) {
    return QStringLiteral("Ticket de Pesagem Balança: ") + ticket;
}

QString nomePdfTicket(const QString& ticket) {
    // Ticket "123" gives "ticket_123.pdf".
    return QStringLiteral("ticket_") + ticket + QStringLiteral(".pdf");
}

QString corpoEmailTicket(const DadosTicketEmail& t, const QString& empresa, const QString& textoEmpresa,
                         const QDateTime& agora) {
    // Inside the standard greeting and the closing the breaks are LF followed by CR, as always sent.
    const QString quebra = QStringLiteral("\n\r");
    // A non-empty company text replaces the whole three-line standard greeting.
    const QString saudacao =
        !textoEmpresa.isEmpty()
            ? textoEmpresa
            : QStringLiteral("Ticket de Pesagem da Balança") + quebra + QStringLiteral("Prezado(s),") +
                  quebra + QStringLiteral("   Segue em anexo uma cópia do arquivo PDF do Ticket de Pesagem.");
    // Fifteen elements. The empty strings become blank lines, and the first one makes the body
    // start with a line break.
    const QStringList linhas = {
        QString(),
        saudacao,
        QString(),
        QStringLiteral("Ticket: ") + t.ticket,
        QStringLiteral("Empresa: ") + empresa,
        QStringLiteral("Placa do Veículo: ") + t.placa,
        QStringLiteral("Motorista: ") + t.motorista,
        QString(),
        QStringLiteral("Atenciosamente,") + quebra + empresa,
        QString(),
        QString(),
        QStringLiteral("MENSAGEM AUTOMÁTICA, FAVOR NÃO RESPONDER ESTE E-MAIL."),
        QString(),
        QString(),
        QStringLiteral("Enviado em: ") + agora.toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss")),
    };
    // The lines are joined with CR LF, while the breaks already inside the greeting and the
    // closing stay "\n\r".
    return linhas.join(QStringLiteral("\r\n"));
}

}  // namespace qx
