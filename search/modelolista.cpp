/*
 * Keeps every row read from a FonteLinhas as one separator-joined string and shows them to views
 * through two index lists. m_visiveis holds the source rows that pass the filters, in sort order.
 * When groups are set, m_entradas holds group lines interleaved with those rows. carrega installs
 * a source and reads a first batch. More rows arrive through fetchMore, carregaTudo or timer
 * slices from leEmSegundoPlano, all through le. Every structural change runs with m_mudando set,
 * and fetchMore checks that flag before reading.
 */
#include "search/modelolista.h"

#include <QElapsedTimer>
#include <QFont>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>

#include "data/dbftable.h"
#include "search/filtrolista.h"

namespace qx {

namespace {

constexpr QChar kSep = FonteLinhas::kSeparador;

// Turns any separator inside a value into a space, so that a cell can never split in two when the
// row is later cut at kSep.
QString semSeparador(QString s) {
    s.replace(kSep, u' ');
    return s;
}

// Keeps only a reference to the caller's query. Field names are upper-cased so that lookups by
// name ignore case. A field counts as numeric when its value type is one of the five integer or
// double types checked.
class FonteConsulta : public FonteLinhas {
public:
    explicit FonteConsulta(QSqlQuery& q) : m_q(q) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            m_campos << r.fieldName(i).toUpper();
            const int t = r.field(i).metaType().id();
            m_numericos << (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
                            t == QMetaType::UInt || t == QMetaType::ULongLong);
        }
    }
    QStringList campos() const override { return m_campos; }
    QList<bool> numericos() const override { return m_numericos; }
    bool proxima(QString& linha) override {
        linha.clear();
        // An inactive or exhausted query ends the source with linha left empty. A null value adds
        // nothing between its separators, so its cell reads as empty.
        if (!m_q.isActive() || !m_q.next()) return false;
        for (int i = 0; i < m_campos.size(); ++i) {
            if (i) linha += kSep;
            const QVariant v = m_q.value(i);
            if (!v.isNull()) linha += semSeparador(v.toString());
        }
        return true;
    }

private:
    QSqlQuery& m_q;
    QStringList m_campos;
    QList<bool> m_numericos;
};

// Takes field names and types from the table's engine, with types N, F, I, Y and B counted as
// numeric. Before any read, the constructor moves the cursor to the first record.
class FonteTabela : public FonteLinhas {
public:
    explicit FonteTabela(DbfTable& t) : m_t(t) {
        if (xbase::Table* e = t.engine()) {
            for (const auto& f : e->fields()) {
                m_campos << QString::fromStdString(f.name).toUpper();
                m_numericos << (f.type == 'N' || f.type == 'F' || f.type == 'I' || f.type == 'Y' ||
                                f.type == 'B');
            }
            (void)t.first();
        }
    }
    QStringList campos() const override { return m_campos; }
    QList<bool> numericos() const override { return m_numericos; }
    bool proxima(QString& linha) override {
        linha.clear();
        // Copies the record under the cursor and then advances, so each call returns the record
        // that was current before it. Cells are fetched by field name; the end comes when the
        // table is closed or at eof.
        if (!m_t.isOpen() || m_t.eof()) return false;
        for (int i = 0; i < m_campos.size(); ++i) {
            if (i) linha += kSep;
            linha += semSeparador(m_t.text(m_campos[i]));
        }
        (void)m_t.next();
        return true;
    }

private:
    DbfTable& m_t;
    QStringList m_campos;
    QList<bool> m_numericos;
};

}  // namespace

ModeloLista::ModeloLista(QObject* parent) : QAbstractTableModel(parent) {}

// m_mudando stays true from before beginResetModel until after endResetModel. This covers the
// signals views react to, so a fetchMore called from them returns without reading.
void ModeloLista::inicioReset() {
    m_mudando = true;
    beginResetModel();
}

void ModeloLista::fimReset() {
    endResetModel();
    m_mudando = false;
}
ModeloLista::~ModeloLista() = default;

