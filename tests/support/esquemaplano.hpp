#pragma once
// Plain SQLite tables shaped like the tables of the one table list, for the
// statement catalogue's reference runs (no DBF, no bridge, no Qt).

#include <string>
#include <vector>

#include "data/sql/layouts.hpp"

namespace company {

// CREATE TABLE texts of plain SQLite tables shaped like the tables of the list,
// typed as the bridge reads the DBF columns: character text compared with
// trailing blanks ignored, numbers INTEGER without decimals and REAL with them,
// dates ISO text, logicals 0/1.
inline std::vector<std::string> plainSchema() {
    std::vector<std::string> out;
    for (const qx::sql::TableLayout& l : qx::sql::tableLayouts()) {
        std::string sql = "CREATE TABLE " + std::string(l.table) + " (";
        const auto fields = qx::sql::parseFields(l.fields);
        for (size_t i = 0; i < fields.size(); ++i) {
            const xbase::FieldSpec& f = fields[i];
            sql += (i ? ", \"" : "\"") + f.name + "\"";
            if (f.type == 'C')
                sql += " TEXT COLLATE RTRIM";
            else if (f.type == 'D')
                sql += " TEXT";
            else if (f.type == 'N' && f.decimals > 0)
                sql += " REAL";
            else
                sql += " INTEGER";
        }
        out.push_back(sql + ")");
    }
    return out;
}

}  // namespace company
