#pragma once
// The vehicle movement windows: "Movimentação Mensal/Veículo" (vehicles and suppliers, grouped by plate or
// by supplier) and, told by its differences, "Movimentação Mensal de Veículos/Cliente" (vehicles and
// clients, grouped by plate, with the interval checks before a run). No work table: the rows go straight
// from the statement to the layout.

#include <QSqlQuery>
#include <memory>

#include "reports/ui/janelarelatorio.h"
#include "workflow/relatorios.h"

namespace Ui {
class TfrmMovMensalVeiculo;
}
class TconfiguraEditData;

class TfrmMovMensalVeiculo : public JanelaRelatorio {
    Q_OBJECT
public:
    TfrmMovMensalVeiculo(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida = nullptr,
                         QWidget* parent = nullptr);
    ~TfrmMovMensalVeiculo() override;

    Ui::TfrmMovMensalVeiculo& ui() { return *m_ui; }
    TconfiguraEditData& periodo() { return *m_periodo; }
    qx::relatorios::SelecaoMovVeiculo selecao() const;
    void btnVisualizarClick();

protected:
    // porCliente: the clients' window.
    TfrmMovMensalVeiculo(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida,
                         QWidget* parent, bool porCliente);
    void aoFecharJanela() override;

private:
    void monta();

    bool m_porCliente = false;
    std::unique_ptr<Ui::TfrmMovMensalVeiculo> m_ui;
    QSqlQuery m_query;
    TconfiguraEditData* m_periodo = nullptr;
};

class TfrmRelMovMensVeicCliente : public TfrmMovMensalVeiculo {
    Q_OBJECT
public:
    TfrmRelMovMensVeicCliente(qx::TDM& dm, qx::OperatorDialogs& dialogs,
                              qx::rel::SaidaRelatorio* saida = nullptr, QWidget* parent = nullptr);
};
