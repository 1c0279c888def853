#pragma once
// The receivable of a "Ticket" weighing (SIRBMOV.DBF, the ERP's receivables): one row per ticket, found by
// NUMERO_DOC = the ticket number and TIPO_REG = 26, its number taken from the key U_RECEB of SICHAVES under
// that table's exclusive open.

#include <QDate>
#include <QString>

#include "data/resultado.h"

namespace qx {

class TDM;

struct TituloReceber {
    QString codigo;  // CODIGO_RB, 6 digits
    QString ticket, cliente, codDoc = QStringLiteral("199"), usuario;
    QDate emissao, vencimento;
    double valor = 0;
};

// What mode 3 shows in the receivable group.
struct TituloMostrado {
    bool encontrado = false;
    QString codDoc;
    QDate vencimento;
    double valor = 0;
};

class ReceberTicket {
public:
    explicit ReceberTicket(TDM& dm) : m_dm(dm) {}

    // The receivable of the ticket becomes the current row of the receivables table; false when none.
    Resultado<bool> localiza(const QString& ticket);
    // A new number from U_RECEB (retrying while it reads 0; the operator may cancel a locked key table,
    // which fails).
    Resultado<QString> novoNumero();
    // Mode 0: appends the receivable with a new number (t.codigo is set).
    Sucesso inclui(TituloReceber& t);
    // Mode 1: rewrites the ticket's receivable keeping its number; false when there is none.
    Resultado<bool> altera(const TituloReceber& t);
    // Mode 2: deletes the ticket's receivable (true when there was one).
    Resultado<bool> exclui(const QString& ticket);
    // Mode 3: what the receivable group shows for the ticket.
    TituloMostrado mostra(const QString& ticket);

private:
    Sucesso escreve(const TituloReceber& t);
    TDM& m_dm;
};

}  // namespace qx
