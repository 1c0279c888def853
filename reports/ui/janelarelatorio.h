#pragma once
// What the report selection windows share: the hourglass while a run lasts, the progress box with its cancel
// button, and the preview through the report output (the real one, or the tests' double).

#include <QDialog>
#include <functional>
#include <memory>

#include "reports/saida.h"

class QComboBox;
class TeBitBtn2;

namespace qx {
class TDM;
class OperatorDialogs;
class Progresso;
}  // namespace qx

class JanelaRelatorio : public QDialog {
    Q_OBJECT
public:
    // saida: where the preview goes; null gives the preview window.
    JanelaRelatorio(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida,
                    QWidget* parent);
    ~JanelaRelatorio() override;

    // Called once when the window closes (the main window puts its status text back).
    std::function<void()> aoFechar;

protected:
    // Runs corre with the hourglass and a progress box; the box goes when corre returns. A run asked for
    // while one is going (the preview button pressed again while the run lets the events through) is
    // ignored: the first run's statement is still open on the data module's connection.
    void executa(const std::function<void(qx::Progresso&)>& corre);
    void visualiza(const qx::rel::Relatorio& r) { m_saida->visualiza(r); }
    qx::rel::SaidaRelatorio& saida() { return *m_saida; }
    // The plate list of a report: a blank entry (every plate), then every PLACA of VEICULO; typing is
    // upper-cased and kept to a plate's shape.
    void preparaPlacas(QComboBox* placas);
    // The preview button (the default one when padrao) and the close button, which closes the window.
    void preparaBotoes(TeBitBtn2* visualizar, TeBitBtn2* fechar, bool padrao = true);
    void done(int r) override;
    // The window's own closing work, before aoFechar.
    virtual void aoFecharJanela() {}

    qx::TDM& m_dm;
    qx::OperatorDialogs& m_dialogs;

private:
    std::unique_ptr<qx::rel::SaidaRelatorio> m_propria;
    qx::rel::SaidaRelatorio* m_saida;
    bool m_fechada = false;
    bool m_emExecucao = false;
};
