#pragma once
// The monthly movement report's window "Movimentação Geral": the selection (report type, movement by
// client, supplier or product, period, product and code ranges, only cancelled tickets) and the preview.
// Each run writes its work table in a folder of its own; the table goes when the window closes.

#include <QSqlQuery>
#include <memory>

#include "reports/ui/janelarelatorio.h"
#include "workflow/relatorios.h"

namespace Ui {
class TfrmMovMensal;
}
class TconfiguraEditData;
class TconfiguraPesquisas;

class TfrmMovMensal : public JanelaRelatorio {
    Q_OBJECT
public:
    TfrmMovMensal(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida = nullptr,
                  QWidget* parent = nullptr);
    ~TfrmMovMensal() override;

    Ui::TfrmMovMensal& ui() { return *m_ui; }
    TconfiguraEditData& periodo() { return *m_periodo; }
    // The code range's binding (null while "Produto" hides the range).
    TconfiguraPesquisas* pesquisaCodigo() const { return m_pesquisaCodigo; }
    // Where the work tables are made (tests give their own folder; empty: the system's temporary folder).
    void setPastaTemporaria(const QString& pasta) { m_pastaTemporaria = pasta; }
    // The work table of the last run, kept until the window closes or runs again.
    const qx::TabelaTemporaria* tabela() const { return m_tabela.get(); }

    qx::relatorios::SelecaoMovMensal selecao() const;
    void btnVisualizarClick();

protected:
    void aoFecharJanela() override;

private:
    void cbbMovimentoChange(int indice);

    std::unique_ptr<Ui::TfrmMovMensal> m_ui;
    QSqlQuery m_query;
    TconfiguraEditData* m_periodo = nullptr;
    TconfiguraPesquisas* m_pesquisaCodigo = nullptr;
    QString m_pastaTemporaria;
    std::unique_ptr<qx::TabelaTemporaria> m_tabela;
};
