/*
 * Builds one fixture company twice: as DBF files written through xbase::Table, and as rows in
 * plain SQLite tables, so statements run through the bridge can be checked against a plain SQLite
 * run. Three static catalogues drive it: layouts() gives each table's field list, companyRows()
 * gives the rows keyed by column name, and tagDefs() gives the index tags, all tied together by
 * the table name string. writeDbfs turns each layout into a DBF, creates its tags and then appends
 * its rows. catalogueSchema pulls the CREATE TABLE texts out of the catalogue test source, and
 * loadPlain fills tables that must already exist with the same rows, converted to the values the
 * bridge reads back. bridgeOptions points the bridge at PESAGEM's separate index bags.
 */
#pragma once
// A fixture company for the statement catalogue: every table the catalogue's
// plain-table schema (tests/data/test_sqlcatalog.cpp, kSchema) declares, written
// as a DBF with the table engine, and the same rows loaded into plain SQLite
// tables built from that schema, for a reference run of every statement.
//
// The company: clients with right-aligned codes (one inactive, one with a
// blank status), suppliers, items with price tables, the lot of "today"
// (kToday) with silo balances and two trucks queued, tickets of February and
// March (two cancelled, one with an empty date, one deleted in the DBF only),
// invoices, receivables of type 26, orders with balances, checklists, packing kinds.

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "sqlbridge/bridge.hpp"
#include "xbase/table.hpp"

