#pragma once
// The tab "Fila de Pesagem (F2)": the trucks waiting for their second weighing, read-only. Delete asks and
// deletes the entry; Enter and a double click ask the window to take it up (or, Enter without invoice-scale
// mode, to print its loading order). "Habilita pesquisa" shows a filter row over every column (case
// ignored) and loads every entry; unchecked, the grid reads the table when the tab is shown.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace qx {
class TDM;
class OperatorDialogs;
}  // namespace qx

class ModeloFila : public QAbstractTableModel {
    Q_OBJECT
public:
    static const QStringList& titulos();
    explicit ModeloFila(qx::TDM& dm, QObject* parent = nullptr) : QAbstractTableModel(parent), m_dm(dm) {}
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : int(titulos().size());
    }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int secao, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    // Reads the queue table again.
    void recarrega();
    QString placa(int linha) const { return m_linhas.value(linha).value(1); }
    QString codigo(int linha) const { return m_linhas.value(linha).value(0); }
    int tipoCarga(int linha) const { return m_tipos.value(linha); }

private:
    qx::TDM& m_dm;
    QList<QStringList> m_linhas;
    QList<int> m_tipos;
};

// Rows whose every filled filter is found in its column, without regard to case.
class FiltroFila : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFiltro(int coluna, const QString& texto);

protected:
    bool filterAcceptsRow(int linha, const QModelIndex& pai) const override;

private:
    QMap<int, QString> m_filtros;
};

class AbaFila : public QWidget {
    Q_OBJECT
public:
    AbaFila(qx::TDM& dm, qx::OperatorDialogs& dialogs, QCheckBox* habilitaPesquisa,
            QWidget* parent = nullptr);
    void recarrega();
    QTableView* grade() const { return m_grade; }
    ModeloFila& modelo() { return *m_modelo; }
    QLineEdit* filtro(int coluna) const { return m_filtros.value(coluna); }
    // The plate of the current row ("" when none).
    QString placaAtual() const;
    int linhaAtual() const;

signals:
    void tomada(const QString& placa, bool duploClique);  // Enter with invoice-scale mode, double click
    void ordemCarregamento(const QString& codigo);        // Enter on a "Carga" or "Livre" entry

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void excluiAtual();
    void enter();
    void mostraFiltros(bool on);
    qx::TDM& m_dm;
    qx::OperatorDialogs& m_dialogs;
    ModeloFila* m_modelo;
    FiltroFila* m_filtro;
    QTableView* m_grade;
    QLabel* m_vazia;
    QList<QLineEdit*> m_filtros;
};
