#pragma once
// The borderless wait window shown during long operations (start-up, sending e-mail). It is shown without
// waiting and keeps itself drawn while the caller works.

#include <QTimer>
#include <QWidget>

namespace Ui {
class TfrmAguarde;
}

class TfrmAguarde : public QWidget {
    Q_OBJECT

public:
    explicit TfrmAguarde(QWidget* parent = nullptr);
    ~TfrmAguarde() override;

    // Sets the message, starts the timer, shows the window and paints it at once.
    void mostra(const QString& text);
    QString message() const;
    int progress() const;
    QTimer& timer() { return m_timer; }

public slots:
    // Every three seconds: repaint, let pending events run, advance the hidden progress bar.
    void tmrAguardeTimer();

private:
    Ui::TfrmAguarde* m_ui;
    QTimer m_timer;
};
