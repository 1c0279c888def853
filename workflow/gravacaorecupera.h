#pragma once
// What one ticket save writes, as values the save journal keeps, and the start-up step that finishes or
// undoes a save a crash cut short: a stored ticket row means the save is finished (its receivable and
// queue deletion done when missing); no ticket row means it is undone (the silo balance given back).

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "data/resultado.h"
#include "workflow/fila.h"
#include "workflow/gravacaoregras.h"
#include "workflow/pesagem.h"
#include "workflow/receber.h"

namespace qx {

class DiarioGravacao;
class TDM;

struct ValoresGravacao {
    QString ticket, placa, lote;
    int silo = 0;
    double liquido = 0;
    bool atualizaSilo = false, excluiFila = false, titulo = false;
    QString cliente, codDoc, usuario;
    QDate emissao, vencimento;
    double valor = 0;

    QJsonObject json() const;
    static ValoresGravacao deJson(const QJsonObject& o);
    TituloReceber tituloReceber() const;
};

// The ticket row of a new-ticket save (entrada: the plate's queue entry, empty when none).
Pesagem pesagemNova(const FormularioGravacao& f, const ConfigPesagem& c, double bruto, double liquido,
                    double tara, const EntradaFila& entrada, const QDateTime& agora);
ValoresGravacao valoresGravacao(const FormularioGravacao& f, const ConfigPesagem& c, const Pesagem& p,
                                bool excluiFila, const QString& usuario);

// Whether PESAGEM holds the ticket (the table's current row when it does).
Resultado<bool> existeTicket(TDM& dm, const QString& ticket);
// The highest stored ticket number (0 for none).
Resultado<qint64> maiorTicket(TDM& dm);
// Deletes the stored ticket row.
Sucesso excluiTicketGravado(TDM& dm, const QString& ticket);

// The unfinished save of the journal, finished or undone; the operator told which ticket. Empty when
// there was none; a failure leaves the journal for the next start.
Resultado<QString> recuperaGravacao(TDM& dm, DiarioGravacao& diario);

}  // namespace qx
