// Catalogue of the SQL statements the program sends to the data engine, written in
// SQLite's dialect for the virtual tables over the company data directory.
//
// Conventions of every statement:
// - operator input is always a bound parameter (":NAME"); `params` lists the names
//   without the colon, in order of first appearance;
// - character columns arrive right-trimmed and compare with trailing blanks ignored;
//   ERP codes keep their LEADING blanks (client "   12"), so code parameters are
//   passed already normalised by the caller (right-aligned, zero-filled...) as
//   each comment says;
// - dates are ISO text 'YYYY-MM-DD' both in parameters and in results;
// - logical columns are 0/1.
//
// Statements whose text depends on optional pieces (ranges, plate, tons...) are not
// in the registry: they are assembled by the functions of builders.hpp.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace qx::sql {

struct NamedStatement {
    std::string_view name;                 // e.g. "pesagem.proximoTicket"
    std::string_view sql;                  // SQLite text with :NAME parameters
    std::vector<std::string_view> params;  // parameter names without ':'
    std::string_view origin;               // window or routine that runs it
};

// Every registered statement, grouped by window family, in a stable order.
std::span<const NamedStatement> allStatements();

// The statement of that name, or nullptr.
const NamedStatement* findStatement(std::string_view name);

}  // namespace qx::sql
