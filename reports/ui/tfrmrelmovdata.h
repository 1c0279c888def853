#pragma once
// The movement-by-date window "Relatório de Movimentação por Data": report type (per date or per plate and
// date), printer layout, party filter, plate, tons and the period pair; the preview button runs the report.

#include <memory>

#include "reports/ui/janelarelatorio.h"
#include "workflow/relatoriodiario.h"

namespace Ui {
class TfrmRelMovData;
}
class TconfiguraEditData;

class TfrmRelMovData : public JanelaRelatorio {
    Q_OBJECT
public:
    TfrmRelMovData(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida = nullptr,
                   QWidget* parent = nullptr);
    ~TfrmRelMovData() override;

    Ui::TfrmRelMovData& ui() { return *m_ui; }
    TconfiguraEditData& periodo() { return *m_periodo; }
    qx::SelecaoMovData selecao() const;
    bool matricial() const;
    void btnVisualizarClick();

private:
    std::unique_ptr<Ui::TfrmRelMovData> m_ui;
    TconfiguraEditData* m_periodo = nullptr;
};
