// The settings window driven through its own widgets: every control and the key it writes, the presets,
// the model lines, the guards, the writing order, the layout keys by tax id, the e-mail text and the
// settings taking effect at once.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "app/configuracoesregras.h"
#include "app/inicializacao.h"
#include "app/tfrmconfiguracoes.h"
#include "data/caminhos.h"
#include "data/configuracao.h"
#include "data/inifile.h"
#include "data/seams/clock.h"
#include "data/seams/scripteddialogs.h"
#include "data/tdm.h"
#include "scale/dispositivosbalanca.h"
#include "tests/support/empresateste.h"
#include "ui_tfrmconfiguracoes.h"

using namespace qx;

namespace {

// Tests the settings window end to end through its own widgets. Janela assembles the pieces in
// order: a test company whose INI may get extra text, scripted dialogs, a fixed clock, a started
// data module, and then, through abre(), the window over them. The helpers escolhe and define
// change controls the way an operator would. Most tests then click Gravar and read the result back
// with noArquivo, from the INI file on disk rather than from memory. Some tests instead call the
// rule functions directly, or watch the data module, the scale device or the progress hook.
const QDateTime kAgora(QDate(2024, 3, 15), QTime(10, 11, 12));

// A started data module on a test company and the settings window over it.
struct Janela {
    EmpresaTeste empresa;
    ScriptedDialogs dialogs;
    FixedClock clock{kAgora};
    // Members are built in the order they are declared, so dialogs and clock must stay above dm,
    // which is constructed from both of them.
    TDM dm{dialogs, clock};
    // Passed to the window by address; aplicaNaHora reads its settings after a save to see that
    // the device picked up the new values.
    DispositivosBalanca balanca;
    // The window reads and writes the generator only through the two lambdas given in abre(),
    // which use this field. That lets geradorPorCnpj see what the window set when an entry was
    // chosen and again after a save.
    QString gerador = QStringLiteral("FAST");
    // Each call to abre() replaces the window held here, which destroys the previous one.
    // textoEmail relies on this to open a fresh window over the same module.
    std::unique_ptr<TfrmConfiguracoes> frm;

    // The extra INI text is written before the module starts, so the module and then the window
    // see those values. Messages shown during startup are cleared so that each test sees only the
    // window's own messages.
    explicit Janela(const QString& extraIni = {})
        : empresa(EmpresaTeste::SoErp, QStringLiteral("sis/FIRMA1")) {
        empresa.escreveIni(extraIni);
        Inicializacao(dm, nullptr).criaModuloDados(empresa.ini);
        dialogs.shown.clear();
    }
    // Call only after any changes to dm or gerador that the window should see when it opens, as
    // geradorPorCnpj does with EmpresaCNPJ.
    TfrmConfiguracoes& abre() {
        frm = std::make_unique<TfrmConfiguracoes>(ServicosConfiguracoes{
            dm, dialogs, &balanca, [this] { return gerador; }, [this](const QString& g) { gerador = g; }});
        frm->pausaVeiculo = 0;
        frm->show();
        return *frm;
    }
    Ui::TfrmConfiguracoes& ui() { return frm->ui(); }
    // Loads the company INI again on every call, so a check sees what Gravar actually wrote. A
    // load failure ends the whole run through qFatal instead of failing only the current test.
    QString noArquivo(const char* secao, const char* chave) const {
        IniFile ini;
        if (const auto lido = ini.load(empresa.ini); !lido) qFatal("%s", qPrintable(lido.erro()));
        return ini.readString(QLatin1String(secao), QLatin1String(chave));
    }
};

// Chooses an entry with the keyboard, as the operator does: the combo box signals the choice.
void escolhe(QComboBox* c, const QString& texto) {
    // Goes to the first entry with Home, then presses Down as many times as the target's index.
    // For target index 3: Home leaves index 0, so there are 3 Down presses. Key presses go through
    // the combo's own input handling, unlike setCurrentIndex.
    const int alvo = c->findText(texto);
    // When the text is missing, QVERIFY2 returns from this helper only. The failure is recorded,
    // but the caller carries on.
    QVERIFY2(alvo >= 0, qPrintable(texto));
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Home);
    const int passos = alvo - c->currentIndex();
    for (int i = 0; i < passos; ++i) QTest::keyClick(c, Qt::Key_Down);
}

// Sets any editing control of the window from a text.
void define(QWidget* w, const QString& valor) {
    // Editable combos, such as the device path, take typed text directly; fixed combos go through
    // escolhe. A spin box parses the text as an integer, and a check box is checked only for "1".
    // Any other widget type is left unchanged.
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setCurrentText(valor);
        else
            escolhe(c, valor);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(valor);
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setValue(valor.toInt());
    } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
        k->setChecked(valor == QLatin1String("1"));
    }
}

}  // namespace

