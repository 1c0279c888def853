#pragma once
// The loading checklist's printed form: one page with the customer's logo, the company block and the three
// signed sections (dispatch, loading, carrier), each answer box marked with an X.

#include <QString>
#include <optional>

#include "reports/relatorio.h"
#include "reports/saida.h"

namespace qx {
class TDM;
}

namespace qx::rel {

// The form of the checklist of that ticket (padded to 6 digits), with the logo file when it can be read;
// nullopt when the ticket has no checklist.
Resultado<std::optional<Relatorio>> formularioChecklist(TDM& dm, const QString& ticket, const QString& logo);

// "Imprimir Check-List": the form of the ticket's checklist previewed, the logo looked for on the data
// drive; "Registro não encontrado!" when there is nothing to print.
bool imprimeChecklist(TDM& dm, SaidaRelatorio& saida, const QString& ticket);

}  // namespace qx::rel
