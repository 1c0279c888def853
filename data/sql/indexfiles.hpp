// The index files the system keeps beside the company's tables besides each table's structural index: the
// ticket table's designed tags, the tags the rebuild writes (one tag per file named after it), and the ERP
// tables' tags the system selects or keeps current. Plain C++ (no Qt): the data module and the table tool's
// directory check read the same lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct TagDbf {
    const char* nome;
    const char* chave;
};
// The ticket table's designed indexes, one tag per .cdx file of that name.
const std::vector<TagDbf>& indicesProjetoPesagem();
// Tags the rebuild builds, in order, into files named tag + "." + format.
const std::vector<TagDbf>& tagsPesagem();
const std::vector<TagDbf>& tagsVeiculo();
// The ERP tables' tags by table name (upper case): each may live in a file named after the tag, .cdx or
// .nsx, besides the table's structural index.
const std::vector<std::pair<const char*, std::vector<const char*>>>& tagsErp();

namespace sql {

// One tag the catalogue names for a table: the files it may live in (name.cdx, name.nsx) and its key when
// the catalogue knows it (the system's own tables), else empty.
struct CatalogTag {
    std::string name;
    std::string key;
    bool required = false;  // the .cdx file must exist (the ticket table's designed indexes)
};
// The catalogue's tags of a table (case and a ".DBF" ending ignored); empty for other tables.
std::vector<CatalogTag> catalogTags(std::string_view table);

}  // namespace sql

}  // namespace qx