// Replacing the columns clears every filter and formatter. Each column is mapped to its field by
// its trimmed, upper-cased name, and a name not in m_campos maps to -1, giving empty cells. Before
// any load m_campos is empty, so the whole map is -1 until carrega rebuilds it.
void ModeloLista::setColunas(const QList<ColunaLista>& colunas) {
    inicioReset();
    m_colunas = colunas;
    m_filtros = QList<QString>(colunas.size());
    m_formatos = QList<std::function<QString(const QString&)>>(colunas.size());
    m_mapa.clear();
    for (const ColunaLista& c : m_colunas) m_mapa << int(m_campos.indexOf(c.campo.trimmed().toUpper()));
    reconstroi();
    fimReset();
}

void ModeloLista::carregaConsulta(QSqlQuery& query, Carga carga) {
    carrega(std::make_unique<FonteConsulta>(query), carga);
}
void ModeloLista::carregaTabela(DbfTable& tabela, Carga carga) {
    carrega(std::make_unique<FonteTabela>(tabela), carga);
}

void ModeloLista::carrega(std::unique_ptr<FonteLinhas> fonte, Carga carga) {
    inicioReset();
    // The generation bump makes any slice still queued for the previous source return without
    // reading. Clearing m_agendado lets a new slice be queued.
    ++m_geracao;
    m_agendado = false;
    m_linhas.clear();
    m_visiveis.clear();
    m_entradas.clear();
    m_campos = fonte->campos();
    m_numericos = fonte->numericos();
    m_fonte = std::move(fonte);
    m_carga = carga;
    m_colunaOrdem = -1;
    if (m_colunas.isEmpty()) {
        // With no columns set, one column is made per source field, titled by the field's own name
        // and with the default width.
        for (const QString& c : std::as_const(m_campos)) m_colunas << ColunaLista{c, c, 0};
        m_filtros = QList<QString>(m_colunas.size());
        m_formatos = QList<std::function<QString(const QString&)>>(m_colunas.size());
    }
    m_mapa.clear();
    for (const ColunaLista& c : std::as_const(m_colunas))
        m_mapa << int(m_campos.indexOf(c.campo.trimmed().toUpper()));
    fimReset();
    // The first rows at once; with groups or an order the whole result is needed to draw them.
    if (!m_grupos.isEmpty() || m_colunaOrdem >= 0)
        carregaTudo();
    else
        le(kLote);
    // In Completa the rest is read in event-loop slices after the first batch; in Paginada only
    // fetchMore, carregaTudo or sort read more.
    if (m_fonte && m_carga == Carga::Completa) leEmSegundoPlano();
}

// Drops the source and every row but keeps columns, filters, groups and formatters. The generation
// bump cancels any slice already queued.
void ModeloLista::limpa() {
    inicioReset();
    ++m_geracao;
    m_fonte.reset();
    m_linhas.clear();
    m_visiveis.clear();
    m_entradas.clear();
    fimReset();
}

void ModeloLista::setCarga(Carga carga) {
    m_carga = carga;
    // Switching back to Paginada leaves a queued slice in place, but that slice returns without
    // reading because it rechecks m_carga.
    if (m_fonte && carga == Carga::Completa) leEmSegundoPlano();
}

// Each pass asks le for 4096 rows. The loop ends when a batch comes back short, because le then
// ends and drops the source.
void ModeloLista::carregaTudo() {
    while (m_fonte) le(4096);
}

void ModeloLista::terminaFonte() {
    m_fonte.reset();
    emit carregamentoConcluido();
}

