#pragma once
// The daily movements window "Relatório de Movimentações": incoming (suppliers) or outgoing (clients),
// printer, party and product ranges with their searches, and the period pair.

#include <QList>
#include <QSqlQuery>
#include <memory>

#include "reports/ui/janelarelatorio.h"
#include "workflow/relatoriodiario.h"

namespace Ui {
class TfrmMovimentacoes;
}
namespace qx {
class DbfTable;
}
class TconfiguraEditData;
class TconfiguraPesquisas;

class TfrmMovimentacoes : public JanelaRelatorio {
    Q_OBJECT
public:
    TfrmMovimentacoes(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida = nullptr,
                      QWidget* parent = nullptr);
    ~TfrmMovimentacoes() override;

    Ui::TfrmMovimentacoes& ui() { return *m_ui; }
    TconfiguraEditData& periodo() { return *m_periodo; }
    TconfiguraPesquisas* pesquisaParte() const { return m_pesquisaParte; }
    qx::SelecaoMovimentacoes selecao() const;
    void btnVisualizarClick();

protected:
    void aoFecharJanela() override;

private:
    // "Tipo:" changed: the party range is emptied, bound to the other table and captioned for it.
    void cbbTipoChange(int indice);

    std::unique_ptr<Ui::TfrmMovimentacoes> m_ui;
    QSqlQuery m_query;
    TconfiguraEditData* m_periodo = nullptr;
    TconfiguraPesquisas* m_pesquisaParte = nullptr;
    QList<qx::DbfTable*> m_abertas;  // the data module's tables this window opened
};
