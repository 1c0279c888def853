/*
 * Runs the modal window that tests the scale's line. The constructor registers the window as the
 * devices' test log and connects its four buttons. The button handlers open, poll and close the
 * line, and they write status text and line warnings into the window's log. liberaLinha undoes the
 * registration. Both done and the destructor reach liberaLinha, and m_liberada makes the second
 * call return at once. abreTesteComunicacao wraps the whole run: it sets the caller's status text
 * before the window opens, and again through aoFechar when the window is released.
 */
#include "ticket/tfrmutitestecom.h"

#include "scale/dispositivosbalanca.h"
#include "ui_tfrmutitestecom.h"

using namespace qx;

TfrmUtiTesteCom::TfrmUtiTesteCom(DispositivosBalanca& d, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmUtiTesteCom>()), m_disp(d), m_dialogs(dialogs) {
    m_ui->setupUi(this);
    setFixedSize(440, 400);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint) |
                   Qt::WindowCloseButtonHint);
    // The devices now know a test is running and where to write; liberaLinha reverses this with
    // (false, nullptr).
    m_disp.setTesteCom(true, this);
    // Monitoring is switched on only for the scale component; in raw mode the component is left as
    // it is.
    if (!m_disp.linhaBruta()) m_disp.ACBrBAL1().setMonitorarBalanca(true);
    connect(m_ui->btnConectar, &QPushButton::clicked, this, &TfrmUtiTesteCom::btnConectarClick);
    connect(m_ui->btnDesconectar, &QPushButton::clicked, this, &TfrmUtiTesteCom::btnDesconectarClick);
    connect(m_ui->btnReceber, &QPushButton::clicked, this, &TfrmUtiTesteCom::btnReceberClick);
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &TfrmUtiTesteCom::btnFecharClick);
}

TfrmUtiTesteCom::~TfrmUtiTesteCom() { liberaLinha(); }

void TfrmUtiTesteCom::btnConectarClick() {
    m_ui->lblStatus->setText(QStringLiteral("Status: Conectando..."));
    // repaint draws "Conectando..." at once, because the event loop that would otherwise paint it
    // does not run again until this handler returns.
    m_ui->lblStatus->repaint();
    if (const Sucesso aberta = m_disp.abreLinha(); !aberta) {
        m_ui->lblStatus->setText(QStringLiteral("Status: Erro ao conectar"));
        m_dialogs.messageBox(QStringLiteral("Verifique configuração básica: ") + aberta.erro(),
                             MsgKind::Information, BtnOk);
        return;
    }
    const bool sucesso = m_disp.linhaAberta();
    m_ui->lblStatus->setText(sucesso ? QStringLiteral("Status: Conectado")
                                     : QStringLiteral("Status: Desconectado"));
    // Connect and Receive are always set opposite to each other, so a line that opened but reports
    // itself closed leaves Connect enabled.
    m_ui->btnConectar->setEnabled(!sucesso);
    m_ui->btnReceber->setEnabled(sucesso);
    m_ui->lblStatus->repaint();
    // Line settings the port refused go to the log, where the installer looks.
    for (const QString& a : m_disp.avisosLinha()) adiciona(a);
}

void TfrmUtiTesteCom::btnReceberClick() {
    if (m_disp.linhaBruta()) {  // the raw port reads by itself: opening it again restarts the frames
        m_disp.fechaLinha();
        (void)m_disp.abreLinha();  // a failure shows as frames that stop
        return;
    }
    TACBrBAL& bal = m_disp.ACBrBAL1();
    // Readings now go to this window's log, and to no weighing form.
    bal.setMemoTesteCom(this);
    bal.setFormPesagem(nullptr);
    (void)bal.SolicitarPeso(m_disp.settings().TempoIntervalo);  // a closed port reads nothing
}

void TfrmUtiTesteCom::btnDesconectarClick() {
    // The buttons return to their disconnected state before the line is closed.
    m_ui->lblStatus->setText(QStringLiteral("Status: Desconectado"));
    m_ui->btnConectar->setEnabled(true);
    m_ui->btnReceber->setEnabled(false);
    m_disp.fechaLinha();
}

void TfrmUtiTesteCom::btnFecharClick() {
    m_disp.fechaLinha();
    close();
}

void TfrmUtiTesteCom::liberaLinha() {
    // done and the destructor both call here, and only the first call runs the release steps.
    if (m_liberada) return;
    m_liberada = true;
    // The order matters: the line closes first, then the component and the devices forget this
    // window, and only then is the caller told.
    m_disp.fechaLinha();
    // The component must not keep a log that is about to be freed.
    if (m_disp.ACBrBAL1().MemoTesteCom() == this) m_disp.ACBrBAL1().setMemoTesteCom(nullptr);
    m_disp.setTesteCom(false, nullptr);
    // aoFechar is empty unless the caller has set it.
    if (aoFechar) aoFechar();
}

void TfrmUtiTesteCom::done(int r) {
    liberaLinha();  // Esc, the close box and "&Fechar" all end here
    QDialog::done(r);
}

void TfrmUtiTesteCom::limpa() { m_ui->memLog->clear(); }
void TfrmUtiTesteCom::adiciona(const QString& linha) { m_ui->memLog->appendPlainText(linha); }
void TfrmUtiTesteCom::repinta() { m_ui->memLog->repaint(); }

void abreTesteComunicacao(DispositivosBalanca& d, OperatorDialogs& dialogs, QWidget* parent,
                          const std::function<void(const QString&)>& status) {
    if (status) status(QStringLiteral("Testando comunicação."));
    TfrmUtiTesteCom frm(d, dialogs, parent);
    // The lambda holds status by reference. This is valid because frm is destroyed before this
    // function returns, so every call of aoFechar, through done or through the destructor, happens
    // while status still exists.
    frm.aoFechar = [&status] {
        if (status) status(QStringLiteral("Formulário Principal"));
    };
    frm.exec();
}
