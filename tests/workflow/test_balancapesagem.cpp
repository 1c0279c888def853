// The ticket window's side of the roads: MostraPeso, the automatic gross copy,
// the selector, connect/disconnect, window steps, the raw road on a socat
// pseudo-terminal pair and the library road on the simulating library.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "data/seams/scripteddialogs.h"
#include "painelfalso.h"
#include "scale/dispositivosbalanca.h"
#include "tests/support/socatpar.h"
#include "workflow/balancapesagem.h"

using namespace qx;

namespace {

// Bundles a device set, one fake panel serving as both weight and terminal view, and scripted
// dialogs. The road is held by pointer so it can be built after configuraDispositivo. Being the
// last member, it is destroyed before the members it refers to.
struct Janela {
    DispositivosBalanca disp;
    PainelFalso painel;
    ScriptedDialogs dialogs;
    std::unique_ptr<BalancaPesagem> road;
    explicit Janela(const ScaleSettings& s) {
        (void)disp.configuraDispositivo(s);
        road = std::make_unique<BalancaPesagem>(disp, painel, painel, dialogs);
        // With this locale the road writes decimals with a comma, as the "15230,5" reading below
        // expects.
        road->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
};

// Builds settings from a model code and a weighing-form code. The tests expect serial opens
// through COM1's mapped device to fail. The library path comes from the build-time QX_PESOSATURNO.
ScaleSettings com(const QString& modelo, const QString& forma,
                  const QString& porta = QStringLiteral("COM1")) {
    ScaleSettings s;
    s.Modelo = modeloBalancaDe(modelo);
    s.PesagemAut = formaPesagemDe(forma);
    s.Porta = porta;
    // The queue is off unless a test turns it on, as the "fila" row of copiaBruto does.
    s.FilaPesagem = false;
    s.BibliotecaSaturno = QStringLiteral(QX_PESOSATURNO);
    s.PortasCOM[QStringLiteral("COM1")] = QStringLiteral("/dev/qx-nao-existe");
    return s;
}

// Reads the simulating library's call log, one call per line. A missing file gives an empty list,
// which is how tests see that the library was never called.
QStringList chamadas(const QString& log) {
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class TestBalancaPesagem : public QObject {
    Q_OBJECT
private slots:
    // Clears the simulator's environment switches before each test. Otherwise weights, open/close
    // results or a log path set by one test would reach the next.
    void init() {
        qunsetenv("PESOSATURNO_PESOS");
        qunsetenv("PESOSATURNO_ABRE");
        qunsetenv("PESOSATURNO_FECHA");
        qunsetenv("PESOSATURNO_LOG");
    }

    // Net is the reading minus the tare: 45210 - 12000 = 33210. With tare 0 the net stays 0 under
    // form M. An empty reading shows as "0".
    void mostraPesoLiquido() {
        Janela j(com("0", "M"));
        j.road->MostraPeso(QStringLiteral("1234"));
        QCOMPARE(j.painel.peso, QStringLiteral("1234"));
        QCOMPARE(j.painel.liquido, 0.0);
        j.painel.tara = 12000;
        j.road->MostraPeso(QStringLiteral("45210"));
        QCOMPARE(j.painel.liquido, 33210.0);
        QCOMPARE(j.painel.bruto, 0.0);  // the gross editor stays empty
        j.road->MostraPeso(QString());
        QCOMPARE(j.painel.peso, QStringLiteral("0"));
        // Three MostraPeso calls must cause at least three repaints.
        QVERIFY(j.painel.repinturas >= 3);
    }

    // Each row removes one condition of the automatic gross copy. The copy is expected only when
    // all conditions hold, or under the Socket form with the Socket selector.
    void copiaBruto_data() {
        QTest::addColumn<QString>("falta");
        QTest::addColumn<bool>("copia");
        QTest::newRow("tudo") << "" << true;
        QTest::newRow("sem ticket") << "gravar" << false;
        QTest::newRow("bruto com foco") << "foco" << false;
        QTest::newRow("forma manual") << "forma" << false;
        QTest::newRow("Fixa desmarcada") << "fixa" << false;
        QTest::newRow("fila em uso") << "fila" << false;
        QTest::newRow("seletor Manual") << "seletor" << false;
        QTest::newRow("Socket") << "socket" << true;
    }
    void copiaBruto() {
        QFETCH(QString, falta);
        QFETCH(bool, copia);
        ScaleSettings s = com("0", "A");
        s.FilaPesagem = falta == QLatin1String("fila");
        Janela j(s);
        j.road->FormaPesagem =
            falta == QLatin1String("forma") ? FormaPesagem::Manual : FormaPesagem::Automatica;
        if (falta == QLatin1String("socket")) j.road->FormaPesagem = FormaPesagem::Socket;
        j.painel.gravar = falta != QLatin1String("gravar");
        j.painel.focoBruto = falta == QLatin1String("foco");
        j.painel.fixa = falta != QLatin1String("fixa");
        // The selector follows the row: Manual for "seletor", Socket for "socket", Automatica
        // otherwise.
        j.painel.item = falta == QLatin1String("seletor")  ? SelManual
                        : falta == QLatin1String("socket") ? SelSocket
                                                           : SelAutomatica;
        j.road->MostraPeso(QStringLiteral("30000"));
        QCOMPARE(j.painel.copiasBruto > 0, copia);
        if (copia) {
            QCOMPARE(j.painel.textoBruto, QStringLiteral("30000"));
            // The fake panel parses the copied text, so bruto 30000.0 confirms that the road sent
            // "30000".
            QCOMPARE(j.painel.bruto, 30000.0);
        } else {
            QCOMPARE(j.painel.bruto, 0.0);
        }
    }

    // Choosing Manual switches the form to Manual, resets the live weight to "0", and makes both
    // tare and gross editable and enabled.
    void seletorManualEAutomatica() {
        Janela j(com("0", "M"));
        j.painel.gravar = true;
        j.painel.item = SelManual;
        j.road->FormaPesagem = FormaPesagem::Automatica;
        j.painel.peso = QStringLiteral("500");
        j.road->cbbComboBPesagemClick();
        QCOMPARE(j.road->FormaPesagem, FormaPesagem::Manual);
        QCOMPARE(j.painel.peso, QStringLiteral("0"));
        QVERIFY(j.painel.taraEditavel && j.painel.taraHabilitada && j.painel.brutoEditavel &&
                j.painel.brutoHabilitado);

        // "Desconectado" keeps the form.
        j.painel.item = SelDesconectado;
        j.road->cbbComboBPesagemClick();
        QCOMPARE(j.road->FormaPesagem, FormaPesagem::Manual);

        // Leaving on "Manual": tare read-only exactly when "Fixa" is checked.
        j.painel.item = SelManual;
        j.painel.fixa = true;
        j.painel.taraEditavel = true;
        // On exit with Manual selected, the tare becomes read-only only while Fixa is checked.
        // Unchecked, it is editable and enabled again, while the gross stays editable either way.
        j.road->cbbComboBPesagemExit();
        QVERIFY(!j.painel.taraEditavel);
        QVERIFY(j.painel.brutoEditavel && j.painel.brutoHabilitado);
        j.painel.fixa = false;
        j.painel.taraHabilitada = false;
        j.road->cbbComboBPesagemExit();
        QVERIFY(j.painel.taraEditavel && j.painel.taraHabilitada);
    }

    // Model 9 is the only row where a failed connection shows no message and leaves the selector
    // alone.
    void garanteConexaoFalhaMostraMensagem_data() {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<bool>("mensagem");
        QTest::newRow("Toledo 9091") << "7" << true;
        QTest::newRow("Jundiaí") << "4" << true;
        QTest::newRow("Saturno DLL em COM5") << "6" << true;
        QTest::newRow("modelo 9") << "9" << false;
    }
    void garanteConexaoFalhaMostraMensagem() {
        QFETCH(QString, modelo);
        QFETCH(bool, mensagem);
        Janela j(
            com(modelo, "A", modelo == QLatin1String("6") ? QStringLiteral("COM5") : QStringLiteral("COM1")));
        j.road->FormaPesagem = FormaPesagem::Automatica;
        j.painel.item = SelAutomatica;
        j.road->cbbComboBPesagemClick();
        QCOMPARE(j.dialogs.texts().contains(kMsgPortaDesconectada), mensagem);
        // Moving the selector through Desconectado to Manual and unlocking the editors changes the
        // panel, not FormaPesagem.
        QCOMPARE(j.road->FormaPesagem, FormaPesagem::Automatica);  // left as it was
        if (modelo == QLatin1String("9")) return;
        QCOMPARE(j.painel.item, int(SelManual));
        QVERIFY(j.painel.historicoSeletor.contains(SelDesconectado));
        QVERIFY(j.painel.taraEditavel && j.painel.brutoEditavel);
    }

    void criacaoAutomaticaFalhaVaiParaManual_data() {
        QTest::addColumn<QString>("modelo");
        QTest::newRow("7") << "7";
        QTest::newRow("0") << "0";
        QTest::newRow("6 COM5") << "6";
    }
    // When creation uses the automatic form but cannot connect, the window shows one communication
    // error and falls back to Manual. No port, driver or library timer is left open or running.
    void criacaoAutomaticaFalhaVaiParaManual() {
        QFETCH(QString, modelo);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("chamadas.txt"));
        qputenv("PESOSATURNO_LOG", log.toLocal8Bit());
        Janela j(
            com(modelo, "A", modelo == QLatin1String("6") ? QStringLiteral("COM5") : QStringLiteral("COM1")));
        j.road->FormCreate();
        QCOMPARE(j.dialogs.texts(), QStringList{kMsgErroComunicacao});
        QCOMPARE(j.road->FormaPesagem, FormaPesagem::Manual);
        QCOMPARE(j.road->BalancaConectada, 0);
        QVERIFY(!j.road->tmSaturno().isActive());
        QVERIFY(!j.disp.ComPort1().estaAberta());
        QVERIFY(!j.disp.ACBrBAL1().Aberta());
        QCOMPARE(chamadas(log), QStringList());  // COM5: the library is never called
    }

    // The light beside "Peso:" follows each connection attempt on every road,
    // also where the window's creation or activation connects without ConectaBalanca.
    void luzConexao_data() {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("forma");
        QTest::addColumn<QString>("porta");
        QTest::addColumn<int>("luz");
        QTest::newRow("Socket") << "0"
                                << "S"
                                << "COM1" << 1;
        QTest::newRow("Saturno DLL em COM2") << "6"
                                             << "A"
                                             << "COM2" << 1;
        QTest::newRow("Saturno DLL em COM5") << "6"
                                             << "A"
                                             << "COM5" << -1;
        QTest::newRow("Toledo 9091 sem porta") << "7"
                                               << "A"
                                               << "COM1" << -1;
        QTest::newRow("driver sem porta") << "0"
                                          << "A"
                                          << "COM1" << -1;
    }
    void luzConexao() {
        QFETCH(QString, modelo);
        QFETCH(QString, forma);
        QFETCH(QString, porta);
        QFETCH(int, luz);
        ScaleSettings s = com(modelo, forma, porta);
        s.PortaSocket = 0;  // any free port
        Janela j(s);
        j.road->FormCreate();
        QCOMPARE(j.painel.luz, luz);
        j.painel.luz = 0;
        j.road->FormActivate();
        // Only the Socket row is checked after activation.
        if (forma == QLatin1String("S")) QCOMPARE(j.painel.luz, 1);
        j.painel.luz = 0;
        j.road->ConectaBalanca();
        // The light is checked here only if creation kept an automatic form. A failed creation has
        // already switched to Manual.
        if (j.road->FormaPesagem != FormaPesagem::Manual) QCOMPARE(j.painel.luz, luz);
        j.road->FormClose();
    }

    // The simulator returns the PESOSATURNO_PESOS values in turn, one per timer tick. 15230.5
    // shows as "15230,5", and -9997 leaves the previous value on screen. COM2 becomes library port
    // 2, and each logged call carries that number.
    void bibliotecaPortaCom2() {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("chamadas.txt"));
        qputenv("PESOSATURNO_LOG", log.toLocal8Bit());
        qputenv("PESOSATURNO_PESOS", "15230;15230.5;-9997");
        ScaleSettings s = com("6", "A", QStringLiteral("COM2"));
        s.TempoIntervalo = 2000;
        Janela j(s);
        j.road->FormCreate();
        // In these checks, -1 means the scale is held connected and 0 means it is disconnected.
        QCOMPARE(j.road->BalancaConectada, -1);
        QVERIFY(j.road->tmSaturno().isActive());
        QCOMPARE(j.road->tmSaturno().interval(), 2000);
        QCOMPARE(j.disp.sConexaoSaturno().PortaSaturno, 2);

        j.road->tmSaturnoTimer();
        QCOMPARE(j.painel.peso, QStringLiteral("15230"));
        j.road->tmSaturnoTimer();
        QCOMPARE(j.painel.peso, QStringLiteral("15230,5"));
        // With gravar false in the fake panel, no gross copy is made, so the tare, gross and net
        // fields stay 0.
        QCOMPARE(j.painel.tara, 0.0);
        QCOMPARE(j.painel.bruto, 0.0);
        QCOMPARE(j.painel.liquido, 0.0);
        j.road->tmSaturnoTimer();  // -9997: no valid reading
        QCOMPARE(j.painel.peso, QStringLiteral("15230,5"));

        // Activation does not reconnect a connected library port.
        j.road->FormActivate();
        j.road->FormClose();
        QCOMPARE(j.road->BalancaConectada, 0);
        // The log must hold exactly one open and one close around the three reads, showing that
        // activation did not reopen the port.
        QCOMPARE(chamadas(log), (QStringList{"AbreCom2", "LePeso2", "LePeso2", "LePeso2", "FechaCom2"}));
    }

