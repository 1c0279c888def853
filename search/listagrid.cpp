/*
 * A list view with a filter row of line edits under its column titles. CabecalhoFiltro creates one
 * edit per column, reserves room for them with a viewport margin, and repositions them whenever
 * sections resize, move or scroll. Each edit's text goes to ModeloLista::setFiltro. TListaGrid
 * turns double-click and Enter, in the grid or in a filter cell, into confirmou. It returns to the
 * first row after every model reset and draws a placeholder text when the list is empty.
 */
#include "search/listagrid.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "search/exportalista.h"

namespace qx {

// ---- CabecalhoFiltro --------------------------------------------------------------

CabecalhoFiltro::CabecalhoFiltro(QTableView* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionResized, this, &CabecalhoFiltro::posiciona);
    connect(this, &QHeaderView::sectionMoved, this, &CabecalhoFiltro::posiciona);
    connect(parent->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CabecalhoFiltro::posiciona);
}

// Old cells are deleted before new ones are made. Each cell reports its own column index through
// filtroMudou.
void CabecalhoFiltro::criaCelulas(int quantas) {
    qDeleteAll(m_celulas);
    m_celulas.clear();
    for (int i = 0; i < quantas; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("filtro%1").arg(i));
        e->setPlaceholderText(m_textoVazio);
        e->setFrame(false);
        e->setVisible(m_visivel);
        connect(e, &QLineEdit::textChanged, this, [this, i](const QString& t) { emit filtroMudou(i, t); });
        m_celulas << e;
    }
    updateGeometries();
}

void CabecalhoFiltro::setTextoVazio(const QString& texto) {
    m_textoVazio = texto;
    for (QLineEdit* e : std::as_const(m_celulas)) e->setPlaceholderText(texto);
}

void CabecalhoFiltro::setFiltroVisivel(bool visivel) {
    m_visivel = visivel;
    for (QLineEdit* e : std::as_const(m_celulas)) e->setVisible(visivel);
    updateGeometries();
}

void CabecalhoFiltro::limpa() {
    for (QLineEdit* e : std::as_const(m_celulas)) e->clear();
}

// The filter row is one line edit's preferred height plus 2 pixels, and posiciona takes the 2 back
// to leave a pixel above and below. The height is 0 when the row is hidden or has no cells.
int CabecalhoFiltro::alturaCelulas() const {
    if (!m_visivel || m_celulas.isEmpty()) return 0;
    return m_celulas.first()->sizeHint().height() + 2;
}

QSize CabecalhoFiltro::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + alturaCelulas());
    return s;
}

void CabecalhoFiltro::updateGeometries() {
    // The bottom viewport margin reserves the filter row below the titles, matching the height
    // sizeHint adds.
    setViewportMargins(0, 0, 0, alturaCelulas());
    QHeaderView::updateGeometries();
    posiciona();
}

void CabecalhoFiltro::posiciona() {
    const int y = QHeaderView::sizeHint().height();
    const int h = alturaCelulas() - 2;
    for (int i = 0; i < m_celulas.size(); ++i) {
        QLineEdit* e = m_celulas[i];
        // Cells beyond the header's sections or under hidden columns are hidden.
        if (i >= count() || isSectionHidden(i)) {
            e->hide();
            continue;
        }
        // sectionViewportPosition follows resizing, moving and horizontal scrolling, the three
        // signals wired to this slot.
        e->setGeometry(sectionViewportPosition(i), y + 1, sectionSize(i), h);
        e->setVisible(m_visivel);
    }
}

// ---- TListaGrid -------------------------------------------------------------------

TListaGrid::TListaGrid(QWidget* parent) : QTableView(parent) {
    m_cabecalho = new CabecalhoFiltro(this);
    setHorizontalHeader(m_cabecalho);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) emit confirmou();
    });
}

void TListaGrid::setModelo(ModeloLista* modelo) {
    m_modelo = modelo;
    setModel(modelo);
    // A null model leaves no cells. The grid watches each cell for Down and Enter.
    m_cabecalho->criaCelulas(modelo ? modelo->columnCount() : 0);
    for (int i = 0; i < m_cabecalho->quantasCelulas(); ++i) m_cabecalho->celula(i)->installEventFilter(this);
    if (modelo) {
        // UniqueConnection stops a repeated setModelo with the same model from applying each
        // filter change twice.
        connect(m_cabecalho, &CabecalhoFiltro::filtroMudou, modelo, &ModeloLista::setFiltro,
                Qt::UniqueConnection);
        // The current row stays the first one after a filter or a reload.
        connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
            if (m_modelo->rowCount() > 0) vaiParaLinha(0);
        });
    }
    aplicaLarguras();
}

void TListaGrid::aplicaLarguras() {
    if (!m_modelo) return;
    const auto& colunas = m_modelo->colunas();
    for (int i = 0; i < colunas.size(); ++i)
        if (colunas[i].largura > 0) setColumnWidth(i, colunas[i].largura);
}

void TListaGrid::setTextoVazio(const QString& texto) {
    m_textoVazio = texto;
    viewport()->update();
}

void TListaGrid::setCorLinhasPares(const QColor& cor) {
    // An invalid colour turns alternation off and leaves the palette unchanged.
    setAlternatingRowColors(cor.isValid());
    if (cor.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::AlternateBase, cor);
        setPalette(p);
    }
}

void TListaGrid::focaFiltro(int coluna) {
    if (QLineEdit* e = m_cabecalho->celula(coluna); e && m_cabecalho->filtroVisivel()) {
        // Scrolls the column into view, at the current row or row 0, so its filter cell is on
        // screen before it takes focus.
        scrollTo(model()->index(qMax(currentIndex().row(), 0), coluna), QAbstractItemView::EnsureVisible);
        e->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

int TListaGrid::linhaAtual() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TListaGrid::vaiParaLinha(int linha) {
    if (!model() || linha < 0 || linha >= model()->rowCount()) return;
    // The current column is kept, and with none (-1) column 0 is used. Rows out of range are
    // ignored.
    const int coluna = qMax(currentIndex().column(), 0);
    setCurrentIndex(model()->index(linha, coluna));
    selectRow(linha);
}

qx::Sucesso TListaGrid::exporta(const QString& arquivo) const {
    if (!m_modelo) return qx::Falha(QStringLiteral("Nenhuma lista para exportar."));
    return exportaLista(*m_modelo, arquivo);
}

void TListaGrid::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    // Painted only when a model is set, it has zero rows and the text is non-empty.
    if (!model() || model()->rowCount() > 0 || m_textoVazio.isEmpty()) return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, m_textoVazio);
}

void TListaGrid::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !(e->modifiers() & ~Qt::KeypadModifier)) {
        emit confirmou();
        return;
    }
    QTableView::keyPressEvent(e);
}

// A filter cell: Down goes to the rows, Enter confirms the current row.
bool TListaGrid::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Down && !(k->modifiers() & ~Qt::KeypadModifier)) {
            setFocus(Qt::OtherFocusReason);
            // Down leaves the filter for the grid and selects the first row if none is current.
            if (linhaAtual() < 0) vaiParaLinha(0);
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & ~Qt::KeypadModifier)) {
            emit confirmou();
            return true;
        }
    }
    return QTableView::eventFilter(obj, e);
}

}  // namespace qx
