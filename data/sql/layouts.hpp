// Layouts of the tables of a company data directory, the one list of their
// columns: the tables the system creates when they are missing, and the ERP
// tables with the columns the system reads and writes. The data module creates
// its tables from it, the demo company and the test company write theirs from
// it, and the search bindings check table and field names against it before
// they reach SQL text. Plain C++ (no Qt), like the statement catalogue.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/table.hpp"

namespace qx::sql {

struct TableLayout {
    std::string_view table;   // upper case, without extension
    std::string_view fields;  // "NAME:Cw NAME:Nw.d NAME:D NAME:L"; width "I" is the item code width
    bool ownTable;            // created by the system when missing (else the ERP's)
};

// The reports' work table TMPBAL1: one table per run in a folder of its own, never in the data directory,
// so it stays out of the list below. Width "I" is the item code width.
inline constexpr std::string_view kCamposTmpBal1 =
    "CODIGO:C6 PBRUTO:N11 PLIQUI:N11 TARA:N11 DATA:D HORAINI:C8 HORAFIM:C8 PLACA:C8 CODCF:C5 CODPROD:CI "
    "NOME:C40 FANTASIA:C90 DESCRICAO:C40 TIPCARGA:C10";

// Every layout, the system's tables first.
std::span<const TableLayout> tableLayouts();

// The layout of that table (case and a ".DBF" ending ignored), or nullptr.
const TableLayout* findLayout(std::string_view table);

// A field list text as fields, with "I" widths given itemWidth.
// Throws std::invalid_argument naming the entry it cannot read.
std::vector<xbase::FieldSpec> parseFields(std::string_view list, int itemWidth = 5);

// The fields of a table of the list; throws std::invalid_argument for a table it does not know.
std::vector<xbase::FieldSpec> fieldsOf(std::string_view table, int itemWidth = 5);

// True when the table is in the list and has that field (case ignored).
bool hasField(std::string_view table, std::string_view field);

}  // namespace qx::sql
