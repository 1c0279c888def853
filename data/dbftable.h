#pragma once
// A table object of the data module: a file name in the data directory, its
// index files, order and filter, opened and closed on demand, over the table
// engine. Engine errors stop here: every operation that can fail answers a
// result carrying the engine's message (reads give the empty value).

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "data/resultado.h"
#include "xbase/codepage.hpp"
#include "xbase/table.hpp"

namespace qx {

class DbfTable {
public:
    explicit DbfTable(QString fileName) : m_fileName(std::move(fileName)) {}
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // Configuration (takes effect at the next open; order and filter at once).
    void setDirectory(const QString& dir) { m_dir = dir; }
    const QString& fileName() const { return m_fileName; }
    void setIndexFiles(const QStringList& files) { m_indexFiles = files; }
    const QStringList& indexFiles() const { return m_indexFiles; }
    void setExclusive(bool on) { m_exclusive = on; }
    bool exclusive() const { return m_exclusive; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // Text fields read and written in this code page instead of the table's
    // own: CP850 is the engine's OEM translation, CP1252 reads bytes as ANSI.
    void setTextCodePage(std::optional<xbase::CodePage> cp) { m_textCodePage = cp; }
    Sucesso setOrder(const QString& tag);
    const QString& order() const { return m_order; }
    // A new filter text drops the bound values of the previous filter.
    void setFilterText(const QString& expr) {
        m_filterText = expr;
        m_filterValues.clear();
    }
    // "field = value" conditions that hold beside the filter text while the filter is on, with the "=" of
    // filter expressions (the field begins with the value). The values are bound: compared as bytes in the
    // code page given (the table's own when none), never read as expression text.
    void setFilterValues(const QList<std::pair<QString, QString>>& iguais,
                         std::optional<xbase::CodePage> cp = std::nullopt);
    const QString& filterText() const { return m_filterText; }
    Sucesso setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    std::function<void(DbfTable&)> afterOpen;
    std::function<void(DbfTable&)> afterInsert;

    // The file found in the directory without regard to case (or as named).
    QString path() const;
    bool exists() const;
    Sucesso open();
    void close();
    bool isOpen() const { return m_table != nullptr; }

    Sucesso first();
    Sucesso last();
    Sucesso next();
    Sucesso prior();
    bool eof() const;
    bool bof() const;
    uint32_t recNo() const;
    uint32_t recordCount();
    // Found or not; a failure only for an engine error.
    Resultado<bool> seek(const QString& key, bool soft = false);

    QString text(const QString& field);
    double number(const QString& field);
    QDate date(const QString& field);
    int fieldWidth(const QString& field);
    Sucesso setText(const QString& field, const QString& value);
    Sucesso setNumber(const QString& field, double value);
    Sucesso setDate(const QString& field, const QDate& value);

    Sucesso append();
    Sucesso edit();
    Sucesso post();
    Sucesso cancel();
    Sucesso deleteRecord();
    Sucesso pack();
    Sucesso commit();  // writes everything to disk
    Sucesso lockRecord();
    void unlockAll();

    // Record windows (dbftable_registro.cpp).
    // edit() telling a record held by another station (false) apart from other failures.
    Resultado<bool> editaRegistro();
    bool editando() const;
    // The table's append lock, held across reading the last code and appending.
    Resultado<void> travaInclusao(bool esperar);
    void liberaInclusao();
    QStringList nomesCampos() const;
    // Every field of the current record as typed text, and back (while editing).
    QStringList valores();
    bool restauraValores(const QStringList& valores);

    xbase::Table* engine() { return m_table.get(); }

private:
    template <class F>
    Sucesso guard(F&& f);
    template <class F>
    Sucesso protege(F&& f);
    std::string fieldPath(const QString& name) const;
    void aplicaFiltro(xbase::Table& t) const;
    std::optional<xbase::CodePage> m_textCodePage, m_filterCodePage;
    QList<std::pair<QString, QString>> m_filterValues;
    QString m_fileName, m_dir, m_order, m_filterText;
    QStringList m_indexFiles;
    bool m_exclusive = false, m_readOnly = false, m_filtered = false;
    std::unique_ptr<xbase::Table> m_table;
};

}  // namespace qx