    // With PESOSATURNO_FECHA at 0 the library's close fails. A failed close leaves
    // BalancaConectada at -1, as if the port were still open, until a later close succeeds.
    void bibliotecaFechamentoFalhoContaComoAberta() {
        Janela j(com("6", "A", QStringLiteral("COM1")));
        j.road->FormaPesagem = FormaPesagem::Automatica;
        j.disp.sConexaoSaturno().PortaSaturno = 1;
        qputenv("PESOSATURNO_FECHA", "0");
        j.road->ConectaBalanca();
        QCOMPARE(j.road->BalancaConectada, -1);  // not reopened
        QCOMPARE(j.painel.item, int(SelAutomatica));
        j.road->DesconectaBalanca();
        QCOMPARE(j.road->BalancaConectada, -1);  // the close failed again
        qputenv("PESOSATURNO_FECHA", "1");
        j.road->DesconectaBalanca();
        QCOMPARE(j.road->BalancaConectada, 0);
        qputenv("PESOSATURNO_ABRE", "2");  // anything but 1.0 is a failure
        j.road->GaranteConexaoBalanca();
        QCOMPARE(j.road->BalancaConectada, 0);
        // A failed open leaves the scale disconnected and shows the port-disconnected message.
        QVERIFY(j.dialogs.texts().contains(kMsgPortaDesconectada));
    }

