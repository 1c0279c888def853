// Statements of the ticket window (TfrmPesagem): ticket number, plate and code
// look-ups, silo checks, queue, commit, printing, e-mail, orders and query tab;
// plus the silo query window that the ticket window opens from its silo editor.
#include "data/sql/fragments.hpp"

namespace qx::sql::detail {

std::span<const NamedStatement> ticketStatements() {
    static const NamedStatement kTicket[] = {
        // ---- Ticket record and workflow -------------------------------------------
        // ProximoTicket: the highest stored ticket number ('0' for an empty table);
        // the window reads VALOR as a number and uses it as the counter's ceiling - 1.
        {"pesagem.proximoTicket",
         "SELECT CASE WHEN count(*) = 0 THEN '0' ELSE max(CODIGO) END AS VALOR "
         "FROM PESAGEM",
         {},
         "TfrmPesagem.ProximoTicket"},
        // Window creation without lot control: the current lot is the highest lot code.
        {"pesagem.ultimoLote",
         "SELECT max(CODIGO_LOT) AS CODIGO FROM SILOTBAL",
         {},
         "TfrmPesagem: window creation, lot control off"},
        // Window creation with lot control: the lot of the day (:DATA = today, ISO).
        {"pesagem.loteDoDia",
         "SELECT CODIGO_LOT FROM SILOTBAL WHERE DATA_LOT = :DATA",
         {"DATA"},
         "TfrmPesagem: window creation, lot control on"},
        // Default ticket view: tickets of the last 30 days up to today, cancelled ones
        // left out, oldest first (so "Último" is the newest). :DATAINI = today - 30,
        // :DATAFIM = today.
        {"pesagem.visaoRecente",
         "SELECT * FROM PESAGEM WHERE DATA >= :DATAINI AND DATA <= :DATAFIM "
         "AND STATUS <> 'C' ORDER BY DATA, CODIGO",
         {"DATAINI", "DATAFIM"},
         "TDM.abrePesagemRecente / TfrmPesagem: window creation"},
        // "Alterar" / "Excluir": an invoice issued for the ticket blocks both.
        {"pesagem.notaDoTicket",
         "SELECT TICK_PES FROM SINF WHERE TICK_PES = :TICKET",
         {"TICKET"},
         "TfrmPesagem: btnAlterarClick, BtnExcluirClick"},

        // ---- Plate entry and code editors ------------------------------------------
        // Plate left: the vehicle of the typed plate (answered through the plate tag).
        {"pesagem.veiculoDaPlaca",
         "SELECT PLACA, PLACA_UF, NOME_MOT, TRANSP, TIPO, TARA, CARGA_EST, COD_CLI, COD_FOR, "
         "PLACA2, UF2_PLACA, PLACA3, UF3_PLACA FROM VEICULO WHERE PLACA = :PLACA",
         {"PLACA"},
         "TfrmPesagem: plate editor exit"},
        // Plate left: the plate's entry in the weighing queue, the oldest when several.
        {"pesagem.filaDaPlaca",
         "SELECT CODIGO, PESO, PLACA, UF_PLACA, NOMEMOT, CODCLIENTE, CODFOR, CODTRANS, CODPRODUTO, "
         "TIPOCARGA, COD_SILO FROM FILA WHERE PLACA = :PLACA ORDER BY CODIGO LIMIT 1",
         {"PLACA"},
         "TfrmPesagem: plate editor exit, queue check"},
        // Client editor left: the client exists (:CODIGO right-aligned with blanks to 5).
        {"pesagem.clienteExiste",
         "SELECT * FROM CLIENTES WHERE CODIGO_CLI = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem: client editor exit"},
        // Client editor changed: the client's name.
        {"pesagem.nomeCliente",
         "SELECT NOME_CLI FROM CLIENTES WHERE CODIGO_CLI = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem: client editor change"},
        // Client editor changed with no carrier: the client's usual carrier.
        {"pesagem.transportadorCliente",
         "SELECT CDTRA_CLI FROM CLIENTES WHERE CODIGO_CLI = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem: client editor change, carrier proposal"},
        // Supplier editor left: the supplier exists (:CODIGO right-aligned to 5).
        {"pesagem.fornecedorExiste",
         "SELECT * FROM FORNECED WHERE CODIGO_FOR = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem: supplier editor exit"},
        // Supplier editor changed: the supplier's name.
        {"pesagem.nomeFornecedor",
         "SELECT NOME_FOR FROM FORNECED WHERE CODIGO_FOR = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem: supplier editor change"},
        // Carrier editor left: the carrier exists (:CODIGO zero-filled to 5).
        {"pesagem.transportadorExiste",
         "SELECT * FROM SIESTTRA WHERE CODIGO_TRA = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem: carrier editor exit"},
        // Carrier editor changed: the carrier's name.
        {"pesagem.nomeTransportador",
         "SELECT NOME_TRA FROM SIESTTRA WHERE CODIGO_TRA = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem: carrier editor change"},
        // Carrier editor changed: the carrier's maximum gross weight, when above 0.
        {"pesagem.pesoBrutoTransportador",
         "SELECT PESOB_VEI FROM SIESTTRA WHERE (PESOB_VEI > 0) AND CODIGO_TRA = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem: carrier editor change, maximum gross"},
        // Product editor left: an active item (:CODIGO right-aligned to TamItem).
        {"pesagem.produtoExiste",
         "SELECT * FROM ITEM WHERE CODITEM = :CODIGO AND STATUS_ITM <> 'I'",
         {"CODIGO"},
         "TfrmPesagem: product editor exit"},
        // Product editor left, price tables on and type "Carga": the active item is in
        // the client's price table.
        {"pesagem.produtoNaTabelaPreco",
         "SELECT * FROM ITEM I "
         "INNER JOIN SIESTTP S ON I.CODITEM = S.CODITEM "
         "INNER JOIN CLIENTES C ON C.CODTAB_CLI = S.CODCAD_TP "
         "WHERE I.CODITEM = :CODIGO AND S.STATUS <> 'N' AND I.STATUS_ITM <> 'I' "
         "AND C.CODIGO_CLI = :CLIENTE",
         {"CODIGO", "CLIENTE"},
         "TfrmPesagem: product editor exit, price table check"},
        // Product editor changed: description and sale price of an active item.
        {"pesagem.descricaoProduto",
         "SELECT I.DESCRICAO, I.VENDANORM FROM ITEM I "
         "WHERE I.CODITEM = :CODIGO AND I.STATUS_ITM <> 'I'",
         {"CODIGO"},
         "TfrmPesagem: product editor change"},
        // Product editor changed, price tables on with a client: the same restricted to
        // the client's price table.
        {"pesagem.descricaoProdutoTabelaPreco",
         "SELECT I.DESCRICAO, I.VENDANORM FROM ITEM I "
         "INNER JOIN SIESTTP S ON I.CODITEM = S.CODITEM "
         "INNER JOIN CLIENTES C ON C.CODTAB_CLI = S.CODCAD_TP "
         "WHERE I.CODITEM = :CODIGO AND I.STATUS_ITM <> 'I' "
         "AND S.STATUS <> 'N' AND C.CODIGO_CLI = :CLIENTE",
         {"CODIGO", "CLIENTE"},
         "TfrmPesagem: product editor change, price table"},
        // Product picker, price tables off or type "Descarga": every item.
        {"pesagem.pesquisaProdutos",
         "SELECT I.CODITEM, I.DESCRICAO, I.UNIDADE, I.ESTMAXIMO, I.ESTMINIMO, "
         "I.PESO_BRU, I.PESO_LIQ, I.ULTAQUIS FROM ITEM I WHERE (1=1)",
         {},
         "TfrmPesagem: product picker"},
        // Product picker, price tables on, no client: items of any price table.
        {"pesagem.pesquisaProdutosTabela",
         "SELECT I.CODITEM, I.DESCRICAO, I.UNIDADE, I.ESTMAXIMO, I.ESTMINIMO, "
         "I.PESO_BRU, I.PESO_LIQ, I.ULTAQUIS FROM ITEM I, SIESTTP S "
         "WHERE I.CODITEM = S.CODITEM AND I.STATUS_ITM <> 'N' AND S.STATUS <> 'N'",
         {},
         "TfrmPesagem: product picker, price tables"},
        // Product picker, price tables on with a client: items of the client's table.
        {"pesagem.pesquisaProdutosTabelaCliente",
         "SELECT I.CODITEM, I.DESCRICAO, I.UNIDADE, I.ESTMAXIMO, I.ESTMINIMO, "
         "I.PESO_BRU, I.PESO_LIQ, I.ULTAQUIS FROM ITEM I, SIESTTP S "
         "WHERE I.CODITEM = S.CODITEM "
         "AND S.CODCAD_TP = (SELECT CODTAB_CLI FROM CLIENTES WHERE CODIGO_CLI = :CLIENTE) "
         "AND I.STATUS_ITM <> 'N' AND S.STATUS <> 'N'",
         {"CLIENTE"},
         "TfrmPesagem: product picker, client's price table"},
        // SetProdutoTabelaPreco: active items of the client's price table; exactly one
        // row fills the product.
        {"pesagem.produtoTabelaPrecoCliente",
         "SELECT I.CODITEM, I.DESCRICAO FROM ITEM I "
         "INNER JOIN SIESTTP S ON I.CODITEM = S.CODITEM "
         "INNER JOIN CLIENTES C ON C.CODTAB_CLI = S.CODCAD_TP "
         "WHERE S.STATUS <> 'N' AND I.STATUS_ITM <> 'I' AND C.CODIGO_CLI = :CLIENTE",
         {"CLIENTE"},
         "TfrmPesagem.SetProdutoTabelaPreco"},
        // Silo editor left: the typed silo in the list of the current lot, with its
        // balance left after the queued loads (ESTIMADO). No row: not available.
        {"pesagem.siloDisponivel",
         QX_SQL_SILOS_DO_LOTE_SELECT "AND S.COD_SILO = :SILO " QX_SQL_SILOS_DO_LOTE_GROUP,
         {"SILO"},
         "TfrmPesagem: silo editor exit"},
        // DescricaoSilo: kiln name, silo and box numbers of a silo code.
        {"pesagem.descricaoSilo",
         "SELECT F.NOME_FORNO, S.NO_SILO, B.NO_BOX FROM SIFORNO F "
         "INNER JOIN SIBOX B ON F.COD_FORNO = B.FORNO "
         "INNER JOIN SISILO S ON B.COD_BOX = S.BOX "
         "WHERE S.COD_SILO = :SILO",
         {"SILO"},
         "TfrmPesagem.DescricaoSilo"},

        // ---- Weighing queue ----------------------------------------------------------
        // ImprimeOrdemCarregamento: loading-order data of one queue entry (:CODIGO is the
        // entry number), with client, product, kiln, silo, box, carrier and the species
        // name (fixed names 0-13, else the species table row whose code - 1 matches).
        {"fila.ordemCarregamento",
         "SELECT FI.DATA, FI.HORA, FI.PLACA, FI.PESO, FI.CODCLIENTE, C.NOME_CLI, "
         "FI.CODPRODUTO, I.DESCRICAO, F.COD_FORNO, F.NOME_FORNO, S.NO_SILO, B.NO_BOX, "
         "B.NOME_BOX, T.CODIGO_TRA, T.NOME_TRA, "
         "CASE FI.ESPECIE " QX_SQL_ESPECIES_FIXAS "ELSE E.NOME_ESP END AS ESPECIE "
         "FROM FILA FI "
         "LEFT JOIN SESPECIE E ON E.CODIGO_ESP - 1 = FI.ESPECIE "
         "LEFT JOIN SISILO S ON S.COD_SILO = FI.COD_SILO "
         "LEFT JOIN SIBOX B ON B.COD_BOX = S.BOX "
         "LEFT JOIN SIFORNO F ON F.COD_FORNO = B.FORNO "
         "LEFT JOIN CLIENTES C ON C.CODIGO_CLI = FI.CODCLIENTE "
         "LEFT JOIN ITEM I ON I.CODITEM = FI.CODPRODUTO "
         "LEFT JOIN VEICULO V ON V.PLACA = FI.PLACA "
         "LEFT JOIN SIESTTRA T ON T.CODIGO_TRA = FI.CODTRANS "
         "WHERE FI.CODIGO = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem.ImprimeOrdemCarregamento"},

        // ---- Ticket commit -----------------------------------------------------------
        // IncluiPesagem with silo control: balance of the silo in the current lot.
        {"pesagem.saldoSilo",
         "SELECT SALDO_ATU FROM SILOTSAL WHERE LOTE = :LOTE AND SILO = :SILO",
         {"LOTE", "SILO"},
         "TfrmPesagem.IncluiPesagem: silo balance check"},
        // IncluiPesagem with silo control: relative decrease of the silo balance by the
        // net weight (:PESO, kg).
        {"pesagem.baixaSaldoSilo",
         "UPDATE SILOTSAL SET SALDO_ATU = SALDO_ATU - :PESO "
         "WHERE LOTE = :LOTE AND SILO = :SILO",
         {"PESO", "LOTE", "SILO"},
         "TfrmPesagem.IncluiPesagem: silo balance decrease"},
        // AtualizaReceber: the receivable of a "Ticket" weighing.
        {"pesagem.tituloDoTicket",
         "SELECT CODIGO_RB, COD_DOC, DT_VENC, VR_TITULO FROM SIRBMOV "
         "WHERE NUMERO_DOC = :TICKET AND TIPO_REG = 26",
         {"TICKET"},
         "TfrmPesagem.AtualizaReceber"},

        // ---- Ticket printing ---------------------------------------------------------
        // CriaRelFast: the report row of one ticket. No row when the ticket is missing
        // or its product is not in ITEM (inner join on the trimmed codes).
        {"pesagem.dadosImpressao",
         "SELECT P.CODIGO AS CODIGO, "
         "CASE WHEN F.CODIGO_FOR IS NULL THEN '' "
         "ELSE trim(P.COD_FOR) || '-' || F.NOME_FOR END AS FORN, "
         "CASE WHEN C.CODIGO_CLI IS NULL THEN '' "
         "ELSE trim(P.COD_CLI) || '-' || C.NOME_CLI END AS CLIENTE, "
         "P.NMOTORISTA AS MOTORISTA, P.QTD_ESPECI AS QTD_ESPECI, PN.QTDE AS QTDNF, "
         "P.OBS AS OBS, P.PLACA2 AS ACOP1, P.PLACA3 AS ACOP2, "
         "CASE CAST(P.ESPECI AS INTEGER) " QX_SQL_ESPECIES_FIXAS "ELSE E.NOME_ESP END AS ESPECIE, "
         "P.PESO_BRUTO AS BRUTO, P.PESO_LIQUI AS LIQUIDO, P.TARA AS TARA, "
         "trim(I.CODITEM) || '-' || I.DESCRICAO AS PRODUTO, "
         "P.PLACA AS PLACA, P.DATA AS DATA, P.HORAFIM AS HORAFIM, I.UNIDADE AS UNIDADE, "
         "PN.VALOR AS VALORUNITARIO, N.VRTOTAL_NF AS VRTOTAL_NF, "
         "N.CODIGO_NF || '-' || N.SERIE_NF AS CODNFSERIE, "
         "R.DT_VENC AS DT_VENC, R.VR_TITULO AS VR_TITULO, P.VRUNITP AS VRUNITP "
         "FROM PESAGEM P "
         "INNER JOIN ITEM I ON trim(I.CODITEM) = trim(P.COD_PROD) "
         "LEFT JOIN SESPECIE E ON trim(P.ESPECI) <> '' "
         "AND E.CODIGO_ESP - 1 = CAST(P.ESPECI AS INTEGER) "
         "LEFT JOIN SINF N ON N.TICK_PES = P.CODIGO "
         "LEFT JOIN SIPRONFS PN ON PN.CODIGO_NF = N.CODIGO_NF AND PN.SERIE_NF = N.SERIE_NF "
         "LEFT JOIN CLIENTES C ON C.CODIGO_CLI = P.COD_CLI "
         "LEFT JOIN FORNECED F ON F.CODIGO_FOR = P.COD_FOR "
         "LEFT JOIN SIRBMOV R ON R.NUMERO_DOC = P.CODIGO AND R.TIPO_REG = 26 "
         "WHERE P.CODIGO = :TICKET",
         {"TICKET"},
         "TfrmPesagem.CriaRelFast"},
        // Company layout "52.731.904/0001-46": the vehicle's description for AUXOBS.
        {"pesagem.nomeVeiculo",
         "SELECT NOME FROM VEICULO WHERE PLACA = :PLACA",
         {"PLACA"},
         "TfrmPesagem.CriaRelFast: AUXOBS"},

        // ---- Ticket e-mail -----------------------------------------------------------
        // btnEnvioEmailClick: the client's two addresses.
        {"email.cliente",
         "SELECT EMAIL, EMAIL2 FROM CLIENTES WHERE CODIGO_CLI = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem.btnEnvioEmailClick"},
        // EnviaEmailFornecedor: the supplier's address, when filled.
        {"email.fornecedor",
         "SELECT EMAIL FROM FORNECED WHERE CODIGO_FOR = :CODIGO AND trim(EMAIL) <> ''",
         {"CODIGO"},
         "TfrmPesagem.EnviaEmailFornecedor"},

        // ---- Orders and invoice link -------------------------------------------------
        // Tab "Pedidos (F4)": the open order lines of the client (:CLIENTE as in the
        // client editor, right-aligned to 5): one line per product slot with a balance,
        // slot columns named after the first slot, by order code. The five slots come
        // from one pass over the client's orders joined to the slot numbers 1..5 (the
        // same lines as a union of one select per slot, without reading the table five
        // times).
        {"pedido.abertosCliente",
         "SELECT X.* FROM ("
         "SELECT O.CODIGO_ORC, O.DATA, O.PEDIDO, O.CLIENTE, O.TIPO_ORC, C.NOME_CLI, "
         "CASE S.N WHEN 1 THEN O.PROD_01 WHEN 2 THEN O.PROD_02 WHEN 3 THEN O.PROD_03 "
         "WHEN 4 THEN O.PROD_04 ELSE O.PROD_05 END AS PROD_01, "
         "I.DESCRICAO, "
         "CASE S.N WHEN 1 THEN O.VALOR_01 WHEN 2 THEN O.VALOR_02 WHEN 3 THEN O.VALOR_03 "
         "WHEN 4 THEN O.VALOR_04 ELSE O.VALOR_05 END AS VALOR_01, "
         "CASE S.N WHEN 1 THEN O.SALDO_01 WHEN 2 THEN O.SALDO_02 WHEN 3 THEN O.SALDO_03 "
         "WHEN 4 THEN O.SALDO_04 ELSE O.SALDO_05 END AS SALDO_01, "
         "S.N AS SLOT "
         "FROM SIESTORC O "
         "INNER JOIN CLIENTES C ON O.CLIENTE = C.CODIGO_CLI "
         "CROSS JOIN (SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3 "
         "UNION ALL SELECT 4 UNION ALL SELECT 5) S "
         "LEFT JOIN ITEM I ON I.CODITEM = CASE S.N WHEN 1 THEN O.PROD_01 "
         "WHEN 2 THEN O.PROD_02 WHEN 3 THEN O.PROD_03 WHEN 4 THEN O.PROD_04 ELSE O.PROD_05 END "
         "WHERE O.CLIENTE = :CLIENTE AND O.TIPO_ORC = 'C' "
         "AND CASE S.N WHEN 1 THEN O.SALDO_01 WHEN 2 THEN O.SALDO_02 WHEN 3 THEN O.SALDO_03 "
         "WHEN 4 THEN O.SALDO_04 ELSE O.SALDO_05 END > 0"
         ") X "
         "ORDER BY X.CODIGO_ORC, X.SLOT",
         {"CLIENTE"},
         "TfrmPesagem.tbsPedidosShow"},
        // Order line taken into the ticket: the product's description.
        {"pedido.descricaoProduto",
         "SELECT DESCRICAO FROM ITEM WHERE CODITEM = :CODIGO",
         {"CODIGO"},
         "TfrmPesagem: order grid double click / Enter"},

        // ---- Ticket query tab --------------------------------------------------------
        // Delete on the query grid: an invoice or a "Ticket" receivable of the ticket;
        // any row blocks the delete.
        {"consulta.notaOuTitulo",
         "SELECT TICK_PES FROM SINF WHERE TICK_PES = :TICKET "
         "UNION ALL "
         "SELECT NUMERO_DOC FROM SIRBMOV WHERE NUMERO_DOC = :TICKET AND TIPO_REG = 26",
         {"TICKET"},
         "TfrmPesagem: query grid Delete"},

        // ---- Silo query (TfrmConsultaSilo) -------------------------------------------
        // Every active silo of the newest lot with a released balance: kiln, box and
        // silo texts, capacity, balance, balance %, queued loads and the balance left
        // after their estimated loads, and the reserved mark; by kiln, box, silo.
        {"silo.consulta",
         QX_SQL_SILOS_DO_LOTE_SELECT QX_SQL_SILOS_DO_LOTE_GROUP,
         {},
         "TfrmConsultaSilo: creation"},
    };
    return kTicket;
}

}  // namespace qx::sql::detail
