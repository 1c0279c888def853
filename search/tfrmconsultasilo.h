#pragma once
// TfrmConsultaSilo, the silo query: every active silo of the newest lot with
// its balance, the loads queued for it and the balance left after them,
// grouped by kiln and box; the chosen silo goes back to the ticket window.

#include <QDialog>
#include <QSqlQuery>
#include <memory>

namespace Ui {
class TfrmConsultaSilo;
}

namespace qx {
class ModeloLista;
class TDM;
class TListaGrid;
}  // namespace qx

class TfrmConsultaSilo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConsultaSilo(qx::TDM& dm, QWidget* parent = nullptr);
    ~TfrmConsultaSilo() override;

    // COD_SILO of the chosen row, 0 when cancelled; with its kiln, box and silo texts.
    int codSilo() const { return m_codSilo; }
    const QString& forno() const { return m_forno; }
    const QString& box() const { return m_box; }
    const QString& silo() const { return m_silo; }

    qx::TListaGrid* grade() const;
    qx::ModeloLista* modelo() const { return m_modelo; }
    void escolhe();
    void cancela();

    // Thousands separators and two decimals ("45.000,00").
    static QString formataSaldo(double valor);

private:
    std::unique_ptr<Ui::TfrmConsultaSilo> m_ui;
    qx::ModeloLista* m_modelo = nullptr;
    QSqlQuery m_query;
    int m_codSilo = 0;
    QString m_forno, m_box, m_silo;
};
