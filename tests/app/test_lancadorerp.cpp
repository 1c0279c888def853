// The ERP launcher: the company number rule, and a fake ERP program that writes down what it received.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/lancadorerp.h"
#include "data/configuracao.h"
#include "data/seams/clock.h"
#include "data/seams/scripteddialogs.h"
#include "data/tdm.h"

using namespace qx;

// Tests the company number rule, how the call is built, and what a fake ERP program actually
// receives.
class TestLancadorErp : public QObject {
    Q_OBJECT

private:
    // A data module with the launcher's settings in a fresh Balanca.ini.
    struct Ambiente {
        // Declaration order matters: dm is built after dialogs and clock, whose references it
        // takes.
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
        TDM dm{dialogs, clock};
        QString saida;

        Ambiente(const QString& programa, const QString& senha) {
            (void)dm.abreIni(dir.filePath(QStringLiteral("Balanca.ini")));
            dm.ini().writeString(QStringLiteral("ERP"), QStringLiteral("Programa"), programa);
            // The password is stored through gravaSenhaProtegida, yet montaChamada must hand it
            // back readable.
            dm.ini().writeString(QStringLiteral("ERP"), QStringLiteral("Senha"), gravaSenhaProtegida(senha));
            saida = dir.filePath(QStringLiteral("recebido.txt"));
            // The fake program inherits this variable and writes its report to that file.
            qputenv("ZUNQ_FALSO_SAIDA", saida.toLocal8Bit());
        }
        QString programaFalso() {
            const QString destino = dir.filePath(QStringLiteral("zunq_falso.sh"));
            // Copied into the fresh temporary directory and made executable by its owner so it can
            // be started.
            QFile::copy(QStringLiteral(QX_SOURCE_DIR "/tests/app/zunq_falso.sh"), destino);
            QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return destino;
        }
    };

    // Returns the lines of the fake's report that start with the prefix, prefix removed:
    // "arg:JOSE" gives "JOSE". A missing file gives an empty list.
    static QStringList linhas(const QString& arquivo, const QString& prefixo) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (l.startsWith(prefixo)) out << l.mid(prefixo.size());
        return out;
    }

