/*
 * Builds the test company both as DBF files and as plain SQLite rows. companyRows and tagDefs hold
 * the data and the index tags. writeDbfs creates each listed table, creates its tags, appends its
 * rows through putRow and commits. appendRows reopens an already written table together with its
 * separate index files to add more rows. loadPlain binds the same rows into plain tables that must
 * already exist in the database, converting each value the way the bridge reads it back. Call
 * writeDbfs before appendRows, and create the plain schema before loadPlain.
 */
#pragma once
// The fixture company of every test folder: every table of the table list
// (data/sql/layouts.hpp) written as a DBF with the table engine, and the same
// rows loaded into plain SQLite tables of the same shape (plainSchema), for a
// reference run of every statement. Plain C++ (no Qt): the SQL tests build it
// without the Qt program; tests/support/empresateste.h sets the data module up on it.
//
// The company: clients with right-aligned codes (one inactive, one with a
// blank status), suppliers, items with price tables, the lot of "today"
// (kToday) with silo balances and two trucks queued, tickets of February and
// March (two cancelled, one with an empty date, one deleted in the DBF only),
// invoices, receivables of type 26, orders with balances, checklists, packing kinds.

#include <sqlite3.h>

#include <algorithm>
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

#include "data/sql/layouts.hpp"
#include "sqlbridge/bridge.hpp"
#include "tests/support/esquemaplano.hpp"
#include "xbase/table.hpp"

