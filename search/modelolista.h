#pragma once
// The read-only model of every list: rows read from an SQL query or from a
// table cursor, on demand (fetchMore) or all of them (the rest read in small
// slices of the event loop, so that the first rows show at once); a filter
// per column (filtrolista.h) over the rows read; sorting; optional group lines
// with a sum; per-row colours. Rows are kept as one text each (cells joined by
// a separator) to stay small with a hundred thousand clients.

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qx {

class DbfTable;

struct ColunaLista {
    QString titulo;
    QString campo;
    int largura = 0;  // pixels; 0: the view's default
};

struct EstiloLinha {
    QColor fundo, texto;
    bool negrito = false;
};

// Where rows come from: field names once, then one row at a time.
class FonteLinhas {
public:
    virtual ~FonteLinhas() = default;
    virtual QStringList campos() const = 0;
    virtual QList<bool> numericos() const = 0;
    // The next row's cells joined by kSeparador into linha (cleared first); false at the end.
    virtual bool proxima(QString& linha) = 0;
    static constexpr QChar kSeparador = QChar(0x1F);
};

class ModeloLista : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Carga { Paginada, Completa };
    static constexpr int kLote = 256;  // rows per fetchMore
    static constexpr int kRoleNumero = Qt::UserRole + 1;

    explicit ModeloLista(QObject* parent = nullptr);
    ~ModeloLista() override;

    void setColunas(const QList<ColunaLista>& colunas);
    const QList<ColunaLista>& colunas() const { return m_colunas; }

    // An executed query, positioned before its first row (not owned; it must outlive the loading).
    void carregaConsulta(QSqlQuery& query, Carga carga);
    // An open table, read from its first record in its current order.
    void carregaTabela(DbfTable& tabela, Carga carga);
    void carrega(std::unique_ptr<FonteLinhas> fonte, Carga carga);
    void limpa();
    Carga carga() const { return m_carga; }
    void setCarga(Carga carga);  // Completa reads the rest in the background
    bool carregando() const { return m_fonte != nullptr; }
    void carregaTudo();  // reads the rest now
    int linhasLidas() const { return int(m_linhas.size()); }

    void setFiltro(int coluna, const QString& texto);
    QString filtro(int coluna) const;
    void limpaFiltros();

    // Group lines: one level per field, each line "<rótulo>: <value>  Saldo Total: <sum>".
    struct Grupo {
        QString campo, rotulo;
    };
    void setGrupos(const QList<Grupo>& grupos, const QString& campoSoma,
                   std::function<QString(double)> formata);
    bool linhaDeGrupo(int linha) const;

    // Display text of a column's cells (e.g. numbers with thousands separators).
    void setFormato(int coluna, std::function<QString(const QString&)> formata);
    std::function<std::optional<EstiloLinha>(const ModeloLista&, int linhaFonte)> estiloLinha;

    // The source row under a visible row (-1 for a group line or out of range).
    int linhaFonte(int linha) const;
    // A field of a source row by name, without regard to case; "" when the source lacks it.
    QString valorFonte(int linhaFonte, const QString& campo) const;
    QString valor(int linha, const QString& campo) const { return valorFonte(linhaFonte(linha), campo); }
    QStringList camposFonte() const { return m_campos; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void carregamentoConcluido();

private:
    struct Entrada {
        int linha;      // source row, or -1 for a group line
        int nivel = 0;  // group level
        QString texto;  // group line text
    };
    int le(int maximo);  // reads up to maximo rows; the number read
    void leEmSegundoPlano();
    bool passa(int linhaFonte) const;
    QStringView celula(int linhaFonte, int campo) const;
    void reconstroi();  // filter, order and groups again, with a reset
    void montaGrupos();
    void terminaFonte();
    void inicioReset();
    void fimReset();

    QList<ColunaLista> m_colunas;
    QList<int> m_mapa;  // column → source field, -1 when absent
    QList<QString> m_filtros;
    QList<std::function<QString(const QString&)>> m_formatos;
    QStringList m_campos;
    QList<bool> m_numericos;
    std::unique_ptr<FonteLinhas> m_fonte;
    std::vector<QString> m_linhas;
    std::vector<int> m_visiveis;
    std::vector<Entrada> m_entradas;  // used when there are groups
    QList<Grupo> m_grupos;
    QString m_campoSoma;
    std::function<QString(double)> m_formataSoma;
    Carga m_carga = Carga::Paginada;
    int m_colunaOrdem = -1;
    Qt::SortOrder m_ordem = Qt::AscendingOrder;
    bool m_agendado = false;
    bool m_mudando = false;  // inside a change and its signals
    quint64 m_geracao = 0;   // drops background slices of an earlier source
};

}  // namespace qx
