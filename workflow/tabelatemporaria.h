#pragma once
// The work table of one report run. It lives in a folder of its own under the system's temporary folder,
// made for this run of this process, so two windows or two stations on one machine never share or delete
// each other's file; the folder goes with the object (the window closing, a new run, an error, a cancel).

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "data/resultado.h"
#include "xbase/table.hpp"

namespace qx {

class TabelaTemporaria {
public:
    // Creates nome (e.g. "TmpBAL1.dbf") with those fields in a new folder under base (the system's temporary
    // folder when empty). Fails with "Erro na criação do arquivo!" when the folder or the file cannot be
    // made, "Erro na criação da tabela!" when the fields are refused.
    static Resultado<std::unique_ptr<TabelaTemporaria>> cria(const QString& nome,
                                                             const std::vector<xbase::FieldSpec>& campos,
                                                             const QString& base = {});
    ~TabelaTemporaria();
    TabelaTemporaria(const TabelaTemporaria&) = delete;
    TabelaTemporaria& operator=(const TabelaTemporaria&) = delete;

    const QString& arquivo() const { return m_arquivo; }
    const QString& pasta() const { return m_pasta; }

    // Appends one record; valores in the order of the fields (QString, number, QDate; an invalid QVariant
    // leaves the field blank).
    Sucesso acrescenta(const QVariantList& valores);
    // Writes what was appended and closes the table (the report reads it back with leLinhas()).
    Sucesso fecha();
    // Every record, field name to value (text trimmed, numbers as double, dates as QDate).
    Resultado<QList<QVariantMap>> leLinhas() const;
    // Closes and deletes the file and its folder; false when something is still there afterwards.
    bool remove();

private:
    TabelaTemporaria(QString pasta, QString arquivo, std::unique_ptr<xbase::Table> tabela);

    QString m_pasta, m_arquivo;
    std::unique_ptr<xbase::Table> m_tabela;
    std::vector<xbase::FieldSpec> m_campos;
};

}  // namespace qx