class TestTfrmConfiguracoes : public QObject {
    Q_OBJECT

private slots:
    // Each row names a control by object name, the text given to define, the key as Section.Key,
    // and the exact string expected in the file. The shown text and the stored code often differ:
    // "1,5" is stored as "S1eMeio", "CDX" as "cdx", "Item" as "n".
    void controleEChave_data() {
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("chave");  // Section.Key
        QTest::addColumn<QString>("gravado");
        // The value goes through fromUtf8 because several entries carry accents ("Não",
        // "Automática", "Código"), and findText must match them exactly.
        auto r = [](const char* c, const char* v, const char* k, const QString& g) {
            QTest::addRow("%s=%s", c, v) << c << QString::fromUtf8(v) << k << g;
        };
        r("cboPorta", "COM3", "Comunicacao.Porta", "COM3");
        r("cboBaudRate", "19200", "Comunicacao.BaudRate", "19200");
        r("cboDataBits", "7", "Comunicacao.DataBits", "7");
        r("cboParidade", "pEven", "Comunicacao.Parity", "pEven");
        r("cboStopBits", "1,5", "Comunicacao.StopBits", "S1eMeio");
        r("cboStopBits", "2", "Comunicacao.StopBits", "S2");
        r("cboFluxo", "fcRTS_CTS", "Comunicacao.FlowControl", "fcRTS_CTS");
        r("cboDispositivo", "/dev/ttyUSB3", "Linux.COM1", "/dev/ttyUSB3");
        r("cboIndice", "CDX", "Apollo.Indice", "cdx");
        r("cboIndice", "NSX", "Apollo.Indice", "nsx");
        r("cboTipoImpressora", "Laser/Jato Tinta", "Balanca.TipoImp", "Laser");
        r("cboTabela", "Item", "Registro.Tabela", "n");
        r("cboTabela", "Tabela de Itens", "Registro.Tabela", "s");
        r("cboGerador", "Ticket Pesagem Cal", "Impressao.Gerador", "CAL");
        r("cboGerador", "Ticket Pesagem Cal - Matrical", "Impressao.Gerador", "PELTRAK");
        r("cboControleSilo", "Sim", "Balanca.ControleSilo", "S");
        r("cboOrdemCarregamento", "Sim", "Balanca.OrdemCarregamento", "S");
        r("cboFilaPesagem", "Não", "Balanca.FilaPesagem", "N");
        r("cboControleLote", "Sim", "Balanca.ControleLote", "S");
        r("cboPesagem", "Automática", "Balanca.PesagemAut", "A");
        r("cboPesagem", "Socket", "Balanca.PesagemAut", "S");
        r("cboModelo", "Digitron", "Balanca.Modelo", "2");
        r("cboModelo", "Toledo 9091", "Balanca.Modelo", "7");
        // Entry texts differ in spacing ("01-Segundo" and "07 - Segundos"), and escolhe needs the
        // exact text. The stored value is milliseconds: 7 seconds gives 7000.
        r("cboTempo", "01-Segundo", "Balanca.TempoIntervalo", "1000");
        r("cboTempo", "07 - Segundos", "Balanca.TempoIntervalo", "7000");
        r("cboOrdenacao", "Código", "Outros.OrdPesagem", "C");
        r("chkTaraFixa", "1", "Balanca.TaraFixa", "S");
        r("edtSmtp", "smtp.exemplo.com.br", "CONFIGMAIL.SMTP", "smtp.exemplo.com.br");
        r("spnPortaSmtp", "587", "CONFIGMAIL.PORTA", "587");
        r("edtLogin", "balanca@exemplo.com.br", "CONFIGMAIL.LOGIN", "balanca@exemplo.com.br");
        // The expected value is computed with the same embaralhaSenha, so the row checks that the
        // typed text goes through it before being written.
        r("edtSenha", "s3gr3do", "CONFIGMAIL.SENHA", embaralhaSenha(QStringLiteral("s3gr3do")));
        r("cboSSL", "SSv23", "CONFIGMAIL.SSL", "3");
        r("cboTLS", "Explicito", "CONFIGMAIL.TLS", "1");
        r("spnTimeout", "30", "CONFIGMAIL.TIMEOUT", "30");
        r("cboEmailPadrao", "Terra", "CONFIGMAIL.EMAILPADRAO", "5");
        r("chkEnviarEmailFornecedor", "1", "Outros.EnviarEmailTicketFornecedor", "S");
        r("chkExibirAbaTerminal", "1", "Outros.ExibirAbaTerminalConsulta", "S");
        r("chkBalancaNF", "1", "Balanca.BalancaNF", "S");
    }
    // Each row gets a fresh company, so a row sees only its own change on top of the defaults.
    void controleEChave() {
        QFETCH(QString, controle);
        QFETCH(QString, valor);
        QFETCH(QString, chave);
        QFETCH(QString, gravado);
        Janela j;
        j.abre();
        auto* w = j.frm->findChild<QWidget*>(controle);
        QVERIFY(w);
        define(w, valor);
        j.ui().btnGravar->click();
        // Gravar must accept the dialog; a refused save would leave a different result.
        QCOMPARE(j.frm->result(), int(QDialog::Accepted));
        // Every key in the table has exactly one dot: "CONFIGMAIL.SMTP" splits into the section
        // "CONFIGMAIL" and the key "SMTP".
        const QStringList k = chave.split(QLatin1Char('.'));
        QCOMPARE(j.noArquivo(qPrintable(k[0]), qPrintable(k[1])), gravado);
        // No control in the table may raise a message on a save. The dialog texts are joined with
        // '|' to show what appeared when this fails.
        QVERIFY2(j.dialogs.shown.empty(), qPrintable(j.dialogs.texts().join('|')));
    }

