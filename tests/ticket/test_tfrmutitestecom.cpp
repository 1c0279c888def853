// The communication test window: its log per model, on socat pseudo-terminal
// pairs with the simulated indicator answering on the far end.
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "data/seams/scripteddialogs.h"
#include "scale/dispositivosbalanca.h"
#include "tests/support/socatpar.h"
#include "ticket/tfrmutitestecom.h"
#include "ui_tfrmutitestecom.h"

using namespace qx;

namespace {

// Starts the simulator on one end of the pair with the row's protocol and a fixed script. The
// constructor waits up to 3 s for it to start and then up to 10 s for its first output. The
// destructor terminates it and kills it after 2 s, so the process also ends when a QVERIFY or
// QSKIP returns early.
struct Indicador {
    QProcess proc;
    Indicador(const QString& dispositivo, const QString& protocolo) {
        proc.start(QStringLiteral(QX_SCALE_SIM),
                   {QStringLiteral("--device"), dispositivo, QStringLiteral("--protocolo"), protocolo,
                    QStringLiteral("--script"), QStringLiteral("steady 1234 3600")});
        // Ready once the simulator has printed the line it holds open.
        if (proc.waitForStarted(3000)) proc.waitForReadyRead(10000);
    }
    ~Indicador() {
        proc.terminate();
        if (!proc.waitForFinished(2000)) proc.kill();
    }
};

// Only the model, the port and TempoIntervalo are set; every other setting keeps the ScaleSettings
// default.
ScaleSettings com(const QString& modelo, const QString& porta) {
    ScaleSettings s;
    s.Modelo = modeloBalancaDe(modelo);
    s.Porta = porta;
    s.TempoIntervalo = 1000;
    return s;
}

// Empty pieces are dropped, so a blank log gives an empty list and a trailing newline adds no
// entry.
QStringList linhasLog(TfrmUtiTesteCom& frm) {
    return frm.ui().memLog->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class TestTfrmUtiTesteCom : public QObject {
    Q_OBJECT
private slots:
    // Models 4 and 5 must log exactly one line after a receive, and models 0, 2 and 3 must log
    // nothing. Row 3 still runs a simulator with the jundiai protocol.
    void logPorModelo_data() {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("protocolo");
        QTest::addColumn<QString>("linha");  // "" = the log stays empty
        QTest::newRow("4 Jundiaí") << "4"
                                   << "jundiai"
                                   << "001234kg B/";
        QTest::newRow("5 Saturno") << "5"
                                   << "saturno" << QString::fromLatin1("\x02  0001234E");
        QTest::newRow("0 Toledo") << "0"
                                  << "toledo"
                                  << "";
        QTest::newRow("2 Digitron") << "2"
                                    << "digitron"
                                    << "";
        QTest::newRow("3 Sem Balança") << "3"
                                       << "jundiai"
                                       << "";
    }
    // Building the form must switch the test mode on and start monitoring before any button is
    // pressed. A successful connect must disable Conectar and enable Receber. The log is compared
    // only for the receive, and reject() must close the port, end the test mode and detach the log
    // memo.
    void logPorModelo() {
        QFETCH(QString, modelo);
        QFETCH(QString, protocolo);
        QFETCH(QString, linha);
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        Indicador ind(par.b, protocolo);
        DispositivosBalanca disp;
        QVERIFY(disp.configuraDispositivo(com(modelo, par.a)));
        ScriptedDialogs dialogs;
        TfrmUtiTesteCom frm(disp, dialogs);
        QVERIFY(disp.TesteComAtivo());
        QVERIFY(disp.ACBrBAL1().MonitorarBalanca());
        frm.btnConectarClick();
        QCOMPARE(frm.ui().lblStatus->text(), QStringLiteral("Status: Conectado"));
        QVERIFY(!frm.ui().btnConectar->isEnabled());
        QVERIFY(frm.ui().btnReceber->isEnabled());
        frm.ui().memLog->clear();  // refused line settings, if any
        frm.btnReceberClick();
        const QStringList l = linhasLog(frm);
        if (linha.isEmpty()) {
            QCOMPARE(l, QStringList());
        } else {
            QCOMPARE(l.size(), 1);
            // Both sides are trimmed, so only leading and trailing whitespace is ignored; the
            // interior of the line must match exactly.
            QCOMPARE(l[0].trimmed(), linha.trimmed());
        }
        frm.reject();  // Esc
        QVERIFY(!disp.ACBrBAL1().Aberta());
        QVERIFY(!disp.TesteComAtivo());
        QCOMPARE(disp.ACBrBAL1().MemoTesteCom(), nullptr);
    }

    // Model 7 runs against a simulator started with --periodo 300 and no --protocolo. After
    // receiving, the test polls until the log has at least three lines. Every line not starting
    // with "A porta" must be exactly the 16-character frame, so a line holding a partial frame or
    // two joined frames fails the size check.
    void toledo9091UmQuadroPorEvento() {
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        QProcess sim;
        sim.start(QStringLiteral(QX_SCALE_SIM),
                  {QStringLiteral("--device"), par.b, QStringLiteral("--periodo"), QStringLiteral("300"),
                   QStringLiteral("--script"), QStringLiteral("steady 1234 3600")});
        QVERIFY(sim.waitForStarted(3000));
        DispositivosBalanca disp;
        (void)disp.configuraDispositivo(com(QStringLiteral("7"), par.a));
        ScriptedDialogs dialogs;
        QString status;
        {
            TfrmUtiTesteCom frm(disp, dialogs);
            // status is read only after the form's block has ended, so closing the form must call
            // aoFechar by then.
            frm.aoFechar = [&status] { status = QStringLiteral("Formulário Principal"); };
            frm.btnConectarClick();
            QCOMPARE(frm.ui().lblStatus->text(), QStringLiteral("Status: Conectado"));
            frm.btnReceberClick();
            QTRY_VERIFY(linhasLog(frm).size() >= 3);
            for (const QString& l : linhasLog(frm)) {
                if (l.startsWith(QLatin1String("A porta"))) continue;
                QCOMPARE(l.size(), 16);
                QCOMPARE(l, QString::fromLatin1("\x02"
                                                "0q 001234000000"));
            }
            // Fechar must leave ComPort1 closed, which is checked while the form still exists.
            frm.btnFecharClick();
            QVERIFY(!disp.ComPort1().estaAberta());
        }
        QCOMPARE(status, QStringLiteral("Formulário Principal"));
        sim.terminate();
        sim.waitForFinished(2000);
    }

    // The port path does not exist, so no socat pair is needed. A failed connect shows exactly one
    // dialog, whose text starts with the configuration prefix. It also leaves Conectar enabled for
    // another try and Receber disabled.
    void erroAoConectar() {
        DispositivosBalanca disp;
        (void)disp.configuraDispositivo(com(QStringLiteral("4"), QStringLiteral("/dev/qx-nao-existe")));
        ScriptedDialogs dialogs;
        TfrmUtiTesteCom frm(disp, dialogs);
        frm.btnConectarClick();
        QCOMPARE(frm.ui().lblStatus->text(), QStringLiteral("Status: Erro ao conectar"));
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QVERIFY(dialogs.shown[0].text.startsWith(QStringLiteral("Verifique configuração básica: ")));
        QVERIFY(frm.ui().btnConectar->isEnabled());
        QVERIFY(!frm.ui().btnReceber->isEnabled());
    }
};

QTEST_MAIN(TestTfrmUtiTesteCom)
#include "test_tfrmutitestecom.moc"
