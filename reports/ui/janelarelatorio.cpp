#include "reports/ui/janelarelatorio.h"

#include <QApplication>

#include "reports/ui/previarelatorio.h"
#include "ui/progressocancelavel.h"

JanelaRelatorio::JanelaRelatorio(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida,
                                 QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs), m_saida(saida) {
    if (!m_saida) {
        m_propria = std::make_unique<qx::rel::SaidaPrevia>(this);
        m_saida = m_propria.get();
    }
}

JanelaRelatorio::~JanelaRelatorio() = default;

void JanelaRelatorio::executa(const std::function<void(qx::Progresso&)>& corre) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        qx::ProgressoCancelavel progresso(this, windowTitle());
        corre(progresso);
    }
    QApplication::restoreOverrideCursor();
}

void JanelaRelatorio::done(int r) {
    if (!m_fechada) {
        m_fechada = true;
        aoFecharJanela();
        if (aoFechar) aoFechar();
    }
    QDialog::done(r);
}