    // A library that cannot be loaded behaves like a failed connection. Creation falls back to
    // Manual with the communication error, and a later GaranteConexaoBalanca shows the
    // disconnected message.
    void bibliotecaAusente() {
        ScaleSettings s = com("6", "A", QStringLiteral("COM1"));
        s.BibliotecaSaturno = QStringLiteral("libNaoExiste_qx.so");
        Janela j(s);
        j.road->FormCreate();
        QCOMPARE(j.road->FormaPesagem, FormaPesagem::Manual);
        QCOMPARE(j.dialogs.texts(), QStringList{kMsgErroComunicacao});
        j.road->FormaPesagem = FormaPesagem::Automatica;
        j.road->GaranteConexaoBalanca();
        QCOMPARE(j.road->BalancaConectada, 0);
        QVERIFY(j.dialogs.texts().contains(kMsgPortaDesconectada));
    }

    // socat links two pseudo-terminals. The road is given side a as its port, and the test writes
    // frames into side b.
    void estradaBrutaNoPty() {
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        QVERIFY(par.abreB());
        Janela j(com("7", "A", par.a));
        j.road->FormCreate();
        QVERIFY(j.dialogs.texts().isEmpty());
        QVERIFY(j.disp.ComPort1().estaAberta());
        j.road->FormActivate();
        QCOMPARE(j.road->BalancaConectada, -1);
        QCOMPARE(j.painel.item, int(SelAutomatica));

        QVERIFY(
            par.escreveB(QByteArray("\x02"
                                    "0q 001234000000\r")));
        // QTRY_COMPARE keeps running the event loop until the frame has been read and shown, or
        // its timeout passes.
        QTRY_COMPARE(j.painel.peso, QStringLiteral("1234"));
        QCOMPARE(j.painel.liquido, 0.0);

        // "Manual" resets the live weight and leaves the port open.
        j.painel.item = SelManual;
        j.road->cbbComboBPesagemClick();
        QCOMPARE(j.painel.peso, QStringLiteral("0"));
        QVERIFY(j.disp.ComPort1().estaAberta());
        QVERIFY(
            par.escreveB(QByteArray("\x02"
                                    "0s 000500000000\r")));
        // Frames from the still-open port keep reaching the live weight under the Manual selector.
        QTRY_COMPARE(j.painel.peso, QStringLiteral("500"));

        // "Desconectado" with the form "A" closes the port; "Automática" opens it again.
        j.road->FormaPesagem = FormaPesagem::Automatica;
        j.painel.item = SelDesconectado;
        j.road->cbbComboBPesagemClick();
        QVERIFY(!j.disp.ComPort1().estaAberta());
        j.painel.item = SelAutomatica;
        j.road->cbbComboBPesagemClick();
        QVERIFY(j.disp.ComPort1().estaAberta());
        QCOMPARE(j.painel.item, int(SelAutomatica));

        // STX at position 20: nothing shown.
        j.road->definePesoAtual(QStringLiteral("7"));
        QByteArray stx20(19, 'x');
        stx20 += QByteArray(
            "\x02"
            "0q 009999000000");
        QVERIFY(par.escreveB(stx20));
        // A fixed wait is used instead of QTRY because the expected outcome is that nothing
        // changes.
        QTest::qWait(400);
        QCOMPARE(j.painel.peso, QStringLiteral("7"));

        // New ticket: the selector shows "Automática" and the live weight restarts at 0.
        j.painel.item = SelManual;
        j.road->novoTicket();
        QCOMPARE(j.painel.peso, QStringLiteral("0"));
        QCOMPARE(j.painel.item, int(SelAutomatica));

        // Closing the window closes the serial port and resets the live weight.
        j.road->FormClose();
        QVERIFY(!j.disp.ComPort1().estaAberta());
        QCOMPARE(j.painel.peso, QStringLiteral("0"));
    }

