/*
 * Shows a cancellable progress box for a run in the window's thread. avanca() does real work at
 * most once per kPasso ms. It makes the box once kEspera ms have passed since construction,
 * updates the bar and lets events through so a Cancelar click can set m_cancelado. etapa() may
 * come before the box exists; its text is kept for mostra().
 */
#include "ui/progressocancelavel.h"

#include <QApplication>
#include <QProgressDialog>

namespace qx {

ProgressoCancelavel::ProgressoCancelavel(QWidget* janela, const QString& titulo)
    : m_janela(janela), m_titulo(titulo) {
    m_inicio.start();
    // Both timers start at construction, so the box cannot appear before 300 ms, however early the
    // first avanca() comes.
    m_ultimo.start();
}

ProgressoCancelavel::~ProgressoCancelavel() { delete m_caixa; }

void ProgressoCancelavel::mostra() {
    if (m_caixa) return;
    m_caixa = new QProgressDialog(m_texto, QStringLiteral("Cancelar"), 0, 0, m_janela);
    m_caixa->setWindowTitle(m_titulo);
    m_caixa->setWindowModality(Qt::WindowModal);
    m_caixa->setMinimumDuration(0);
    m_caixa->setAutoReset(false);
    m_caixa->setAutoClose(false);
    // The box is the context of the connection, so the lambda is dropped together with the box.
    QObject::connect(m_caixa, &QProgressDialog::canceled, m_caixa, [this] { m_cancelado = true; });
    m_caixa->show();
}

void ProgressoCancelavel::etapa(const QString& texto) {
    m_texto = texto;
    if (m_caixa) m_caixa->setLabelText(texto);
}

bool ProgressoCancelavel::avanca(qint64 feitos, qint64 total) {
    if (m_cancelado) return false;
    // Calls closer than kPasso apart return at once without touching the box or the event loop; a
    // call 20 ms after the last one is skipped.
    if (m_ultimo.elapsed() < kPasso) return true;
    m_ultimo.restart();
    if (!m_caixa && m_inicio.elapsed() >= kEspera) mostra();
    if (m_caixa) {
        if (total > 0) {
            m_caixa->setMaximum(int(qMin<qint64>(total, INT_MAX)));
            m_caixa->setValue(int(qMin(feitos, total)));
        } else {
            // With minimum and maximum both 0 the bar shows busy, for a total that is zero or
            // unknown.
            m_caixa->setMaximum(0);
        }
    }
    QApplication::processEvents(QEventLoop::AllEvents);
    return !m_cancelado;
}

}  // namespace qx