    // The window opens on what the data module holds.
    void abreComOsValoresDoModulo() {
        // Values are set in the INI before the module starts. They use CRLF line ends, as the
        // tests write them throughout.
        Janela j(
            QStringLiteral("[Balanca]\r\nModelo=7\r\nTempoIntervalo=3000\r\nTipoImp=Laser\r\n"
                           "[Comunicacao]\r\nPorta=COM2\r\nBaudRate=57600\r\nStopBits=S2\r\n"
                           "Parity=pEven\r\nDataBits=7\r\n[Linux]\r\nCOM2=/dev/ttyUSB9\r\n"
                           "[Outros]\r\nOrdPesagem=C\r\n"));
        // Set before abre(), because the window reads the generator only through the getter lambda
        // when it opens.
        j.gerador = QStringLiteral("DOLMIRA");
        j.abre();
        auto& u = j.ui();
        QCOMPARE(u.pgcConfiguracoes->currentWidget(), u.tabConfiguracoes);
        // The directory editor shows the company's data directory held by the module.
        QCOMPARE(u.edtDiretorio->text(), j.empresa.dados);
        QCOMPARE(u.cboModelo->currentText(), QStringLiteral("Toledo 9091"));
        // 3000 ms is shown as the entry "03 - Segundos".
        QCOMPARE(u.cboTempo->currentText(), QStringLiteral("03 - Segundos"));
        QCOMPARE(u.cboPorta->currentText(), QStringLiteral("COM2"));
        // The device path comes from the [Linux] key named after the current port: Porta=COM2
        // selects COM2=/dev/ttyUSB9.
        QCOMPARE(u.cboDispositivo->currentText(), QStringLiteral("/dev/ttyUSB9"));
        QCOMPARE(u.cboBaudRate->currentText(), QStringLiteral("57600"));
        QCOMPARE(u.cboStopBits->currentText(), QStringLiteral("2"));
        QCOMPARE(u.cboParidade->currentText(), QStringLiteral("pEven"));
        QCOMPARE(u.cboDataBits->currentText(), QStringLiteral("7"));
        QCOMPARE(u.cboTipoImpressora->currentText(), QStringLiteral("Laser/Jato Tinta"));
        // The INI holds no generator, so this index comes from the value returned by the getter.
        QCOMPARE(u.cboGerador->currentIndex(), 2);
        QCOMPARE(u.cboOrdenacao->currentText(), QStringLiteral("Código"));
        // The progress label and bar stay hidden until a rebuild is running.
        QVERIFY(u.lblProgresso->isHidden() && u.pbProgresso->isHidden());
        // A rate outside the list is kept as it was.
        u.btnGravar->click();
        // A save without touching anything writes 57600 back unchanged.
        QCOMPARE(j.noArquivo("Comunicacao", "BaudRate"), QStringLiteral("57600"));
    }

    // Model "7" writes the raw port's names (no flow control); the others the driver's.
    void vocabularioDaPorta_data() {
        // Both rows pick the same flow control. Only the model decides whether the file gets it or
        // "fcNone".
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("fluxo");
        QTest::newRow("driver") << "Toledo"
                                << "fcXON_XOFF";
        QTest::newRow("porta bruta") << "Toledo 9091"
                                     << "fcNone";
    }
    void vocabularioDaPorta() {
        QFETCH(QString, modelo);
        QFETCH(QString, fluxo);
        Janela j;
        j.abre();
        // The model is chosen first because choosing it can reset the serial line, as
        // linhaDoModelo shows. Choosing the flow afterwards puts fcXON_XOFF in the combo in both
        // rows, so any difference comes from the save.
        escolhe(j.ui().cboModelo, modelo);
        escolhe(j.ui().cboFluxo, QStringLiteral("fcXON_XOFF"));
        j.ui().btnGravar->click();
        QCOMPARE(j.noArquivo("Comunicacao", "FlowControl"), fluxo);
    }

