/*
 * Edits the station settings. The combo boxes get their fixed choices, the check boxes, e-mail
 * text and serial device paths are read from Balanca.ini at construction, and every other control
 * is filled from the data module on the first show. Operator choices are caught through activated,
 * which programmatic index changes do not emit, so filling the controls never runs the checks
 * meant for the operator. m_caminhos keeps one device path per port name, and the device combo
 * shows and edits the entry of the port on screen.
 */
#include "app/tfrmconfiguracoes.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QSerialPortInfo>

#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "scale/scalesettings.h"
#include "ui_tfrmconfiguracoes.h"

using namespace qx;

namespace {

// Exact text match; a text missing from the list leaves the selection unchanged.
void selecionaTexto(QComboBox* c, const QString& texto) {
    const int i = c->findText(texto);
    if (i >= 0) c->setCurrentIndex(i);
}

}  // namespace

TfrmConfiguracoes::TfrmConfiguracoes(const ServicosConfiguracoes& servicos, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmConfiguracoes>()), m_s(servicos) {
    m_ui->setupUi(this);
    m_ui->lblProgresso->hide();
    m_ui->pbProgresso->hide();
    m_ui->pgcConfiguracoes->setCurrentWidget(m_ui->tabConfiguracoes);
    // Default folder dialog; it can be replaced after construction, since the button handler reads
    // it only when clicked.
    escolheDiretorio = [this](const QString& atual) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Diretório da Firma"), atual);
    };
    preencheListas();
    leArquivo();
    // Connected after the lists are filled: adding the ports changes cboPorta's current text,
    // which would otherwise run portaEscolhida before leArquivo has read the device paths.
    conecta();
    // Leaving the model goes to "Tempo :", then "Índice :", then "Tara Fixa".
    setTabOrder(m_ui->cboModelo, m_ui->cboTempo);
    setTabOrder(m_ui->cboTempo, m_ui->cboIndice);
    setTabOrder(m_ui->cboIndice, m_ui->chkTaraFixa);
}

TfrmConfiguracoes::~TfrmConfiguracoes() = default;

void TfrmConfiguracoes::preencheListas() {
    Ui::TfrmConfiguracoes& u = *m_ui;
    const std::pair<QComboBox*, QStringList> listas[] = {
        {u.cboPorta, escolhas::portas()},
        {u.cboBaudRate, escolhas::baudRates()},
        {u.cboDataBits, escolhas::dataBits()},
        {u.cboParidade, escolhas::paridades()},
        {u.cboStopBits, escolhas::stopBits()},
        {u.cboFluxo, escolhas::fluxos()},
        {u.cboIndice, escolhas::indices()},
        {u.cboTipoImpressora, escolhas::tiposImpressora()},
        {u.cboTabela, escolhas::tabelas()},
        {u.cboGerador, escolhas::geradores()},
        {u.cboControleSilo, escolhas::simNao()},
        {u.cboOrdemCarregamento, escolhas::simNao()},
        {u.cboFilaPesagem, escolhas::simNao()},
        {u.cboControleLote, escolhas::simNao()},
        {u.cboPesagem, escolhas::pesagens()},
        {u.cboModelo, escolhas::modelos()},
        {u.cboTempo, escolhas::tempos()},
        {u.cboOrdenacao, escolhas::ordenacoes()},
        {u.cboSSL, escolhas::ssl()},
        {u.cboTLS, escolhas::tls()},
        {u.cboEmailPadrao, escolhas::emailsPadrao()},
    };
    // Each combo's item order is the index this class reads and writes, e.g. index 0 of each
    // yes/no list means yes.
    for (const auto& [combo, itens] : listas) combo->addItems(itens);
    // The serial devices this machine reports, offered for the path of the chosen port name.
    QStringList dispositivos;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) dispositivos << p.systemLocation();
    dispositivos.sort();
    u.cboDispositivo->addItems(dispositivos);
}