private slots:
    // The digits after FIRMA are the company number, but with a leading zero (05, 012) the whole
    // text comes back unchanged.
    void numeroEmpresa_data() {
        QTest::addColumn<QString>("diretorio");
        QTest::addColumn<QString>("numero");
        QTest::newRow("FIRMA2") << "D:\\SIS\\FIRMA2"
                                << "2";
        QTest::newRow("FIRMA12") << "D:\\SIS\\FIRMA12"
                                 << "12";
        QTest::newRow("FIRMA123") << "D:\\SIS\\FIRMA123"
                                  << "123";
        QTest::newRow("FIRMA10") << "D:\\SIS\\FIRMA10"
                                 << "10";
        QTest::newRow("FIRMA05 whole text") << "D:\\SIS\\FIRMA05"
                                            << "D:\\SIS\\FIRMA05";
        QTest::newRow("FIRMA012 whole text") << "D:\\SIS\\FIRMA012"
                                             << "D:\\SIS\\FIRMA012";
        QTest::newRow("Linux path") << "/srv/sis/FIRMA7"
                                    << "7";
        // A trailing separator of either kind is ignored before the number is taken.
        QTest::newRow("trailing separator") << "/srv/sis/FIRMA12/"
                                            << "12";
        QTest::newRow("trailing backslash") << "D:\\SIS\\FIRMA123\\"
                                            << "123";
        // A text too short to hold FIRMA is returned as it is.
        QTest::newRow("short") << "1"
                               << "1";
    }
    void numeroEmpresa() {
        QFETCH(QString, diretorio);
        QFETCH(QString, numero);
        QCOMPARE(numeroEmpresaErp(diretorio), numero);
    }

    void montaChamada_data() {
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<QString>("extra1");
        QTest::addColumn<QString>("extra2");
        QTest::newRow("registry") << "16"
                                  << ""
                                  << "";
        QTest::newRow("invoice") << "643"
                                 << "000123"
                                 << "Nota Fiscal";
    }
    // The call carries, in order, user, company number, option, "QXBAL", extra1 and extra2; FIRMA2
    // gives "2".
    void montaChamada() {
        QFETCH(QString, opcao);
        QFETCH(QString, extra1);
        QFETCH(QString, extra2);
        Ambiente a(QStringLiteral("/opt/zunq/zunq"), QStringLiteral("Mestre#2024"));
        a.dm.DiretorioDados = QStringLiteral("/srv/sis/FIRMA2");
        a.dm.setUsuarioLogado(QStringLiteral("MARIA"));
        LancadorProcessoErp l(a.dm, a.dialogs);
        const ChamadaErp c = l.montaChamada(opcao, extra1, extra2);
        QCOMPARE(c.programa, QStringLiteral("/opt/zunq/zunq"));
        QCOMPARE(c.argumentos, (QStringList{"MARIA", "2", opcao, "QXBAL", extra1, extra2}));
        QCOMPARE(c.senha, QStringLiteral("Mestre#2024"));
        // The password travels apart from the arguments and is never among them.
        QVERIFY(!c.argumentos.contains(c.senha));
    }

    // The fake ERP gets the six values as arguments and the password on its standard input only.
    void programaRecebeValores() {
        Ambiente a(QString(), QStringLiteral("Mestre#2024"));
        a.dm.ini().writeString(QStringLiteral("ERP"), QStringLiteral("Programa"), a.programaFalso());
        a.dm.DiretorioDados = QStringLiteral("/srv/sis/FIRMA12");
        a.dm.setUsuarioLogado(QStringLiteral("JOSE"));
        LancadorProcessoErp l(a.dm, a.dialogs);
        // The third value is a description and is not passed; only the two extras follow the
        // option.
        QVERIFY(l.ExecutaQXZUNQxHarbour(QStringLiteral("643"), true, QStringLiteral("Nota Fiscal"),
                                        QStringLiteral("000042"), QStringLiteral("extra dois")));
        // The program runs on its own, so the test polls for its report for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(a.saida), 10000);
        QCOMPARE(linhas(a.saida, "arg:"),
                 (QStringList{"JOSE", "12", "643", "QXBAL", "000042", "extra dois"}));
        QCOMPARE(linhas(a.saida, "stdin:"), QStringList{"Mestre#2024"});
        // The password must not show in the fake's command line or environment, only on its
        // standard input.
        for (const QString& l : linhas(a.saida, "cmdline:")) QVERIFY(!l.contains(QLatin1String("Mestre")));
        for (const QString& l : linhas(a.saida, "env:")) QVERIFY(!l.contains(QLatin1String("Mestre")));
        QVERIFY(a.dialogs.shown.empty());
    }

    void erros_data() {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("inicio");
        QTest::newRow("not configured") << ""
                                        << "Programa do ZUNQ não configurado";
        QTest::newRow("missing") << "/nao/existe/zunq"
                                 << "Não foi possível executar o ZUNQ (/nao/existe/zunq)";
    }
    // Each failure returns false and shows exactly one error message whose start names the cause.
    void erros() {
        QFETCH(QString, programa);
        QFETCH(QString, inicio);
        Ambiente a(programa, QStringLiteral("x"));
        a.dm.DiretorioDados = QStringLiteral("/srv/sis/FIRMA1");
        LancadorProcessoErp l(a.dm, a.dialogs);
        QVERIFY(!l.ExecutaQXZUNQxHarbour(QStringLiteral("14"), false, QStringLiteral("Cliente")));
        QCOMPARE(a.dialogs.shown.size(), size_t(1));
        QVERIFY2(a.dialogs.shown[0].text.startsWith(inicio), qPrintable(a.dialogs.shown[0].text));
        QCOMPARE(a.dialogs.shown[0].msgKind, MsgKind::Error);
    }
};

QTEST_MAIN(TestLancadorErp)
#include "test_lancadorerp.moc"
