/*
 * Shared readers for the printed forms: one catalogue statement with a single named parameter run
 * on the main connection, and typed reads of a row's columns.
 */
#include <QSqlError>
#include <QSqlQuery>

#include "data/tdm.h"
#include "reports/contexto.h"

namespace qx::rel {

Resultado<std::optional<QSqlRecord>> primeiraLinha(TDM& dm, const char* comando, const QString& parametro,
                                                   const QVariant& valor, const QString& tabela) {
    QSqlQuery q(dm.AdsConnection1());
    // A prepare failure names the statement, and an execution failure names the table through
    // Falha::em.
    if (!dm.preparaComando(q, comando))
        return Falha(QLatin1String(comando) + QStringLiteral(": ") + q.lastError().text());
    q.bindValue(QLatin1Char(':') + parametro, valor);
    if (!q.exec()) return Falha::em(tabela, q.lastError().text());
    // Only the first row is read, and no row is not a failure.
    if (!q.next()) return std::optional<QSqlRecord>();
    return std::optional<QSqlRecord>(q.record());
}

// A missing or non-numeric column reads as 0.
double numero(const QSqlRecord& r, const char* campo) { return r.value(QLatin1String(campo)).toDouble(); }
QDate dataIso(const QSqlRecord& r, const char* campo) {
    return QDate::fromString(r.value(QLatin1String(campo)).toString(), Qt::ISODate);
}

}  // namespace qx::rel
