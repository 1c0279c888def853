#pragma once
// The tab "Pedidos (F4)" and "Gerar Nota" without widgets: the client's open order lines (one line per
// product slot with a balance, read through the catalogue's order statement), the grid's amount format,
// the product taken from a line, and the three checks before the ERP is asked for the invoice of a loading
// ticket.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

#include "data/resultado.h"

namespace qx {

class OperatorDialogs;
class TDM;

// One line of the grid: an order's product slot.
struct LinhaPedido {
    QString codigoOrc, pedido, produto, descricao;
    QDate data;
    double valor = 0, saldo = 0;
};

// The grid's captions, in order.
const QStringList& titulosPedidos();

// The open lines of the client's sales orders ("C"), by order code. The client is the editor's text,
// right-aligned with blanks to five characters as the ERP keeps its codes. A failing statement (no order
// table in the directory) answers the data engine's message.
Resultado<QList<LinhaPedido>> pedidosAbertos(TDM& dm, const QString& cliente);

// The description of a line's product; empty when the item is not in ITEM.
Resultado<QString> descricaoProdutoPedido(TDM& dm, const QString& produto);

// An amount as the grid shows it: thousands separators, two decimals, a leading "-" when negative.
QString valorPedido(double v);

// ---- "Gerar Nota"
// ------------------------------------------------------------------------------------------------------------

inline const QString kMsgGraveAntesNota = QStringLiteral("Grave o Ticket antes da gerar Nota!");
inline const QString kMsgSoNotaCarga = QStringLiteral("Só é possível gerar nota de CARGA!");

// The ERP launcher as the window reaches it: option, flag, description, extra 1, extra 2; false when the ERP
// could not be started (the launcher has told the operator).
using LancaErp = std::function<bool(const QString& opcao, bool flag, const QString& descricao,
                                    const QString& extra1, const QString& extra2)>;

struct EstadoNota {
    QString status;         // the ticket's status ("P" pending)
    bool gravarHabilitado;  // the ticket is being edited
    int tipo;               // the weighing type; 0 is "Carga" in invoice-scale mode
    bool temLinha;          // the ticket table has a current row
    QString numeroTicket;   // the ticket number editor's text
};

enum class PassoNota { Nada, GraveAntes, SoCarga, Chama };
PassoNota decideNota(const EstadoNota& e);

// Runs the decision: the message of a refused check, or the launcher's call with option "643", flag 0,
// "Nota Fiscal", " 1 " and the ticket number between blanks. True when the launcher was called and
// accepted the call.
bool geraNota(const EstadoNota& e, OperatorDialogs& dialogs, const LancaErp& erp);

// The launcher's call for a stored ticket (the save's own moment, its checks already made).
bool chamaNotaFiscal(const QString& numeroTicket, const LancaErp& erp);

}  // namespace qx
