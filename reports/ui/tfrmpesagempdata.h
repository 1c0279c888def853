#pragma once
// The ticket listing window "Relatório de Ticket de Pesagem ": every ticket of a period, day by day, for one
// plate or all. Start-up also makes one that stays hidden for the life of the process.

#include <memory>

#include "reports/ui/janelarelatorio.h"
#include "workflow/relatoriodiario.h"

namespace Ui {
class TfrmpesagemPData;
}

class TfrmpesagemPData : public JanelaRelatorio {
    Q_OBJECT
public:
    TfrmpesagemPData(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida = nullptr,
                     QWidget* parent = nullptr);
    ~TfrmpesagemPData() override;

    Ui::TfrmpesagemPData& ui() { return *m_ui; }
    qx::SelecaoListagem selecao() const;
    void btnVisualizarClick();
    // Leaving a date editor: an empty one takes its default; the end before the start is told and keeps
    // the focus. False when the focus stays.
    bool saiuDataIni();
    bool saiuDataFim();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmpesagemPData> m_ui;
    bool m_avisando = false;
};