// On creation: the three check boxes and the e-mail text.
void TfrmConfiguracoes::leArquivo() {
    IniFile& ini = m_s.dm.ini();
    // Only an exact "S" counts as checked; any other value, lower case "s" included, reads as
    // unchecked.
    auto marcado = [&](const char* sec, const char* key) {
        return ini.readString(QLatin1String(sec), QLatin1String(key)) == QLatin1String("S");
    };
    m_ui->chkEnviarEmailFornecedor->setChecked(marcado("Outros", "EnviarEmailTicketFornecedor"));
    m_ui->chkExibirAbaTerminal->setChecked(marcado("Outros", "ExibirAbaTerminalConsulta"));
    m_ui->chkBalancaNF->setChecked(marcado("Balanca", "BalancaNF"));
    const QString texto = ini.readString(QStringLiteral("Outros"), QStringLiteral("TextoEmailTicket"));
    if (!texto.trimmed().isEmpty()) m_ui->memTextoEmail->setPlainText(texto);
    m_ui->memTextoEmail->setPlainText(m_s.dm.BalTEma);
    // COM1 to COM8 come from the [Linux] section; a blank entry takes the ScaleSettings default,
    // so each of the eight names gets an entry.
    const ScaleSettings padrao;
    for (int i = 1; i <= 8; ++i) {
        const QString com = QStringLiteral("COM%1").arg(i);
        const QString caminho = ini.readString(QStringLiteral("Linux"), com).trimmed();
        m_caminhos[com] = caminho.isEmpty() ? padrao.PortasCOM.value(com) : caminho;
    }
}

