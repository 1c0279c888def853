#pragma once
// The rules of the period editor pair (start and end dates of a report), as plain code: the default period,
// what leaving either editor does, and reading a typed date. The editors' widget binding calls these.

#include <QDate>
#include <QString>
#include <optional>

namespace qx {

struct Periodo {
    QDate inicio, fim;
};

// A date as the editors show it: dd/mm/yyyy.
QString textoData(const QDate& d);

// A typed date: empty (no digits), valid, or impossible (31/02, 99/99/9999, a part missing).
struct DataDigitada {
    enum Estado { Vazia, Valida, Invalida } estado = Vazia;
    QDate data;
};
DataDigitada leData(const QString& texto);

// The month that holds the day 30 days before today, first to last day.
Periodo periodoPadrao(const QDate& hoje);
// The last day of d's month.
QDate fimDoMes(const QDate& d);

// Leaving the start editor: with a date, the end becomes the last day of its month; empty, both take the
// default period.
Periodo saiInicio(const DataDigitada& inicio, const DataDigitada& fim, const QDate& hoje);

// Leaving the end editor. The result's fim is the end to show; antesDoInicio says that the end typed was
// before the start (the window tells "Data Final menor que a data Inicial!" and keeps the focus there).
struct SaidaFim {
    std::optional<QDate> fim;  // nullopt: the editor keeps what it holds
    bool antesDoInicio = false;
};
SaidaFim saiFim(const DataDigitada& inicio, const DataDigitada& fim);

}  // namespace qx
