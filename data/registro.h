#pragma once
// Reading a text column of a row that a statement answered.

#include <QSqlRecord>
#include <QString>

namespace qx {

// What padding comes off a text column. The ERP right-aligns its codes, so a
// value that is compared or written back keeps its leading blanks (Direita);
// one that is printed or shown loses both sides (Ambos).
enum class Aparar { Direita, Ambos };

// The column as text with the padding taken off; "" for a column the row lacks or a NULL.
QString texto(const QSqlRecord& r, const char* campo, Aparar aparar);

}  // namespace qx
