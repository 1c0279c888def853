#pragma once
// TfrmAuditoria, "Trilha de Auditoria": the audit trail of the company (workflow/auditoria.h) as a list,
// filtered by period, ticket and user, with the old and new values of the selected record, and the check
// of its hash chain.

#include <QDialog>
#include <memory>

#include "workflow/auditoria.h"

class QStandardItemModel;

namespace Ui {
class TfrmAuditoria;
}

class TfrmAuditoria : public QDialog {
    Q_OBJECT
public:
    TfrmAuditoria(const QString& diretorioDados, const QDate& hoje, QWidget* parent = nullptr);
    ~TfrmAuditoria() override;

    Ui::TfrmAuditoria* ui() const { return m_ui.get(); }
    QStandardItemModel* modelo() const { return m_modelo; }
    const QList<qx::RegistroAuditoria>& registros() const { return m_registros; }

    // Reads the trail again with the filters of the window.
    void filtra();
    // Checks the chain and shows the outcome below the list; true when intact.
    bool verifica();

private:
    void mostraValores();
    std::unique_ptr<Ui::TfrmAuditoria> m_ui;
    qx::Auditoria m_trilha;
    QStandardItemModel* m_modelo;
    QList<qx::RegistroAuditoria> m_registros;
};
