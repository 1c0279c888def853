#pragma once
// The main window's registry commands: each opens its record window modally on the data module.

#include <QString>

class QWidget;

namespace qx {

class TDM;

// qual: "veiculo", "especie" or "checklist"; false when the name is none of them.
bool abreCadastro(TDM& dm, const QString& qual, QWidget* parent);

}  // namespace qx
