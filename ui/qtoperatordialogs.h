#pragma once
// The operator dialogs with real windows: message boxes, the timed message, the input box and the wait
// window. The program creates one and passes it to the windows and services that talk to the operator.

#include <QPointer>
#include <memory>

#include "data/seams/operatordialogs.h"

class QWidget;
class TfrmAguarde;

namespace qx {

class QtOperatorDialogs : public OperatorDialogs {
public:
    // parent: the window the boxes belong to when no window of the program is active (may be null).
    explicit QtOperatorDialogs(QWidget* parent = nullptr);
    ~QtOperatorDialogs() override;
    QtOperatorDialogs(const QtOperatorDialogs&) = delete;
    QtOperatorDialogs& operator=(const QtOperatorDialogs&) = delete;

    MsgButton messageBox(const QString& text, MsgKind kind, MsgButtons buttons) override;
    MsgButton mensagemDialogo(const QString& text, MsgKind kind, MsgButtons buttons) override;
    MsgButton mensagemTempo(int limitSeconds, const QString& message, const QString& secondText,
                            bool offerCancel) override;
    std::optional<QString> inputBox(const QString& title, const QString& prompt,
                                    const QString& initial) override;
    void mostraAguarde(const QString& text) override;

    // The wait window while it is shown, else null.
    TfrmAguarde* aguarde() const { return m_aguarde.get(); }
    // The timed message counts one second per tick; tests shorten the tick.
    void setTimedMessageTick(int milliseconds) { m_tickMs = milliseconds; }

private:
    QWidget* boxParent() const;

    QPointer<QWidget> m_parent;
    std::unique_ptr<TfrmAguarde> m_aguarde;
    int m_tickMs = 1000;
};

}  // namespace qx
