/*
 * Creates a report's work table as a dbf file inside a new, uniquely named folder, fills it one
 * record at a time, and reads it back as maps of field name to value. cria makes the folder with
 * QTemporaryDir and then turns off its auto-removal, so the object owns the folder from then on.
 * The destructor calls remove(), which closes the table and deletes the folder recursively. The
 * expected order is cria, then acrescenta once per row, then fecha to write and close, then
 * leLinhas, which reopens the file by its path.
 */
#include "workflow/tabelatemporaria.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qx {

namespace {

const QString kErroArquivo = QStringLiteral("Erro na criação do arquivo!");
const QString kErroTabela = QStringLiteral("Erro na criação da tabela!");

// An invalid QDate is stored as a default-constructed xbase::Date instead of going through
// fromYmd.
xbase::Date dataXbase(const QDate& d) {
    return d.isValid() ? xbase::Date::fromYmd(d.year(), d.month(), d.day()) : xbase::Date{};
}

// Converts one field of the current record by its dbf type letter. 'D' gives a QDate, or an
// invalid QDate when the value is not a date or is empty. 'N' and 'F' give a double, or 0.0 when
// the value is not numeric. Every other type gives its text with surrounding blanks trimmed.
QVariant valorDe(xbase::Table& t, int campo, char tipo) {
    if (tipo == 'D') {
        const xbase::Value v = t.get(campo);
        if (v.type() != xbase::ValueType::Date || v.date().empty()) return QDate();
        int a = 0, m = 0, d = 0;
        v.date().toYmd(a, m, d);
        return QDate(a, m, d);
    }
    if (tipo == 'N' || tipo == 'F') {
        const xbase::Value v = t.get(campo);
        return v.type() == xbase::ValueType::Numeric ? v.num() : 0.0;
    }
    return QString::fromStdString(t.getText(campo)).trimmed();
}

}  // namespace

TabelaTemporaria::TabelaTemporaria(QString pasta, QString arquivo, std::unique_ptr<xbase::Table> tabela)
    : m_pasta(std::move(pasta)), m_arquivo(std::move(arquivo)), m_tabela(std::move(tabela)) {}

TabelaTemporaria::~TabelaTemporaria() { remove(); }

Resultado<std::unique_ptr<TabelaTemporaria>> TabelaTemporaria::cria(
    const QString& nome, const std::vector<xbase::FieldSpec>& campos, const QString& base) {
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    const QString raiz = base.isEmpty() ? QDir::tempPath() : base;
    if (!QDir().mkpath(raiz)) return Falha::em(raiz, kErroArquivo);
    // QTemporaryDir replaces the XXXXXX with a unique string, so concurrent runs under the same
    // root get separate folders.
    QTemporaryDir pasta(QDir(raiz).filePath(QStringLiteral("qxbalanca-rel-XXXXXX")));
    if (!pasta.isValid()) return Falha::em(raiz, kErroArquivo);
    const QString arquivo = pasta.filePath(nome);
    std::unique_ptr<xbase::Table> t;
    try {
        t = xbase::Table::create(arquivo.toStdString(), campos);
    } catch (const std::invalid_argument&) {
        return Falha::em(arquivo, kErroTabela);
    } catch (const std::exception& e) {
        return Falha::em(arquivo, kErroArquivo + QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
    // Auto-removal is switched off only once the table exists. On every earlier return the
    // QTemporaryDir destructor deletes the folder, so a failed cria leaves nothing on disk.
    pasta.setAutoRemove(false);
    std::unique_ptr<TabelaTemporaria> tt(new TabelaTemporaria(pasta.path(), arquivo, std::move(t)));
    // The field specs are kept so that acrescenta can choose the conversion and the text width for
    // each position.
    tt->m_campos = campos;
    return tt;
}

Sucesso TabelaTemporaria::acrescenta(const QVariantList& valores) {
    if (!m_tabela) return Falha::em(m_arquivo, QStringLiteral("a tabela está fechada"));
    try {
        m_tabela->append();
        // Values match fields by position. Values past the field count are ignored, and fields
        // with no value stay blank.
        for (int i = 0; i < valores.size() && i < int(m_campos.size()); ++i) {
            const QVariant& v = valores[i];
            if (!v.isValid() || v.isNull()) continue;
            switch (m_campos[size_t(i)].type) {
                case 'N':
                case 'F':
                    m_tabela->put(i, xbase::Value(v.toDouble()));
                    break;
                case 'D':
                    m_tabela->put(i, xbase::Value(dataXbase(v.toDate())));
                    break;
                default:
                    // Text is cut to the field's declared length: "ABCDEFGHIJ" in a 6-wide field
                    // stores "ABCDEF".
                    m_tabela->putText(i, v.toString().left(m_campos[size_t(i)].length).toStdString());
                    break;
            }
        }
        m_tabela->post();
    } catch (const std::exception& e) {
        // The record appended above is cancelled so that a half-filled record is not posted.
        m_tabela->cancel();
        return Falha::em(m_arquivo, QString::fromUtf8(e.what()));
    }
    return {};
}

Sucesso TabelaTemporaria::fecha() {
    if (!m_tabela) return {};
    try {
        m_tabela->flush();
        // The handle is released even when flush throws, so the table ends up closed either way. A
        // second call then returns success at once.
        m_tabela.reset();
    } catch (const std::exception& e) {
        m_tabela.reset();
        return Falha::em(m_arquivo, QString::fromUtf8(e.what()));
    }
    return {};
}

Resultado<QList<QVariantMap>> TabelaTemporaria::leLinhas() const {
    QList<QVariantMap> linhas;
    try {
        xbase::OpenOptions o;
        o.mode = xbase::OpenMode::Exclusive;
        o.openStructural = false;
        // A separate handle is opened by path, exclusively and without its structural index, so
        // this is meant to run after fecha has closed the writing handle.
        auto t = xbase::Table::open(m_arquivo.toStdString(), o);
        std::vector<std::pair<QString, char>> campos;
        for (const xbase::FieldDef& f : t->fields())
            campos.emplace_back(QString::fromStdString(f.name), f.type);
        linhas.reserve(int(t->recordCount()));
        // Records are read in file order until skip fails or end of file is reached.
        for (bool ok = t->goTop(); ok && !t->eof(); ok = t->skip()) {
            QVariantMap l;
            for (int i = 0; i < int(campos.size()); ++i)
                l.insert(campos[size_t(i)].first, valorDe(*t, i, campos[size_t(i)].second));
            linhas.append(std::move(l));
        }
    } catch (const std::exception& e) {
        return Falha::em(m_arquivo, QString::fromUtf8(e.what()));
    }
    return linhas;
}

bool TabelaTemporaria::remove() {
    m_tabela.reset();
    // A folder already removed, or never set, counts as success.
    if (m_pasta.isEmpty()) return true;
    QDir(m_pasta).removeRecursively();
    const bool removida = !QFileInfo::exists(m_pasta);
    // The path is cleared only when the folder is really gone, so a later call (such as the
    // destructor's) tries again.
    if (removida) m_pasta.clear();
    return removida;
}

}  // namespace qx
