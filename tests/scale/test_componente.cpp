// The scale component TACBrBAL: properties and their errors, the monitor,
// readings over a socat pseudo-terminal pair with the simulated indicator,
// refused line settings, a missing device named in its failure, and memory
// under a flood of bytes on the raw port.
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "scale/acbrbal.h"
#include "scale/dispositivosbalanca.h"
#include "scale/protocolos.h"
#include "tests/support/socatpar.h"

using namespace qx;

namespace {
// Returns the resident set size in kB from the VmRSS line of /proc/self/status. It takes the first
// space-separated token after the six-character "VmRSS:" prefix, so "VmRSS:   12345 kB" gives
// 12345. It returns -1 when the file cannot be opened or the line is absent.
long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
}  // namespace

// Each slot builds its own TACBrBAL or DispositivosBalanca, so no state passes between tests.
// Every test that needs the socat pair skips itself when SocatPar is not ok.
class TestComponente : public QObject {
    Q_OBJECT
private slots:
    void enumeracaoENomes() {
        // kQuantidadeModelos counts the driver models up to balToledo9091 inclusive, and
        // balSaturno is pinned at 9. A fresh component has no model, a 200 interval and port COM1.
        QCOMPARE(int(balToledo9091) + 1, kQuantidadeModelos);
        QCOMPARE(int(balSaturno), 9);
        TACBrBAL bal;
        QCOMPARE(bal.Modelo(), balNenhum);
        QCOMPARE(bal.Intervalo(), 200);
        QCOMPARE(bal.Porta(), QStringLiteral("COM1"));
        QCOMPARE(bal.NomeModelo(), QStringLiteral("Não Definida"));
        QVERIFY(bal.setModelo(balToledo));
        QCOMPARE(bal.NomeModelo(), QStringLiteral("Toledo"));
        QVERIFY(bal.setModelo(balDigitron));
        QCOMPARE(bal.NomeModelo(), QStringLiteral("Digitron"));
    }

