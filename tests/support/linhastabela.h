#pragma once
// The live rows of a table read straight from its file (a fresh read-only open, so nothing the data module
// holds in memory counts): each row as field name -> text, trailing blanks trimmed.

#include <QDir>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "xbase/table.hpp"

using LinhaTabela = std::map<std::string, std::string>;

inline std::vector<LinhaTabela> linhasTabela(const QString& dir, const QString& tabela) {
    std::vector<LinhaTabela> linhas;
    const QStringList achados =
        QDir(dir).entryList({tabela + QStringLiteral(".dbf")}, QDir::Files | QDir::CaseSensitive) +
        QDir(dir).entryList({tabela.toUpper() + QStringLiteral(".DBF")}, QDir::Files);
    if (achados.isEmpty()) return linhas;
    xbase::OpenOptions o;
    o.mode = xbase::OpenMode::ReadOnly;
    o.openStructural = false;
    auto t = xbase::Table::open(QDir(dir).filePath(achados.first()).toStdString(), o);
    t->setShowDeleted(false);
    for (bool ok = t->goTop(); ok && !t->eof(); ok = t->skip(1)) {
        LinhaTabela l;
        for (size_t i = 0; i < t->fields().size(); ++i) {
            std::string v = t->getText(int(i));
            const auto fim = v.find_last_not_of(' ');
            v = fim == std::string::npos ? std::string() : v.substr(0, fim + 1);
            const auto ini = v.find_first_not_of(' ');
            l[t->fields()[i].name] = ini == std::string::npos ? std::string() : v.substr(ini);
        }
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// Rows whose field equals value (compared trimmed).
inline std::vector<LinhaTabela> linhasCom(const QString& dir, const QString& tabela, const std::string& campo,
                                          const std::string& valor) {
    std::vector<LinhaTabela> out;
    for (auto& l : linhasTabela(dir, tabela))
        if (l[campo] == valor) out.push_back(l);
    return out;
}
