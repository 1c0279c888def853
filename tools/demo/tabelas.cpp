#include "tabelas.hpp"

#include <cstdio>
#include <sstream>

namespace demo {

std::vector<xbase::FieldSpec> campos(const std::string& lista) {
    std::vector<xbase::FieldSpec> out;
    std::istringstream in(lista);
    std::string item;
    while (in >> item) {
        const size_t dois = item.find(':');
        xbase::FieldSpec f;
        f.name = item.substr(0, dois);
        f.type = item[dois + 1];
        const std::string tam = item.substr(dois + 2);
        if (f.type == 'D') {
            f.length = 8;
        } else if (f.type == 'L') {
            f.length = 1;
        } else {
            const size_t ponto = tam.find('.');
            f.length = static_cast<uint16_t>(std::stoi(tam.substr(0, ponto)));
            if (ponto != std::string::npos)
                f.decimals = static_cast<uint8_t>(std::stoi(tam.substr(ponto + 1)));
        }
        out.push_back(f);
    }
    return out;
}

std::unique_ptr<xbase::Table> criaTabela(const std::filesystem::path& dir, const std::string& nome,
                                         const std::string& lista, std::initializer_list<Tag> tags) {
    auto t = xbase::Table::create((dir / nome).string(), campos(lista));
    for (const Tag& tag : tags) {
        xbase::TagSpec def;
        def.name = tag.nome;
        def.keyExpr = tag.chave;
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
    return s.size() >= largura ? s : std::string(largura - s.size(), ' ') + s;
}

std::string zeros(long n, size_t largura) {
    std::string s = std::to_string(n);
    return s.size() >= largura ? s : std::string(largura - s.size(), '0') + s;
}

std::string numero(double v, int decimais) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimais, v);
    return buf;
}

}  // namespace demo
