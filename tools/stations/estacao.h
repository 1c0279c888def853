#pragma once
// One station of the load test: its own data module on the shared company directory, completing tickets
// through the same save code as the ticket window (first weighing to the queue, second weighing to a
// ticket), with weights from a seeded generator.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace stations {

struct Opcoes {
    QString dados;
    int estacoes = 1, tickets = 100;
    bool fila = true, silo = true;
    QList<int> tipos{0, 1, 4};  // carga, descarga, ticket
    quint32 semente = 1;
    int indice = 0;  // this station's number (child processes)
};

struct Contagem {
    int tickets = 0, enfileirados = 0, semSaldo = 0, erros = 0;
    double segundos = 0;
    QStringList mensagensErro;
};

// The program's own tables created when missing (the first start of a station on a company).
bool preparaEmpresa(const QString& dados);
// Runs one station's tickets.
Contagem rodaEstacao(const Opcoes& o);
// One complete save timed over repeated take-ups: prints the figures; tickets is the table size wanted.
int rodaBench(const QString& dados, qint64 tickets, int repeticoes);

}  // namespace stations
