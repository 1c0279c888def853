#include "ui/tfrmaguarde.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "ui/tebitbtn2.h"
#include "ui_tfrmaguarde.h"

TfrmAguarde::TfrmAguarde(QWidget* parent) : QWidget(parent), m_ui(new Ui::TfrmAguarde) {
    qx::initUiResources();
    m_ui->setupUi(this);
    // A top-level window without border that never takes the focus from the window the operator uses.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(627, 184);
    m_ui->lblVersao->setText(QStringLiteral("Versão: ") + QCoreApplication::applicationVersion());
    m_ui->lblVersao->hide();
    m_ui->pbProgresso->hide();
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, &TfrmAguarde::tmrAguardeTimer);
}

TfrmAguarde::~TfrmAguarde() { delete m_ui; }

void TfrmAguarde::mostra(const QString& text) {
    m_timer.start();
    m_ui->lblMensagem->setText(text);
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        show();
    }
    repaint();
}

QString TfrmAguarde::message() const { return m_ui->lblMensagem->text(); }
int TfrmAguarde::progress() const { return m_ui->pbProgresso->value(); }

void TfrmAguarde::tmrAguardeTimer() {
    m_timer.stop();
    repaint();
    // Only paint and timer work: the operator's keys and clicks wait for the caller to finish.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const int next = m_ui->pbProgresso->value() + 10;
    m_ui->pbProgresso->setValue(next >= 100 ? 0 : next);
    m_timer.start();
}
