#pragma once
// Export of a list's visible rows and columns, with the column titles:
// .xlsx through libxlsxwriter (numbers as numbers), .html/.htm a table,
// .xml one element per row, anything else tab-separated text (UTF-8).

#include <QAbstractItemModel>
#include <QString>

#include "data/resultado.h"

namespace qx {

// A failure names the file.
Sucesso exportaLista(const QAbstractItemModel& modelo, const QString& arquivo);

}  // namespace qx