    void linhaDoModelo_data() {
        // The "Digitron" row expects the values set before the choice, so that model leaves the
        // line alone.
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QStringList>("linha");  // baud, bits, parity, stop, flow
        QTest::newRow("Jundiaí") << "Jundiaí" << QStringList{"9600", "8", "pOdd", "2", "fcNone"};
        QTest::newRow("Saturno") << "Saturno" << QStringList{"4800", "8", "pNone", "2", "fcNone"};
        QTest::newRow("Toledo 9091") << "Toledo 9091" << QStringList{"4800", "7", "pEven", "2", "fcNone"};
        QTest::newRow("Digitron: sem mudança")
            << "Digitron" << QStringList{"110", "5", "pMark", "1,5", "fcRTS_CTS"};
    }
    void linhaDoModelo() {
        QFETCH(QString, modelo);
        QFETCH(QStringList, linha);
        Janela j;
        j.abre();
        auto& u = j.ui();
        // The list order matches the order of the "linha" column.
        const QList<QComboBox*> serial{u.cboBaudRate, u.cboDataBits, u.cboParidade, u.cboStopBits,
                                       u.cboFluxo};
        // The values are unusual on purpose: a combo still showing one of them proves the model
        // choice did not touch it.
        const QStringList antes{"110", "5", "pMark", "1,5", "fcRTS_CTS"};
        for (int i = 0; i < 5; ++i) escolhe(serial[i], antes[i]);
        // The model is chosen last, so any change to the five combos comes from this choice.
        escolhe(u.cboModelo, modelo);
        QStringList agora;
        for (QComboBox* c : serial) agora << c->currentText();
        QCOMPARE(agora, linha);
    }

    // Only Gmail uses port 465; every other preset uses 25. The "LocaWeb" row picks the entry
    // shown as "IPhotel / LocaWeb".
    void presetEmail_data() {
        QTest::addColumn<QString>("provedor");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("ssl");
        QTest::addColumn<QString>("tls");
        QTest::newRow("Gmail") << "Gmail" << 465 << "SSv3"
                               << "Implicito";
        QTest::newRow("Hotmail") << "Hotmail" << 25 << "SSv3"
                                 << "Requerido";
        QTest::newRow("Yahoo.com") << "Yahoo.com" << 25 << "Não Usa"
                                   << "Explicito";
        QTest::newRow("Velox") << "Velox" << 25 << "Não Usa"
                               << "Requerido";
        QTest::newRow("LocaWeb") << "IPhotel / LocaWeb" << 25 << "Não Usa"
                                 << "Não Suportado";
        QTest::newRow("Terra") << "Terra" << 25 << "SSv3"
                               << "Não Suportado";
        QTest::newRow("Yahoo.com.br") << "Yahoo.com.br" << 25 << "Não Usa"
                                      << "Explicito";
    }
    void presetEmail() {
        QFETCH(QString, provedor);
        QFETCH(int, porta);
        QFETCH(QString, ssl);
        QFETCH(QString, tls);
        Janela j;
        j.abre();
        auto& u = j.ui();
        // Starting on "Explicito" means the Yahoo rows, which also expect "Explicito", cannot tell
        // a kept value from a set one.
        escolhe(u.cboTLS, QStringLiteral("Explicito"));  // "unchanged" shows as this
        // Cleared first, so the prefix check below proves the preset filled the host.
        u.edtSmtp->clear();
        escolhe(u.cboEmailPadrao, provedor);
        // Choosing a provider alone is not expected to change anything; the preset is applied when
        // the button is clicked.
        u.btnConfiguracaoPadrao->click();
        QVERIFY(u.edtSmtp->text().startsWith(QLatin1String("smtp")));
        QCOMPARE(u.spnPortaSmtp->value(), porta);
        QCOMPARE(u.cboSSL->currentText(), ssl);
        QCOMPARE(u.cboTLS->currentText(), tls);
    }

    // With a plate in the queue the queue cannot be switched off; without one it can, and "Tara Fixa"
    // follows.
    void filaGuarda_data() {
        QTest::addColumn<bool>("placaNaFila");
        QTest::newRow("placa na fila") << true;
        QTest::newRow("fila vazia") << false;
    }
    // Each row starts with the queue on and fixed tare off. It then asks to switch the queue off
    // and checks the answer, the combo and the tare box.
    void filaGuarda() {
        QFETCH(bool, placaNaFila);
        Janela j(QStringLiteral("[Balanca]\r\nFilaPesagem=S\r\nTaraFixa=N\r\n"));
        if (placaNaFila) {
            // Adds one blank record to the queue table. Each step runs only if the one before
            // succeeded, so r carries the first error.
            DbfTable& fila = j.dm.tbFila;
            Sucesso r = fila.open();
            if (r) r = fila.append();
            if (r) r = fila.post();
            if (r) r = fila.commit();
            QVERIFY2(r, qPrintable(r.erro()));
            // Closed again, so the later check that the table is closed depends only on what the
            // window does.
            fila.close();
        }
        j.abre();
        auto& u = j.ui();
        QCOMPARE(u.cboFilaPesagem->currentText(), QStringLiteral("Sim"));
        QVERIFY(!u.chkTaraFixa->isChecked());
        escolhe(u.cboFilaPesagem, QStringLiteral("Não"));
        // In both rows the window leaves the queue table closed after checking it.
        QCOMPARE(j.dm.tbFila.isOpen(), false);
        if (placaNaFila) {
            // The refusal shows exactly one message and puts the combo back on "Sim". Fixed tare
            // stays off.
            QCOMPARE(j.dialogs.texts(),
                     QStringList{"Não é possível alterar, existe placa na fila de pesagem!"});
            QCOMPARE(u.cboFilaPesagem->currentText(), QStringLiteral("Sim"));
            QVERIFY(!u.chkTaraFixa->isChecked());
        } else {
            QVERIFY(j.dialogs.shown.empty());
            QCOMPARE(u.cboFilaPesagem->currentText(), QStringLiteral("Não"));
            // Once the queue is switched off, fixed tare is checked without any message.
            QVERIFY(u.chkTaraFixa->isChecked());
        }
    }

