// The pieces of a table object that the record windows need: an edit that tells a lock held by another
// station apart, the append lock, and a copy of the record's values for a save that must start again.
#include "data/dbftable.h"
#include "xbase/error.hpp"

namespace qx {

Resultado<bool> DbfTable::editaRegistro() {
    if (!m_table) return Falha::em(m_fileName, QStringLiteral("tabela fechada"));
    try {
        m_table->edit();
        return true;
    } catch (const xbase::Error& e) {
        if (e.code() == xbase::ErrorCode::Lock) return false;
        return Falha(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        return Falha(QString::fromUtf8(e.what()));
    }
}

bool DbfTable::editando() const { return m_table && m_table->editing(); }

Resultado<void> DbfTable::travaInclusao(bool esperar) {
    if (!m_table) return Falha::em(m_fileName, QStringLiteral("tabela fechada"));
    try {
        if (m_table->lockAppend(esperar)) return {};
        return Falha::em(m_fileName, QStringLiteral("a tabela está em uso por outra estação"));
    } catch (const std::exception& e) {
        return Falha(QString::fromUtf8(e.what()));
    }
}

void DbfTable::liberaInclusao() {
    try {
        if (m_table) m_table->unlockAppend();
    } catch (const std::exception&) {
        // The lock goes with the descriptor at the latest; nothing to tell the operator here.
    }
}

QStringList DbfTable::nomesCampos() const {
    QStringList out;
    if (m_table)
        for (const auto& f : m_table->fields()) out << QString::fromLatin1(f.name.c_str());
    return out;
}

QStringList DbfTable::valores() {
    QStringList out;
    for (const QString& campo : nomesCampos()) {
        if (!m_table) break;
        const int i = m_table->fieldIndex(campo.toLatin1().toStdString());
        const char tipo = m_table->fields()[size_t(i)].type;
        if (tipo == 'D') {
            const QDate d = date(campo);
            out << (d.isValid() ? d.toString(Qt::ISODate) : QString());
        } else if (tipo == 'C') {
            out << text(campo);
        } else {
            out << QString::fromStdString(m_table->getText(i));
        }
    }
    return out;
}

bool DbfTable::restauraValores(const QStringList& valores) {
    const QStringList campos = nomesCampos();
    if (campos.size() != valores.size()) return false;
    bool ok = true;
    // A blank is written as well as the engine takes it; only values that do not go in count.
    for (int i = 0; i < campos.size(); ++i)
        ok = (setText(campos[i], valores[i]) || valores[i].isEmpty()) && ok;
    return ok;
}

}  // namespace qx
