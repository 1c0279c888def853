/*
 * Holds the fixed tag lists of the ticket, vehicle and ERP tables as function-local statics, which
 * are built on first call and returned by reference, and merges them per table in catalogTags. The
 * ticket table gets its designed tags, marked required, followed by the rebuild's tags. The
 * vehicle table gets only rebuild tags, and ERP tables get their listed tag names with no key.
 */
#include "data/sql/indexfiles.hpp"

#include <algorithm>
#include <cctype>

namespace qx {

const std::vector<TagDbf>& indicesProjetoPesagem() {
    static const std::vector<TagDbf> t = {
        {"PECODPES", "CODIGO"}, {"PEDATPES", "DTOS(DATA)+CODIGO"}, {"PEPLAPES", "PLACA+CODIGO+DTOS(DATA)"}};
    return t;
}

// The rebuild passes "dtos(DATA),CODIGO" and "PLACA,CODIGO,dtos(DATA)"; our
// engine takes the single expressions of the designed list.
const std::vector<TagDbf>& tagsPesagem() {
    static const std::vector<TagDbf> t = {
        {"peCodPes", "CODIGO"}, {"peDatPes", "DTOS(DATA)+CODIGO"}, {"pePlaPes", "PLACA+CODIGO+DTOS(DATA)"}};
    return t;
}

const std::vector<TagDbf>& tagsVeiculo() {
    static const std::vector<TagDbf> t = {{"veCodVei", "CODIGO"}, {"vePlaVei", "PLACA"}};
    return t;
}

const std::vector<std::pair<const char*, std::vector<const char*>>>& tagsErp() {
    static const std::vector<std::pair<const char*, std::vector<const char*>>> tags = {
        {"CLIENTES", {"INDNOMCL", "INDCODCL", "INDCGCCL", "INDFATCL", "INDCPFCL"}},
        {"FORNECED", {"LFNOMFOR", "LFCODFOR", "LFFATFOR", "LFCGCFOR"}},
        {"ITEM", {"SIDESCIT", "CODITEM", "SIORIGIT"}},
        {"SIESTTRA", {"SINOMTRA", "SICODTRA"}},
        {"SIRBMOV", {"SIRBCOD", "SIRBNUM", "SIRBVENC", "SIRBCLVE", "SIRBEMIS"}},
        {"SINF", {"SICODNF", "SIDATNF", "SICHANF", "SISERNF"}},
        {"SEPECIE", {"SICODESP"}},
    };
    return tags;
}

namespace sql {

namespace {
// Case-insensitive equality of equal-length names, comparing through unsigned char so that bytes
// above 127 are valid arguments to std::toupper.
bool mesmoNome(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}
}  // namespace

// For "pesagem.dbf" the suffix is dropped and the result has six entries: PECODPES, PEDATPES and
// PEPLAPES marked required, then peCodPes, peDatPes and pePlaPes not required. The ERP loop runs
// for every table, so a name listed there is added after any system tags. An unknown table yields
// an empty vector.
std::vector<CatalogTag> catalogTags(std::string_view table) {
    if (table.size() > 4 && mesmoNome(table.substr(table.size() - 4), ".DBF")) table.remove_suffix(4);
    std::vector<CatalogTag> out;
    if (mesmoNome(table, "PESAGEM")) {
        for (const TagDbf& t : indicesProjetoPesagem()) out.push_back({t.nome, t.chave, true});
        for (const TagDbf& t : tagsPesagem()) out.push_back({t.nome, t.chave, false});
    } else if (mesmoNome(table, "VEICULO")) {
        for (const TagDbf& t : tagsVeiculo()) out.push_back({t.nome, t.chave, false});
    }
    for (const auto& [nome, tags] : tagsErp())
        if (mesmoNome(table, nome))
            for (const char* t : tags) out.push_back({t, {}, false});
    return out;
}

}  // namespace sql

}  // namespace qx