    // With BalancaNF=S, asking for Matricial gives one message and the type stays "Laser/Jato
    // Tinta". With N, the change goes through silently.
    void impressoraGuarda_data() {
        QTest::addColumn<QString>("balancaNF");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("mensagens");
        QTest::newRow("nota fiscal")
            << "S"
            << "Laser/Jato Tinta"
            << QStringList{"Não é possível configurar Relatório Matricial para esta Empresa"};
        QTest::newRow("sem nota") << "N"
                                  << "Matricial" << QStringList{};
    }
    void impressoraGuarda() {
        QFETCH(QString, balancaNF);
        QFETCH(QString, tipo);
        QFETCH(QStringList, mensagens);
        // %1 takes the row's S or N.
        Janela j(QStringLiteral("[Balanca]\r\nTipoImp=Laser\r\nBalancaNF=%1\r\n").arg(balancaNF));
        j.abre();
        escolhe(j.ui().cboTipoImpressora, QStringLiteral("Matricial"));
        QCOMPARE(j.ui().cboTipoImpressora->currentText(), tipo);
        QCOMPARE(j.dialogs.texts(), mensagens);
    }

    // Leaving the directory editor on a folder that does not exist brings the focus back to it.
    void diretorioInvalido() {
        Janela j;
        j.abre();
        // The window is made active and the test waits for it, so focus changes and the Tab key
        // act as they would for an operator.
        QApplication::setActiveWindow(j.frm.get());
        QVERIFY(QTest::qWaitForWindowActive(j.frm.get()));
        auto& u = j.ui();
        u.edtDiretorio->setFocus();
        // A path under the company base that was never created.
        u.edtDiretorio->setText(j.empresa.base.filePath(QStringLiteral("nao-existe")));
        QTest::keyClick(u.edtDiretorio, Qt::Key_Tab);
        QCOMPARE(j.dialogs.texts(), QStringList{"Diretório inválido."});
        // QTRY_VERIFY retries for a while, so the focus may return after the message rather than
        // at once.
        QTRY_VERIFY(u.edtDiretorio->hasFocus());
        // Cleared so the second half checks only what the valid directory produces.
        j.dialogs.shown.clear();
        u.edtDiretorio->setText(j.empresa.dados);
        QTest::keyClick(u.edtDiretorio, Qt::Key_Tab);
        QVERIFY(j.dialogs.shown.empty());
        // With an existing directory, Tab moves the focus on and no message appears.
        QVERIFY(!u.edtDiretorio->hasFocus());
    }

    void ordemDeGravacao() {
        // Calls the rules directly. With default values, 31 writes come out, and none of them is
        // in the Linux section.
        ValoresConfiguracao v;
        QStringList chaves;
        // Each entry is flattened to Section.Key, so the order and names are compared as one list.
        for (const Gravacao& g : gravacoes(v)) chaves << g.secao + QLatin1Char('.') + g.chave;
        QCOMPARE(chaves, (QStringList{"Apollo.BDNome",
                                      "Comunicacao.Porta",
                                      "Comunicacao.BaudRate",
                                      "Comunicacao.DataBits",
                                      "Comunicacao.Parity",
                                      "Comunicacao.StopBits",
                                      "Comunicacao.FlowControl",
                                      "Outros.OrdPesagem",
                                      "Outros.EnviarEmailTicketFornecedor",
                                      "Outros.ExibirAbaTerminalConsulta",
                                      "Balanca.BalancaNF",
                                      "Balanca.TipoImp",
                                      "Impressao.Gerador",
                                      "Registro.Tabela",
                                      "Apollo.Indice",
                                      "Balanca.Modelo",
                                      "Balanca.ControleSilo",
                                      "Balanca.OrdemCarregamento",
                                      "Balanca.FilaPesagem",
                                      "Balanca.ControleLote",
                                      "Balanca.PesagemAut",
                                      "Balanca.TempoIntervalo",
                                      "Balanca.TaraFixa",
                                      "CONFIGMAIL.SMTP",
                                      "CONFIGMAIL.PORTA",
                                      "CONFIGMAIL.LOGIN",
                                      "CONFIGMAIL.SSL",
                                      "CONFIGMAIL.TLS",
                                      "CONFIGMAIL.SENHA",
                                      "CONFIGMAIL.TIMEOUT",
                                      "CONFIGMAIL.EMAILPADRAO"}));
        // The device path of the chosen port follows the serial keys.
        v.portaLinux = QStringLiteral("COM2");
        // With a port name and a path set, a Linux entry keyed by the port name appears.
        v.caminhoLinux = QStringLiteral("/dev/ttyUSB0");
        const auto g = gravacoes(v);
        // Index 7 is right after Apollo.BDNome and the six Comunicacao keys: 1 + 6 = 7.
        QCOMPARE(g.at(7).secao + '.' + g.at(7).chave, QStringLiteral("Linux.COM2"));
    }