namespace company {

namespace fs = std::filesystem;

// The day the fixture treats as today: the lot of the day, the queue.
inline constexpr const char* kToday = "2024-03-15";

// ---- Layouts ------------------------------------------------------------------
// Every table's columns come from the one table list (data/sql/layouts.hpp).
using Fields = std::vector<xbase::FieldSpec>;
// The DBF files and the plain INSERT statements both take their columns from this one list, so
// field order matches in both.
inline Fields fieldsOf(const std::string& table) { return qx::sql::fieldsOf(table); }

// ---- Rows -----------------------------------------------------------------------
// Values as text: numbers with '.', dates ISO ("" empty), logicals "1"/"0".
// Columns left out hold blanks in the DBF: '' text, 0, the empty date, false.
struct Row {
    // Keyed by field name, so putRow writes fields in name order. Field order in the map does not
    // affect the stored record.
    std::map<std::string, std::string> values;
    bool deleted = false;  // in the DBF as a deleted record; absent from the plain tables
};

// table is matched by exact string against the layout table name in writeDbfs and against the
// field list in loadPlain.
struct TableRows {
    const char* table;
    std::vector<Row> rows;
};

// Built once on first call as a function-local static and returned by reference, so every caller
// shares the same rows. Codes carry the leading spaces of their right-aligned fields, e.g. "
// 12". PESAGEM ticket 000009 comes last and is marked deleted, so in the DBF it sits after 000011
// in file order, while the plain tables never get it. Ticket 000005 has no DATA, which gives an
// empty DBF date and NULL in plain SQLite.
inline const std::vector<TableRows>& companyRows() {
    using R = Row;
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
         {R{{{"EMPRESA", "CAL DO VALE LTDA"},
             {"END", "ROD MG-050 KM 12"},
             {"NUMERO", "S/N"},
             {"COMPL", "GALPAO 2"},
             {"BAIRRO", "DISTRITO INDUSTRIAL"},
             {"CIDADE", "ARCOS"},
             {"UF", "MG"},
             {"TELEFONE", "(37)3351-0000"},
             {"CGC", "12345678000190"},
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
    // The same static vector is returned on every call.
    return all;
}

// ---- Index tags -----------------------------------------------------------------
struct TagDef {
    const char* table;
    const char* name;
    // An xBase key expression. DTOS turns the date into YYYYMMDD text, so "DTOS(DATA)+CODIGO" for
    // ticket 000001 concatenates to "20240210000001".
    const char* key;
    const char* bag;  // "" structural .cdx; a file name otherwise
};

// The three PESAGEM tags each live in a file of their own, SIRBMOV's two tags share SIRBMOV.nsx,
// and the remaining tags have an empty bag, so writeDbfs passes no path for them. Both writeDbfs
// and appendRows read the bag to choose the file.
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

// Only PESAGEM's three separate index files are named in extraIndexes. SIRBMOV.nsx is not listed
// in these options.
inline sqlbridge::Options bridgeOptions(bool useIndexes) {
    sqlbridge::Options o;
    o.useIndexes = useIndexes;
    o.extraIndexes["PESAGEM"] = {"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx"};
    return o;
}

// ---- Writers --------------------------------------------------------------------
// Appends one row to an open table (values as in companyRows).
inline void putRow(xbase::Table& t, const Row& row) {
    t.append();
    for (const auto& [name, value] : row.values) {
        const xbase::FieldDef& f = t.fields().at(static_cast<size_t>(t.fieldIndex(name)));
        if (f.type == 'L')
            t.put(name, xbase::Value(value == "1"));
        else if (!value.empty())
            t.putText(name, value);
    }
    t.post();
    // The record is first posted with all its values, then marked deleted, so it keeps its
    // contents on disk while being flagged as deleted.
    if (row.deleted) t.deleteRecord();
}

// Appends rows to a table of a company already written by writeDbfs (tests that need more rows).
// The table's separate index files are kept up to date as well.
inline void appendRows(const fs::path& dir, const std::string& table, const std::vector<Row>& rows) {
    // Collects each separate index file of the table exactly once. std::find skips a repeat, so
    // SIRBMOV.nsx, which holds two tags, is opened only once. Tags with an empty bag add nothing
    // here.
    xbase::OpenOptions o;
    for (const TagDef& tag : tagDefs())
        if (table == tag.table && *tag.bag &&
            std::find(o.indexes.begin(), o.indexes.end(), (dir / tag.bag).string()) == o.indexes.end())
            o.indexes.push_back((dir / tag.bag).string());
    auto t = xbase::Table::open((dir / (table + ".dbf")).string(), o);
    for (const Row& row : rows) putRow(*t, row);
    // Rows reach the files only after this commit.
    t->commit();
}

// Every table as NAME.dbf in dir; the tags exist before the rows arrive, so the
// index files are kept up to date record by record as the ERP does.
// With erpOnly, only the ERP's tables: a company before the system's first start.
inline void writeDbfs(const fs::path& dir, bool erpOnly = false) {
    // Also creates the folder itself, so dir need not exist yet.
    fs::create_directories(dir);
    for (const qx::sql::TableLayout& layout : qx::sql::tableLayouts()) {
        // With erpOnly, tables flagged ownTable in the layout are skipped.
        if (erpOnly && layout.ownTable) continue;
        const std::string table(layout.table);
        auto t = xbase::Table::create((dir / (table + ".dbf")).string(), fieldsOf(table));
        // Tags are created before any row is appended, so each putRow updates the index files as
        // it goes rather than leaving a rebuild for later.
        for (const TagDef& tag : tagDefs())
            if (table == tag.table)
                t->createTag({tag.name, tag.key, "", false, false, *tag.bag ? (dir / tag.bag).string() : ""});
        // Every row list is scanned for this table's name. A layout with no rows still produces an
        // empty DBF with its tags.
        for (const TableRows& rows : companyRows()) {
            if (table != rows.table) continue;
            for (const Row& row : rows.rows) putRow(*t, row);
        }
        t->commit();
    }
}

// Loads the rows into the plain tables of db as the bridge reads them back:
// text right-trimmed, numbers as integers (no decimals) or reals, dates ISO or
// NULL when empty, logicals 0/1; left-out columns as the DBF's blanks read.
inline std::string loadPlain(sqlite3* db) {
    // Returns an empty string on success, or the failing statement or table followed by SQLite's
    // message, stopping at the first failure. Each INSERT has one placeholder per layout field in
    // layout order, so the plain table must have exactly those columns in that same order.
    for (const TableRows& rows : companyRows()) {
        const auto fields = fieldsOf(rows.table);
        std::string sql = std::string("INSERT INTO ") + rows.table + " VALUES (";
        for (size_t i = 0; i < fields.size(); ++i) sql += i ? ", ?" : "?";
        sql += ")";
        sqlite3_stmt* st = nullptr;
        // On prepare failure there is no statement to finalize, so the function returns at once.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return sql + ": " + sqlite3_errmsg(db);
        for (const Row& row : rows.rows) {
            // Rows marked deleted are left out, so the plain reference holds only the records that
            // are not flagged deleted.
            if (row.deleted) continue;
            // The statement is reused for each row. Every slot is bound again below, so no value
            // carries over from the previous row.
            sqlite3_reset(st);
            for (size_t i = 0; i < fields.size(); ++i) {
                const auto& f = fields[i];
                auto found = row.values.find(f.name);
                // A column left out of the row gets "", which each branch below maps to its type's
                // blank: '', NULL, 0 or 0.0.
                const std::string value = found == row.values.end() ? "" : found->second;
                const int slot = static_cast<int>(i) + 1;
                if (f.type == 'C') {
                    // Only trailing spaces go: "   12" stays "   12" and "SOROCABA  " becomes
                    // "SOROCABA". For "" or all spaces, find_last_not_of returns npos, npos + 1
                    // wraps to 0, and the result is "".
                    const std::string trimmed = value.substr(0, value.find_last_not_of(' ') + 1);
                    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because trimmed
                    // is destroyed at the end of this block.
                    sqlite3_bind_text(st, slot, trimmed.c_str(), -1, SQLITE_TRANSIENT);
                } else if (f.type == 'D') {
                    if (value.empty())
                        sqlite3_bind_null(st, slot);
                    else
                        sqlite3_bind_text(st, slot, value.c_str(), -1, SQLITE_TRANSIENT);
                } else if (f.type == 'L') {
                    sqlite3_bind_int(st, slot, value == "1" ? 1 : 0);
                } else if (f.decimals == 0) {
                    // Fields with no decimals are bound as integers: "45000" gives 45000 and ""
                    // gives 0. std::stoll throws on text that does not start with a number.
                    sqlite3_bind_int64(st, slot, value.empty() ? 0 : std::stoll(value));
                } else {
                    // Fields with decimals are bound as reals, e.g. "60000.5" gives 60000.5, and
                    // an empty value gives 0.0.
                    sqlite3_bind_double(st, slot, value.empty() ? 0.0 : std::strtod(value.c_str(), nullptr));
                }
            }
            // The statement is finalized before returning the error, so a failed row does not
            // leave it open.
            if (sqlite3_step(st) != SQLITE_DONE) {
                std::string message = std::string(rows.table) + ": " + sqlite3_errmsg(db);
                sqlite3_finalize(st);
                return message;
            }
        }
        sqlite3_finalize(st);
    }
    // An empty result means every table's rows were inserted.
    return {};
}

}  // namespace company