// Returns the number of rows appended. A batch is final when fewer than maximo rows came: asking
// 256 and getting 100 ends the source. A source with exactly 256 left returns 256 now and 0 on the
// next call, which then ends it.
int ModeloLista::le(int maximo) {
    if (!m_fonte) return 0;
    const size_t antes = m_linhas.size();
    QString linha;
    int lidas = 0;
    while (lidas < maximo && m_fonte->proxima(linha)) {
        m_linhas.push_back(linha);
        ++lidas;
    }
    const bool fim = lidas < maximo;
    // With groups or an order, new rows can land anywhere, so the whole view is reset. Otherwise
    // only the rows appended after antes are filtered and added at the end of m_visiveis, and
    // existing rows keep their positions.
    if (!m_grupos.isEmpty() || m_colunaOrdem >= 0) {
        if (lidas) {
            inicioReset();
            reconstroi();
            fimReset();
        }
    } else {
        std::vector<int> novas;
        for (size_t i = antes; i < m_linhas.size(); ++i)
            if (passa(int(i))) novas.push_back(int(i));
        if (!novas.empty()) {
            const int primeira = int(m_visiveis.size());
            // m_mudando also guards the insert signals, for the same reason as a reset.
            m_mudando = true;
            beginInsertRows({}, primeira, primeira + int(novas.size()) - 1);
            m_visiveis.insert(m_visiveis.end(), novas.begin(), novas.end());
            endInsertRows();
            m_mudando = false;
        }
    }
    if (fim) terminaFonte();
    return lidas;
}

// At most one slice is queued at a time. A slice reads batches of 512 for about 12 ms, then queues
// the next slice if rows remain. The captured generation makes a slice left over from a replaced
// or cleared source do nothing.
void ModeloLista::leEmSegundoPlano() {
    if (m_agendado) return;
    m_agendado = true;
    const quint64 geracao = m_geracao;
    QTimer::singleShot(0, this, [this, geracao] {
        if (geracao != m_geracao) return;
        m_agendado = false;
        if (!m_fonte || m_carga != Carga::Completa) return;
        // A slice short enough for the keys typed meanwhile to be answered at once.
        QElapsedTimer relogio;
        relogio.start();
        while (m_fonte && relogio.elapsed() < 12) le(512);
        if (m_fonte) leEmSegundoPlano();
    });
}

// Skips campo separators from the start of the row; with S as the separator, cell 1 of "ASBSC"
// begins at index 2 and ends before the next S, giving "B". A row out of range, a negative field
// or too few separators give an empty view. The view points into m_linhas.
QStringView ModeloLista::celula(int linhaFonte, int campo) const {
    if (linhaFonte < 0 || size_t(linhaFonte) >= m_linhas.size() || campo < 0) return {};
    const QString& linha = m_linhas[size_t(linhaFonte)];
    qsizetype inicio = 0;
    for (int i = 0; i < campo; ++i) {
        inicio = linha.indexOf(kSep, inicio);
        if (inicio < 0) return {};
        ++inicio;
    }
    qsizetype fim = linha.indexOf(kSep, inicio);
    if (fim < 0) fim = linha.size();
    return QStringView(linha).mid(inicio, fim - inicio);
}

bool ModeloLista::passa(int linhaFonte) const {
    for (int c = 0; c < m_filtros.size(); ++c) {
        if (m_filtros[c].isEmpty()) continue;
        // A filter on a column beyond the map rejects every row. A column mapped to -1 is matched
        // against an empty cell.
        if (c >= m_mapa.size() || !lista::casaFiltro(celula(linhaFonte, m_mapa[c]), m_filtros[c]))
            return false;
    }
    return true;
}

void ModeloLista::setFiltro(int coluna, const QString& texto) {
    // Bad columns and unchanged text are ignored, so repeating the same keystroke text does not
    // rebuild. Rows read later are filtered as they arrive in le.
    if (coluna < 0 || coluna >= m_filtros.size() || m_filtros[coluna] == texto) return;
    m_filtros[coluna] = texto;
    inicioReset();
    reconstroi();
    fimReset();
}

QString ModeloLista::filtro(int coluna) const { return m_filtros.value(coluna); }

void ModeloLista::limpaFiltros() {
    inicioReset();
    for (QString& f : m_filtros) f.clear();
    reconstroi();
    fimReset();
}

void ModeloLista::setGrupos(const QList<Grupo>& grupos, const QString& campoSoma,
                            std::function<QString(double)> formata) {
    inicioReset();
    m_grupos = grupos;
    m_campoSoma = campoSoma;
    m_formataSoma = std::move(formata);
    reconstroi();
    fimReset();
}

