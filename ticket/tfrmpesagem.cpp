#include "ticket/tfrmpesagem.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QShortcut>

#include "scale/dispositivosbalanca.h"
#include "scale/protocolos.h"
#include "ui_tfrmpesagem.h"

using namespace qx;

TfrmPesagem::TfrmPesagem(DispositivosBalanca& d, OperatorDialogs& dialogs, QWidget* parent, FonteFila* fila)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmPesagem>()) {
    m_ui->setupUi(this);
    m_balanca = std::make_unique<BalancaPesagem>(d, *this, dialogs);
    m_balanca->setLocale(m_locale);
    m_balanca->setFonteFila(fila);

    // The terminal's editors take only digits and the comma.
    auto* soNumeros = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), this);
    m_ui->EdtTara->setValidator(soNumeros);
    m_ui->edtPesoBruto->setValidator(soNumeros);
    if (d.settings().ExibirAbaTerminalConsulta != QLatin1String("S"))
        m_ui->pgcPesagem->setTabVisible(m_ui->pgcPesagem->indexOf(m_ui->tsConsultaPesoAtual), false);

    connect(m_ui->cbbComboBPesagem, &QComboBox::activated, this,
            [this] { m_balanca->cbbComboBPesagemClick(); });
    m_ui->cbbComboBPesagem->installEventFilter(this);
    connect(m_ui->btnIncluir, &QPushButton::clicked, this, &TfrmPesagem::btnIncluirClick);
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::close);
    connect(m_ui->pgcPesagem, &QTabWidget::currentChanged, this, [this](int i) {
        if (m_ui->pgcPesagem->widget(i) == m_ui->tsConsultaPesoAtual)
            m_balanca->terminal().tsConsultaPesoAtualShow();
    });
    connect(m_ui->lstFila, &QListWidget::itemClicked, this, [this] { m_balanca->terminal().lstFilaClick(); });
    connect(m_ui->EdtTara, &QLineEdit::editingFinished, this, [this] { m_balanca->terminal().editorExit(); });
    connect(m_ui->edtPesoBruto, &QLineEdit::editingFinished, this,
            [this] { m_balanca->terminal().editorExit(); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { m_ui->pgcPesagem->setCurrentWidget(m_ui->tsPesagem); });
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(f9, &QShortcut::activated, this, [this] {
        const int i = m_ui->pgcPesagem->indexOf(m_ui->tsConsultaPesoAtual);
        if (m_ui->pgcPesagem->isTabVisible(i)) m_ui->pgcPesagem->setCurrentIndex(i);
    });

    m_balanca->FormCreate();
}

TfrmPesagem::~TfrmPesagem() { fecha(); }

void TfrmPesagem::fecha() {
    if (m_fechada) return;
    m_fechada = true;
    m_balanca->FormClose();
}

bool TfrmPesagem::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !m_fechada) m_balanca->FormActivate();
    return QDialog::event(e);
}

bool TfrmPesagem::eventFilter(QObject* obj, QEvent* e) {
    if (obj == m_ui->cbbComboBPesagem && e->type() == QEvent::FocusOut) m_balanca->cbbComboBPesagemExit();
    return QDialog::eventFilter(obj, e);
}

void TfrmPesagem::closeEvent(QCloseEvent* e) {
    fecha();
    QDialog::closeEvent(e);
}

void TfrmPesagem::done(int r) {
    fecha();
    QDialog::done(r);
}

void TfrmPesagem::btnIncluirClick() {
    m_balanca->novoTicket();
    m_ui->btnGravar->setEnabled(true);
}

double TfrmPesagem::numero(const QString& t) const {
    bool ok = false;
    const double v = m_locale.toDouble(t.trimmed(), &ok);
    return ok ? v : 0.0;
}

QString TfrmPesagem::texto(double v) const { return numeroLocal(v, m_locale); }

