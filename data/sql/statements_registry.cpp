// Statements of start-up, code validation, the searches, the vehicle registry and
// the loading checklist.
#include "data/sql/fragments.hpp"

namespace qx::sql::detail {

std::span<const NamedStatement> registryStatements() {
    static const NamedStatement kRegistry[] = {
        // ---- Start-up -------------------------------------------------------------
        // DataModuleCreate: one item row, to learn the item code width. The width is a
        // property of the table's field descriptor: with right-trimmed text the data
        // layer takes it from the table engine, the statement only proves the table
        // answers.
        {"inicio.larguraCodItem", "SELECT CODITEM FROM ITEM LIMIT 1", {}, "TDM.DataModuleCreate"},

        // ---- Code validation (qxUtil bindings) --------------------------------------
        // Record-bound code editor left: the row of the typed code. :CODIGO is the
        // lookup value of the binding's code kind (kind "P": right-aligned with leading
        // blanks to 5; kind "Z": zero-filled to 5).
        {"validacao.cliente",
         "SELECT * FROM CLIENTES WHERE CODIGO_CLI = :CODIGO",
         {"CODIGO"},
         "qxUtil: record-bound client editor left"},
        {"validacao.fornecedor",
         "SELECT * FROM FORNECED WHERE CODIGO_FOR = :CODIGO",
         {"CODIGO"},
         "qxUtil: record-bound supplier editor left"},
        {"validacao.item",
         "SELECT * FROM ITEM WHERE CODITEM = :CODIGO",
         {"CODIGO"},
         "qxUtil: record-bound product editor left"},
        {"validacao.transportador",
         "SELECT * FROM SIESTTRA WHERE CODIGO_TRA = :CODIGO",
         {"CODIGO"},
         "qxUtil: record-bound carrier editor left (code zero-filled to 5)"},
        // Range editor (initial or final code) left, kind "P": the key is compared
        // trimmed, and so is the typed code, whatever padding it carries.
        {"validacao.clienteFaixa",
         "SELECT * FROM CLIENTES WHERE trim(CODIGO_CLI) = trim(:CODIGO)",
         {"CODIGO"},
         "qxUtil: client range editor left"},
        {"validacao.fornecedorFaixa",
         "SELECT * FROM FORNECED WHERE trim(CODIGO_FOR) = trim(:CODIGO)",
         {"CODIGO"},
         "qxUtil: supplier range editor left"},
        {"validacao.itemFaixa",
         "SELECT * FROM ITEM WHERE trim(CODITEM) = trim(:CODIGO)",
         {"CODIGO"},
         "qxUtil: product range editor left"},
        // Invoice typed as number-series ("000123-1").
        {"validacao.notaFiscal",
         "SELECT * FROM SINF WHERE (CODIGO_NF || '-' || SERIE_NF) = :CODIGO",
         {"CODIGO"},
         "qxUtil: invoice range editor left"},
        // Transport document typed as number-series.
        {"validacao.conhecimento",
         "SELECT * FROM SICRTC WHERE (CODIGO_CRT || '-' || SERIE_CRT) = :CODIGO",
         {"CODIGO"},
         "qxUtil: transport document range editor left"},

        // ---- General search window (TfrmPesquisaGeral) ------------------------------
        // Client profile, no filter: every client by code.
        {"pesquisa.clientes",
         "SELECT CODIGO_CLI, STATUS_CLI, NOME_CLI, FANT_CLI, RET_ISS, CIDADE_CLI, "
         "ESTADO_CLI, BAIRRO_CLI, END_CLI, NRO_CLI, CEP_CLI, FONE_CLI, CPF_CLI, CGC_CLI, "
         "INSEST_CLI, EMAIL FROM CLIENTES ORDER BY CODIGO_CLI",
         {},
         "TfrmPesquisaGeral: client profile (bindings)"},
        // Client profile with the ticket window's condition: active clients only.
        {"pesquisa.clientesAtivos",
         "SELECT CODIGO_CLI, STATUS_CLI, NOME_CLI, FANT_CLI, RET_ISS, CIDADE_CLI, "
         "ESTADO_CLI, BAIRRO_CLI, END_CLI, NRO_CLI, CEP_CLI, FONE_CLI, CPF_CLI, CGC_CLI, "
         "INSEST_CLI, EMAIL FROM CLIENTES WHERE STATUS_CLI <> 'I' ORDER BY CODIGO_CLI",
         {},
         "TfrmPesagem: client picker (F8)"},
        // Supplier profile, no filter.
        {"pesquisa.fornecedores",
         "SELECT CODIGO_FOR, NOME_FOR, CIDADE_FOR, END_FOR, NRO_FOR, BAIRRO_FOR, CEP_FOR, "
         "ESTADO_FOR, FONE_FOR, CPF_FOR, CGC_FOR, INSEST_FOR, EMAIL FROM FORNECED "
         "ORDER BY CODIGO_FOR",
         {},
         "TfrmPesquisaGeral: supplier profile (bindings)"},
        // Supplier profile with the ticket window's condition: active suppliers only.
        {"pesquisa.fornecedoresAtivos",
         "SELECT CODIGO_FOR, NOME_FOR, CIDADE_FOR, END_FOR, NRO_FOR, BAIRRO_FOR, CEP_FOR, "
         "ESTADO_FOR, FONE_FOR, CPF_FOR, CGC_FOR, INSEST_FOR, EMAIL FROM FORNECED "
         "WHERE STATUS_FOR <> 'I' ORDER BY CODIGO_FOR",
         {},
         "TfrmPesagem: supplier picker (F8)"},
        // Product profile: every item with its trimmed code first, by the stored
        // (right-aligned) code. The group description column of the list stays empty:
        // only the item's own columns are selected.
        {"pesquisa.produtos",
         "SELECT trim(I.CODITEM) AS CODITEM, I.* FROM ITEM I "
         "LEFT JOIN SIGRUPO ON CODIGO_GRU = GRUPO ORDER BY I.CODITEM",
         {},
         "TfrmPesquisaGeral: product profile (bindings)"},
        // Carrier profile: every carrier, no sort.
        {"pesquisa.transportadores", "SELECT * FROM SIESTTRA", {}, "TfrmPesquisaGeral: carrier profile"},
        // Record-bound bindings: the description shown beside a code editor.
        {"pesquisa.descricaoCliente",
         "SELECT NOME_CLI FROM CLIENTES WHERE CODIGO_CLI = :CODIGO",
         {"CODIGO"},
         "TconfiguraPesquisasDB: client description"},
        {"pesquisa.descricaoFornecedor",
         "SELECT NOME_FOR FROM FORNECED WHERE CODIGO_FOR = :CODIGO",
         {"CODIGO"},
         "TconfiguraPesquisasDB: supplier description"},
        {"pesquisa.descricaoItem",
         "SELECT DESCRICAO FROM ITEM WHERE CODITEM = :CODIGO",
         {"CODIGO"},
         "TconfiguraPesquisasDB: product description"},
        {"pesquisa.descricaoTransportador",
         "SELECT NOME_TRA FROM SIESTTRA WHERE CODIGO_TRA = :CODIGO",
         {"CODIGO"},
         "TconfiguraPesquisasDB: carrier description"},

        // ---- Client picker (TfrmPesquisaCliente) and client warnings ----------------
        // Active clients in the order the engine gives them.
        {"pesquisa.clientePicker",
         "SELECT * FROM CLIENTES WHERE STATUS_CLI <> 'I'",
         {},
         "TfrmPesquisaCliente: list"},
        // Inactive / blocked warnings: status and credit grade of one client
        // (:CODIGO right-aligned with blanks to 5).
        {"pesquisa.situacaoCliente",
         "SELECT STATUS_CLI, CONCEITO FROM CLIENTES WHERE CODIGO_CLI = :CODIGO",
         {"CODIGO"},
         "client warnings (inactive, blocked) of plate entry"},

        // ---- Vehicle registry (TfrmCadVeiculo) --------------------------------------
        // Insert-plate mode: next vehicle code, 0 for an empty table (the window
        // zero-fills it to 5).
        {"veiculo.proximoCodigo",
         "SELECT CASE WHEN count(*) = 0 THEN 0 ELSE max(CAST(CODIGO AS REAL)) + 1 END "
         "AS ULTREG FROM VEICULO",
         {},
         "TfrmCadVeiculo: next code"},
        // Save of a new vehicle: another vehicle with the same plate.
        {"veiculo.placaDuplicada",
         "SELECT * FROM VEICULO WHERE PLACA = :PLACA",
         {"PLACA"},
         "TfrmCadVeiculo: duplicate plate, new record"},
        // Save of an edited vehicle: the same plate on another record.
        {"veiculo.placaDuplicadaOutro",
         "SELECT * FROM VEICULO WHERE PLACA = :PLACA AND CODIGO <> :CODIGO",
         {"PLACA", "CODIGO"},
         "TfrmCadVeiculo: duplicate plate, edited record"},

        // The registry's list: every vehicle with its record number, in the table's order.
        {"veiculo.lista",
         "SELECT rowid AS REGISTRO, CODIGO, PLACA, COD_CLI, COD_FOR, NOME, NOME_MOT, ANO, MARCA, TARA, "
         "TRANSP, CARGAMAX, TIPO, CARGA_EST, PLACA_UF FROM VEICULO",
         {},
         "TfrmCadVeiculo: list tab"},
        // Edit-plate mode: the record of the ticket's plate.
        {"veiculo.registroPlaca",
         "SELECT rowid AS REGISTRO FROM VEICULO WHERE PLACA = :PLACA LIMIT 1",
         {"PLACA"},
         "TfrmCadVeiculo: edit-plate mode"},

        // ---- Species registry (TfrmCadEspecie) -----------------------------------------
        {"especie.lista",
         "SELECT rowid AS REGISTRO, CODIGO_ESP, NOME_ESP FROM SESPECIE",
         {},
         "TfrmCadEspecie: list tab"},

        // ---- Loading checklist (TfrmCheckListCarregamento) --------------------------
        {"checklist.lista",
         "SELECT rowid AS REGISTRO, CODIGO, NO_TICKET, DATA, HORA, COD_TRANS, PLACA, MOTORISTA, COD_PRO, "
         "OBSVEIC, OBSPRO FROM SICHKLIST",
         {},
         "TfrmCheckListCarregamento: list tab"},
        // Opening for a ticket: the checklist that already points at it (ticket number zero-filled to 6).
        {"checklist.registroTicket",
         "SELECT rowid AS REGISTRO FROM SICHKLIST WHERE NO_TICKET = :TICKET LIMIT 1",
         {"TICKET"},
         "TfrmCheckListCarregamento: opening for a ticket"},
        // Ticket link: the ticket's plate, product, carrier, driver and species, and
        // whether a checklist already points at it (nulo 1 = none; codigo_ch its code).
        // :TICKET is the number zero-filled to 6.
        {"checklist.ticket",
         "SELECT P.PLACA, P.COD_PROD, P.TRANSP, P.NMOTORISTA, P.ESPECI, "
         "CASE WHEN C.NO_TICKET IS NULL THEN 1 ELSE 0 END AS NULO, C.CODIGO AS CODIGO_CH "
         "FROM PESAGEM P LEFT JOIN SICHKLIST C ON P.CODIGO = C.NO_TICKET "
         "WHERE P.CODIGO = :TICKET",
         {"TICKET"},
         "TfrmCheckListCarregamento.preencheInformacoesTicket"},
        // Print: the checklist of a ticket with its product description, the ticket's
        // client and supplier names, the vehicle's name and plate, and the species text
        // (caption for 6-9 and 11-13, the typed text for 14, empty otherwise).
        {"checklist.impressao",
         "SELECT PR.DESCRICAO, CL.NOME_CLI, FR.NOME_FOR, VE.NOME AS NOME_TRANS, VE.PLACA, "
         "CK.DATA, CK.HORA, CK.COD_TRANS, CK.NO_TICKET, CK.MOTORISTA, CK.TIPO_VEI, "
         "CK.TPVEIOU, CK.EST_CAR, CK.ESTCAROU, CK.CARFORR, CK.VEIAPROV, CK.OBSVEIC, "
         "CK.COD_PRO, CK.ESP_PRO, "
         "CASE CK.ESP_PRO WHEN 6 THEN '1,5 MM' WHEN 7 THEN '2,0 MM' WHEN 8 THEN '3,0 MM' "
         "WHEN 9 THEN '4,0 MM' WHEN 11 THEN 'RAFIA NOVA 25 KG' "
         "WHEN 12 THEN 'RAFIA NOVA 50 KG' WHEN 13 THEN 'BIG BAG' "
         "WHEN 14 THEN CK.ESPPROOU ELSE '' END AS ESPPROOU, "
         "CK.ESPPROOU, CK.COLCALCAR, CK.COLCALOU, CK.GRANULOMET, CK.SITUACBAL, "
         "CK.ESTADOCOL, CK.MATCONFER, CK.PESCONFER, CK.SEMUMID, CK.OBSPRO "
         "FROM SICHKLIST CK "
         "INNER JOIN PESAGEM PE ON PE.CODIGO = CK.NO_TICKET "
         "LEFT JOIN ITEM PR ON trim(PR.CODITEM) = trim(CK.COD_PRO) "
         "LEFT JOIN CLIENTES CL ON CL.CODIGO_CLI = PE.COD_CLI "
         "LEFT JOIN FORNECED FR ON FR.CODIGO_FOR = PE.COD_FOR "
         "LEFT JOIN VEICULO VE ON VE.PLACA = PE.PLACA "
         "WHERE PE.CODIGO = :TICKET",
         {"TICKET"},
         "TfrmCheckListCarregamento: Imprimir Check-List"},
    };
    return kRegistry;
}

}  // namespace qx::sql::detail