bool ModeloLista::linhaDeGrupo(int linha) const {
    return !m_grupos.isEmpty() && linha >= 0 && size_t(linha) < m_entradas.size() &&
           m_entradas[size_t(linha)].linha < 0;
}

void ModeloLista::setFormato(int coluna, std::function<QString(const QString&)> formata) {
    if (coluna >= 0 && coluna < m_formatos.size()) m_formatos[coluna] = std::move(formata);
}

// Replaces m_visiveis and m_entradas wholesale, so every caller wraps it in inicioReset and
// fimReset.
void ModeloLista::reconstroi() {
    m_visiveis.clear();
    for (int i = 0; i < int(m_linhas.size()); ++i)
        if (passa(i)) m_visiveis.push_back(i);
    if (m_colunaOrdem >= 0 && m_colunaOrdem < m_mapa.size()) {
        const int campo = m_mapa[m_colunaOrdem];
        const bool numerico = campo >= 0 && m_numericos.value(campo);
        const bool desc = m_ordem == Qt::DescendingOrder;
        if (numerico) {
            // Each key is parsed once and stored by source-row index; text that is not a number
            // parses as 0.
            std::vector<double> chave(m_linhas.size());
            for (int i : m_visiveis) chave[size_t(i)] = celula(i, campo).toDouble();
            // stable_sort keeps the read order among equal keys. Descending swaps the operands
            // rather than reversing the list, so ties still keep the read order.
            std::stable_sort(m_visiveis.begin(), m_visiveis.end(), [&](int a, int b) {
                return desc ? chave[size_t(b)] < chave[size_t(a)] : chave[size_t(a)] < chave[size_t(b)];
            });
        } else {
            std::stable_sort(m_visiveis.begin(), m_visiveis.end(), [&](int a, int b) {
                const int r = QStringView(celula(a, campo)).compare(celula(b, campo), Qt::CaseInsensitive);
                return desc ? r > 0 : r < 0;
            });
        }
    }
    montaGrupos();
}

// Walks the visible rows in their current order and opens a header wherever a level's value
// differs from the row before. A change at level l also reopens every deeper level. With groups A,
// B and rows (x,1), (x,2), (y,1), the entries are: x, 1, row, 2, row, y, 1, row. Only adjacent
// equal values share a header.
void ModeloLista::montaGrupos() {
    m_entradas.clear();
    if (m_grupos.isEmpty()) return;
    const int niveis = int(m_grupos.size());
    QList<int> campos;
    for (const Grupo& g : std::as_const(m_grupos)) campos << int(m_campos.indexOf(g.campo.toUpper()));
    const int campoSoma = int(m_campos.indexOf(m_campoSoma.toUpper()));
    std::vector<size_t> cabecalho(size_t(niveis), 0);
    std::vector<double> soma(size_t(niveis), 0.0);
    QStringList atual(niveis);
    bool primeiro = true;
    // Writes a header's text once its sum is final, using the header's index remembered in
    // cabecalho.
    auto fecha = [&](int nivel) {
        Entrada& e = m_entradas[cabecalho[size_t(nivel)]];
        e.texto = QStringLiteral("%1: %2    Saldo Total: %3")
                      .arg(m_grupos[nivel].rotulo, atual[nivel],
                           m_formataSoma ? m_formataSoma(soma[size_t(nivel)])
                                         : QString::number(soma[size_t(nivel)]));
    };
    for (int linha : m_visiveis) {
        // muda == niveis means no level changed, so the row joins the open headers.
        int muda = niveis;
        for (int l = 0; l < niveis; ++l) {
            if (primeiro || celula(linha, campos[l]) != atual[l]) {
                muda = l;
                break;
            }
        }
        for (int l = muda; l < niveis; ++l) {
            if (!primeiro) fecha(l);
            atual[l] = celula(linha, campos[l]).toString();
            cabecalho[size_t(l)] = m_entradas.size();
            soma[size_t(l)] = 0;
            m_entradas.push_back({-1, l, {}});
        }
        primeiro = false;
        m_entradas.push_back({linha, niveis, {}});
        // A missing sum field gives an empty cell, which parses as 0. Every row's value is added
        // at all levels.
        const double v = celula(linha, campoSoma).toDouble();
        for (int l = 0; l < niveis; ++l) soma[size_t(l)] += v;
    }
    // Closes the last header of each level; with no visible rows no header exists and nothing is
    // closed.
    if (!primeiro)
        for (int l = 0; l < niveis; ++l) fecha(l);
}

