#pragma once
// The timed message: counts the seconds while a record or a key table stays locked and answers ok by
// itself once the limit has passed; the operator may give up with Cancel.

#include <QDialog>
#include <QTimer>

#include "data/seams/operatordialogs.h"

namespace Ui {
class TfrmeMessageTime;
}

class TeBitBtn;

class TfrmeMessageTime : public QDialog {
    Q_OBJECT

public:
    explicit TfrmeMessageTime(QWidget* parent = nullptr);
    ~TfrmeMessageTime() override;

    // Puts the texts in place and the limit; without Cancel only the confirm button remains, moved to
    // the middle of the lower panel.
    void configura(int limitSeconds, const QString& message, const QString& secondText, bool offerCancel);

    int elapsed() const { return m_elapsed; }
    int limit() const { return m_limit; }
    QTimer& timer() { return m_timer; }
    QString counterText() const;
    TeBitBtn* confirmButton() const;
    TeBitBtn* cancelButton() const;

    // BtnOk when confirmed or timed out, BtnCancel when cancelled.
    qx::MsgButton answer() const { return result() == QDialog::Accepted ? qx::BtnOk : qx::BtnCancel; }

    // The counter line for a number of seconds and a limit: "03 (05) segundos".
    static QString counterLine(int elapsed, int limit);

public slots:
    // One second has gone by.
    void tmrTempoTimer();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::TfrmeMessageTime* m_ui;
    QTimer m_timer;
    int m_elapsed = 0;
    int m_limit = 60;
};
