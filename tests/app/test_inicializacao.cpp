// Start-up of the data module on a fresh company directory, the command line, and the scale settings.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include "app/identificacao.h"
#include "app/inicializacao.h"
#include "app/tfrmsobre.h"
#include "data/caminhos.h"
#include "data/seams/clock.h"
#include "data/seams/scripteddialogs.h"
#include "data/tdm.h"
#include "scale/dispositivosbalanca.h"
#include "sqlbridge/bridge.hpp"
#include "tests/support/empresateste.h"

using namespace qx;

namespace {
// Fixed instant given to the test clock, so what start-up dates does not depend on when the test
// runs.
const QDateTime kAgora(QDate(2024, 3, 15), QTime(10, 11, 12));
}

class TestInicializacao : public QObject {
    Q_OBJECT

private slots:
    // Rows show that a login is only taken as a pair with a password, and that --ini is accepted
    // both as a separate word and joined with "=".
    void linhaComando_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("presentes");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::newRow("none") << QStringList{} << "" << false << ""
                              << "";
        // A lone login leaves "presentes" false and the login itself empty: half a pair is dropped
        // whole.
        QTest::newRow("login only") << QStringList{"ana"} << "" << false << ""
                                    << "";
        QTest::newRow("both") << QStringList{"ana", "s3nha"} << "" << true << "ana"
                              << "s3nha";
        // Every quote is removed, not just the outer ones: a"b" becomes ab.
        QTest::newRow("quotes removed") << QStringList{"\"Q.X.\"", "a\"b\""} << "" << true << "Q.X."
                                        << "ab";
        QTest::newRow("ini option") << QStringList{"--ini", "/tmp/B.ini", "ana", "x"} << "/tmp/B.ini" << true
                                    << "ana"
                                    << "x";
        // The ini option consumes its own argument, so with nothing after it no login pair is
        // present.
        QTest::newRow("ini with =") << QStringList{"--ini=/tmp/C.ini"} << "/tmp/C.ini" << false << ""
                                    << "";
    }
    void linhaComando() {
        QFETCH(QStringList, args);
        QFETCH(QString, ini);
        QFETCH(bool, presentes);
        QFETCH(QString, login);
        QFETCH(QString, senha);
        const LinhaComando l = leLinhaComando(args);
        QCOMPARE(l.ini, ini);
        QCOMPARE(l.login.presentes, presentes);
        QCOMPARE(l.login.login, login);
        QCOMPARE(l.login.senha, senha);
    }

    // The title the desktop shows, and the version of the build also shown by the about window.
    void identificacaoDaAplicacao() {
        // Must run before the checks, since it is what sets the names and the version read below.
        identificaAplicacao();
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("QX Balança"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("qxbalanca"));
        QVERIFY(!QCoreApplication::applicationVersion().isEmpty());
        // The build version reduced to four parts must equal what the about window reports as the
        // program's version.
        QCOMPARE(TfrmSobre::versaoQuatroPartes(QCoreApplication::applicationVersion()),
                 TfrmSobre::versaoPrograma());
    }

    // Where Balanca.ini is found: the argument, the environment, beside the program when there, the system
    // folder when there, else beside the program. The files of each row exist for real.
    void caminhoDoIni_data() {
        // Each flag says whether that source is offered for the row; "esperado" is relative to the
        // row's temporary directory.
        QTest::addColumn<bool>("argumento");
        QTest::addColumn<bool>("ambiente");
        QTest::addColumn<bool>("aoLado");
        QTest::addColumn<bool>("sistema");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("argument before all") << true << true << true << true << "arg/B.ini";
        QTest::newRow("environment before the files") << false << true << true << true << "env/B.ini";
        QTest::newRow("beside the program before the system")
            << false << false << true << true << "prog/Balanca.ini";
        QTest::newRow("system when none beside") << false << false << false << true << "etc/Balanca.ini";
        QTest::newRow("none: beside the program") << false << false << false << false << "prog/Balanca.ini";
        // The argument wins even though arg/B.ini is never created: an argument is taken without
        // checking that the file exists.
        QTest::newRow("argument names a missing file") << true << false << false << true << "arg/B.ini";
    }
    void caminhoDoIni() {
        QFETCH(bool, argumento);
        QFETCH(bool, ambiente);
        QFETCH(bool, aoLado);
        QFETCH(bool, sistema);
        QFETCH(QString, esperado);
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QDir d(base.path());
        // Only prog and etc ever get a file; arg/B.ini and env/B.ini never exist, so the
        // environment row also shows no existence check for that source.
        for (const char* pasta : {"arg", "env", "prog", "etc"}) QVERIFY(d.mkpath(QLatin1String(pasta)));
        // Creates an empty file; only its presence matters to the search.
        auto cria = [&](const char* nome) {
            QFile f(d.filePath(QLatin1String(nome)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        if (aoLado) cria("prog/Balanca.ini");
        if (sistema) cria("etc/Balanca.ini");
        LinhaComando linha;
        if (argumento) linha.ini = d.filePath(QStringLiteral("arg/B.ini"));
        // Unsetting in the other branch keeps a value from an earlier row or from the shell out of
        // this row.
        if (ambiente)
            qputenv(kVariavelIni, QFile::encodeName(d.filePath(QStringLiteral("env/B.ini"))));
        else
            qunsetenv(kVariavelIni);
        const QString achado =
            caminhoIni(linha, d.filePath(QStringLiteral("prog")), d.filePath(QStringLiteral("etc")));
        // Cleared before the comparison, because a failing QCOMPARE returns at once and would
        // leave the variable set for later tests.
        qunsetenv(kVariavelIni);
        QCOMPARE(achado, d.filePath(esperado));
    }

    // A relative name of the argument or the environment is taken from the current folder.
    void caminhoDoIniRelativo() {
        LinhaComando linha;
        linha.ini = QStringLiteral("B.ini");
        // Relative names are resolved against the current folder, not the program folder passed
        // in: "B.ini" becomes <current>/B.ini.
        QCOMPARE(caminhoIni(linha, QStringLiteral("/opt/qx")), QDir::current().absoluteFilePath("B.ini"));
        qputenv(kVariavelIni, "sub/C.ini");
        // An empty command line leaves the environment variable as the source, resolved the same
        // way.
        QCOMPARE(caminhoIni({}, QStringLiteral("/opt/qx")), QDir::current().absoluteFilePath("sub/C.ini"));
        qunsetenv(kVariavelIni);
    }

    // A fresh company gets every table of the system, in order, and the three ticket indexes.
    void diretorioNovo() {
        EmpresaTeste e(EmpresaTeste::SoErp, QStringLiteral("sis/FIRMA1"));
        e.escreveIni();
        e.clock.set(kAgora);
        ScriptedDialogs& dialogs = e.dialogs;
        TDM& dm = e.modulo();
        DispositivosBalanca balanca;
        Inicializacao inicio(dm, &balanca);
        bool perguntou = false;
        // With a valid Balanca.ini the settings window must not be asked for; the flag records any
        // call.
        inicio.setAbreConfiguracoes([&] { perguntou = true; });
        inicio.criaModuloDados(e.ini);
        QVERIFY(!perguntou);
        // The exact order of the start-up steps on a fresh directory; "balanca" appears because a
        // scale object was passed.
        QCOMPARE(inicio.passos(),
                 (QStringList{"ini", "chaves", "configuracao", "conexao", "dadossis", "tabelas", "balanca"}));
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join('|')));
        for (const char* t : {"VEICULO.dbf", "PESAGEM.dbf", "SICHKLIST.dbf", "FILA.dbf", "SISILO.DBF",
                              "SIBOX.DBF", "SIFORNO.DBF", "SILOTBAL.DBF", "SILOTSAL.DBF"})
            QVERIFY2(!caminhos::procuraArquivo(e.dados, QLatin1String(t)).isEmpty(), t);
        for (const char* i : {"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx"})
            QVERIFY2(!caminhos::procuraArquivo(e.dados, QLatin1String(i)).isEmpty(), i);
        QVERIFY(dm.procIndicesOk());
        // Derivations of the data directory.
        QCOMPARE(dm.DiretorioRaiz, e.base.filePath(QStringLiteral("sis/")));
        QCOMPARE(dm.DiretorioPDF, e.base.filePath(QStringLiteral("sis/PDF_TICKET/")));
        QVERIFY(QFileInfo(dm.DiretorioPDF).isDir());
        QVERIFY(!dm.Unidade.isEmpty() && dm.Unidade.endsWith(QLatin1Char('/')));
        // The company record and the defaults written.
        QCOMPARE(dm.EmpresaNome, QStringLiteral("CAL DO VALE LTDA"));
        // The stored 14 digits 12345678000190 come back formatted as 12.345.678/0001-90.
        QCOMPARE(dm.EmpresaCNPJ, QStringLiteral("12.345.678/0001-90"));
        QCOMPARE(dm.TamItem, 5);
        QCOMPARE(dm.TempoIntervalo, 4000);
        QCOMPARE(dm.Gerador, QStringLiteral("FORTES"));
        QFile f(e.ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray texto = f.readAll();
        // The defaults are not only in memory: start-up writes them back into Balanca.ini.
        QVERIFY(texto.contains("OrdPesagem=A"));
        QVERIFY(texto.contains("TempoIntervalo=4000"));
    }

    // A second start on the same directory packs the queue and creates nothing.
    void segundoInicio() {
        EmpresaTeste e(EmpresaTeste::SoErp, QStringLiteral("sis/FIRMA1"));
        e.escreveIni();
        e.clock.set(kAgora);
        ScriptedDialogs& dialogs = e.dialogs;
        {
            TDM& dm = e.modulo();
            Inicializacao(dm, nullptr).criaModuloDados(e.ini);
        }
        // Taken after the first start, so an unchanged time proves the second start neither
        // recreated nor rewrote the ticket table.
        const QDateTime antes = QFileInfo(QDir(e.dados).filePath("PESAGEM.dbf")).lastModified();
        TDM& dm = e.modulo();
        Inicializacao inicio(dm, nullptr);
        inicio.criaModuloDados(e.ini);
        QVERIFY(dialogs.shown.empty());
        QCOMPARE(QFileInfo(QDir(e.dados).filePath("PESAGEM.dbf")).lastModified(), antes);
        QVERIFY(!inicio.passos().contains(QStringLiteral("balanca")));
    }

    // No Balanca.ini: created with every default; the settings window opened on them saves the directory.
    void iniNovoPedeDiretorio() {
        EmpresaTeste e(EmpresaTeste::SoErp, QStringLiteral("sis/FIRMA1"));
        e.escreveIni();
        // Removing the file makes start-up create Balanca.ini itself with its defaults.
        QVERIFY(QFile::remove(e.ini));
        e.clock.set(kAgora);
        TDM& dm = e.modulo();
        Inicializacao inicio(dm, nullptr);
        int perguntas = 0;
        // Stands in for the settings window: it checks the defaults are already loaded, then saves
        // the data directory as the operator would.
        inicio.setAbreConfiguracoes([&] {
            ++perguntas;
            // The window sees the defaults of the new file.
            QCOMPARE(dm.TempoIntervalo, 4000);
            QVERIFY(dm.ini().writeString("Apollo", "BDNome", e.dados) && dm.ini().save());
        });
        inicio.criaModuloDados(e.ini);
        QCOMPARE(perguntas, 1);
        // With no ini, the settings step comes right after reading it, before any connection is
        // tried.
        QCOMPARE(inicio.passos().mid(0, 2), (QStringList{"ini", "configuracoes"}));
        QCOMPARE(dm.DiretorioDados, e.dados);
        QVERIFY(QFileInfo::exists(e.ini));
        QVERIFY(dm.procIndicesOk());
    }

    // The operator gives up: nothing is created in the current directory, the reason is shown.
    void iniNovoSemDiretorio() {
        // The current folder is switched to an empty temporary one, so anything start-up creates
        // there by default shows in the listing below.
        QTemporaryDir dir;
        const QString atual = QDir::currentPath();
        QDir::setCurrent(dir.path());
        EmpresaTeste e(EmpresaTeste::Vazia);
        e.clock.set(kAgora);
        ScriptedDialogs& dialogs = e.dialogs;
        TDM& dm = e.modulo();
        Inicializacao inicio(dm, nullptr);
        // An empty callback is the operator closing the settings window without giving a
        // directory.
        inicio.setAbreConfiguracoes([] {});
        inicio.criaModuloDados(dir.filePath(QStringLiteral("Balanca.ini")));
        // Restored before any check, so a failing check cannot leave later tests in the temporary
        // folder.
        QDir::setCurrent(atual);
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QVERIFY(dialogs.shown[0].text.startsWith(QStringLiteral("Diretório de dados não informado")));
        // Only the ini file may appear; no table was created in the current folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Balanca.ini"});
    }

    void configuracaoDaBalanca() {
        EmpresaTeste e(EmpresaTeste::SoErp, QStringLiteral("sis/FIRMA1"));
        // Scale, port and Linux device sections are appended after [Apollo] through the fixture's
        // extra text.
        e.escreveIni(
            QStringLiteral("[Balanca]\r\nModelo=7\r\nPesagemAut=A\r\n[Comunicacao]\r\nPorta=COM2\r\n"
                           "[Linux]\r\nCOM2=/dev/ttyUSB0\r\nBibliotecaSaturno=/opt/lib.so\r\n"
                           "PortaSocket=6660\r\n"));
        e.clock.set(kAgora);
        TDM& dm = e.modulo();
        DispositivosBalanca balanca;
        Inicializacao(dm, &balanca).criaModuloDados(e.ini);
        const ScaleSettings s = configuracaoBalanca(dm);
        // Modelo=7 in the file is read as the Toledo9091 model.
        QCOMPARE(s.Modelo, ModeloBalanca::Toledo9091);
        QCOMPARE(s.PesagemAut, FormaPesagem::Automatica);
        QCOMPARE(s.devicePath(s.Porta), QStringLiteral("/dev/ttyUSB0"));
        // COM1 has no [Linux] entry, so its device path falls back to /dev/ttyS0.
        QCOMPARE(s.devicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(s.BibliotecaSaturno, QStringLiteral("/opt/lib.so"));
        QCOMPARE(s.PortaSocket, quint16(6660));
        // The settings read are also handed to the scale object given to start-up.
        QCOMPARE(balanca.settings().Modelo, ModeloBalanca::Toledo9091);
    }
};

QTEST_MAIN(TestInicializacao)
#include "test_inicializacao.moc"