    // "Gravar" with a stable weight required: the raw road on a pseudo-terminal pair reports the
    // state, a frame written later settles the weight while the wait runs.
    void esperaPesoEstavel_data() {
        QTest::addColumn<bool>("exige");
        QTest::addColumn<QString>("forma");
        QTest::addColumn<QByteArray>("status");  // status word B of the first frame; empty: no frame
        QTest::addColumn<int>("assentaEm");      // ms until a stable frame; -1: keeps moving
        QTest::addColumn<int>("limite");
        QTest::addColumn<bool>("pode");
        QTest::addColumn<bool>("esperou");
        // pode is the result of esperaPesoEstavel, and esperou says whether the event loop ran
        // during the call. Only required stability under an automatic form with a moving or
        // out-of-range weight waits. A stable first frame, the setting off, no known state or the
        // Manual form return true at once.
        QTest::newRow("estavel de imediato") << true << "A" << QByteArray("q") << -1 << 5000 << true << false;
        QTest::newRow("assenta no prazo") << true << "A" << QByteArray("y") << 150 << 10000 << true << true;
        QTest::newRow("nunca assenta") << true << "A" << QByteArray("y") << -1 << 400 << false << true;
        QTest::newRow("fora de faixa") << true << "A" << QByteArray("u") << -1 << 300 << false << true;
        QTest::newRow("configuracao desligada")
            << false << "A" << QByteArray("y") << -1 << 5000 << true << false;
        QTest::newRow("estado desconhecido") << true << "A" << QByteArray() << -1 << 5000 << true << false;
        QTest::newRow("pesagem manual") << true << "M" << QByteArray("y") << -1 << 5000 << true << false;
    }
    void esperaPesoEstavel() {
        QFETCH(bool, exige);
        QFETCH(QString, forma);
        QFETCH(QByteArray, status);
        QFETCH(int, assentaEm);
        QFETCH(int, limite);
        QFETCH(bool, pode);
        QFETCH(bool, esperou);
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        QVERIFY(par.abreB());
        ScaleSettings s = com("7", "A", par.a);
        s.ExigirPesoEstavel = exige;
        Janela j(s);
        j.road->FormCreate();
        j.road->FormActivate();
        QVERIFY(j.disp.ComPort1().estaAberta());
        // quadro places the status word and six weight digits into the same frame layout the other
        // raw-road tests write literally. "004120" is expected to show as "4120".
        const auto quadro = [](const QByteArray& b, const char* peso) {
            return QByteArray("\x02") + "0" + b + " " + peso + "000000\r";
        };
        if (!status.isEmpty()) {
            QVERIFY(par.escreveB(quadro(status, "004120")));
            QTRY_COMPARE(j.painel.peso, QStringLiteral("4120"));
            QCOMPARE(j.painel.estado,
                     status == "q" ? QStringLiteral("Estável") : QStringLiteral("Em movimento"));
        } else {
            QCOMPARE(j.painel.estado, QString());
        }
        j.road->FormaPesagem = formaPesagemDe(forma);
        // The stable frame is scheduled on a timer, so it can only arrive while esperaPesoEstavel
        // runs the event loop.
        if (assentaEm >= 0)
            QTimer::singleShot(assentaEm, [&] { QVERIFY(par.escreveB(quadro("q", "004180"))); });
        bool girou = false;  // the event loop ran: the window was kept alive while waiting
        // A zero-delay timer fires only when the event loop runs, so girou records whether the
        // wait spun it.
        QTimer::singleShot(0, [&] { girou = true; });
        QCOMPARE(j.road->esperaPesoEstavel(limite), pode);
        QCOMPARE(girou, esperou);
        QVERIFY(!j.road->esperandoPesoEstavel());
        if (assentaEm >= 0) {
            QCOMPARE(j.painel.peso, QStringLiteral("4180"));
            QCOMPARE(j.painel.estado, QStringLiteral("Estável"));
        }
        // Closing the road forgets the state: the label goes.
        j.road->FormClose();
        QCOMPARE(j.painel.estado, QString());
    }