// On the first activation: every other control from the data module's fields.
void TfrmConfiguracoes::preencheDoModulo() {
    TDM& dm = m_s.dm;
    Ui::TfrmConfiguracoes& u = *m_ui;
    u.edtDiretorio->setText(dm.DiretorioDados);
    const LinhaTela linha =
        linhaParaTela({dm.Porta, dm.BaudRate, dm.DataBits, dm.Parity, dm.StopBits, dm.FlowControl});
    selecionaTexto(u.cboPorta, linha.porta);
    // Called directly because selecionaTexto emits no change when the port was already current,
    // and the device combo must still show that port's path.
    portaEscolhida(u.cboPorta->currentText());
    // A rate of the file outside the list (57600) stays shown; saving leaves it unchanged.
    if (u.cboBaudRate->findText(linha.baud) < 0 && !linha.baud.isEmpty()) u.cboBaudRate->addItem(linha.baud);
    selecionaTexto(u.cboBaudRate, linha.baud);
    selecionaTexto(u.cboDataBits, linha.dataBits);
    selecionaTexto(u.cboParidade, linha.paridade);
    selecionaTexto(u.cboStopBits, linha.stopBits);
    selecionaTexto(u.cboFluxo, linha.fluxo);
    // Each two-way choice has one tested value and the other index as fallback, e.g. any index
    // name other than "cdx" shows index 0.
    u.cboIndice->setCurrentIndex(dm.Indice.compare(QLatin1String("cdx"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    u.cboTipoImpressora->setCurrentIndex(dm.TipoImp == QLatin1String("Matricial") ? 0 : 1);
    u.cboTabela->setCurrentIndex(dm.Tabela.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    u.cboGerador->setCurrentIndex(int(geradorDaChave(m_s.gerador ? m_s.gerador() : dm.Gerador)));
    u.cboControleSilo->setCurrentIndex(dm.ControleSilo ? 0 : 1);
    u.cboOrdemCarregamento->setCurrentIndex(dm.OrdemCarregamento ? 0 : 1);
    u.cboFilaPesagem->setCurrentIndex(dm.FilaPesagem ? 0 : 1);
    u.cboControleLote->setCurrentIndex(dm.ControleLote ? 0 : 1);
    // The first letter is looked up in "AMS": "M" gives 1, "S" gives 2, and a letter not found
    // also gives 1.
    const int pesagem = int(QStringLiteral("AMS").indexOf(dm.PesagemAut.trimmed().left(1)));
    u.cboPesagem->setCurrentIndex(pesagem >= 0 ? pesagem : 1);
    const int modelo = dm.Modelo.trimmed().toInt();
    u.cboModelo->setCurrentIndex(modelo >= 0 && modelo <= 7 ? modelo : 0);
    u.cboTempo->setCurrentIndex(posicaoDoTempo(dm.TempoIntervalo));
    u.cboOrdenacao->setCurrentIndex(dm.OrdPesagem == QLatin1String("A") ? 1 : 0);
    u.chkTaraFixa->setChecked(dm.TaraFixa);
    u.edtSmtp->setText(dm.SmtpHost);
    u.spnPortaSmtp->setValue(dm.SmtpPorta);
    u.edtLogin->setText(dm.SmtpLogin);
    u.edtSenha->setText(dm.SmtpSenha);
    // Stored numbers are clamped into the list, e.g. 5 with three items selects index 2.
    u.cboSSL->setCurrentIndex(qBound(0, dm.SmtpSSL, u.cboSSL->count() - 1));
    u.cboTLS->setCurrentIndex(qBound(0, dm.SmtpTLS, u.cboTLS->count() - 1));
    u.spnTimeout->setValue(dm.SmtpTimeout);
    u.cboEmailPadrao->setCurrentIndex(qBound(0, dm.EmailPadrao, u.cboEmailPadrao->count() - 1));
}

void TfrmConfiguracoes::conecta() {
    Ui::TfrmConfiguracoes& u = *m_ui;
    connect(u.btnGravar, &QPushButton::clicked, this, &TfrmConfiguracoes::btnGravarClick);
    connect(u.btnReindexar, &QPushButton::clicked, this, &TfrmConfiguracoes::btnReindexarClick);
    connect(u.btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(u.btnConfiguracaoPadrao, &QPushButton::clicked, this,
            &TfrmConfiguracoes::btnConfiguracaoPadraoClick);
    // activated fires only on a user's choice, so preencheDoModulo's index changes neither reapply
    // line presets nor show refusals.
    connect(u.cboModelo, &QComboBox::activated, this, &TfrmConfiguracoes::modeloEscolhido);
    connect(u.cboFilaPesagem, &QComboBox::activated, this, &TfrmConfiguracoes::filaEscolhida);
    connect(u.cboTipoImpressora, &QComboBox::activated, this, &TfrmConfiguracoes::tipoImpressoraEscolhido);
    connect(u.cboGerador, &QComboBox::activated, this, &TfrmConfiguracoes::geradorEscolhido);
    connect(u.cboPorta, &QComboBox::currentTextChanged, this, &TfrmConfiguracoes::portaEscolhida);
    connect(u.cboDispositivo, &QComboBox::currentTextChanged, this, &TfrmConfiguracoes::dispositivoEditado);
    connect(u.btnDiretorio, &QToolButton::clicked, this, [this] {
        const QString d = escolheDiretorio ? escolheDiretorio(m_ui->edtDiretorio->text()) : QString();
        if (!d.isEmpty()) m_ui->edtDiretorio->setText(QDir::toNativeSeparators(d));
        m_ui->edtDiretorio->setFocus();
    });
    // Only these three widgets are filtered, so the minus-key branch of eventFilter covers just
    // the two number fields.
    u.edtDiretorio->installEventFilter(this);
    // The two numeric fields of the e-mail page take no sign.
    u.spnPortaSmtp->installEventFilter(this);
    u.spnTimeout->installEventFilter(this);
}

bool TfrmConfiguracoes::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == m_ui->edtDiretorio) {
        if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_F8) {
            m_ui->btnDiretorio->click();
            return true;
        }
        // The flag stops a second check while the first one's error message moves the focus; a
        // hidden window checks nothing.
        if (ev->type() == QEvent::FocusOut && !m_verificandoDiretorio && isVisible()) {
            const auto motivo = static_cast<QFocusEvent*>(ev)->reason();
            // Closing the window or another window taking the focus is not leaving the editor.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) verificaDiretorio();
        }
    } else if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Minus) {
        // Swallowing the key keeps a negative sign out of the port and timeout fields.
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

// An empty or missing folder shows the error, brings the settings page to the front and returns
// the focus to the editor.
bool TfrmConfiguracoes::verificaDiretorio() {
    const QString dir = m_ui->edtDiretorio->text().trimmed();
    if (!dir.isEmpty() && QDir(dir).exists()) return true;
    m_verificandoDiretorio = true;
    m_s.dialogs.erro(QStringLiteral("Diretório inválido."));
    m_ui->pgcConfiguracoes->setCurrentWidget(m_ui->tabConfiguracoes);
    m_ui->edtDiretorio->setFocus();
    m_verificandoDiretorio = false;
    return false;
}

void TfrmConfiguracoes::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only the first show fills the controls, so showing the window again keeps unsaved edits; the
    // port combo takes the focus each time.
    if (m_primeiraAtivacao) {
        m_primeiraAtivacao = false;
        preencheDoModulo();
    }
    m_ui->cboPorta->setFocus();
}

void TfrmConfiguracoes::done(int r) {
    QDialog::done(r);
    if (aoFechar) aoFechar();
}

// ---- Choices ----------------------------------------------------------------------------

void TfrmConfiguracoes::modeloEscolhido(int modelo) {
    // A model without a line preset changes nothing; a preset value missing from its list leaves
    // that field as it is.
    const std::optional<LinhaModelo> l = linhaDoModelo(modelo);
    if (!l) return;
    selecionaTexto(m_ui->cboBaudRate, l->baud);
    selecionaTexto(m_ui->cboDataBits, l->dataBits);
    selecionaTexto(m_ui->cboParidade, l->paridade);
    selecionaTexto(m_ui->cboStopBits, l->stopBits);
    selecionaTexto(m_ui->cboFluxo, l->fluxo);
}

void TfrmConfiguracoes::filaEscolhida(int i) {
    DbfTable& fila = m_s.dm.tbFila;
    const bool aberta = fila.isOpen();
    // The queue table is opened if needed; a first record means a plate waits, and a table that
    // fails to open counts as empty.
    const bool temPlaca = (aberta || fila.open()) && fila.first() && !fila.eof();
    if (temPlaca) {
        // With a plate waiting the combo returns to index 0; the warning appears only when another
        // index was picked.
        if (i != 0)
            m_s.dialogs.atencao(QStringLiteral("Não é possível alterar, existe placa na fila de pesagem!"));
        m_ui->cboFilaPesagem->setCurrentIndex(0);
    }
    fila.close();
    // Index 1 (no queue) forces the fixed tare on.
    if (m_ui->cboFilaPesagem->currentIndex() == 1) m_ui->chkTaraFixa->setChecked(true);
}

void TfrmConfiguracoes::tipoImpressoraEscolhido(int i) {
    // Index 0 is the dot-matrix choice, which preencheDoModulo maps from "Matricial"; with the
    // data module's BalancaNF it is refused.
    if (i != 0 || !m_s.dm.BalancaNF) return;
    m_s.dialogs.atencao(QStringLiteral("Não é possível configurar Relatório Matricial para esta Empresa"));
    m_ui->cboTipoImpressora->setCurrentIndex(1);
}

void TfrmConfiguracoes::geradorEscolhido(int i) {
    // Nothing happens without setGerador; the company CNPJ goes to geradorAoEscolher with the
    // choice.
    if (m_s.setGerador) m_s.setGerador(geradorAoEscolher(Gerador(i), m_s.dm.EmpresaCNPJ));
}

void TfrmConfiguracoes::portaEscolhida(const QString& porta) {
    m_portaMostrada = porta;
    // Blocked so that showing the stored path does not reach dispositivoEditado and store it back
    // under the port.
    const QSignalBlocker bloqueio(m_ui->cboDispositivo);
    m_ui->cboDispositivo->setCurrentText(m_caminhos.value(porta));
}

void TfrmConfiguracoes::dispositivoEditado(const QString& caminho) {
    if (!m_portaMostrada.isEmpty()) m_caminhos[m_portaMostrada] = caminho.trimmed();
}

void TfrmConfiguracoes::btnConfiguracaoPadraoClick() {
    // The preset fills server, port and SSL; TLS changes only when the preset has one.
    const PresetEmail p = presetEmail(m_ui->cboEmailPadrao->currentIndex());
    m_ui->edtSmtp->setText(p.servidor);
    m_ui->spnPortaSmtp->setValue(p.porta);
    m_ui->cboSSL->setCurrentIndex(p.ssl);
    if (p.tls) m_ui->cboTLS->setCurrentIndex(*p.tls);
}

// ---- Saving -------------------------------------------------------------------------------

ValoresConfiguracao TfrmConfiguracoes::valores() const {
    const Ui::TfrmConfiguracoes& u = *m_ui;
    const TDM& dm = m_s.dm;
    ValoresConfiguracao v;
    v.diretorio = u.edtDiretorio->text().trimmed();
    v.modelo = QString::number(u.cboModelo->currentIndex());
    const LinhaTela tela{u.cboPorta->currentText(),    u.cboBaudRate->currentText(),
                         u.cboDataBits->currentText(), u.cboParidade->currentText(),
                         u.cboStopBits->currentText(), u.cboFluxo->currentText()};
    // Built from the screen, from whether the chosen model's profile has estrada PortaBruta, and
    // from the data module's current line values.
    v.linha =
        linhaParaArquivo(tela, perfilModelo(modeloBalancaDe(v.modelo)).estrada == EstradaPeso::PortaBruta,
                         {dm.Porta, dm.BaudRate, dm.DataBits, dm.Parity, dm.StopBits, dm.FlowControl});
    v.portaLinux = tela.porta;
    v.caminhoLinux = m_caminhos.value(tela.porta);
    v.ordPesagem = u.cboOrdenacao->currentIndex() == 1 ? QStringLiteral("A") : QStringLiteral("C");
    v.enviarEmailFornecedor = u.chkEnviarEmailFornecedor->isChecked();
    v.exibirAbaTerminal = u.chkExibirAbaTerminal->isChecked();
    v.balancaNF = u.chkBalancaNF->isChecked();
    v.laser = u.cboTipoImpressora->currentIndex() != 0;
    v.geradorArquivo = geradorNoArquivo(Gerador(u.cboGerador->currentIndex()), dm.EmpresaCNPJ);
    // Saved values mirror preencheDoModulo's reading: cboTabela index 0 writes "s", cboIndice
    // index 1 writes "cdx", and index 0 of each yes/no combo writes true.
    v.tabela = u.cboTabela->currentIndex() == 0 ? QStringLiteral("s") : QStringLiteral("n");
    v.indice = u.cboIndice->currentIndex() == 1 ? QStringLiteral("cdx") : QStringLiteral("nsx");
    v.controleSilo = u.cboControleSilo->currentIndex() == 0;
    v.ordemCarregamento = u.cboOrdemCarregamento->currentIndex() == 0;
    v.filaPesagem = u.cboFilaPesagem->currentIndex() == 0;
    v.controleLote = u.cboControleLote->currentIndex() == 0;
    // Clamping to 0..2 means an empty combo (index -1) still yields "A".
    v.pesagemAut = QStringLiteral("AMS").at(qBound(0, u.cboPesagem->currentIndex(), 2));
    v.tempoIntervalo = tempoDaPosicao(u.cboTempo->currentIndex());
    v.taraFixa = u.chkTaraFixa->isChecked();
    v.smtp = u.edtSmtp->text();
    v.portaSmtp = u.spnPortaSmtp->value();
    v.login = u.edtLogin->text();
    v.senha = u.edtSenha->text();
    v.ssl = u.cboSSL->currentIndex();
    v.tls = u.cboTLS->currentIndex();
    v.timeout = u.spnTimeout->value();
    v.emailPadrao = u.cboEmailPadrao->currentIndex();
    return v;
}
