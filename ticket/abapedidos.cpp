/*
 * Shows the open order lines of one client in a read-only grid. ModeloPedidos holds the lines and
 * turns each one into seven display columns. AbaPedidos calls carrega with the data engine and the
 * client. carrega asks pedidosAbertos for that client's lines and resets the model with them. It
 * then shows the "Nenhum registro encontrado" label when no row is left, or selects the first row
 * otherwise. A double click and Enter/Return on the grid both go through toma, which emits tomado
 * with a copy-free reference to the current line.
 */
#include "ticket/abapedidos.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace qx;

QVariant ModeloPedidos::data(const QModelIndex& i, int role) const {
    // linha returns null for a row outside the list, so an invalid index (row -1) is turned away
    // here as well.
    const LinhaPedido* l = linha(i.row());
    if (!l || !i.isValid()) return {};
    // The value and balance columns are right-aligned; every column from 5 on gets this alignment.
    if (role == Qt::TextAlignmentRole && i.column() >= 5)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (i.column()) {
        case 0:
            return l->codigoOrc;
        case 1:
            return l->data.toString(QStringLiteral("dd/MM/yyyy"));
        case 2:
            return l->pedido;
        case 3:
            return l->produto;
        case 4:
            return l->descricao;
        case 5:
            return valorPedido(l->valor);
        case 6:
            return valorPedido(l->saldo);
        default:
            return {};
    }
}

QVariant ModeloPedidos::headerData(int secao, Qt::Orientation o, int role) const {
    // value() gives an empty QVariant for a section past the end of the title list.
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return titulosPedidos().value(secao);
    return QAbstractTableModel::headerData(secao, o, role);
}

void ModeloPedidos::setLinhas(QList<LinhaPedido> linhas) {
    // The whole list is replaced, so the model is reset rather than changed row by row; views lose
    // their current index.
    beginResetModel();
    m_linhas = std::move(linhas);
    endResetModel();
}

AbaPedidos::AbaPedidos(QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_modelo = new ModeloPedidos(this);
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("cxgridTableViewPedidos"));
    m_grade->setModel(m_modelo);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grade->verticalHeader()->hide();
    m_vazia = new QLabel(QStringLiteral("Nenhum registro encontrado"), this);
    m_vazia->setAlignment(Qt::AlignCenter);
    m_vazia->hide();
    lay->addWidget(m_grade);
    lay->addWidget(m_vazia);
    // The filter sees Enter before the view does, so the view cannot use the key to move or edit.
    m_grade->installEventFilter(this);
    connect(m_grade, &QTableView::doubleClicked, this, [this] { toma(); });
}

Sucesso AbaPedidos::carrega(TDM& dm, const QString& cliente) {
    Resultado<QList<LinhaPedido>> r = pedidosAbertos(dm, cliente);
    // On failure the grid is emptied rather than left showing another client's lines; the error
    // still reaches the caller through Sucesso::de.
    m_modelo->setLinhas(r ? std::move(*r) : QList<LinhaPedido>());
    m_vazia->setVisible(m_modelo->rowCount() == 0);
    // Row 0 is made current so that Enter can take the first line without a click.
    if (m_modelo->rowCount() > 0) m_grade->setCurrentIndex(m_modelo->index(0, 0));
    return Sucesso::de(r);
}

void AbaPedidos::toma() {
    // With no current row, row() is -1 and linha returns null, so nothing is emitted.
    if (const LinhaPedido* l = m_modelo->linha(m_grade->currentIndex().row())) emit tomado(*l);
}

bool AbaPedidos::eventFilter(QObject* o, QEvent* e) {
    if (o == m_grade && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            toma();
            // The key is consumed so it goes no further up to the window.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