    // With the COM test on, each frame goes to the log without its trailing CR instead of to the
    // ticket window.
    void testeComRecebeQuadrosNoLog() {
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        QVERIFY(par.abreB());
        Janela j(com("7", "A", par.a));
        j.road->FormCreate();
        LogMemoria log;
        j.disp.setTesteCom(true, &log);
        j.road->definePesoAtual(QStringLiteral("42"));
        QVERIFY(
            par.escreveB(QByteArray("\x02"
                                    "0q 001234000000\r")));
        QTRY_COMPARE(log.linhas.size(), 1);
        QCOMPARE(log.linhas[0], QString::fromLatin1("\x02"
                                                    "0q 001234000000"));
        QCOMPARE(j.painel.peso, QStringLiteral("42"));  // the ticket window does not change
        j.disp.setTesteCom(false, nullptr);
    }

    // Model 5 ignores "-1" and shows other readings as given, unless the COM test is on. Model 0
    // drops the minus sign, so "1-234" gives "1234" and "-1" gives "1".
    void eventoDoComponente() {
        Janela j(com("5", "A"));
        j.disp.ACBrBAL1LePeso(QStringLiteral("-1"), {});
        QCOMPARE(j.painel.peso, QStringLiteral("000000"));
        j.disp.ACBrBAL1LePeso(QStringLiteral("0012345"), {});
        QCOMPARE(j.painel.peso, QStringLiteral("0012345"));
        j.disp.setTesteCom(true, nullptr);
        j.disp.ACBrBAL1LePeso(QStringLiteral("999"), {});
        QCOMPARE(j.painel.peso, QStringLiteral("0012345"));
        j.disp.setTesteCom(false, nullptr);
        Janela k(com("0", "A"));
        k.disp.ACBrBAL1LePeso(QStringLiteral("1-234"), {});
        QCOMPARE(k.painel.peso, QStringLiteral("1234"));
        k.disp.ACBrBAL1LePeso(QStringLiteral("-1"), {});
        QCOMPARE(k.painel.peso, QStringLiteral("1"));
    }