int ModeloLista::linhaFonte(int linha) const {
    if (linha < 0) return -1;
    if (!m_grupos.isEmpty()) return size_t(linha) < m_entradas.size() ? m_entradas[size_t(linha)].linha : -1;
    return size_t(linha) < m_visiveis.size() ? m_visiveis[size_t(linha)] : -1;
}

QString ModeloLista::valorFonte(int linhaFonte, const QString& campo) const {
    return celula(linhaFonte, int(m_campos.indexOf(campo.trimmed().toUpper()))).toString();
}

int ModeloLista::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(m_grupos.isEmpty() ? m_visiveis.size() : m_entradas.size());
}

int ModeloLista::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_colunas.size());
}

QVariant ModeloLista::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const int linha = linhaFonte(index.row());
    if (linha < 0) {  // a group line
        const Entrada& e = m_entradas[size_t(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                // Group lines show text only in column 0, indented four spaces per level, bold on
                // a grey background.
                return index.column() == 0 ? QVariant(QString(e.nivel * 4, u' ') + e.texto) : QVariant();
            case Qt::FontRole: {
                QFont f;
                f.setBold(true);
                return f;
            }
            case Qt::BackgroundRole:
                return QColor(0xE4, 0xE4, 0xE4);
            default:
                return {};
        }
    }
    const int campo = m_mapa.value(index.column(), -1);
    const bool numerico = campo >= 0 && m_numericos.value(campo);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            const QString texto = celula(linha, campo).toString();
            const auto& formata = m_formatos[index.column()];
            return formata ? formata(texto) : texto;
        }
        // For numeric fields these roles give the raw parsed double; otherwise the unformatted
        // text. The column formatter is not applied.
        case Qt::EditRole:
        case kRoleNumero: {
            const QStringView t = celula(linha, campo);
            if (numerico) return t.toDouble();
            return t.toString();
        }
        case Qt::TextAlignmentRole:
            return numerico ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                            : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            // The row style is asked for afresh on each call, with the source row, not the visible
            // row.
            if (!estiloLinha) return {};
            const auto estilo = estiloLinha(*this, linha);
            if (!estilo) return {};
            if (role == Qt::BackgroundRole)
                return estilo->fundo.isValid() ? QVariant(estilo->fundo) : QVariant();
            if (role == Qt::ForegroundRole)
                return estilo->texto.isValid() ? QVariant(estilo->texto) : QVariant();
            if (!estilo->negrito) return {};
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
    }
}

QVariant ModeloLista::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_colunas.size())
        return m_colunas[section].titulo;
    // The vertical header numbers visible rows from 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
}

Qt::ItemFlags ModeloLista::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool ModeloLista::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_fonte != nullptr;
}

void ModeloLista::fetchMore(const QModelIndex& parent) {
    // Views and testers ask for more from inside the change signals: the rows come on the next call.
    if (parent.isValid() || m_mudando) return;
    // With a filter, read on until some row passes (or the source ends), so the view fills.
    QElapsedTimer relogio;
    relogio.start();
    const int antes = rowCount();
    do {
        // A filter may leave a batch with no visible row, so reading goes on. The 50 ms cap keeps
        // a filter that matches nothing from freezing the view on a large source; the next
        // fetchMore carries on.
        le(kLote);
    } while (m_fonte && rowCount() == antes && relogio.elapsed() < 50);
}

void ModeloLista::sort(int column, Qt::SortOrder order) {
    // Every remaining row is read first so the order covers the whole result.
    carregaTudo();
    inicioReset();
    m_colunaOrdem = column;
    m_ordem = order;
    reconstroi();
    fimReset();
}

}  // namespace qx
