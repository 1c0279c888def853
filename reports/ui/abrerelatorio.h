#pragma once
// Opens a report window by its command's name ("movMensal", "movVeiculoFornecedor", "movVeiculoCliente",
// "movData", "movDiarias", "clienteSilo", "ticketPesagem"), modal; aoFechar runs when it closes. False when
// the name is not a report of this library.

#include <QString>
#include <functional>

class QWidget;

namespace qx {
class TDM;
class OperatorDialogs;

bool abreRelatorio(TDM& dm, OperatorDialogs& dialogs, const QString& qual, QWidget* parent,
                   const std::function<void()>& aoFechar = {});
}  // namespace qx
