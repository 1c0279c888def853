/*
 * Creates demo tables from the field layouts in the SQL layout header, adds their index tags
 * before any row, and appends rows given as field and text pairs; the padding helpers format codes
 * and numbers as text for those rows.
 */
#include "tabelas.hpp"

#include <cstdio>
#include <sstream>

#include "data/sql/layouts.hpp"

namespace demo {

std::unique_ptr<xbase::Table> criaTabela(const std::filesystem::path& dir, const std::string& nome,
                                         std::initializer_list<Tag> tags) {
    auto t = xbase::Table::create((dir / nome).string(), qx::sql::fieldsOf(nome));
    for (const Tag& tag : tags) {
        xbase::TagSpec def;
        def.name = tag.nome;
        def.keyExpr = tag.chave;
        // The bag file sits in the same directory as the table.
        if (*tag.bag) def.bagPath = (dir / tag.bag).string();
        t->createTag(def);
    }
    return t;
}

void grava(xbase::Table& t, const Linha& linha) {
    t.append();
    for (const auto& [campo, valor] : linha)
        if (!valor.empty()) t.putText(campo, valor);
    t.post();
}

std::string direita(const std::string& s, size_t largura) {
    // For example, direita("12", 5) gives "   12"; longer strings come back whole, not cut.
    return s.size() >= largura ? s : std::string(largura - s.size(), ' ') + s;
}

std::string zeros(long n, size_t largura) {
    std::string s = std::to_string(n);
    return s.size() >= largura ? s : std::string(largura - s.size(), '0') + s;
}

std::string numero(double v, int decimais) {
    char buf[64];
    // Rounds to the given decimals, so numero(2.5, 3) gives "2.500".
    std::snprintf(buf, sizeof buf, "%.*f", decimais, v);
    return buf;
}

}  // namespace demo