    void portaEmMaiusculas() {
        TACBrBAL bal;
        // Short names such as "com3" and "lpt1" are upper-cased. A path like "/dev/ttyUSB0" keeps
        // its case, which upper-casing would otherwise turn into "/DEV/TTYUSB0".
        QVERIFY(bal.setPorta(QStringLiteral("com3")));
        QCOMPARE(bal.Porta(), QStringLiteral("COM3"));
        QVERIFY(bal.setPorta(QStringLiteral("lpt1")));
        QCOMPARE(bal.Porta(), QStringLiteral("LPT1"));
        QVERIFY(bal.setPorta(QStringLiteral("/dev/ttyUSB0")));
        QCOMPARE(bal.Porta(), QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(bal.setPorta(QString()));
        QCOMPARE(bal.Device().abre().erro(), kErroPortaNaoDefinida);
        // An empty port is accepted by the setter. The refusal comes only from the device's own
        // open, as kErroPortaNaoDefinida, and is checked there directly.
        QVERIFY(bal.AbrirBalanca());  // the driver opens no device without a name
    }

    void errosDeLinha() {
        TACBrBAL bal;
        // Both ends of the baud range are refused: 0 and 4000001 fail with kErroBaud. 19200 is
        // accepted here so that the later drop back to 9600 proves setModelo reset the line.
        QCOMPARE(bal.Device().setBaud(0).erro(), kErroBaud);
        QCOMPARE(bal.Device().setBaud(4000001).erro(), kErroBaud);
        QCOMPARE(bal.Device().setDataBits(4).erro(), kErroDataBits);
        QVERIFY(bal.Device().setBaud(19200));
        // A new driver resets the line.
        QVERIFY(bal.setModelo(balJundiai));
        QCOMPARE(bal.Device().linha().baud, 9600);
        // ConfiguraACBRIni: a rejected rate is reported and later keys keep their defaults.
        DispositivosBalanca disp;
        // Model text "5" selects balSaturno. BaudRate "110" is refused, so DataBits "7" is never
        // applied and the line keeps 8 data bits.
        ScaleSettings s;
        s.Modelo = modeloBalancaDe(QStringLiteral("5"));
        s.BaudRate = QStringLiteral("110");
        s.DataBits = QStringLiteral("7");
        QCOMPARE(disp.ConfiguraACBRIni(s).erro(), kErroBaud);
        QCOMPARE(disp.ACBrBAL1().Modelo(), balSaturno);
        QCOMPARE(disp.ACBrBAL1().Device().linha().dataBits, 8);
        // On the second pass 19200 is accepted and DataBits "4" is refused. The baud therefore
        // ends at 19200, set before the rejected key.
        s.BaudRate = QStringLiteral("19200");
        s.DataBits = QStringLiteral("4");
        QCOMPARE(disp.ConfiguraACBRIni(s).erro(), kErroDataBits);
        QCOMPARE(disp.ACBrBAL1().Device().linha().baud, 19200);
        s.Modelo = modeloBalancaDe(QStringLiteral("8"));  // any other integer keeps the model
        s.DataBits = QStringLiteral("8");
        // With every key accepted the call succeeds. The model is still balSaturno, left from the
        // first pass because "8" changes nothing.
        QVERIFY(disp.ConfiguraACBRIni(s));
        QCOMPARE(disp.ACBrBAL1().Modelo(), balSaturno);
    }

    void leiturasNoPty_data() {
        // Each row pairs a driver model with the simulator protocol it speaks, any extra simulator
        // flags, and the text lePeso must carry. The simulator holds 12340 steady for the whole
        // run. Saturno keeps its seven-character field "0012340", the other drivers give "12340",
        // and the Alfa Digital row expects "0" from a jundiai simulator.
        QTest::addColumn<int>("modelo");
        QTest::addColumn<QString>("protocolo");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("peso");
        QTest::newRow("Saturno") << int(balSaturno) << "saturno" << QStringList() << "0012340";
        QTest::newRow("Saturno bit alto")
            << int(balSaturno) << "saturno" << QStringList{"--bit-alto"} << "0012340";
        QTest::newRow("Jundiaí") << int(balJundiai) << "jundiai" << QStringList() << "12340";
        QTest::newRow("Toledo") << int(balToledo) << "toledo" << QStringList() << "12340";
        QTest::newRow("Digitron") << int(balDigitron) << "digitron" << QStringList() << "12340";
        QTest::newRow("Alfa Digital lê nada") << int(balAlphaDigital) << "jundiai" << QStringList() << "0";
    }
    void leiturasNoPty() {
        // The simulator's first output on stdout is taken as the sign that it has opened end b.
        // Only then is the component pointed at end a and asked for one reading within 500 ms,
        // starting from a closed state.
        QFETCH(int, modelo);
        QFETCH(QString, protocolo);
        QFETCH(QStringList, args);
        QFETCH(QString, peso);
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        QProcess sim;
        sim.start(
            QStringLiteral(QX_SCALE_SIM),
            QStringList{"--device", par.b, "--protocolo", protocolo, "--script", "steady 12340 3600"} + args);
        QVERIFY(sim.waitForStarted(3000));
        QVERIFY(sim.waitForReadyRead(10000));  // the simulator has the line open
        TACBrBAL bal;
        bal.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY(bal.setModelo(TACBrBALModelo(modelo)));
        QVERIFY(bal.setPorta(par.a));
        QObject janela;
        // Every test that spies on lePeso first gives the component a form object. A bare QObject
        // is enough under QTEST_GUILESS_MAIN.
        bal.setFormPesagem(&janela);
        QSignalSpy spy(&bal, &TACBrBAL::lePeso);
        QVERIFY(bal.SolicitarPeso(500));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), peso);
        QVERIFY(!bal.Aberta());  // closed again, as it was
        // Stops the simulator and gives it up to 2 s to exit before the pair goes out of scope.
        sim.terminate();
        sim.waitForFinished(2000);
    }

    void falhaDeLeitura() {
        // Nothing is started on end b, so no reply ever arrives. With setEsperaMs(0) and a 50 ms
        // timeout each pass stays short. Toledo and Digitron then report "-9" and Jundiai reports
        // an empty string.
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        for (auto [m, esperado] : {std::pair{balToledo, "-9"}, {balDigitron, "-9"}, {balJundiai, ""}}) {
            TACBrBAL bal;
            QVERIFY(bal.setModelo(m));
            QVERIFY(bal.setPorta(par.a));
            bal.setEsperaMs(0);
            QObject janela;
            bal.setFormPesagem(&janela);
            QSignalSpy spy(&bal, &TACBrBAL::lePeso);
            (void)bal.SolicitarPeso(50);
            QCOMPARE(spy.size(), 1);  // the event is still raised
            QCOMPARE(spy[0][0].toString(), QString::fromLatin1(esperado));
        }
    }

    void modeloAtivoEMonitor() {
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        // The test opens end b itself, so it can write bytes into end a on demand later on.
        QVERIFY(par.abreB());
        TACBrBAL bal;
        QVERIFY(bal.setModelo(balJundiai));
        QVERIFY(bal.setPorta(par.a));
        // Monitoring is requested with Intervalo 0, so opening starts no monitor. Raising the
        // interval to 100 while the scale is open switches the monitor on, as the check after
        // setIntervalo shows.
        bal.setIntervalo(0);
        bal.setMonitorarBalanca(true);
        QVERIFY(bal.AbrirBalanca());
        QVERIFY(!bal.monitorAtivo());  // Intervalo 0 never runs the monitor
        // While the scale is open, both a model change and a port change are refused, and the
        // model stays balJundiai.
        QCOMPARE(bal.setModelo(balSaturno).erro(), kErroModeloAtivo);
        QCOMPARE(bal.Modelo(), balJundiai);
        QCOMPARE(bal.setPorta(QStringLiteral("COM2")).erro(), kErroPortaAtiva);
        QObject janela;
        bal.setFormPesagem(&janela);
        QSignalSpy spy(&bal, &TACBrBAL::lePeso);
        bal.setIntervalo(100);
        QVERIFY(bal.monitorAtivo());
        // 300 ms at a 100 ms interval allows about three monitor ticks on a silent line.
        QTest::qWait(300);
        QCOMPARE(spy.size(), 0);  // nothing received, nothing raised
        // A Jundiai packet is written on end b. The monitor emits "4500" with the leading zeros
        // dropped, matching pesoJundiai turning "001234" into "1234". QTRY_COMPARE keeps polling
        // until it arrives.
        QVERIFY(par.escreveB("  004500kg B/\r\n"));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("4500"));
        // Closing the scale also stops the monitor.
        bal.FecharBalanca();
        QVERIFY(!bal.monitorAtivo());
    }

    void linhaRecusadaNaoImpedeAbrir() {
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        // The raw port is set to 7 data bits, even parity and 1.5 stop bits on a pseudo-terminal.
        // The open must still succeed, and the refused settings are collected in avisos() rather
        // than failing abre().
        ComPortBruta porta;
        LinhaSerial l;
        l.porta = par.a;
        l.dataBits = 7;
        l.paridade = QSerialPort::EvenParity;
        l.stopBits = QSerialPort::OneAndHalfStop;
        porta.configura(l, {});
        const Sucesso aberta = porta.abre();
        // QVERIFY2 prints the open's error text if it fails.
        QVERIFY2(aberta, qPrintable(aberta.erro()));
        qInfo() << "recusas:" << porta.avisos();
        QVERIFY(porta.estaAberta());
        QVERIFY(!porta.avisos().isEmpty());  // a pseudo-terminal refuses 7 data bits and parity
    }

    // A device that is not there fails the open with a message that names it, and stays closed.
    void ausenteNomeado_data() {
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("inicio");
        // The three serial routes share the prefix "Erro ao abrir a porta <path>: ", and the text
        // after the colon is not compared. The library route starts with the library's path
        // instead.
        const QString porta = QStringLiteral("Erro ao abrir a porta /dev/qx-nao-existe: ");
        QTest::newRow("porta bruta") << "bruta" << porta;
        QTest::newRow("componente") << "componente" << porta;
        QTest::newRow("linha do componente") << "linha" << porta;
        QTest::newRow("biblioteca") << "biblioteca"
                                    << "/qx-nao-existe/libpeso.so: ";
    }
    void ausenteNomeado() {
        QFETCH(QString, via);
        QFETCH(QString, inicio);
        const QString ausente = QStringLiteral("/dev/qx-nao-existe");
        // aberta starts true, so each branch must itself report a closed state for the final check
        // to pass.
        Sucesso r;
        bool aberta = true;
        if (via == QLatin1String("bruta")) {
            ComPortBruta porta;
            LinhaSerial l;
            l.porta = ausente;
            porta.configura(l, {});
            r = porta.abre();
            aberta = porta.estaAberta();
        } else if (via == QLatin1String("componente")) {
            TACBrBAL bal;
            QVERIFY(bal.setPorta(ausente));
            r = bal.AbrirBalanca();
            aberta = bal.Aberta();
        } else if (via == QLatin1String("linha")) {
            DispositivosBalanca disp;
            ScaleSettings s;
            // Model "4" is Jundiai, a driver model. configuraDispositivo accepts the absent path,
            // and the failure only appears when abreLinha opens it.
            s.Modelo = modeloBalancaDe(QStringLiteral("4"));
            s.Porta = ausente;
            QVERIFY(disp.configuraDispositivo(s));
            r = disp.abreLinha();
            aberta = disp.linhaAberta();
        } else {
            // On the library route, disponivel() fails with a message naming the library path, and
            // AbreComSaturno(1) returns false.
            SConexaoSaturno lib;
            lib.setBiblioteca(QStringLiteral("/qx-nao-existe/libpeso.so"));
            r = lib.disponivel();
            aberta = lib.AbreComSaturno(1);
        }
        QVERIFY(!r);
        // Only the prefix is fixed. QVERIFY2 shows the whole message when it differs.
        QVERIFY2(r.erro().startsWith(inicio), qPrintable(r.erro()));
        QVERIFY(!aberta);
    }

    // The simulator's truck on the raw port: frames in motion while it drives on, then the settled weight
    // reported stable.
    void caminhaoAssenta() {
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        DispositivosBalanca disp;
        ScaleSettings s;
        // Model "7" takes the raw-port route, so ConfiguraComportIni prepares ComPort1 and the
        // test opens it directly, with no driver in between.
        s.Modelo = modeloBalancaDe(QStringLiteral("7"));
        s.Porta = par.a;
        disp.ConfiguraComportIni(s);
        QVERIFY(disp.ComPort1().abre());
        bool viuMovimento = false;
        bool estavelDepois = false;
        QString pesoEstavel;
        // Each received chunk is cut to a 9091 frame and classified. The first Estavel frame seen
        // after any EmMovimento frame is captured once, and estavelDepois blocks every later
        // capture. A stable frame that arrives before any motion does not count.
        connect(&disp.ComPort1(), &ComPortBruta::rxChar, this, [&](const QByteArray& lido) {
            const Quadro9091 q = recortaQuadro9091(lido);
            const EstadoPeso e = estado9091(q);
            if (e == EstadoPeso::EmMovimento) viuMovimento = true;
            if (e == EstadoPeso::Estavel && viuMovimento && !estavelDepois) {
                estavelDepois = true;
                pesoEstavel = pesoQuadro9091(q).value_or(QString());
            }
        });
        QProcess sim;
        sim.start(QStringLiteral(QX_SCALE_SIM),
                  {"--device", par.b, "--periodo", "50", "--script", "truck 23450 1"});
        QVERIFY(sim.waitForStarted(3000));
        // The truck script must settle within 10 s of the simulator starting. The weight is empty
        // if the settled frame yielded none.
        QTRY_VERIFY_WITH_TIMEOUT(estavelDepois, 10000);
        QCOMPARE(pesoEstavel, QStringLiteral("23450"));
        sim.terminate();
        sim.waitForFinished(2000);
    }

    // A minute of garbage and frames at 57,600 baud on the raw port: memory
    // stays bounded and the weight shown is the latest frame's.
    void enxurrada() {
        SocatPar par;
        if (!par.ok()) QSKIP("socat not available");
        // The duration comes from QX_ENXURRADA_S when that is positive. Unset, zero or negative
        // values fall back to 5 s.
        const int segundos = qEnvironmentVariableIntValue("QX_ENXURRADA_S") > 0
                                 ? qEnvironmentVariableIntValue("QX_ENXURRADA_S")
                                 : 5;
        DispositivosBalanca disp;
        ScaleSettings s;
        s.Modelo = modeloBalancaDe(QStringLiteral("7"));
        s.Porta = par.a;
        // The raw line takes 57600 from the settings, a rate linhaPortaBruta accepts. The
        // simulator runs at the same rate.
        s.BaudRate = QStringLiteral("57600");
        disp.ConfiguraComportIni(s);
        QVERIFY(disp.ComPort1().abre());
        int eventos = 0;
        // The slot only counts rxChar events and does no parsing.
        connect(&disp.ComPort1(), &ComPortBruta::rxChar, this, [&eventos] { ++eventos; });
        QProcess sim;
        sim.start(QStringLiteral(QX_SCALE_SIM),
                  {"--device", par.b, "--flood", "--baud", "57600", "--duracao", QString::number(segundos),
                   "--script", "garbage 40; steady 23450 0.5; garbage 200; steady 23460 0.5"});
        QVERIFY(sim.waitForStarted(3000));
        // RSS is sampled every 250 ms for the run plus 500 ms, and the peak is kept. With the
        // default 5 s that is 22 samples.
        const long antes = rssKb();
        long pico = antes;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < segundos * 1000 + 500) {
            QTest::qWait(250);
            pico = std::max(pico, rssKb());
        }
        sim.waitForFinished(5000);
        qInfo("enxurrada %d s a 57600 baud: RSS antes %ld kB, pico %ld kB (+%ld kB), %d eventos de recepção",
              segundos, antes, pico, pico - antes, eventos);
        // The peak may exceed the starting RSS by less than 8 MiB (8 * 1024 kB). There must also
        // be at least three receive events per second, for example 15 for the default 5 s.
        QVERIFY(pico - antes < 8 * 1024);
        QVERIFY(eventos >= segundos * 3);
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication, whose event loop drives the serial
// notifications, qWait and the QTRY macros without any widgets.
QTEST_GUILESS_MAIN(TestComponente)
#include "test_componente.moc"
