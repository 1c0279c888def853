#pragma once
// The rule of a list's filter row: a cell's text keeps the rows whose value
// begins with it, without regard to case; "%" stands for any run of
// characters, so "%cal" finds "cal" anywhere. Leading blanks of the value do
// not count (the ERP right-aligns its codes, and the operator cannot see them).

#include <QString>
#include <QStringView>

namespace qx::lista {

bool casaFiltro(QStringView valor, QStringView filtro);

}  // namespace qx::lista
