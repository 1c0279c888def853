#pragma once
// The tab "Consulta (F3)": the date pair, the filter selector (F5) with the value editor whose pattern
// follows the choice, "Pesquisar", and the read-only grid over the ticket table's found rows (newest
// first, read in blocks as the grid scrolls). The grid's current row is the table's current row. Enter on
// the grid asks the window to show the ticket, a double click to go to the first tab, Delete (without an
// invoice or a receivable for the ticket) to run "Excluir".

#include <QAbstractTableModel>
#include <QWidget>

#include "workflow/consultapesagem.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qx {
class Clock;
class DbfTable;
class OperatorDialogs;
class TDM;
}  // namespace qx

class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBloco = 100;
    ModeloConsulta(qx::DbfTable& pesagem, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_tabela(pesagem) {}
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : int(qx::titulosConsulta().size());
    }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int secao, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && !m_completo; }
    void fetchMore(const QModelIndex& p) override;
    // Reads the selection again from its newest row.
    void recarrega();
    void limpa();
    uint32_t registro(int linha) const {
        return linha >= 0 && linha < m_linhas.size() ? m_linhas[linha].registro : 0;
    }
    QString ticket(int linha) const {
        return linha >= 0 && linha < m_linhas.size() ? m_linhas[linha].valores.value(0) : QString();
    }

private:
    qx::DbfTable& m_tabela;
    QList<qx::LinhaConsulta> m_linhas;
    bool m_completo = true;
};

class AbaConsulta : public QWidget {
    Q_OBJECT
public:
    AbaConsulta(qx::TDM& dm, qx::DbfTable& pesagem, QWidget* parent = nullptr);

    // tbs3Show: editors enabled, the last 30 days, the focus on the start date.
    void mostra();
    // btnPesquisaClick; false after a message.
    bool pesquisa();
    // Enter on the filter selector: the focus goes to the value editor.
    void enterFiltro();
    // Enter on the grid.
    void enterGrade();
    void excluiAtual();

    QLineEdit* dataIni() const { return m_dataIni; }
    QLineEdit* dataFim() const { return m_dataFim; }
    QComboBox* filtro() const { return m_filtro; }
    QLineEdit* valor() const { return m_valor; }
    QPushButton* botaoPesquisa() const { return m_pesquisa; }
    QTableView* grade() const { return m_grade; }
    QLabel* avisoVazio() const { return m_vazia; }
    ModeloConsulta& modelo() { return *m_modelo; }
    // The grid read again (after a delete).
    void recarrega();

signals:
    void mostrar();      // Enter on the grid: ConsultaGridPesquisa
    void duploClique();  // the first tab
    void excluir();      // the window's "Excluir" of the current row
    void pesquisou();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mudaFiltro();
    QString valorDigitado() const;  // empty when only the mask's separator is there
    void linhaAtual();
    qx::TDM& m_dm;
    qx::DbfTable& m_pesagem;
    QLineEdit *m_dataIni, *m_dataFim, *m_valor;
    QComboBox* m_filtro;
    QPushButton* m_pesquisa;
    QTableView* m_grade;
    QLabel* m_vazia;
    ModeloConsulta* m_modelo;
};
