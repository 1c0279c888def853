// Statements of the printed forms: the weighing ticket, the loading order, the checklist.
#include "data/sql/fragments.hpp"

namespace qx::sql::detail {

std::span<const NamedStatement> printStatements() {
    static const NamedStatement kPrint[] = {
        // The ticket's one report row, by ticket number (6 digits). Outer joins to the species, the invoice
        // and its item, the client, the supplier and the receivable of type 26; the product by an inner join
        // on the trimmed codes, so a ticket whose product is not in ITEM gives no row.
        {"impressao.ticket",
         "SELECT p.CODIGO AS codigo, "
         "trim(coalesce(p.COD_FOR, '')) || '-' || coalesce(f.NOME_FOR, '') AS forn, "
         "trim(coalesce(p.COD_CLI, '')) || '-' || coalesce(c.NOME_CLI, '') AS cliente, "
         "p.NMOTORISTA AS motorista, p.QTD_ESPECI AS qtd_especi, n.QTDE AS qtdnf, p.OBS AS obs, "
         "p.PLACA2 AS acop1, p.PLACA3 AS acop2, "
         "CASE CAST(p.ESPECI AS INTEGER) " QX_SQL_ESPECIES_FIXAS "ELSE e.NOME_ESP END AS especi, "
         "p.PESO_BRUTO AS bruto, p.PESO_LIQUI AS liquido, p.TARA AS tara, "
         "trim(p.COD_PROD) || '-' || i.DESCRICAO AS produto, "
         "p.PLACA AS placa, p.DATA AS data, p.HORAFIM AS horafim, i.UNIDADE AS UNIDADE, "
         "n.VALOR AS valorunitario, s.VRTOTAL_NF AS vrtotal_nf, "
         "s.CODIGO_NF || '-' || s.SERIE_NF AS codnfserie, r.DT_VENC AS dt_venc, r.VR_TITULO AS vr_titulo, "
         "p.VRUNITP AS vrunitp "
         "FROM PESAGEM p "
         "INNER JOIN ITEM i ON trim(i.CODITEM) = trim(p.COD_PROD) "
         "LEFT JOIN SESPECIE e ON e.CODIGO_ESP - 1 = CAST(p.ESPECI AS INTEGER) "
         "LEFT JOIN SINF s ON s.TICK_PES = p.CODIGO "
         "LEFT JOIN SIPRONFS n ON n.CODIGO_NF = s.CODIGO_NF AND n.SERIE_NF = s.SERIE_NF "
         "LEFT JOIN CLIENTES c ON c.CODIGO_CLI = p.COD_CLI "
         "LEFT JOIN FORNECED f ON f.CODIGO_FOR = p.COD_FOR "
         "LEFT JOIN SIRBMOV r ON r.NUMERO_DOC = p.CODIGO AND r.TIPO_REG = 26 "
         "WHERE p.CODIGO = :TICKET LIMIT 1",
         {"TICKET"},
         "CriaRelFast"},
        // The printed flag, once the printer system has accepted a job of the ticket.
        {"impressao.marcaImpresso",
         "UPDATE PESAGEM SET IMPRESSAO = 'S' WHERE CODIGO = :TICKET",
         {"TICKET"},
         "ticket printing: job accepted"},
        // The vehicle's name for the second company layout.
        {"impressao.nomeVeiculo",
         "SELECT NOME FROM VEICULO WHERE PLACA = :PLACA LIMIT 1",
         {"PLACA"},
         "CriaRelFast: vehicle name"},
        // The loading order of one queue entry (all outer joins).
        {"impressao.ordemCarregamento",
         "SELECT FI.DATA, FI.HORA, FI.PLACA, FI.PESO, FI.CODCLIENTE, C.NOME_CLI, FI.CODPRODUTO, I.DESCRICAO, "
         "FO.COD_FORNO, FO.NOME_FORNO, S.NO_SILO, B.NO_BOX, B.NOME_BOX AS nome_box, T.CODIGO_TRA, "
         "T.NOME_TRA, "
         "CASE FI.ESPECIE " QX_SQL_ESPECIES_FIXAS "ELSE E.NOME_ESP END AS ESPECIE "
         "FROM FILA FI "
         "LEFT JOIN SESPECIE E ON E.CODIGO_ESP - 1 = FI.ESPECIE "
         "LEFT JOIN SISILO S ON S.COD_SILO = FI.COD_SILO "
         "LEFT JOIN SIBOX B ON B.COD_BOX = S.BOX "
         "LEFT JOIN SIFORNO FO ON FO.COD_FORNO = B.FORNO "
         "LEFT JOIN CLIENTES C ON C.CODIGO_CLI = FI.CODCLIENTE "
         "LEFT JOIN ITEM I ON I.CODITEM = FI.CODPRODUTO "
         "LEFT JOIN VEICULO V ON V.PLACA = FI.PLACA "
         "LEFT JOIN SIESTTRA T ON T.CODIGO_TRA = FI.CODTRANS "
         "WHERE FI.CODIGO = :CODIGO LIMIT 1",
         {"CODIGO"},
         "ImprimeOrdemCarregamento"},
        // The checklist's printed form, by the ticket it belongs to: the checklist's product description,
        // the ticket's client, supplier and vehicle.
        {"impressao.checklist",
         "SELECT pr.DESCRICAO AS descricao, cl.NOME_CLI AS nome_cli, fr.NOME_FOR AS nome_for, "
         "ve.NOME AS nome_trans, ve.PLACA AS placa, ck.* "
         "FROM SICHKLIST ck INNER JOIN PESAGEM pe ON pe.CODIGO = ck.NO_TICKET "
         "LEFT JOIN ITEM pr ON trim(pr.CODITEM) = trim(ck.COD_PRO) "
         "LEFT JOIN CLIENTES cl ON cl.CODIGO_CLI = pe.COD_CLI "
         "LEFT JOIN FORNECED fr ON fr.CODIGO_FOR = pe.COD_FOR "
         "LEFT JOIN VEICULO ve ON ve.PLACA = pe.PLACA "
         "WHERE pe.CODIGO = :TICKET LIMIT 1",
         {"TICKET"},
         "TfrmCheckList: Imprimir Check-List"},
    };
    return kPrint;
}

}  // namespace qx::sql::detail