    // The driver's event carries the state only where the reply has it (Saturno's closing letter).
    void estadoPeloComponente_data() {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("estado");
        QTest::newRow("saturno E") << "5" << QByteArray("\x02 0012345E\r\n") << "Estável";
        QTest::newRow("saturno O") << "5" << QByteArray("\x02 0012345O\r\n") << "Em movimento";
        QTest::newRow("saturno sem letra") << "5" << QByteArray("\x02 0012345\r\n") << "";
        // Jundiaí receives the same reply ending in E but shows no state.
        QTest::newRow("jundiai") << "4" << QByteArray("\x02 0012345E\r\n") << "";
    }
    void estadoPeloComponente() {
        QFETCH(QString, modelo);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, estado);
        Janela j(com(modelo, "A"));
        j.disp.ACBrBAL1LePeso(QStringLiteral("0012345"), resposta);
        QCOMPARE(j.painel.peso, QStringLiteral("0012345"));
        QCOMPARE(j.painel.estado, estado);
    }

    void terminal() {
        Janela j(com("0", "S"));
        FilaFalsa fila;
        fila.linhas = {{"ABC1234", "SP", 0, 14500}, {"XYZ9876", "MG", 1, 42300}, {"ABC1234", "SP", 0, 1}};
        fila.carros = {{"ABC1234", "SP"}, {"XYZ9876", "MG"}};
        j.road->setFonteFila(&fila);
        j.painel.peso = QStringLiteral("42300");
        j.road->terminal().tsConsultaPesoAtualShow();
        QCOMPARE(j.painel.tPeso, QStringLiteral("42300"));
        QCOMPARE(j.painel.fila, (QStringList{"ABC1234  - SP", "ABC1234  - SP"}));
        j.painel.terminal = true;
        j.road->definePesoAtual(QStringLiteral("42300 "));  // a change selects the first line
        j.road->definePesoAtual(QStringLiteral("42300"));
        QCOMPARE(j.painel.selecionada, 0);
        QCOMPARE(j.painel.tipoCarga, QStringLiteral("Tipo de Pesagem : CARGA"));
        QCOMPARE(j.painel.tTara, 14500.0);  // the first row the engine returns
        QCOMPARE(j.painel.tBruto, 42300.0);
        // The terminal's net is 42300 - 14500 = 27800, and it is also written out in words.
        QCOMPARE(j.painel.tLiquido, 27800.0);
        QVERIFY(j.painel.extensoVisivel);
        QCOMPARE(j.painel.extenso, QStringLiteral("vinte e sete mil e oitocentos kilos"));
        QVERIFY(!j.painel.tTaraHab && j.painel.tBrutoHab);

        // An unloading row.
        j.painel.fila = {"XYZ9876  - MG"};
        j.painel.peso = QStringLiteral("14500");
        j.painel.selecionada = 0;
        j.road->terminal().lstFilaClick();
        QCOMPARE(j.painel.tipoCarga, QStringLiteral("Tipo de Pesagem : DESCARGA"));
        QCOMPARE(j.painel.tBruto, 42300.0);
        QCOMPARE(j.painel.tTara, 14500.0);
        // In the unloading row, the queued 42300 becomes the gross and the live 14500 the tare, so
        // the net is again 27800.
        QCOMPARE(j.painel.tLiquido, 27800.0);

        // Net 0: the words are hidden; on leaving an editor they show.
        j.painel.peso = QStringLiteral("42300");
        // The selected row's queued weight is 42300 and the live weight is also 42300, so the net
        // is 0.
        j.road->terminal().lstFilaClick();
        QVERIFY(!j.painel.extensoVisivel);
        j.road->terminal().editorExit();
        QVERIFY(j.painel.extensoVisivel);
        QCOMPARE(j.painel.extenso, QStringLiteral("zero kilos"));

        // A short line: no row; only the live weight copy changes.
        j.painel.fila = {"ABC"};
        j.painel.peso = QStringLiteral("1");
        j.road->terminal().lstFilaClick();
        QCOMPARE(j.painel.tPeso, QStringLiteral("1"));
        QCOMPARE(j.painel.tLiquido, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestBalancaPesagem)
#include "test_balancapesagem.moc"
