// "--version" and "--help": which arguments ask for them, and the program printing them and ending with no
// display at all (a window or the application object would need one).
#include <QProcess>
#include <QTest>

#include "app/opcoesinformativas.h"
#include "app/tfrmsobre.h"

using namespace qx;

namespace {

// Which text a data row expects from textoInformativo; Nenhum means it returns no value, so the
// program carries on with its normal start.
enum class Texto { Nenhum, Versao, Ajuda };

}  // namespace

// Q_DECLARE_METATYPE lets QTest::addColumn<Texto> and QFETCH carry the enum through the data rows.
Q_DECLARE_METATYPE(Texto)

class TestOpcoesInformativas : public QObject {
    Q_OBJECT

private slots:
    void argumentos_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Texto>("texto");
        QTest::newRow("none") << QStringList{} << Texto::Nenhum;
        QTest::newRow("login pair") << QStringList{"ana", "s3nha"} << Texto::Nenhum;
        QTest::newRow("version") << QStringList{"--version"} << Texto::Versao;
        QTest::newRow("help") << QStringList{"--help"} << Texto::Ajuda;
        QTest::newRow("short help") << QStringList{"-h"} << Texto::Ajuda;
        QTest::newRow("after other options")
            << QStringList{"--ini", "/tmp/B.ini", "--version"} << Texto::Versao;
        // Only the first informative option counts: "--help" comes before "--version", so the help
        // text is expected.
        QTest::newRow("first one wins") << QStringList{"--help", "--version"} << Texto::Ajuda;
        // The argument right after "--ini" is taken as its file name, so this "--help" asks for no
        // text.
        QTest::newRow("value of --ini") << QStringList{"--ini", "--help"} << Texto::Nenhum;
        // Only the listed spellings are options; "-version" with "x" is read as a login pair and
        // yields nothing.
        QTest::newRow("single dash version is a login") << QStringList{"-version", "x"} << Texto::Nenhum;
    }
    void argumentos() {
        QFETCH(QStringList, args);
        QFETCH(Texto, texto);
        const std::optional<QString> t = textoInformativo(args);
        // QCOMPARE returns from the test function when it fails, so the two dereferences below run
        // only after t is known to hold a value.
        QCOMPARE(t.has_value(), texto != Texto::Nenhum);
        if (texto == Texto::Versao) QCOMPARE(*t, textoVersao());
        if (texto == Texto::Ajuda) QCOMPARE(*t, textoAjuda());
    }

    // The real program, with no display: it prints and ends with 0 before anything needs one.
    void semJanela_data() {
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<QStringList>("trechos");
        QTest::newRow("version") << "--version"
                                 << QStringList{QStringLiteral("qxbalanca ") + TfrmSobre::versaoPrograma() +
                                                "\n"};
        QTest::newRow("help") << "--help"
                              << QStringList{"Uso: qxbalanca [--ini ARQUIVO]", "QXBALANCA_INI",
                                             "/etc/qxbalanca/Balanca.ini", "configuração"};
    }
    void semJanela() {
        QFETCH(QString, opcao);
        QFETCH(QStringList, trechos);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY or WAYLAND_DISPLAY, the xcb platform has nothing to connect to. Any
        // window or GUI application object would fail to start, so a normal exit with code 0 shows
        // the program printed and ended first.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QX_PROGRAMA), {opcao});
        // waitForFinished gives false if the program is still running after 30 seconds.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        // Every expected snippet must appear somewhere in standard output; on failure the whole
        // output is printed.
        for (const QString& t : trechos) QVERIFY2(saida.contains(t), qPrintable(saida));
        // Standard error must stay empty, so even a warning fails the row.
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    }
};

QTEST_GUILESS_MAIN(TestOpcoesInformativas)
#include "test_opcoesinformativas.moc"
