#pragma once
// The client-per-silo window "Cliente/Silo": period, client (with the client picker), silo number and the
// grouping (client, silo or furnace); at least one filter is asked for.

#include <memory>

#include "reports/ui/janelarelatorio.h"
#include "workflow/relatoriodiario.h"

namespace Ui {
class TfrmClienteSilo;
}

class TfrmClienteSilo : public JanelaRelatorio {
    Q_OBJECT
public:
    TfrmClienteSilo(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida = nullptr,
                    QWidget* parent = nullptr);
    ~TfrmClienteSilo() override;

    Ui::TfrmClienteSilo& ui() { return *m_ui; }
    qx::SelecaoClienteSilo selecao() const;
    void btnVisualizarClick();
    // Leaving the start date: the end becomes the start plus 30 days.
    void saiuDataIni();
    // The client picker; the picked code goes into the client editor.
    void pesquisaCliente();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmClienteSilo> m_ui;
};
