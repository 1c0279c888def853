// The ticket window's first piece: its controls, the selector items, the
// window steps and a socket weight reaching the live-weight field.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTest>

#include "scale/dispositivosbalanca.h"
#include "tests/support/empresateste.h"
#include "tests/support/socatpar.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"

using namespace qx;

class TestTfrmPesagem : public QObject {
    Q_OBJECT
private slots:
    // Runs on devices with no settings. It checks the title, the read-only live weight, the four
    // selector items in order, the label of the fixed-tare box, and the terminal tab, which is
    // present but hidden.
    void controles() {
        DispositivosBalanca disp;
        ScriptedDialogs dialogs;
        EmpresaTeste e;
        QVERIFY(e.abre());
        TfrmPesagem frm(*e.dm, disp, dialogs);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Ticket de Pesagem"));
        QCOMPARE(frm.ui().edtEdBPeso->text(), QStringLiteral("0"));  // showing the last ticket clears it
        QVERIFY(frm.ui().edtEdBPeso->isReadOnly());
        QStringList itens;
        for (int i = 0; i < frm.ui().cbbComboBPesagem->count(); ++i)
            itens << frm.ui().cbbComboBPesagem->itemText(i);
        QCOMPARE(itens, (QStringList{"Desconectado", "Automática", "Manual", "Socket"}));
        QCOMPARE(frm.ui().chkBitCheckBTaraFixa->text(), QStringLiteral("Fixa"));
        const int t = frm.ui().pgcPesagem->indexOf(frm.ui().tsConsultaPesoAtual);
        QCOMPARE(frm.ui().pgcPesagem->tabText(t), QStringLiteral("Terminal Consulta (F9)"));
        QVERIFY(!frm.ui().pgcPesagem->isTabVisible(t));  // ExibirAbaTerminalConsulta "N"
        QCOMPARE(frm.ui().edtPesoAtual->text(), QStringLiteral("0"));
    }

    // Configures a model "7" automatic scale on a port that does not exist. The result of
    // configuraDispositivo is discarded; building the window then raises kMsgErroComunicacao once
    // and drops the scale to manual weighing.
    void criacaoAutomaticaSemPorta() {
        DispositivosBalanca disp;
        ScaleSettings s;
        s.Modelo = modeloBalancaDe(QStringLiteral("7"));
        s.PesagemAut = FormaPesagem::Automatica;
        s.Porta = QStringLiteral("/dev/qx-nao-existe");
        (void)disp.configuraDispositivo(s);
        ScriptedDialogs dialogs;
        EmpresaTeste e;
        QVERIFY(e.abre());
        TfrmPesagem frm(*e.dm, disp, dialogs);
        QCOMPARE(dialogs.texts(), QStringList{kMsgErroComunicacao});
        QCOMPARE(frm.balanca().FormaPesagem, FormaPesagem::Manual);
        frm.btnIncluirClick();  // a new ticket: the selector falls to "Manual"
        QCOMPARE(frm.ui().cbbComboBPesagem->currentText(), QStringLiteral("Manual"));
        QVERIFY(frm.ui().btnGravar->isEnabled());
    }

    // A socket scale with PortaSocket 0. The client connects to whatever porta() reports, so the
    // test needs no fixed port.
    void pesoPorSocketEnoBruto() {
        DispositivosBalanca disp;
        ScaleSettings s;
        s.Modelo = modeloBalancaDe(QStringLiteral("0"));
        s.PesagemAut = FormaPesagem::Socket;
        s.PortaSocket = 0;
        s.FilaPesagem = false;
        s.ExibirAbaTerminalConsulta = QStringLiteral("S");
        disp.setSettings(s);
        ScriptedDialogs dialogs;
        EmpresaTeste e;
        QVERIFY(e.abre());
        TfrmPesagem frm(*e.dm, disp, dialogs);
        // The server is active once the window is built, and it is no longer active after the
        // window closes (checked at the end).
        QVERIFY(disp.S_Server().ativo());
        frm.btnIncluirClick();
        QCOMPARE(frm.ui().cbbComboBPesagem->currentText(), QStringLiteral("Socket"));
        // With the tare fixed at 12000, an incoming weight fills the gross and the net. "45 210"
        // arrives as 45210, and 45210 − 12000 = 33210.
        frm.ui().chkBitCheckBTaraFixa->setChecked(true);
        frm.ui().EvNumEdTara->setText(QStringLiteral("12000"));
        QTcpSocket c;
        c.connectToHost(QHostAddress::LocalHost, disp.S_Server().porta());
        QVERIFY(c.waitForConnected(3000));
        c.write("45 210");
        QTRY_COMPARE(frm.ui().edtEdBPeso->text(), QStringLiteral("45210"));
        QCOMPARE(frm.ui().EvNumEdPBruto->text(), QStringLiteral("45210"));  // the automatic gross copy
        QCOMPARE(frm.ui().EvNumEdPLiq->text(), QStringLiteral("33210"));
        dialogs.answers.push_back(BtnYes);  // "cancelar a operação e fechar a pesagem?"
        frm.close();
        QVERIFY(!disp.S_Server().ativo());
    }

    // The label beside the live weight follows the indicator's status word; with a stable weight
    // required, "Gravar" on a weight that keeps moving is refused once the wait runs out.
    void estadoDoPeso() {
        // Needs a real serial link: the window reads end a of the socat pair, and the test writes
        // indicator frames to end b.
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        QVERIFY(par.abreB());
        DispositivosBalanca disp;
        ScaleSettings s;
        s.Modelo = modeloBalancaDe(QStringLiteral("7"));
        s.PesagemAut = FormaPesagem::Automatica;
        s.Porta = par.a;
        s.ExigirPesoEstavel = true;
        // A stable weight is required with a wait of 1, so the save is refused while the last
        // frame reported movement.
        s.EsperaPesoEstavel = 1;
        (void)disp.configuraDispositivo(s);
        ScriptedDialogs dialogs;
        EmpresaTeste e;
        QVERIFY(e.abre());
        TfrmPesagem frm(*e.dm, disp, dialogs);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QLabel* rotulo = frm.ui().lblEstadoPeso;
        QVERIFY(!rotulo->isVisible());  // nothing reported yet
        // The test expects this frame to show 12340 with the label "Em movimento".
        QVERIFY(
            par.escreveB(QByteArray("\x02"
                                    "0y 012340000000\r")));
        QTRY_COMPARE(frm.ui().edtEdBPeso->text(), QStringLiteral("12340"));
        QCOMPARE(rotulo->text(), QStringLiteral("Em movimento"));
        QVERIFY(rotulo->isVisible());

        // With a new ticket on the moving weight, Gravar is enabled, but the click is refused with
        // kMsgPeroNaoEstabilizou as the only dialog.
        frm.btnIncluirClick();
        QVERIFY(frm.ui().btnGravar->isEnabled());
        frm.btnGravarClick();
        QCOMPARE(dialogs.texts(), QStringList{kMsgPesoNaoEstabilizou});

        QVERIFY(
            par.escreveB(QByteArray("\x02"
                                    "0q 012360000000\r")));
        // The test expects this second frame to switch the label to "Estável", still visible.
        QTRY_COMPARE(rotulo->text(), QStringLiteral("Estável"));
        QVERIFY(rotulo->isVisible());

        // Disconnecting the scale hides the label again.
        frm.balanca().DesconectaBalanca();
        QVERIFY(!rotulo->isVisible());
    }
};

QTEST_MAIN(TestTfrmPesagem)
#include "test_tfrmpesagem.moc"
