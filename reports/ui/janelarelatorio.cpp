/*
 * Base of the report selection windows. It settles the output once: the caller's, or a preview
 * output it owns. It wraps each report run in a wait cursor and a cancellable progress box, and
 * runs the closing callbacks once. Subclasses call executa from their preview button and reach the
 * output through visualiza or saida inside the run; preparaPlacas and preparaBotoes set up the
 * shared plate combo and buttons.
 */
#include "reports/ui/janelarelatorio.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "reports/ui/previarelatorio.h"
#include "ui/progressocancelavel.h"
#include "ui/tebitbtn2.h"
#include "workflow/relatorios.h"

JanelaRelatorio::JanelaRelatorio(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida,
                                 QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs), m_saida(saida) {
    // With no output given, the window owns a SaidaPrevia parented to itself, and m_saida points
    // at whichever output is in use.
    if (!m_saida) {
        m_propria = std::make_unique<qx::rel::SaidaPrevia>(this);
        m_saida = m_propria.get();
    }
}

JanelaRelatorio::~JanelaRelatorio() = default;

void JanelaRelatorio::executa(const std::function<void(qx::Progresso&)>& corre) {
    // The flag is cleared only after the progress box is gone, so a click that arrives while a run
    // is pumping events is dropped.
    if (m_emExecucao) return;
    m_emExecucao = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        qx::ProgressoCancelavel progresso(this, windowTitle());
        corre(progresso);
    }
    QApplication::restoreOverrideCursor();
    m_emExecucao = false;
}

void JanelaRelatorio::done(int r) {
    // done can be reached more than once (accept, reject, close), and the flag keeps
    // aoFecharJanela and aoFechar to a single call, in that order.
    if (!m_fechada) {
        m_fechada = true;
        aoFecharJanela();
        if (aoFechar) aoFechar();
    }
    QDialog::done(r);
}

void JanelaRelatorio::preparaPlacas(QComboBox* cbb) {
    const auto placas = qx::relatorios::placasVeiculos(m_dm);
    // If the plate query fails, a single blank item is shown, so the combo still offers "every
    // plate".
    cbb->addItems(placas ? *placas : QStringList{QString()});
    cbb->setCurrentIndex(0);
    cbb->setInsertPolicy(QComboBox::NoInsert);
    QLineEdit* placa = cbb->lineEdit();
    placa->setMaxLength(8);
    placa->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z]{0,3}-?[0-9A-Za-z]{0,4}")), placa));
    // setText moves the cursor to the end, so its position is saved and restored to let the
    // operator keep typing mid-text.
    connect(placa, &QLineEdit::textEdited, placa, [placa](const QString& t) {
        const int pos = placa->cursorPosition();
        placa->setText(t.toUpper());
        placa->setCursorPosition(pos);
    });
}

void JanelaRelatorio::preparaBotoes(TeBitBtn2* visualizar, TeBitBtn2* fechar, bool padrao) {
    visualizar->setKindPersonalizado(TeBitBtn2::ePreview);
    fechar->setKindPersonalizado(TeBitBtn2::eFechar);
    visualizar->setDefault(padrao);
    visualizar->setAutoDefault(padrao);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}
