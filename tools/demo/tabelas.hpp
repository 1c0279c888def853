#pragma once
// Small helpers of the demo company: a table from its layout, rows from (field, text) pairs.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xbase/table.hpp"

namespace demo {

struct Tag {
    const char* nome;
    const char* chave;
    const char* bag;  // "" the structural .cdx; a file name otherwise (".nsx" gives NSX)
};

// Creates dir/nome with the fields of its layout (data/sql/layouts.hpp) and its tags (the tags
// first, so that every row keeps them current).
std::unique_ptr<xbase::Table> criaTabela(const std::filesystem::path& dir, const std::string& nome,
                                         std::initializer_list<Tag> tags = {});

using Linha = std::vector<std::pair<const char*, std::string>>;
// Appends one row; texts as an operator types them (numbers with '.', dates YYYY-MM-DD, logicals T/F).
void grava(xbase::Table& t, const Linha& linha);

// Text helpers for ERP codes.
std::string direita(const std::string& s, size_t largura);  // right-aligned with leading blanks
std::string zeros(long n, size_t largura);                  // leading zeros
std::string numero(double v, int decimais);

}  // namespace demo
