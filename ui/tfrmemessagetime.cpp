/*
 * Runs the timed lock-wait dialog: the timer started in the constructor ticks once a second, and
 * each tick rewrites the counter line and, once the elapsed seconds pass the limit, stops itself
 * and accepts the dialog. configura sets the texts and the limit (60 until it is called). Hiding
 * Cancel also turns off Esc and the window's close request, so the dialog then ends only by
 * Confirm or by the time running out.
 */
#include "ui/tfrmemessagetime.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "ui/tebitbtn2.h"
#include "ui_tfrmemessagetime.h"

TfrmeMessageTime::TfrmeMessageTime(QWidget* parent) : QDialog(parent), m_ui(new Ui::TfrmeMessageTime) {
    m_ui->setupUi(this);
    // A title bar without the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Confirm accepts through the button's modal result; Cancel rejects directly with done(), so
    // Esc blocking in reject() does not affect the Cancel button.
    m_ui->btnConfirma->setModalResult(QDialog::Accepted);
    connect(m_ui->btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TfrmeMessageTime::tmrTempoTimer);
    // Counting starts at construction, not when the dialog is shown, so time spent before exec()
    // already counts against the limit.
    m_timer.start();
}

TfrmeMessageTime::~TfrmeMessageTime() { delete m_ui; }

void TfrmeMessageTime::configura(int limitSeconds, const QString& message, const QString& secondText,
                                 bool offerCancel) {
    m_ui->lblMensagem->setText(message);
    m_ui->lblSegundoTexto->setText(secondText);
    m_limit = limitSeconds;
    if (!offerCancel) {
        m_ui->btnCancelar->hide();
        m_ui->btnConfirma->move(176, 18);
    }
}

// Each number is padded with zeros to at least two digits: elapsed 3 and limit 5 give "03 (05)
// segundos"; a value of 100 or more simply gets wider.
QString TfrmeMessageTime::counterLine(int elapsed, int limit) {
    return QStringLiteral("%1 (%2) segundos")
        .arg(elapsed, 2, 10, QLatin1Char('0'))
        .arg(limit, 2, 10, QLatin1Char('0'));
}

QString TfrmeMessageTime::counterText() const { return m_ui->lblContador->text(); }
TeBitBtn* TfrmeMessageTime::confirmButton() const { return m_ui->btnConfirma; }
TeBitBtn* TfrmeMessageTime::cancelButton() const { return m_ui->btnCancelar; }

void TfrmeMessageTime::tmrTempoTimer() {
    ++m_elapsed;
    m_ui->lblContador->setText(counterLine(m_elapsed, m_limit));
    // Strictly greater: with a limit of 5 the dialog accepts on the sixth tick, after the counter
    // has shown "06 (05) segundos".
    if (m_elapsed > m_limit) {
        m_timer.stop();
        done(QDialog::Accepted);  // as if confirmed: the caller tries again
    }
}

void TfrmeMessageTime::reject() {
    // Esc gives up only while Cancel is offered.
    if (!m_ui->btnCancelar->isHidden()) QDialog::reject();
}

void TfrmeMessageTime::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame geometry is used so the title bar is included when the dialog is centred on
        // the primary screen's free area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TfrmeMessageTime::closeEvent(QCloseEvent* event) {
    // No close box: the window ends by its buttons or by the time.
    if (m_ui->btnCancelar->isHidden())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
