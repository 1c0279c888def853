/*
 * Turns typed period text into dates and applies the leave rules of the start and end editors;
 * saiInicio and saiFim take leData's results, never raw text.
 */
#include "workflow/periodo.h"

#include <QRegularExpression>

namespace qx {

QString textoData(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

DataDigitada leData(const QString& texto) {
    DataDigitada r;
    QString digitos;
    for (QChar c : texto)
        if (c.isDigit()) digitos += c;
    // Text with no digits, such as an empty input mask, counts as empty rather than invalid.
    if (digitos.isEmpty()) return r;
    static const QRegularExpression forma(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto m = forma.match(texto);
    r.estado = DataDigitada::Invalida;
    if (!m.hasMatch()) return r;
    // The captures run day, month, year while QDate takes year, month, day; "31/02/2023" matches
    // the pattern but gives an invalid date.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) return r;
    r.estado = DataDigitada::Valida;
    r.data = d;
    return r;
}

QDate fimDoMes(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

Periodo periodoPadrao(const QDate& hoje) {
    // From the 10th of March, 30 days back is the 9th of February, so the period is the whole of
    // February.
    const QDate antes = hoje.addDays(-30);
    return {QDate(antes.year(), antes.month(), 1), fimDoMes(antes)};
}

Periodo saiInicio(const DataDigitada& inicio, const DataDigitada& fim, const QDate& hoje) {
    if (inicio.estado == DataDigitada::Valida) return {inicio.data, fimDoMes(inicio.data)};
    if (inicio.estado == DataDigitada::Vazia) return periodoPadrao(hoje);
    return {QDate(), fim.data};  // an impossible start is the date check's business
}

SaidaFim saiFim(const DataDigitada& inicio, const DataDigitada& fim) {
    SaidaFim r;
    if (inicio.estado != DataDigitada::Valida) return r;
    if (fim.estado == DataDigitada::Vazia) {
        r.fim = fimDoMes(inicio.data);
    } else if (fim.estado == DataDigitada::Valida && fim.data < inicio.data) {
        r.fim = inicio.data;
        r.antesDoInicio = true;
    }
    return r;
}

}  // namespace qx
