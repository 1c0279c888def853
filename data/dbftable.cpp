/*
 * Wraps an xbase::Table in a Qt-facing interface for one DBF file in a directory. Order, filter,
 * index files and mode are kept in members and applied when open() creates the engine table; the
 * order and filter setters also push to an open table. Every engine call goes through guard, which
 * fails on a closed table, and protege, which turns any std::exception into a Falha. Readers
 * return empty values instead of errors. Text is UTF-8 on the Qt side and, for character fields
 * when a text code page is set, converted to that code page.
 */
#include "data/dbftable.h"

#include <QDir>
#include <vector>

#include "data/caminhos.h"
#include "xbase/error.hpp"

namespace qx {

namespace {

QByteArray local(const QString& s) { return s.toUtf8(); }

// A value of any other type reads as 0.
double numberOf(const xbase::Value& v) { return v.type() == xbase::ValueType::Numeric ? v.num() : 0.0; }

}  // namespace

DbfTable::~DbfTable() = default;

template <class F>
Sucesso DbfTable::protege(F&& f) {
    try {
        f();
        return {};
    } catch (const std::exception& e) {
        return Falha(QString::fromUtf8(e.what()));
    }
}

// An operation on the open table; a closed table is a failure naming the file.
template <class F>
Sucesso DbfTable::guard(F&& f) {
    // Checked before protege, so a closed table fails without calling the engine.
    if (!m_table) return Falha::em(m_fileName, QStringLiteral("tabela fechada"));
    return protege(std::forward<F>(f));
}

QString DbfTable::path() const {
    // The file is found without regard to case; when absent, the path it would have is returned.
    const QString found = caminhos::procuraArquivo(m_dir, m_fileName);
    return found.isEmpty() ? QDir(m_dir).filePath(m_fileName) : found;
}

bool DbfTable::exists() const { return !caminhos::procuraArquivo(m_dir, m_fileName).isEmpty(); }

Sucesso DbfTable::setOrder(const QString& tag) {
    // Stored even while closed, so open() applies it later.
    m_order = tag;
    if (!m_table) return {};
    return guard([&] { m_table->setOrder(local(tag).toStdString()); });
}

void DbfTable::setFilterValues(const QList<std::pair<QString, QString>>& iguais,
                               std::optional<xbase::CodePage> cp) {
    m_filterValues = iguais;
    m_filterCodePage = cp;
}

void DbfTable::aplicaFiltro(xbase::Table& t) const {
    // An empty expression clears the text filter when filtering is off.
    t.setFilter(m_filtered ? local(m_filterText).toStdString() : std::string());
    if (!m_filtered || m_filterValues.isEmpty()) {
        t.setCondition({});
        return;
    }
    // Each pair is resolved once to a field index and converted to the given code page, else the
    // table's.
    std::vector<std::pair<int, std::string>> iguais;
    for (const auto& [campo, valor] : m_filterValues)
        iguais.emplace_back(
            t.fieldIndex(local(campo).toStdString()),
            xbase::fromUtf8(local(valor).toStdString(), m_filterCodePage.value_or(t.codePage())));
    t.setCondition([iguais = std::move(iguais)](const xbase::RecordRef& r) {
        for (const auto& [campo, valor] : iguais)
            if (!r.raw(campo).starts_with(valor)) return false;
        return true;
    });
}

Sucesso DbfTable::setFiltered(bool on) {
    m_filtered = on;
    if (!m_table) return {};
    return guard([&] { aplicaFiltro(*m_table); });
}

Sucesso DbfTable::open() {
    // An already open table is left as it is and counts as success.
    if (m_table) return {};
    const Sucesso ok = protege([&] {
        xbase::OpenOptions o;
        // Read-only takes precedence over exclusive; otherwise the table opens shared.
        o.mode = m_readOnly    ? xbase::OpenMode::ReadOnly
                 : m_exclusive ? xbase::OpenMode::Exclusive
                               : xbase::OpenMode::Shared;
        // The company's shared tables: every saved change survives a power cut.
        o.durable = !m_readOnly && !m_exclusive;
        for (const QString& f : m_indexFiles) {
            const QString p = caminhos::procuraArquivo(m_dir, f);
            // Index files that do not exist are skipped instead of failing the open.
            if (!p.isEmpty()) o.indexes.push_back(local(p).toStdString());
        }
        auto t = xbase::Table::open(local(path()).toStdString(), o);
        t->setShowDeleted(false);
        if (!m_order.isEmpty()) t->setOrder(local(m_order).toStdString());
        aplicaFiltro(*t);
        t->goTop();
        // m_table is set only after every step succeeded, so an exception leaves the object
        // closed.
        m_table = std::move(t);
    });
    // afterOpen runs only on success, after m_table is set, so it can use this object's readers.
    if (ok && afterOpen) afterOpen(*this);
    return ok;
}

void DbfTable::close() { m_table.reset(); }

Sucesso DbfTable::first() {
    return guard([&] { m_table->goTop(); });
}
Sucesso DbfTable::last() {
    return guard([&] { m_table->goBottom(); });
}
Sucesso DbfTable::next() {
    return guard([&] { m_table->skip(1); });
}
Sucesso DbfTable::prior() {
    return guard([&] { m_table->skip(-1); });
}
// A closed table reads as both eof and bof, which ends any navigation loop.
bool DbfTable::eof() const { return !m_table || m_table->eof(); }
bool DbfTable::bof() const { return !m_table || m_table->bof(); }
uint32_t DbfTable::recNo() const { return m_table ? m_table->recno() : 0; }

uint32_t DbfTable::recordCount() {
    uint32_t n = 0;
    (void)guard([&] { n = m_table->recordCount(); });
    return n;
}

Resultado<bool> DbfTable::seek(const QString& key, bool soft) {
    bool found = false;
    const Sucesso ok = guard([&] { found = m_table->seek(xbase::Value(local(key).toStdString()), soft); });
    // Engine errors are passed up; a key that is not found is a successful false.
    if (!ok) return ok.falha();
    return found;
}

std::string DbfTable::fieldPath(const QString& name) const { return name.toLatin1().toStdString(); }

QString DbfTable::text(const QString& field) {
    QString out;
    // At eof with no record being edited there is no current record, so readers return an empty
    // value.
    if (!m_table || (m_table->eof() && !m_table->editing())) return out;
    (void)guard([&] {
        const int i = m_table->fieldIndex(fieldPath(field));
        if (m_textCodePage && m_table->fields()[size_t(i)].type == 'C') {
            std::string raw = m_table->get(i).str();
            while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.pop_back();
            out = QString::fromStdString(xbase::toUtf8(raw, *m_textCodePage));
        } else {
            out = QString::fromStdString(m_table->getText(i));
        }
    });
    return out;
}

double DbfTable::number(const QString& field) {
    double n = 0;
    if (m_table && (!m_table->eof() || m_table->editing()))
        (void)guard([&] { n = numberOf(m_table->get(fieldPath(field))); });
    return n;
}

QDate DbfTable::date(const QString& field) {
    QDate d;
    if (!m_table || (m_table->eof() && !m_table->editing())) return d;
    (void)guard([&] {
        const xbase::Value v = m_table->get(fieldPath(field));
        // A non-date field or an empty date gives an invalid QDate.
        if (v.type() != xbase::ValueType::Date || v.date().empty()) return;
        int y = 0, m = 0, day = 0;
        v.date().toYmd(y, m, day);
        d = QDate(y, m, day);
    });
    return d;
}

int DbfTable::fieldWidth(const QString& field) {
    int w = 0;
    (void)guard([&] { w = m_table->fields()[size_t(m_table->fieldIndex(fieldPath(field)))].length; });
    return w;
}

Sucesso DbfTable::setText(const QString& field, const QString& value) {
    return guard([&] {
        const int i = m_table->fieldIndex(fieldPath(field));
        // Character fields are encoded with the text code page, mirroring text(); other fields go
        // through the engine's text conversion.
        if (m_textCodePage && m_table->fields()[size_t(i)].type == 'C')
            m_table->put(i, xbase::Value(xbase::fromUtf8(local(value).toStdString(), *m_textCodePage)));
        else
            m_table->putText(i, local(value).toStdString());
    });
}

Sucesso DbfTable::setNumber(const QString& field, double value) {
    return guard([&] { m_table->put(fieldPath(field), xbase::Value(value)); });
}

Sucesso DbfTable::setDate(const QString& field, const QDate& value) {
    return guard([&] {
        // An invalid QDate stores an empty date, the inverse of what date() reads.
        m_table->put(fieldPath(field), value.isValid() ? xbase::Value(xbase::Date::fromYmd(
                                                             value.year(), value.month(), value.day()))
                                                       : xbase::Value(xbase::Date{}));
    });
}

Sucesso DbfTable::append() {
    const Sucesso ok = guard([&] { m_table->append(); });
    // afterInsert runs only after a successful append, so it sees the new record.
    if (ok && afterInsert) afterInsert(*this);
    return ok;
}

Sucesso DbfTable::edit() {
    return guard([&] { m_table->edit(); });
}
Sucesso DbfTable::post() {
    return guard([&] { m_table->post(); });
}
Sucesso DbfTable::cancel() {
    return guard([&] { m_table->cancel(); });
}
Sucesso DbfTable::deleteRecord() {
    return guard([&] { m_table->deleteRecord(); });
}
Sucesso DbfTable::pack() {
    return guard([&] { m_table->pack(); });
}
Sucesso DbfTable::commit() {
    return guard([&] { m_table->commit(); });
}
Sucesso DbfTable::lockRecord() {
    return guard([&] {
        // A refused lock is raised as a Lock error, which protege turns into a Falha carrying this
        // message.
        if (!m_table->lockRecord(m_table->recno()))
            xbase::fail(xbase::ErrorCode::Lock, "registro em uso por outra estação");
    });
}
void DbfTable::unlockAll() {
    (void)guard([&] { m_table->unlockAll(); });
}

}  // namespace qx
