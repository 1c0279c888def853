#pragma once
// What a run of the load test left in the company directory, read straight from the files: the tickets and
// receivables appended since a mark, their distinct numbers, the silo balance taken against the net of the
// tickets that took it, and the test's trucks still queued.

#include <QMap>
#include <QString>
#include <cstdint>

namespace stations {

struct Marca {
    uint32_t pesagens = 0, titulos = 0;
    QString lote;
    double saldo = 0;  // sum of the lot's balances
};

struct Resumo {
    qint64 tickets = 0, distintos = 0, titulos = 0, titulosDistintos = 0, filaRestante = 0;
    double siloBaixado = 0, liquidoSilo = 0;
};

Marca marca(const QString& dados);
Resumo resume(const QString& dados, const Marca& antes);

// Fills PESAGEM with generated tickets (exclusive open, the three ticket index bags kept) until it holds
// total rows; returns the highest ticket number stored.
qint64 preencheTickets(const QString& dados, qint64 total);

}  // namespace stations