QString TfrmPesagem::pesoAtual() const { return m_ui->edtEdBPeso->text(); }
void TfrmPesagem::escrevePesoAtual(const QString& t) { m_ui->edtEdBPeso->setText(t); }
void TfrmPesagem::repintaPeso() { m_ui->edtEdBPeso->repaint(); }
double TfrmPesagem::valorTara() const { return numero(m_ui->EvNumEdTara->text()); }
void TfrmPesagem::setValorTara(double v) { m_ui->EvNumEdTara->setText(texto(v)); }
double TfrmPesagem::valorBruto() const { return numero(m_ui->EvNumEdPBruto->text()); }
void TfrmPesagem::setValorBruto(double v) { m_ui->EvNumEdPBruto->setText(texto(v)); }
void TfrmPesagem::setTextoBruto(const QString& t) { m_ui->EvNumEdPBruto->setText(t); }
void TfrmPesagem::setValorLiquido(double v) { m_ui->EvNumEdPLiq->setText(texto(v)); }
bool TfrmPesagem::brutoTemFoco() const { return m_ui->EvNumEdPBruto->hasFocus(); }
void TfrmPesagem::setTaraEditavel(bool e) { m_ui->EvNumEdTara->setReadOnly(!e); }
void TfrmPesagem::setTaraHabilitada(bool h) { m_ui->EvNumEdTara->setEnabled(h); }
void TfrmPesagem::setBrutoEditavel(bool e) { m_ui->EvNumEdPBruto->setReadOnly(!e); }
void TfrmPesagem::setBrutoHabilitado(bool h) { m_ui->EvNumEdPBruto->setEnabled(h); }
bool TfrmPesagem::gravarHabilitado() const { return m_ui->btnGravar->isEnabled(); }
bool TfrmPesagem::taraFixaMarcada() const { return m_ui->chkBitCheckBTaraFixa->isChecked(); }
int TfrmPesagem::seletor() const { return m_ui->cbbComboBPesagem->currentIndex(); }
void TfrmPesagem::setSeletor(int item) { m_ui->cbbComboBPesagem->setCurrentIndex(item); }

void TfrmPesagem::statusConexao(bool conectado) {
    m_ui->lblStatusBalanca->setStyleSheet(conectado ? QStringLiteral("background: green; border-radius: 8px;")
                                                    : QStringLiteral("background: red; border-radius: 8px;"));
    m_ui->lblStatusBalanca->repaint();
}

bool TfrmPesagem::terminalAtivo() const {
    return m_ui->pgcPesagem->currentWidget() == m_ui->tsConsultaPesoAtual;
}

QStringList TfrmPesagem::linhasFila() const {
    QStringList out;
    for (int i = 0; i < m_ui->lstFila->count(); ++i) out << m_ui->lstFila->item(i)->text();
    return out;
}
void TfrmPesagem::setLinhasFila(const QStringList& l) {
    m_ui->lstFila->clear();
    m_ui->lstFila->addItems(l);
}
void TfrmPesagem::selecionaLinhaFila(int l) { m_ui->lstFila->setCurrentRow(l); }
QString TfrmPesagem::linhaFilaSelecionada() const {
    const auto* it = m_ui->lstFila->currentItem();
    return it ? it->text() : QString();
}
void TfrmPesagem::setTerminalPesoAtual(const QString& t) { m_ui->edtPesoAtual->setText(t); }
void TfrmPesagem::setTipoCarga(const QString& t) { m_ui->lblTipoCarga->setText(t); }
double TfrmPesagem::terminalTara() const { return numero(m_ui->EdtTara->text()); }
void TfrmPesagem::setTerminalTara(double v) { m_ui->EdtTara->setText(texto(v)); }
double TfrmPesagem::terminalBruto() const { return numero(m_ui->edtPesoBruto->text()); }
void TfrmPesagem::setTerminalBruto(double v) { m_ui->edtPesoBruto->setText(texto(v)); }
void TfrmPesagem::setTerminalLiquido(double v) { m_ui->EdtPesoLiquido->setText(texto(v)); }
void TfrmPesagem::setTerminalTaraHabilitada(bool on) { m_ui->EdtTara->setEnabled(on); }
void TfrmPesagem::setTerminalBrutoHabilitado(bool on) { m_ui->edtPesoBruto->setEnabled(on); }
void TfrmPesagem::mostraExtenso(bool visivel, const QString& t) {
    m_ui->lblExtenso->setText(t);
    m_ui->lblExtenso->setVisible(visivel);
}
