#pragma once
// TListaGrid, the one list of every window: a read-only table over a
// ModeloLista with whole-row selection, a filter row under the column titles
// (each cell filters its column at each keystroke), a text drawn when there is
// no row, even rows tinted when asked, and export to .xlsx, .html, .xml, .txt.

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include "data/resultado.h"
#include "search/modelolista.h"

namespace qx {

// The column titles with a row of filter cells beneath them.
class CabecalhoFiltro : public QHeaderView {
    Q_OBJECT
public:
    explicit CabecalhoFiltro(QTableView* parent);

    void criaCelulas(int quantas);
    int quantasCelulas() const { return int(m_celulas.size()); }
    QLineEdit* celula(int coluna) const { return m_celulas.value(coluna); }
    void setTextoVazio(const QString& texto);  // the placeholder of an empty cell
    void setFiltroVisivel(bool visivel);
    bool filtroVisivel() const { return m_visivel; }
    void limpa();

    QSize sizeHint() const override;

signals:
    void filtroMudou(int coluna, const QString& texto);

protected:
    void updateGeometries() override;

private:
    void posiciona();
    int alturaCelulas() const;

    QList<QLineEdit*> m_celulas;
    QString m_textoVazio;
    bool m_visivel = true;
};

class TListaGrid : public QTableView {
    Q_OBJECT
public:
    explicit TListaGrid(QWidget* parent = nullptr);

    void setModelo(ModeloLista* modelo);
    ModeloLista* modelo() const { return m_modelo; }
    CabecalhoFiltro* cabecalho() const { return m_cabecalho; }

    void setTextoFiltro(const QString& texto) { m_cabecalho->setTextoVazio(texto); }
    void setFiltroVisivel(bool visivel) { m_cabecalho->setFiltroVisivel(visivel); }
    void setTextoVazio(const QString& texto);
    const QString& textoVazio() const { return m_textoVazio; }
    // Even rows (the 2nd, 4th...) drawn in this colour; invalid: all rows alike.
    void setCorLinhasPares(const QColor& cor);
    // The columns' widths from the model's column list.
    void aplicaLarguras();
    // Puts the input focus into a column's filter cell.
    void focaFiltro(int coluna);
    // The current visible row, -1 when none.
    int linhaAtual() const;
    void vaiParaLinha(int linha);

    // Writes the visible rows: .xlsx, .html/.htm, .xml, anything else as tab-separated text.
    qx::Sucesso exporta(const QString& arquivo) const;

signals:
    // Enter or a double click on a row.
    void confirmou();

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    ModeloLista* m_modelo = nullptr;
    CabecalhoFiltro* m_cabecalho = nullptr;
    QString m_textoVazio;
};

}  // namespace qx