namespace company {

namespace fs = std::filesystem;

// The day the fixture treats as today: the lot of the day, the queue.
inline constexpr const char* kToday = "2024-03-15";

// ---- Layouts ------------------------------------------------------------------
// One string per table: "NAME:Tw[.d]" fields, T one of C N D L. The columns are
// the catalogue schema's, in its order: C for its text columns, N w 0 for INTEGER,
// N w d for REAL, D for dates, L for the two flags of SILOTSAL.
struct Layout {
    // Table name. writeDbfs, loadPlain and the tag list find a table's layout, rows and tags by
    // exact string comparison with it, so a misspelled name leaves rows or tags unused and makes
    // layoutOf throw.
    const char* table;
    // Space-separated items read by fieldsOf. Each holds a colon followed by the type letter, and
    // for C and N the width with optional .decimals; for example VRUNITP:N14.2 gives width 14 and
    // 2 decimals.
    const char* fields;
};

// A function-local static built once on first call, so every caller shares one vector and
// references into it stay valid for the whole run.
inline const std::vector<Layout>& layouts() {
    // Each table's field text is made of adjacent string literals that the compiler joins, so
    // every piece before a continuation must end in a space; otherwise "TRANSP:C5" and
    // "NOTA_FISCA:C10" would merge into one item that fieldsOf cannot split.
    static const std::vector<Layout> all = {
        {"FILA",
         "CODIGO:N11 PESO:N11 DATA:D HORA:C8 PLACA:C8 TIPPESAGEM:N11 TIPOCARGA:N11 CODCLIENTE:C5 CODFOR:C5 "
         "CODPRODUTO:C5 QTDE:C10 APESO:C1 ESPECIE:N11 QTD_ESPECI:C10 STATUS:N11 NOMEMOT:C40 COD_SILO:N11 "
         "QTD_ESTIM:N11 CODTRANS:C5 ACOP01:C8 ACOP02:C8 PLACA2:C8 UF2_PLACA:C2 PLACA3:C8 UF3_PLACA:C2 "
         "TRANSP:C5 "
         "NOTA_FISCA:C10 HORAINI:C8 HORAFIM:C8 UF_PLACA:C2 ESPECI:C2 OBS:C50 VRUNITP:N14.2 PESO_BRUTO:N11 "
         "PESO_LIQUI:N11 TARA:N11 USUARIO:C10"},
        {"VEICULO",
         "CODIGO:C5 PLACA:C8 PLACA2:C8 PLACA3:C8 COD_CLI:C5 COD_FOR:C5 NOME:C40 NOME_MOT:C40 ANO:C4 "
         "MARCA:C20 "
         "TARA:N11 TRANSP:C5 CARGAMAX:N11 CARGA_EST:N14.2 TIPO:C10 PLACA_UF:C2 UF2_PLACA:C2 UF3_PLACA:C2 "
         "CARGAMX:N14.3"},
        {"PESAGEM",
         "CODIGO:C6 PESO_BRUTO:N11 PESO_LIQUI:N11 TARA:N11 DATA:D HORAINI:C8 HORAFIM:C8 PLACA:C8 COD_PROD:C5 "
         "COD_CLI:C5 COD_FOR:C5 TIPPESAGEM:C1 NMOTORISTA:C40 NOTA_FISCA:C10 TIPCARGA:C1 IMPRESSAO:C1 "
         "VINCULO:C6 "
         "ESPECIE:N11 TRANSP:C5 ESPECI:C2 QTD_ESPECI:C10 COD_SILO:N11 UF_PLACA:C2 ACOP01:C8 ACOP02:C8 "
         "PLACA2:C8 "
         "UF2_PLACA:C2 PLACA3:C8 UF3_PLACA:C2 QTD_ESTIM:N14.3 STATUS:C1 USUARIO:C10 VRUNITP:N14.2 OBS:C50"},
        {"SICHKLIST",
         "CODIGO:N11 NO_TICKET:C6 DATA:D HORA:C8 COD_TRANS:C5 PLACA:C8 MOTORISTA:C40 TIPO_VEI:N11 "
         "TPVEIOU:C30 "
         "EST_CAR:N11 ESTCAROU:C30 CARFORR:C1 VEIAPROV:C1 OBSVEIC:C50 COD_PRO:C5 ESP_PRO:N11 ESPPROOU:C30 "
         "COLCALCAR:N11 COLCALOU:C30 GRANULOMET:N11 SITUACBAL:N11 ESTADOCOL:N11 MATCONFER:C1 PESCONFER:C1 "
         "SEMUMID:C1 OBSPRO:C50"},
        {"SISILO",
         "COD_SILO:N11 NO_SILO:N11 BOX:N11 CAPACIDADE:N14.2 STATUS_SIL:C1 DESCRICAO:C50 RESERVADO:C1"},
        {"SIBOX", "COD_BOX:N11 NO_BOX:N11 FORNO:N11 NOME_BOX:C40 STATUS_BOX:C1"},
        {"SIFORNO", "COD_FORNO:N11 NOME_FORNO:C40"},
        {"SILOTBAL", "CODIGO_LOT:C6 DATA_LOT:D"},
        {"SILOTSAL", "LOTE:C6 SILO:N11 SALDO_ATU:N14.2 LIBERADO:L RESERVADO:L"},
        {"CLIENTES",
         "CODIGO_CLI:C5 NOME_CLI:C40 CIDADE_CLI:C30 ESTADO_CLI:C2 STATUS_CLI:C1 CODTAB_CLI:C5 CDTRA_CLI:C5 "
         "EMAIL:C60 EMAIL2:C60 FANT_CLI:C40 RET_ISS:C1 BAIRRO_CLI:C30 END_CLI:C50 NRO_CLI:C10 CEP_CLI:C9 "
         "FONE_CLI:C15 CPF_CLI:C14 CGC_CLI:C18 INSEST_CLI:C15 CONCEITO:C1"},
        {"FORNECED",
         "CODIGO_FOR:C5 NOME_FOR:C40 EMAIL:C60 CIDADE_FOR:C30 ESTADO_FOR:C2 STATUS_FOR:C1 FANT_FOR:C40 "
         "CGC_FOR:C18 END_FOR:C50 NRO_FOR:C10 BAIRRO_FOR:C30 CEP_FOR:C9 FONE_FOR:C15 CPF_FOR:C14 "
         "INSEST_FOR:C15"},
        {"ITEM",
         "CODITEM:C5 DESCRICAO:C50 UNIDADE:C3 SALATUAL:N14.3 STATUS_ITM:C1 VENDANORM:N14.2 DESCNUM:C10 "
         "GRUPO:C3 "
         "CDTRIBI:C3 CODTRIBUT:C3 COD_NCM:C10 ESTMAXIMO:N14.3 ESTMINIMO:N14.3 PESO_BRU:N14.3 PESO_LIQ:N14.3 "
         "ULTAQUIS:D"},
        {"SIGRUPO", "CODIGO_GRU:C3 DESC_GRU:C40"},
        {"SIESTTRA",
         "CODIGO_TRA:C5 NOME_TRA:C40 PESOB_VEI:N14.2 PLACA_TRA:C8 CIDADE_TRA:C30 ESTADO_TRA:C2 END_TRA:C50 "
         "FONE_TRA:C15 CGC_TRA:C18"},
        {"SIESTTP", "CODITEM:C5 CODCAD_TP:C5 STATUS:C1"},
        {"DADOSSIS",
         "EMPRESA:C50 END:C50 NUMERO:C10 COMPL:C20 BAIRRO:C30 CIDADE:C30 UF:C2 TELEFONE:C15 CGC:C18 "
         "INSEST:C15 "
         "CEP:C9 EMAIL:C60 TIPONF:C1 CFG_CADESP:C1 TAM_ITEM:N11 BAL_T_EMA:C1"},
        {"SIRBMOV",
         "CODIGO_RB:C6 NUMERO_DOC:C6 COD_CLI:C5 DT_EMISSAO:D DT_VENC:D DTBASE_RB:D VR_TITULO:N14.2 "
         "VALOR:N14.2 "
         "NO_PARCELA:N11 TIPO_REG:N11 SITUAC_RB:C1 COD_DOC:C6 COD_TDC:C3 COD_HIST:N11 COD_CCUSTO:C5 "
         "CX_INTEGRA:N11 NO_REG:N11 REG_BAN:N11 REG_LAN:N11 USUARIO:C10 VR_DESC:N14.2 VR_DEVO:N14.2 "
         "VR_IRRF:N14.2 VR_JUROS:N14.2 VR_MULTA:N14.2 VR_TXBOL:N14.2"},
        {"SICHAVES", "U_PESAG:C6 U_RECEB:N11"},
        {"SINF", "CODIGO_NF:C6 SERIE_NF:C3 TICK_PES:C6 VRTOTAL_NF:N14.2"},
        {"SIPRONFS", "CODIGO_NF:C6 SERIE_NF:C3 QTDE:N14.3 VALOR:N14.2"},
        {"SIESTORC",
         "CODIGO_ORC:C6 DATA:D PEDIDO:C10 CLIENTE:C5 TIPO_ORC:C1 PROD_01:C5 PROD_02:C5 PROD_03:C5 PROD_04:C5 "
         "PROD_05:C5 VALOR_01:N14.2 VALOR_02:N14.2 VALOR_03:N14.2 VALOR_04:N14.2 VALOR_05:N14.2 "
         "SALDO_01:N14.3 "
         "SALDO_02:N14.3 SALDO_03:N14.3 SALDO_04:N14.3 SALDO_05:N14.3"},
        {"SESPECIE", "CODIGO_ESP:N11 NOME_ESP:C40 USUARIO:C10"},
        {"SICRTC", "CODIGO_CRT:C6 SERIE_CRT:C3"},
    };
    return all;
}

// The field list type xbase::Table::create takes (its second parameter).
template <class>
struct SecondParameter;
// Matches only plain function pointers, so it compiles because &xbase::Table::create has that
// type, which means create is a static member. remove_cvref_t strips const and reference, so
// Fields is the list type by value and can be built and appended to.
template <class R, class A, class B, class... Rest>
struct SecondParameter<R (*)(A, B, Rest...)> {
    using type = std::remove_cvref_t<B>;
};
using Fields = SecondParameter<decltype(&xbase::Table::create)>::type;

inline Fields fieldsOf(const Layout& layout) {
    Fields out;
    std::istringstream in(layout.fields);
    std::string item;
    while (in >> item) {
        const size_t colon = item.find(':');
        Fields::value_type f;
        f.name = item.substr(0, colon);
        f.type = item[colon + 1];
        // This is empty for an item like DATA:D, which does no harm because the D and L branches
        // never parse it.
        const std::string size = item.substr(colon + 2);
        const size_t dot = size.find('.');
        if (f.type == 'D') {
            f.length = 8;
        } else if (f.type == 'L') {
            f.length = 1;
        } else {
            // std::stoi throws std::invalid_argument when a C or N item has no width, so a
            // malformed layout fails here instead of reaching Table::create.
            f.length = static_cast<uint16_t>(std::stoi(size.substr(0, dot)));
            if (dot != std::string::npos) f.decimals = static_cast<uint8_t>(std::stoi(size.substr(dot + 1)));
        }
        out.push_back(f);
    }
    return out;
}

// ---- Rows -----------------------------------------------------------------------
// Values as text: numbers with '.', dates ISO ("" empty), logicals "1"/"0".
// Columns left out hold blanks in the DBF: '' text, 0, the empty date, false.
struct Row {
    // Column name mapped to its text value. std::map keeps the entries sorted by name, so
    // writeDbfs sets fields in alphabetical order, while loadPlain looks up each layout column
    // instead of relying on this order.
    std::map<std::string, std::string> values;
    // writeDbfs still appends and posts such a row before deleting it, so it takes a record slot
    // in file order.
    bool deleted = false;  // in the DBF as a deleted record; absent from the plain tables
};

struct TableRows {
    // Must match a Layout::table; loadPlain resolves it through layoutOf, which throws for an
    // unknown name.
    const char* table;
    // Written in this order, so DBF record order follows the list rather than the codes; PESAGEM
    // lists 000010 and 000011 before 000009.
    std::vector<Row> rows;
};

// Same once-built static as layouts(). Code values keep their fixed-width padding, for example
// CODIGO_CLI "   12" fills all five places, and the leading blanks survive in both stores because
// loadPlain trims only on the right.
inline const std::vector<TableRows>& companyRows() {
    using R = Row;
    // Several values agree by arithmetic. SINF 000100's 4515 is SIPRONFS's QTDE 30 × VALOR 150.5,
    // and SIRBMOV 000501 repeats it. SINF 000101's 2962.5 is 30 × 98.75, and SIRBMOV 000502's
    // 2567.5 is 26 × 98.75. Each ticket's PESO_LIQUI is PESO_BRUTO minus TARA, for example 45000 −
    // 15000 = 30000. SICHAVES holds U_PESAG 000009, the highest PESAGEM CODIGO and the deleted
    // one, and U_RECEB 503, matching the last CODIGO_RB 000503.
    static const std::vector<TableRows> all = {
        {"CLIENTES",
         {R{{{"CODIGO_CLI", "   12"},
             {"NOME_CLI", "ACME CALCÁRIO LTDA"},
             {"CIDADE_CLI", "SOROCABA"},
             {"ESTADO_CLI", "SP"},
             {"STATUS_CLI", "A"},
             {"CODTAB_CLI", "    1"},
             {"CDTRA_CLI", "00001"},
             {"EMAIL", "compras@acme.com.br"},
             {"EMAIL2", "fiscal@acme.com.br"},
             {"FANT_CLI", "ACME"},
             {"RET_ISS", "N"},
             {"CGC_CLI", "11.222.333/0001-81"},
             {"CONCEITO", "A"}}},
          R{{{"CODIGO_CLI", "   34"},
             {"NOME_CLI", "MINERAÇÃO SÃO JOSÉ"},
             {"CIDADE_CLI", "ITAPEVA"},
             {"ESTADO_CLI", "SP"},
             {"STATUS_CLI", "A"},
             {"CODTAB_CLI", "    2"},
             {"CDTRA_CLI", "00002"},
             {"EMAIL", "sj@mineracao.com.br"},
             {"CONCEITO", "B"}}},
          R{{{"CODIGO_CLI", "  100"},
             {"NOME_CLI", "CONSTRUTORA BETA"},
             {"CIDADE_CLI", "CURITIBA"},
             {"ESTADO_CLI", "PR"},
             {"STATUS_CLI", "I"},
             {"CONCEITO", "C"}}},
          R{{{"CODIGO_CLI", "    5"},
             {"NOME_CLI", "AGRO CINCO"},
             {"CIDADE_CLI", "TATUI"},
             {"ESTADO_CLI", "SP"}}}}},
        {"FORNECED",
         {R{{{"CODIGO_FOR", "    7"},
             {"NOME_FOR", "PEDREIRA SETE"},
             {"EMAIL", "vendas@pedreira7.com.br"},
             {"CIDADE_FOR", "VOTORANTIM"},
             {"ESTADO_FOR", "SP"},
             {"STATUS_FOR", "A"}}},
          R{{{"CODIGO_FOR", "   21"}, {"NOME_FOR", "FÉRTIL INSUMOS"}, {"STATUS_FOR", "I"}}}}},
        {"ITEM",
         {R{{{"CODITEM", "    1"},
             {"DESCRICAO", "CAL VIRGEM MOÍDA"},
             {"UNIDADE", "TON"},
             {"SALATUAL", "1250.5"},
             {"STATUS_ITM", "A"},
             {"VENDANORM", "150.5"},
             {"GRUPO", "001"},
             {"ESTMAXIMO", "5000"},
             {"ESTMINIMO", "100"},
             {"PESO_BRU", "1000"},
             {"PESO_LIQ", "1000"},
             {"ULTAQUIS", "2024-02-20"}}},
          R{{{"CODITEM", "    2"},
             {"DESCRICAO", "CALCÁRIO DOLOMÍTICO"},
             {"UNIDADE", "TON"},
             {"STATUS_ITM", "A"},
             {"VENDANORM", "98.75"},
             {"GRUPO", "001"},
             {"ULTAQUIS", "2024-03-02"}}},
          R{{{"CODITEM", "    3"},
             {"DESCRICAO", "CAL HIDRATADA"},
             {"UNIDADE", "SC"},
             {"STATUS_ITM", "I"},
             {"VENDANORM", "22.9"}}},
          R{{{"CODITEM", "   10"},
             {"DESCRICAO", "BRITA 1"},
             {"UNIDADE", "M3"},
             {"STATUS_ITM", "A"},
             {"VENDANORM", "61"},
             {"GRUPO", "002"}}}}},
        {"SIGRUPO", {R{{{"CODIGO_GRU", "001"}, {"DESC_GRU", "CORRETIVOS"}}}}},
        {"SIESTTRA",
         {R{{{"CODIGO_TRA", "00001"},
             {"NOME_TRA", "TRANSPORTADORA RÁPIDA"},
             {"PESOB_VEI", "45000"},
             {"CIDADE_TRA", "SOROCABA  "},
             {"ESTADO_TRA", "SP"}}},
          R{{{"CODIGO_TRA", "00002"},
             {"NOME_TRA", "TRANSLOG"},
             {"CIDADE_TRA", "CAMPINAS"},
             {"ESTADO_TRA", "SP"}}}}},
        {"SIESTTP",
         {R{{{"CODITEM", "    1"}, {"CODCAD_TP", "    1"}, {"STATUS", "S"}}},
          R{{{"CODITEM", "    2"}, {"CODCAD_TP", "    1"}, {"STATUS", "S"}}},
          R{{{"CODITEM", "    3"}, {"CODCAD_TP", "    1"}, {"STATUS", "S"}}},
          R{{{"CODITEM", "    2"}, {"CODCAD_TP", "    2"}, {"STATUS", "N"}}},
          R{{{"CODITEM", "   10"}, {"CODCAD_TP", "    2"}, {"STATUS", "S"}}}}},
        {"DADOSSIS",
         {R{{{"EMPRESA", "QX MINERAÇÃO LTDA"},
             {"END", "RODOVIA SP-270 KM 120"},
             {"CIDADE", "SOROCABA"},
             {"UF", "SP"},
             {"TAM_ITEM", "5"},
             {"TIPONF", "1"}}}}},
        {"SIFORNO",
         {R{{{"COD_FORNO", "1"}, {"NOME_FORNO", "FORNO VERTICAL"}}},
          R{{{"COD_FORNO", "2"}, {"NOME_FORNO", "FORNO ROTATIVO"}}}}},
        {"SIBOX",
         {R{{{"COD_BOX", "1"}, {"NO_BOX", "1"}, {"FORNO", "1"}, {"NOME_BOX", "BOX UM"}, {"STATUS_BOX", "A"}}},
          R{{{"COD_BOX", "2"},
             {"NO_BOX", "2"},
             {"FORNO", "2"},
             {"NOME_BOX", "BOX DOIS"},
             {"STATUS_BOX", "A"}}},
          R{{{"COD_BOX", "3"},
             {"NO_BOX", "3"},
             {"FORNO", "2"},
             {"NOME_BOX", "BOX TRÊS"},
             {"STATUS_BOX", "I"}}}}},
        {"SISILO",
         {R{{{"COD_SILO", "1"},
             {"NO_SILO", "1"},
             {"BOX", "1"},
             {"CAPACIDADE", "200000"},
             {"STATUS_SIL", "A"},
             {"DESCRICAO", "CAL VIRGEM 1"}}},
          R{{{"COD_SILO", "2"},
             {"NO_SILO", "2"},
             {"BOX", "1"},
             {"CAPACIDADE", "150000"},
             {"STATUS_SIL", "A"},
             {"DESCRICAO", "CAL VIRGEM 2"}}},
          R{{{"COD_SILO", "3"},
             {"NO_SILO", "3"},
             {"BOX", "2"},
             {"CAPACIDADE", "120000"},
             {"STATUS_SIL", "A"},
             {"DESCRICAO", "DOLOMÍTICO"}}},
          R{{{"COD_SILO", "4"},
             {"NO_SILO", "4"},
             {"BOX", "3"},
             {"CAPACIDADE", "80000"},
             {"STATUS_SIL", "A"},
             {"DESCRICAO", "BOX INATIVO"}}},
          R{{{"COD_SILO", "5"},
             {"NO_SILO", "5"},
             {"BOX", "2"},
             {"CAPACIDADE", "90000"},
             {"STATUS_SIL", "I"},
             {"DESCRICAO", "DESATIVADO"}}}}},
        {"SILOTBAL",
         {R{{{"CODIGO_LOT", "000041"}, {"DATA_LOT", "2024-03-14"}}},
          R{{{"CODIGO_LOT", "000042"}, {"DATA_LOT", kToday}}}}},
        {"SILOTSAL",
         {R{{{"LOTE", "000041"}, {"SILO", "1"}, {"SALDO_ATU", "5000"}, {"LIBERADO", "1"}}},
          R{{{"LOTE", "000042"},
             {"SILO", "1"},
             {"SALDO_ATU", "120000"},
             {"LIBERADO", "1"},
             {"RESERVADO", "0"}}},
          R{{{"LOTE", "000042"},
             {"SILO", "2"},
             {"SALDO_ATU", "60000.5"},
             {"LIBERADO", "1"},
             {"RESERVADO", "1"}}},
          R{{{"LOTE", "000042"}, {"SILO", "3"}, {"SALDO_ATU", "30000"}, {"LIBERADO", "0"}}},
          R{{{"LOTE", "000042"}, {"SILO", "4"}, {"SALDO_ATU", "10000"}, {"LIBERADO", "1"}}}}},
        {"VEICULO",
         {R{{{"CODIGO", "00001"},
             {"PLACA", "ABC1D23"},
             {"COD_CLI", "   12"},
             {"NOME", "SCANIA R440 GRANELEIRO"},
             {"NOME_MOT", "JOÃO DA SILVA"},
             {"TARA", "15000"},
             {"CARGAMAX", "32000"},
             {"CARGA_EST", "30000"},
             {"TRANSP", "00001"}}},
          R{{{"CODIGO", "00002"},
             {"PLACA", "XYZ9A01"},
             {"NOME", "VOLVO FH BASCULANTE"},
             {"TARA", "13000"},
             {"CARGA_EST", "25000.5"},
             {"CARGAMX", "27.5"}}},
          R{{{"CODIGO", "00003"}, {"PLACA", "QWE4R56"}, {"NOME", "MB AXOR"}}}}},
        {"FILA",
         {R{{{"CODIGO", "1"},
             {"DATA", kToday},
             {"HORA", "07:30"},
             {"PLACA", "ABC1D23"},
             {"CODCLIENTE", "   12"},
             {"CODPRODUTO", "    1"},
             {"ESPECIE", "0"},
             {"COD_SILO", "1"},
             {"QTD_ESTIM", "30000"},
             {"CODTRANS", "00001"},
             {"NOMEMOT", "JOÃO DA SILVA"},
             {"TARA", "15000"}}},
          R{{{"CODIGO", "2"},
             {"DATA", kToday},
             {"HORA", "07:45"},
             {"PLACA", "XYZ9A01"},
             {"CODCLIENTE", "   34"},
             {"CODPRODUTO", "    2"},
             {"ESPECIE", "15"},
             {"COD_SILO", "1"},
             {"CODTRANS", "00002"},
             {"VRUNITP", "98.75"}}}}},
        {"SESPECIE",
         {R{{{"CODIGO_ESP", "15"}, {"NOME_ESP", "BAG 1 TON"}}},
          R{{{"CODIGO_ESP", "16"}, {"NOME_ESP", "CAIXA PLÁSTICA"}}}}},
        {"PESAGEM",
         {R{{{"CODIGO", "000001"},
             {"PESO_BRUTO", "45000"},
             {"PESO_LIQUI", "30000"},
             {"TARA", "15000"},
             {"DATA", "2024-02-10"},
             {"HORAINI", "07:10:00"},
             {"HORAFIM", "07:55:00"},
             {"PLACA", "ABC1D23"},
             {"COD_PROD", "    1"},
             {"COD_CLI", "   12"},
             {"TIPPESAGEM", "S"},
             {"NMOTORISTA", "JOÃO DA SILVA"},
             {"ESPECI", "0"},
             {"TRANSP", "00001"},
             {"COD_SILO", "1"},
             {"STATUS", "A"},
             {"VRUNITP", "150.5"},
             {"PLACA2", "AAA1111"}}},
          R{{{"CODIGO", "000002"},
             {"PESO_BRUTO", "38000"},
             {"PESO_LIQUI", "25000"},
             {"TARA", "13000"},
             {"DATA", "2024-02-20"},
             {"HORAINI", "09:00:00"},
             {"HORAFIM", "09:40:00"},
             {"PLACA", "XYZ9A01"},
             {"COD_PROD", "   10"},
             {"COD_FOR", "    7"},
             {"TIPPESAGEM", "E"},
             {"NMOTORISTA", "PEDRO"},
             {"STATUS", "A"}}},
          R{{{"CODIGO", "000003"},
             {"PESO_BRUTO", "41000"},
             {"PESO_LIQUI", "26000"},
             {"TARA", "15000"},
             {"DATA", "2024-03-01"},
             {"HORAINI", "08:00:00"},
             {"HORAFIM", "08:30:00"},
             {"PLACA", "ABC1D23"},
             {"COD_PROD", "    2"},
             {"COD_CLI", "   34"},
             {"TIPPESAGEM", "S"},
             {"NMOTORISTA", "JOÃO DA SILVA"},
             {"ESPECI", "15"},
             {"QTD_ESPECI", "26"},
             {"TRANSP", "00002"},
             {"COD_SILO", "3"},
             {"STATUS", "A"}}},
          R{{{"CODIGO", "000004"},
             {"PESO_BRUTO", "40000"},
             {"PESO_LIQUI", "27000"},
             {"TARA", "13000"},
             {"DATA", "2024-03-05"},
             {"HORAINI", "10:00:00"},
             {"PLACA", "QWE4R56"},
             {"COD_PROD", "    1"},
             {"COD_CLI", "   12"},
             {"TIPPESAGEM", "S"},
             {"COD_SILO", "1"},
             {"STATUS", "C"}}},
          R{{{"CODIGO", "000005"},
             {"PESO_BRUTO", "20000"},
             {"PESO_LIQUI", "8000"},
             {"TARA", "12000"},
             {"HORAINI", "11:00:00"},
             {"PLACA", "JKL2M34"},
             {"COD_PROD", "    2"},
             {"COD_CLI", "   12"},
             {"STATUS", "A"}}},
          R{{{"CODIGO", "000006"},
             {"PESO_BRUTO", "43000"},
             {"PESO_LIQUI", "30000"},
             {"TARA", "13000"},
             {"DATA", "2024-03-10"},
             {"HORAINI", "13:20:00"},
             {"HORAFIM", "13:50:00"},
             {"PLACA", "ABC1D23"},
             {"COD_PROD", "    2"},
             {"COD_CLI", "  100"},
             {"TIPPESAGEM", "S"},
             {"ESPECI", "7"},
             {"COD_SILO", "2"},
             {"STATUS", "A"}}},
          R{{{"CODIGO", "000007"},
             {"PESO_BRUTO", "44000"},
             {"PESO_LIQUI", "31000"},
             {"TARA", "13000"},
             {"DATA", kToday},
             {"HORAINI", "06:50:00"},
             {"HORAFIM", "07:20:00"},
             {"PLACA", "XYZ9A01"},
             {"COD_PROD", "    1"},
             {"COD_CLI", "    5"},
             {"TIPPESAGEM", "S"},
             {"ESPECI", "3"},
             {"COD_SILO", "2"},
             {"TRANSP", "00001"}}},
          R{{{"CODIGO", "000008"},
             {"PESO_BRUTO", "35000"},
             {"PESO_LIQUI", "20000"},
             {"TARA", "15000"},
             {"DATA", kToday},
             {"HORAINI", "08:05:00"},
             {"PLACA", "ABC1D23"},
             {"COD_PROD", "    3"},
             {"COD_FOR", "   21"},
             {"TIPPESAGEM", "E"},
             {"STATUS", "A"}}},
          R{{{"CODIGO", "000010"},
             {"PESO_BRUTO", "39000"},
             {"PESO_LIQUI", "24000"},
             {"TARA", "15000"},
             {"DATA", "2024-03-12"},
             {"HORAINI", "14:00:00"},
             {"HORAFIM", "14:30:00"},
             {"PLACA", "ABC1D23"},
             {"COD_PROD", "    2"},
             {"COD_FOR", "    7"},
             {"TIPPESAGEM", "E"},
             {"STATUS", "A"}}},
          R{{{"CODIGO", "000011"},
             {"PESO_BRUTO", "37000"},
             {"PESO_LIQUI", "24000"},
             {"TARA", "13000"},
             {"DATA", "2024-03-12"},
             {"HORAINI", "15:00:00"},
             {"PLACA", "XYZ9A01"},
             {"COD_PROD", "    1"},
             {"COD_FOR", "    7"},
             {"TIPPESAGEM", "E"},
             {"STATUS", "C"}}},
          R{{{"CODIGO", "000009"},
             {"PESO_BRUTO", "30000"},
             {"PESO_LIQUI", "15000"},
             {"TARA", "15000"},
             {"DATA", kToday},
             {"HORAINI", "09:00:00"},
             {"PLACA", "ABC1D23"},
             {"COD_PROD", "    1"},
             {"COD_CLI", "   12"},
             {"STATUS", "A"}},
            true}}},
        {"SICHKLIST",
         {R{{{"CODIGO", "1"},
             {"NO_TICKET", "000001"},
             {"DATA", "2024-02-10"},
             {"HORA", "07:05"},
             {"COD_TRANS", "00001"},
             {"PLACA", "ABC1D23"},
             {"MOTORISTA", "JOÃO DA SILVA"},
             {"TIPO_VEI", "1"},
             {"EST_CAR", "2"},
             {"CARFORR", "S"},
             {"VEIAPROV", "S"},
             {"COD_PRO", "1"},
             {"ESP_PRO", "14"},
             {"ESPPROOU", "SACO 30 KG"},
             {"COLCALCAR", "1"},
             {"GRANULOMET", "2"},
             {"SITUACBAL", "1"},
             {"ESTADOCOL", "1"},
             {"SEMUMID", "S"}}},
          R{{{"CODIGO", "2"},
             {"NO_TICKET", "000003"},
             {"DATA", "2024-03-01"},
             {"HORA", "07:50"},
             {"PLACA", "ABC1D23"},
             {"COD_PRO", "    2"},
             {"ESP_PRO", "7"},
             {"OBSPRO", "LONA OK"}}}}},
        {"SINF",
         {R{{{"CODIGO_NF", "000100"}, {"SERIE_NF", "1"}, {"TICK_PES", "000001"}, {"VRTOTAL_NF", "4515"}}},
          R{{{"CODIGO_NF", "000101"}, {"SERIE_NF", "1"}, {"TICK_PES", "000006"}, {"VRTOTAL_NF", "2962.5"}}}}},
        {"SIPRONFS", {R{{{"CODIGO_NF", "000100"}, {"SERIE_NF", "1"}, {"QTDE", "30"}, {"VALOR", "150.5"}}}}},
        {"SIRBMOV",
         {R{{{"CODIGO_RB", "000501"},
             {"NUMERO_DOC", "000001"},
             {"COD_CLI", "   12"},
             {"DT_EMISSAO", "2024-02-10"},
             {"DT_VENC", "2024-03-11"},
             {"VR_TITULO", "4515"},
             {"NO_PARCELA", "1"},
             {"TIPO_REG", "26"},
             {"COD_DOC", "000001"}}},
          R{{{"CODIGO_RB", "000502"},
             {"NUMERO_DOC", "000003"},
             {"COD_CLI", "   34"},
             {"DT_EMISSAO", "2024-03-01"},
             {"DT_VENC", "2024-03-31"},
             {"VR_TITULO", "2567.5"},
             {"TIPO_REG", "26"},
             {"COD_DOC", "000003"}}},
          R{{{"CODIGO_RB", "000503"},
             {"NUMERO_DOC", "000006"},
             {"COD_CLI", "  100"},
             {"DT_EMISSAO", "2024-03-10"},
             {"VR_TITULO", "2962.5"},
             {"TIPO_REG", "10"}}}}},
        {"SICHAVES", {R{{{"U_PESAG", "000009"}, {"U_RECEB", "503"}}}}},
        {"SIESTORC",
         {R{{{"CODIGO_ORC", "000010"},
             {"DATA", "2024-03-01"},
             {"PEDIDO", "PED-10"},
             {"CLIENTE", "   12"},
             {"TIPO_ORC", "C"},
             {"PROD_01", "    1"},
             {"VALOR_01", "150.5"},
             {"SALDO_01", "20"},
             {"PROD_02", "    2"},
             {"VALOR_02", "98.75"},
             {"SALDO_02", "5.5"},
             {"PROD_03", "   10"},
             {"VALOR_03", "61"}}},
          R{{{"CODIGO_ORC", "000011"},
             {"DATA", "2024-03-02"},
             {"PEDIDO", "PED-11"},
             {"CLIENTE", "   12"},
             {"TIPO_ORC", "O"},
             {"PROD_01", "    1"},
             {"SALDO_01", "8"}}},
          R{{{"CODIGO_ORC", "000012"},
             {"DATA", "2024-03-03"},
             {"PEDIDO", "PED-12"},
             {"CLIENTE", "   34"},
             {"TIPO_ORC", "C"},
             {"PROD_01", "    2"},
             {"SALDO_01", "12"}}}}},
        {"SICRTC", {R{{{"CODIGO_CRT", "000200"}, {"SERIE_CRT", "1"}}}}},
    };
    return all;
}

// ---- Index tags -----------------------------------------------------------------
struct TagDef {
    // Must equal a Layout::table; writeDbfs creates the tag only while writing that table.
    const char* table;
    const char* name;
    // Passed unchanged to createTag, so it may use only that layout's field names, for example
    // DTOS(DATA)+CODIGO on PESAGEM.
    const char* key;
    // Tags that name the same file, like SIRBMOV's two on SIRBMOV.nsx, pass the same path inside
    // the output directory to createTag.
    const char* bag;  // "" structural .cdx; a file name otherwise
};

// Once-built static. Each of PESAGEM's three tags has its own bag file, and bridgeOptions repeats
// those three file names.
inline const std::vector<TagDef>& tagDefs() {
    static const std::vector<TagDef> all = {
        {"PESAGEM", "PECODPES", "CODIGO", "PECODPES.cdx"},
        {"PESAGEM", "PEDATPES", "DTOS(DATA)+CODIGO", "PEDATPES.cdx"},
        {"PESAGEM", "PEPLAPES", "PLACA+CODIGO+DTOS(DATA)", "PEPLAPES.cdx"},
        {"CLIENTES", "INDCODCL", "CODIGO_CLI", ""},
        {"CLIENTES", "INDNOMCL", "NOME_CLI", ""},
        {"ITEM", "CODITEM", "CODITEM", ""},
        {"SIESTTRA", "SICODTRA", "CODIGO_TRA", ""},
        {"SIRBMOV", "SIRBCOD", "CODIGO_RB", "SIRBMOV.nsx"},
        {"SIRBMOV", "SIRBNUM", "NUMERO_DOC", "SIRBMOV.nsx"},
    };
    return all;
}

// Copies useIndexes into the options and registers, under PESAGEM, the same three bag file names
// that tagDefs gives PESAGEM's tags. Renaming a bag in one place but not the other leaves that
// file out of the options.
inline sqlbridge::Options bridgeOptions(bool useIndexes) {
    sqlbridge::Options o;
    o.useIndexes = useIndexes;
    o.extraIndexes["PESAGEM"] = {"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx"};
    return o;
}

// Linear search by exact name. When nothing matches it throws std::runtime_error naming the table,
// and that exception escapes loadPlain instead of becoming its returned message.
inline const Layout& layoutOf(const std::string& table) {
    for (const Layout& l : layouts())
        if (table == l.table) return l;
    throw std::runtime_error("no layout for " + table);
}

// ---- Writers --------------------------------------------------------------------
// Every table as NAME.dbf in dir; the tags exist before the rows arrive, so the
// index files are kept up to date record by record as the ERP does.
inline void writeDbfs(const fs::path& dir) {
    // Creates dir and any missing parents, so each NAME.dbf path built below lies in an existing
    // directory.
    fs::create_directories(dir);
    for (const Layout& layout : layouts()) {
        // Tables are written one at a time in layouts() order; each table handle is used only
        // within its own iteration.
        auto t =
            xbase::Table::create((dir / (std::string(layout.table) + ".dbf")).string(), fieldsOf(layout));
        // An empty bag gives an empty path, which selects the structural .cdx described in TagDef;
        // a named bag becomes a path inside dir.
        for (const TagDef& tag : tagDefs())
            if (std::string(tag.table) == layout.table)
                t->createTag({tag.name, tag.key, "", false, false, *tag.bag ? (dir / tag.bag).string() : ""});
        // Scans every TableRows entry for this layout. A layout without an entry yields a DBF that
        // has its tags but no records.
        for (const TableRows& rows : companyRows()) {
            if (std::string(rows.table) != layout.table) continue;
            for (const Row& row : rows.rows) {
                t->append();
                // Only the columns named in the row are written; every other column keeps the
                // blank described at Row.
                for (const auto& [name, value] : row.values) {
                    // The name must be one of the layout's fields; the field is looked up only to
                    // check its type letter.
                    const xbase::FieldDef& f = t->fields().at(static_cast<size_t>(t->fieldIndex(name)));
                    // Logicals go in as a bool: "1" is true and anything else false, so RESERVADO
                    // "0" matches the false an absent RESERVADO keeps.
                    if (f.type == 'L')
                        t->put(name, xbase::Value(value == "1"));
                    else if (!value.empty())
                        t->putText(name, value);
                }
                // The record is posted first and only then deleted, so a deleted row is stored
                // like any other before it is marked.
                t->post();
                if (row.deleted) t->deleteRecord();
            }
        }
        // One commit per table, after all its rows.
        t->commit();
    }
}

// The CREATE TABLE texts of the catalogue test's kSchema, read from its source
// (string literals joined, the #define'd type macros expanded), so the reference
// tables follow that schema as it changes.
inline std::vector<std::string> catalogueSchema(const std::string& sourcePath, std::string* error) {
    // On failure it sets *error and returns an empty vector, so error must point to a string. An
    // empty kSchema also returns an empty vector, so callers tell failure apart by the message.
    std::ifstream in(sourcePath);
    if (!in) {
        *error = "cannot read " + sourcePath;
        return {};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string src = buffer.str();
    auto literalAt = [&](size_t& i) {  // src[i] == '"'; leaves i after the closing quote
        std::string out;
        for (++i; i < src.size() && src[i] != '"'; ++i) {
            if (src[i] == '\\' && i + 1 < src.size()) ++i;
            out += src[i];
        }
        // Steps past the closing quote. For a literal with no closing quote this leaves i beyond
        // src.size(), where the bounds checks of the loops below stop.
        ++i;
        return out;
    };
    // The source must contain exactly this spelling, spaces included; only the first match is
    // used.
    const size_t start = src.find("kSchema[] = {");
    if (start == std::string::npos) {
        *error = "no kSchema in " + sourcePath;
        return {};
    }
    std::map<std::string, std::string> macros;
    // Reads only the #define lines before kSchema, and records only those whose value after the
    // spaces is a string literal. For example, #define TXT "TEXT" maps TXT to TEXT, while a
    // numeric #define is not recorded.
    for (size_t at = src.find("#define "); at != std::string::npos && at < start;
         at = src.find("#define ", at + 1)) {
        // The 8 skips the "#define " prefix itself.
        size_t i = at + 8;
        std::string name;
        while (i < src.size() && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_'))
            name += src[i++];
        while (i < src.size() && src[i] == ' ') ++i;
        if (i < src.size() && src[i] == '"') macros[name] = literalAt(i);
    }
    std::vector<std::string> out;
    std::string current;
    // Scans from just after kSchema's opening brace to the first bare closing brace. A } inside a
    // string literal does not end the scan, because literalAt consumes the literal whole.
    for (size_t i = src.find('{', start) + 1; i < src.size();) {
        const char c = src[i];
        if (c == '}') break;
        // Literals and macros concatenate into current until a comma, as the compiler joins them.
        // With TXT defined as "TEXT", the input "CREATE TABLE T (A " TXT ")" becomes CREATE TABLE
        // T (A TEXT).
        if (c == '"') {
            current += literalAt(i);
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            // Skips a // comment up to its newline. If no newline follows, i becomes npos and the
            // loop ends.
            i = src.find('\n', i);
        } else if (c == ',') {
            // A comma closes one entry; an empty current, as after a trailing comma, adds nothing.
            if (!current.empty()) out.push_back(current);
            current.clear();
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::string name;
            while (i < src.size() && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_'))
                name += src[i++];
            auto m = macros.find(name);
            if (m == macros.end()) {
                *error = "unknown name " + name + " in kSchema";
                return {};
            }
            current += m->second;
        } else {
            // Whitespace and any other punctuation between items are passed over.
            ++i;
        }
    }
    // Keeps the last entry when the array has no trailing comma.
    if (!current.empty()) out.push_back(current);
    return out;
}

// Loads the rows into the plain tables of db as the bridge reads them back:
// text right-trimmed, numbers as integers (no decimals) or reals, dates ISO or
// NULL when empty, logicals 0/1; left-out columns as the DBF's blanks read.
inline std::string loadPlain(sqlite3* db) {
    // Walks the rows rather than the layouts, so only tables with rows get inserts. Each target
    // table's columns must follow the layout's order, because the INSERT names no columns.
    for (const TableRows& rows : companyRows()) {
        const auto fields = fieldsOf(layoutOf(rows.table));
        // With three fields this builds INSERT INTO T VALUES (?, ?, ?); placeholder n receives
        // layout field n−1.
        std::string sql = std::string("INSERT INTO ") + rows.table + " VALUES (";
        for (size_t i = 0; i < fields.size(); ++i) sql += i ? ", ?" : "?";
        sql += ")";
        sqlite3_stmt* st = nullptr;
        // Returns the SQL text and SQLite's message on failure; the empty string returned at the
        // end means every row went in.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return sql + ": " + sqlite3_errmsg(db);
        for (const Row& row : rows.rows) {
            // Deleted rows exist only in the DBF.
            if (row.deleted) continue;
            // reset lets the one prepared statement run again for each row. Every slot is bound
            // again below, so no value carries over from the previous row.
            sqlite3_reset(st);
            for (size_t i = 0; i < fields.size(); ++i) {
                const auto& f = fields[i];
                auto found = row.values.find(f.name);
                // An absent column counts as empty text and is converted like any blank below.
                const std::string value = found == row.values.end() ? "" : found->second;
                const int slot = static_cast<int>(i) + 1;
                if (f.type == 'C') {
                    // find_last_not_of returns npos for empty or all-blank text, and npos + 1
                    // wraps to 0, giving "". "SOROCABA  " becomes "SOROCABA", while the leading
                    // blanks of "   12" stay.
                    const std::string trimmed = value.substr(0, value.find_last_not_of(' ') + 1);
                    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because trimmed
                    // is destroyed before sqlite3_step runs.
                    sqlite3_bind_text(st, slot, trimmed.c_str(), -1, SQLITE_TRANSIENT);
                } else if (f.type == 'D') {
                    // An empty date binds NULL, so PESAGEM 000005 gets a NULL DATA.
                    if (value.empty())
                        sqlite3_bind_null(st, slot);
                    else
                        sqlite3_bind_text(st, slot, value.c_str(), -1, SQLITE_TRANSIENT);
                } else if (f.type == 'L') {
                    // Only "1" binds 1; an absent logical binds 0, like the DBF's false.
                    sqlite3_bind_int(st, slot, value == "1" ? 1 : 0);
                } else if (f.decimals == 0) {
                    // An N field with no decimals binds an integer, so ESPECIE "15" gives 15.
                    // std::stoll reads only the integer part, so such columns hold whole numbers
                    // here.
                    sqlite3_bind_int64(st, slot, value.empty() ? 0 : std::stoll(value));
                } else {
                    // An N field with decimals binds a double: CAPACIDADE "200000" (N14.2) gives
                    // 200000.0, CARGAMX "27.5" (N14.3) gives 27.5, and an empty value gives 0.0.
                    sqlite3_bind_double(st, slot, value.empty() ? 0.0 : std::strtod(value.c_str(), nullptr));
                }
            }
            // A failed step, such as a constraint in the plain schema rejecting a row, finalizes
            // the statement and returns the table name with SQLite's message.
            if (sqlite3_step(st) != SQLITE_DONE) {
                std::string message = std::string(rows.table) + ": " + sqlite3_errmsg(db);
                sqlite3_finalize(st);
                return message;
            }
        }
        // One finalize per table, once all its rows are in.
        sqlite3_finalize(st);
    }
    // An empty string signals that every table was loaded.
    return {};
}

}  // namespace company