    // The columns are: the tax id; the entry chosen; the generator set at once on choosing; the
    // generator the program runs with after the save; and the value stored in the file. For some
    // tax ids, the value in use differs from the stored one. With the third tax id, for example,
    // the first entry stores FAST, while the program runs another generator.
    void geradorPorCnpj_data() {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("escolha");
        QTest::addColumn<QString>("aoEscolher");
        QTest::addColumn<QString>("emExecucao");
        QTest::addColumn<QString>("arquivo");
        const QString fast = "Fast Report/Matricial-Laser", cal = "Ticket Pesagem Cal",
                      mat = "Ticket Pesagem Cal - Matrical";
        QTest::newRow("fast") << "12.345.678/0001-90" << fast << "FAST"
                              << "FAST"
                              << "FAST";
        QTest::newRow("fast sandoveria") << "44.812.530/0001-72" << fast << "FAST"
                                         << "SANDOVERIA"
                                         << "FAST";
        QTest::newRow("cal") << "44.812.530/0001-72" << cal << "CAL"
                             << "CAL"
                             << "CAL";
        QTest::newRow("marvento") << "63.208.417/0001-55" << mat << "MARVENTO"
                                  << "MARVENTO"
                                  << "MARVENTO";
        QTest::newRow("dolmira") << "38.165.402/0001-93" << mat << "PELTRAK"
                                 << "DOLMIRA"
                                 << "PELTRAK";
        QTest::newRow("sandoveria") << "44.812.530/0001-72" << mat << "PELTRAK"
                                    << "SANDOVERIA"
                                    << "PELTRAK";
        QTest::newRow("peltrak") << "12.345.678/0001-90" << mat << "PELTRAK"
                                 << "PELTRAK"
                                 << "PELTRAK";
    }
    // The same tax id can lead to different generators depending on the entry chosen, as the three
    // rows with the third tax id show.
    void geradorPorCnpj() {
        QFETCH(QString, cnpj);
        QFETCH(QString, escolha);
        QFETCH(QString, aoEscolher);
        QFETCH(QString, emExecucao);
        QFETCH(QString, arquivo);
        Janela j;
        // Set on the module before abre(), so the window sees the tax id when the choice is made.
        j.dm.EmpresaCNPJ = cnpj;
        j.gerador = QStringLiteral("CAL");
        j.abre();
        // If the target entry is already showing, the test first moves to another entry. The
        // choice below is then a real change, so its handler runs.
        if (escolha == j.ui().cboGerador->currentText())
            escolhe(j.ui().cboGerador, QStringLiteral("Ticket Pesagem Cal - Matrical"));
        escolhe(j.ui().cboGerador, escolha);
        // Checked before the save: the setter lambda has already been called with this value.
        QCOMPARE(j.gerador, aoEscolher);
        j.ui().btnGravar->click();
        // The save can replace the value set at choice time with the one tied to the tax id.
        QCOMPARE(j.gerador, emExecucao);
        QCOMPARE(j.noArquivo("Impressao", "Gerador"), arquivo);
    }

