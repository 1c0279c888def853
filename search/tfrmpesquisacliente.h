#pragma once
// TfrmPesquisaCliente, the client picker: the active clients, narrowed by a
// filter row; the confirm button, a double click, F11 or Esc pick the current
// row, only the close button leaves without a pick. Also the two client
// warnings of plate entry (inactive, blocked).

#include <QDialog>
#include <QSqlQuery>
#include <memory>

namespace Ui {
class TfrmPesquisaCliente;
}

namespace qx {
class ModeloLista;
class TDM;
class TListaGrid;

// "Cliente Inativo!..." when the client's status is "I"; a code of 0 answers false at once.
bool avisoClienteInativo(TDM& dm, int codigo);
// "Cliente Bloqueado!..." when the client's credit grade is "5".
bool avisoClienteBloqueado(TDM& dm, int codigo);
}  // namespace qx

class TfrmPesquisaCliente : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPesquisaCliente(qx::TDM& dm, QWidget* parent = nullptr);
    ~TfrmPesquisaCliente() override;

    int estado() const { return m_estado; }  // 1 picked, 2 not picked
    const QString& codigo() const { return m_codigo; }
    const QString& nome() const { return m_nome; }

    qx::TListaGrid* grade() const;
    qx::ModeloLista* modelo() const { return m_modelo; }
    void escolhe();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmPesquisaCliente> m_ui;
    qx::ModeloLista* m_modelo = nullptr;
    QSqlQuery m_query;
    int m_estado = 2;
    QString m_codigo, m_nome;
    bool m_ativado = false;
};
