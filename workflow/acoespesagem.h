#pragma once
// The moments of the ticket save and the queue at which a ticket or a loading order is printed, the
// supplier is e-mailed or the invoice is started. The save calls them through this interface; each does
// nothing until its piece plugs in (printing, e-mail, invoice), so the save and its tests run without them.

#include <QString>

namespace qx {

class AcoesPesagem {
public:
    virtual ~AcoesPesagem() = default;
    // "Imprimir" of a stored ticket (after the operator said yes to printing).
    virtual void imprimeTicket(const QString& ticket) { (void)ticket; }
    // The ticket e-mailed to its supplier.
    virtual void enviaEmailFornecedor(const QString& ticket) { (void)ticket; }
    // The invoice command of the invoice-scale mode for a stored ticket.
    virtual void geraNota(const QString& ticket) { (void)ticket; }
    // The internal loading order of a queue entry, by its code.
    virtual void imprimeOrdemCarregamento(const QString& codigoFila) { (void)codigoFila; }
};

}  // namespace qx