    // The e-mail text goes to the company record only when it changed.
    void textoEmail() {
        Janela j;
        // An empty result is treated as the file not being found in the data directory.
        const QString dadossis = caminhos::procuraArquivo(j.empresa.dados, QStringLiteral("DADOSSIS.DBF"));
        QVERIFY(!dadossis.isEmpty());
        // Reads the raw bytes each time, so any rewrite that changes the file shows up.
        auto conteudo = [&] {
            QFile f(dadossis);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        const QByteArray antes = conteudo();
        j.abre();
        // The memo opens on the text the module holds.
        QCOMPARE(j.ui().memTextoEmail->toPlainText(), j.dm.BalTEma);
        j.ui().btnGravar->click();
        // A save with the text unchanged leaves the company file byte for byte the same.
        QCOMPARE(conteudo(), antes);
        // Opens a fresh window, so the memo starts again from the module's text.
        j.abre();
        j.ui().memTextoEmail->setPlainText(QStringLiteral("Segue o ticket de pesagem. Atenciosamente."));
        j.ui().btnGravar->click();
        QVERIFY(conteudo() != antes);
        QCOMPARE(j.dm.BalTEma, QStringLiteral("Segue o ticket de pesagem. Atenciosamente."));
        // leDadosSis reads the file again. The second comparison shows the text reached the file,
        // not just the module's field.
        QVERIFY(j.dm.leDadosSis());
        QCOMPARE(j.dm.BalTEma, QStringLiteral("Segue o ticket de pesagem. Atenciosamente."));
    }

    // A save takes effect in the running program: the data module's fields and the scale device.
    void aplicaNaHora() {
        Janela j;
        j.abre();
        auto& u = j.ui();
        // 6 seconds should reach the module as 6000 ms.
        escolhe(u.cboTempo, QStringLiteral("06 - Segundos"));
        escolhe(u.cboModelo, QStringLiteral("Toledo 9091"));
        escolhe(u.cboPorta, QStringLiteral("COM4"));
        // Typed into the editable combo for COM4. The device should map that port name to this
        // path.
        u.cboDispositivo->setCurrentText(QStringLiteral("/dev/ttyACM0"));
        escolhe(u.cboPesagem, QStringLiteral("Automática"));
        u.edtSmtp->setText(QStringLiteral("smtp.exemplo.com.br"));
        u.chkBalancaNF->setChecked(true);
        u.btnGravar->click();
        QCOMPARE(j.dm.TempoIntervalo, 6000);
        // The module holds the model as its stored code: "Toledo 9091" is "7".
        QCOMPARE(j.dm.Modelo, QStringLiteral("7"));
        QCOMPARE(j.dm.SmtpHost, QStringLiteral("smtp.exemplo.com.br"));
        QVERIFY(j.dm.BalancaNF);
        // The scale device gets the new model as its enum value, and the interval in milliseconds,
        // from the same save.
        QCOMPARE(j.balanca.settings().Modelo, ModeloBalanca::Toledo9091);
        QCOMPARE(j.balanca.settings().TempoIntervalo, 6000);
        QCOMPARE(j.balanca.settings().devicePath(QStringLiteral("COM4")), QStringLiteral("/dev/ttyACM0"));
    }

    // The device path shown follows the port name; each name keeps its own edit.
    void caminhoDaPorta() {
        Janela j(QStringLiteral("[Linux]\r\nCOM2=/dev/ttyUSB1\r\n"));
        j.abre();
        auto& u = j.ui();
        QCOMPARE(u.cboDispositivo->currentText(), QStringLiteral("/dev/ttyS0"));
        escolhe(u.cboPorta, QStringLiteral("COM2"));
        QCOMPARE(u.cboDispositivo->currentText(), QStringLiteral("/dev/ttyUSB1"));
        // An edit is kept for COM2 while another port is shown, and comes back when COM2 is chosen
        // again.
        u.cboDispositivo->setCurrentText(QStringLiteral("/dev/ttyUSB7"));
        escolhe(u.cboPorta, QStringLiteral("COM1"));
        QCOMPARE(u.cboDispositivo->currentText(), QStringLiteral("/dev/ttyS0"));
        escolhe(u.cboPorta, QStringLiteral("COM2"));
        QCOMPARE(u.cboDispositivo->currentText(), QStringLiteral("/dev/ttyUSB7"));
        u.btnGravar->click();
        // The save writes the edited path under the port name chosen last.
        QCOMPARE(j.noArquivo("Linux", "COM2"), QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(j.noArquivo("Comunicacao", "Porta"), QStringLiteral("COM2"));
    }

    // The rebuild shows each step and ends with the indexes in place and the ticket table open again.
    void reindexa() {
        Janela j;
        // Set before the window opens, so the rebuild works on the "cdx" kind of index files.
        j.dm.Indice = QStringLiteral("cdx");
        j.abre();
        // A first rebuild makes the vehicle's tag files; the second one replaces every file.
        j.ui().btnReindexar->click();
        QStringList textos;
        // The hook gets each step's text, the current value and the maximum. They are formatted as
        // "text value/max" so the whole sequence can be compared as one list.
        j.frm->aoProgredir = [&](const QString& t, int v, int m) {
            textos << QStringLiteral("%1 %2/%3").arg(t).arg(v).arg(m);
        };
        j.ui().btnReindexar->click();
        QVERIFY2(j.dialogs.shown.empty(), qPrintable(j.dialogs.texts().join('|')));
        // The maximum is the number of indexes in the table being rebuilt: 3 for the ticket table,
        // then 2 for the vehicle file. The run ends on "Processo Concluído!" at 2/2.
        QCOMPARE(textos, (QStringList{"Reindexando... 0/3", "Reindexando [peCodPes]... 1/3",
                                      "Deletando peDatPes 1/3", "Reindexando [peDatPes]... 2/3",
                                      "Deletando pePlaPes 2/3", "Reindexando [pePlaPes]... 3/3",
                                      "Reindexando Arquivo Veiculo... 0/2", "Deletando veCodVeic 0/2",
                                      "Reindexando [veCodVei]... 1/2", "Deletando VePlaVei 1/2",
                                      "Reindexando [vePlaVei]... 2/2", "Processo Concluído! 2/2"}));
        // The progress widgets are hidden again once the rebuild ends.
        QVERIFY(j.ui().lblProgresso->isHidden() && j.ui().pbProgresso->isHidden());
        QVERIFY(j.dm.procIndicesOk());
        // The ticket table is open again after the rebuild.
        QVERIFY(j.dm.tbPesagem.isOpen());
    }

    // Another station holding the ticket table: the engine's error is shown and the indexes stay.
    void reindexaSemExclusividade() {
        Janela j;
        // A separate program opens the ticket table and prints "aberta" once it holds it. The test
        // waits for that line before going on, so the rebuild surely runs while the table is held.
        const QString pesagem = caminhos::procuraArquivo(j.empresa.dados, QStringLiteral("PESAGEM.dbf"));
        QProcess outra;
        outra.start(QStringLiteral(QX_SEGURA_TABELA), {pesagem});
        QVERIFY(outra.waitForStarted(5000));
        QVERIFY(outra.waitForReadyRead(5000));
        QCOMPARE(outra.readLine().trimmed(), QByteArray("aberta"));
        // The index bytes are kept before the attempt, so the test can show the file was not
        // replaced.
        const QString indice = caminhos::procuraArquivo(j.empresa.dados, QStringLiteral("PEDATPES.cdx"));
        QFile f(indice);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray antes = f.readAll();
        f.close();
        j.abre();
        j.ui().btnReindexar->click();
        // Exactly one message. It must start with the engine's error for the ticket table.
        QCOMPARE(j.dialogs.shown.size(), size_t(1));
        QVERIFY2(j.dialogs.shown[0].text.startsWith(QStringLiteral("Erro ao reindexar PESAGEM.dbf")),
                 qPrintable(j.dialogs.shown[0].text));
        QVERIFY(j.dm.procIndicesOk());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), antes);
        // The holder is ended by closing its input. The test then expects a clean exit within 5
        // seconds.
        outra.closeWriteChannel();
        QVERIFY(outra.waitForFinished(5000));
        QCOMPARE(outra.exitCode(), 0);
    }

