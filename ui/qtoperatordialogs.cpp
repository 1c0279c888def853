/*
 * Shows each operator dialog as a modal window whose parent comes from boxParent(): the active
 * modal dialog first, then the active window unless it is the wait window, then the parent given
 * at construction. Message boxes return the button pressed. The input box returns no value on any
 * close but accept. The wait window is made by the first non-empty text and destroyed by an empty
 * one.
 */
#include "ui/qtoperatordialogs.h"

#include <QApplication>
#include <QWidget>

#include "ui/inputboxform.h"
#include "ui/messageboxform.h"
#include "ui/tfrmaguarde.h"
#include "ui/tfrmemessagetime.h"

namespace qx {

namespace {

// Restores the program's minimised windows and brings the program to the front.
void restoreApplication(QWidget* front) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isMinimized()) w->showNormal();
    if (front) {
        front->raise();
        front->activateWindow();
    }
}

}  // namespace

QtOperatorDialogs::QtOperatorDialogs(QWidget* parent) : m_parent(parent) {}

QtOperatorDialogs::~QtOperatorDialogs() = default;

QWidget* QtOperatorDialogs::boxParent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // The wait window is passed over, so boxes are never parented to it.
    if (QWidget* active = QApplication::activeWindow(); active && active != m_aguarde.get()) return active;
    return m_parent.data();
}

MsgButton QtOperatorDialogs::messageBox(const QString& text, MsgKind kind, MsgButtons buttons) {
    MessageBoxForm box(text, kind, buttons, MsgVocabulary::Standard, boxParent());
    box.exec();
    return box.answer();
}

MsgButton QtOperatorDialogs::mensagemDialogo(const QString& text, MsgKind kind, MsgButtons buttons) {
    QWidget* parent = boxParent();
    // MensagemDialogo first restores the minimised windows and raises the parent's top-level
    // window, then stays on top. This way it is seen even when the program was behind other
    // programs.
    restoreApplication(parent ? parent->window() : nullptr);
    MessageBoxForm box(text, kind, buttons, MsgVocabulary::Dialogo, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    return box.answer();
}

MsgButton QtOperatorDialogs::mensagemTempo(int limitSeconds, const QString& message,
                                           const QString& secondText, bool offerCancel) {
    TfrmeMessageTime frm(boxParent());
    // Each tick counts one second of limitSeconds, so with the default 1000 ms a limit of 10 lasts
    // about ten seconds.
    frm.timer().setInterval(m_tickMs);
    frm.configura(limitSeconds, message, secondText, offerCancel);
    frm.exec();
    return frm.answer();
}

std::optional<QString> QtOperatorDialogs::inputBox(const QString& title, const QString& prompt,
                                                   const QString& initial) {
    InputBoxForm box(title, prompt, initial, boxParent());
    // Esc, the close button or any rejection gives no value, which is not the same as an empty
    // text that was accepted.
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.text();
}

void QtOperatorDialogs::mostraAguarde(const QString& text) {
    if (text.isEmpty()) {
        m_aguarde.reset();  // closes it; its timer stops with it
        return;
    }
    // Later calls with text reuse the same window and only change what it says.
    if (!m_aguarde) m_aguarde = std::make_unique<TfrmAguarde>();
    m_aguarde->mostra(text);
}

}  // namespace qx
