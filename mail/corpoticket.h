#pragma once
// The texts of the ticket e-mail: subject and body, as the operator's clients have always received them.

#include <QDateTime>
#include <QString>

namespace qx {

struct DadosTicketEmail {
    QString ticket, placa, motorista;  // as the ticket window shows them
};

// "Ticket de Pesagem Balança: " + ticket.
QString assuntoEmailTicket(const QString& ticket);
// The fifteen lines joined by CR LF; textoEmpresa (the company's own text) replaces the standard
// greeting when it is not empty.
QString corpoEmailTicket(const DadosTicketEmail& t, const QString& empresa, const QString& textoEmpresa,
                         const QDateTime& agora);
// "ticket_" + ticket + ".pdf".
QString nomePdfTicket(const QString& ticket);

}  // namespace qx
