#pragma once
// The tab "Pedidos (F4)": the open order lines of the ticket's client, read-only, whole rows selected,
// columns fitted to the width. A double click or Enter takes the current line's product into the ticket.

#include <QAbstractTableModel>
#include <QWidget>

#include "workflow/pedidos.h"

class QLabel;
class QTableView;

class ModeloPedidos : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : int(qx::titulosPedidos().size());
    }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int secao, Qt::Orientation o, int role) const override;
    void setLinhas(QList<qx::LinhaPedido> linhas);
    const qx::LinhaPedido* linha(int i) const {
        return i >= 0 && i < m_linhas.size() ? &m_linhas[i] : nullptr;
    }

private:
    QList<qx::LinhaPedido> m_linhas;
};

class AbaPedidos : public QWidget {
    Q_OBJECT
public:
    explicit AbaPedidos(QWidget* parent = nullptr);
    // tbsPedidosShow: the lines of the client; false with the data engine's message.
    qx::Sucesso carrega(qx::TDM& dm, const QString& cliente);
    QTableView* grade() const { return m_grade; }
    ModeloPedidos& modelo() { return *m_modelo; }
    QLabel* avisoVazio() const { return m_vazia; }

signals:
    void tomado(const qx::LinhaPedido& linha);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void toma();
    ModeloPedidos* m_modelo;
    QTableView* m_grade;
    QLabel* m_vazia;
};
