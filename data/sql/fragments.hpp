// Internal to the catalogue: shared SQL fragments and the per-family lists.
#pragma once

#include <span>

#include "data/sql/statements.hpp"

// Fixed packing species 0..13 as the ticket window lists them; used inside
// "CASE <code> " QX_SQL_ESPECIES_FIXAS " ELSE ... END".
#define QX_SQL_ESPECIES_FIXAS                                                     \
    "WHEN 0 THEN 'GRANEL' WHEN 1 THEN 'BIG BAGS T' WHEN 2 THEN 'BIG BAGS BVC' "   \
    "WHEN 3 THEN 'PALLETS' WHEN 4 THEN 'CONTAINERS' WHEN 5 THEN 'SACO' "          \
    "WHEN 6 THEN '1,5 MM' WHEN 7 THEN '2,0 MM' WHEN 8 THEN '3,0 MM' "             \
    "WHEN 9 THEN '4,0 MM' WHEN 10 THEN 'FILLER' WHEN 11 THEN 'RAFIA NOVA 25 KG' " \
    "WHEN 12 THEN 'RAFIA NOVA 50 KG' WHEN 13 THEN 'BIG BAG' "

// Silo list of the newest lot: active silos of active boxes with a released
// balance, with the queue entries waiting for each silo and their estimated loads.
// Shared by the silo query window and the silo check of the ticket window.
#define QX_SQL_SILOS_DO_LOTE_SELECT                                      \
    "SELECT L.CODIGO_LOT, "                                              \
    "CAST(F.COD_FORNO AS TEXT) || ' - ' || F.NOME_FORNO AS NOME_FORNO, " \
    "'BOX ' || CAST(B.NO_BOX AS TEXT) AS BOX, "                          \
    "'SILO ' || CAST(S.NO_SILO AS TEXT) AS SILO, "                       \
    "S.CAPACIDADE, S.COD_SILO, S.DESCRICAO, L.DATA_LOT, LS.SALDO_ATU, "  \
    "((CAST(LS.SALDO_ATU AS REAL) / S.CAPACIDADE) * 100) AS SALDO_PER, " \
    "COUNT(FI.CODIGO) AS QTDE_FILA, "                                    \
    "SUM(COALESCE(V.CARGA_EST, 0)) AS CARGA_TOT, "                       \
    "(LS.SALDO_ATU - SUM(COALESCE(V.CARGA_EST, 0))) AS ESTIMADO, "       \
    "CASE WHEN LS.RESERVADO = 1 THEN 'RESERVADO' ELSE '' END AS RESERV " \
    "FROM SIFORNO F "                                                    \
    "INNER JOIN SIBOX B ON F.COD_FORNO = B.FORNO "                       \
    "INNER JOIN SISILO S ON B.COD_BOX = S.BOX "                          \
    "LEFT JOIN SILOTSAL LS ON S.COD_SILO = LS.SILO "                     \
    "LEFT JOIN SILOTBAL L ON LS.LOTE = L.CODIGO_LOT "                    \
    "LEFT JOIN FILA FI ON S.COD_SILO = FI.COD_SILO "                     \
    "LEFT JOIN VEICULO V ON FI.PLACA = V.PLACA "                         \
    "WHERE L.CODIGO_LOT = (SELECT max(CODIGO_LOT) FROM SILOTBAL) "       \
    "AND S.STATUS_SIL = 'A' AND B.STATUS_BOX = 'A' AND LS.LIBERADO = 1 "

#define QX_SQL_SILOS_DO_LOTE_GROUP                                                   \
    "GROUP BY L.CODIGO_LOT, F.COD_FORNO, F.NOME_FORNO, B.NO_BOX, S.NO_SILO, "        \
    "S.CAPACIDADE, S.COD_SILO, L.DATA_LOT, LS.SALDO_ATU, S.DESCRICAO, LS.RESERVADO " \
    "ORDER BY F.COD_FORNO, B.NO_BOX, S.NO_SILO"

namespace qx::sql::detail {

// Ticket window family: ticket, queue, commit, printing, e-mail, orders, query tab.
std::span<const NamedStatement> ticketStatements();
// Start-up, code validation, searches, vehicle registry, checklist.
std::span<const NamedStatement> registryStatements();
// Printed forms: the ticket, the loading order, the checklist.
std::span<const NamedStatement> printStatements();

}  // namespace qx::sql::detail