    // A rebuild failing half way (the second index cannot be written) keeps that index as it was and stops
    // there; the next start still finds every ticket index.
    void reindexaFalhaNoMeio() {
        Janela j;
        j.dm.Indice = QStringLiteral("cdx");
        const QString indice = caminhos::procuraArquivo(j.empresa.dados, QStringLiteral("PEDATPES.cdx"));
        QFile f(indice);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray antes = f.readAll();
        f.close();
        // Where the new file would be written, a folder: the write fails after the first index is done.
        QVERIFY(QDir().mkdir(indice + QStringLiteral(".new")));
        j.abre();
        QStringList textos;
        // Only the texts are recorded, so the last one shows where the rebuild stopped.
        j.frm->aoProgredir = [&](const QString& t, int, int) { textos << t; };
        j.ui().btnReindexar->click();
        QCOMPARE(j.dialogs.shown.size(), size_t(1));
        QVERIFY2(j.dialogs.shown[0].text.startsWith(QStringLiteral("Erro ao reindexar PESAGEM.dbf")),
                 qPrintable(j.dialogs.shown[0].text));
        // No step after the failing index reports progress.
        QCOMPARE(textos.last(), QStringLiteral("Reindexando [peDatPes]..."));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), antes);
        QVERIFY(j.dm.procIndicesOk());
        // The failure still leaves every ticket index usable and the ticket table open again.
        QVERIFY(j.dm.tbPesagem.isOpen());
    }

    // Escape rejects the dialog and calls aoFechar exactly once. Nothing is saved: Balanca.Modelo
    // keeps the "0" the test company's INI starts with.
    void fecharPeloEsc() {
        Janela j;
        j.abre();
        int fechou = 0;
        j.frm->aoFechar = [&] { ++fechou; };
        QTest::keyClick(j.frm.get(), Qt::Key_Escape);
        QCOMPARE(j.frm->result(), int(QDialog::Rejected));
        QCOMPARE(fechou, 1);
        QCOMPARE(j.noArquivo("Balanca", "Modelo"), QStringLiteral("0"));
    }
};

// Builds the application object the widgets need and runs every slot of the class.
QTEST_MAIN(TestTfrmConfiguracoes)
#include "test_tfrmconfiguracoes.moc"
