// Password hashing, the support password of the day, the command-line pair,
// the company filter and the servicing of the queue while rights are applied.

#include <QtTest>

#include "access/configuracaoacesso.h"
#include "access/filtroempresa.h"
#include "access/senhas.h"
#include "access/usercontrol.h"
#include "data/seams/clock.h"

using namespace qx;

class TestSenhas : public QObject {
    Q_OBJECT

    ConfiguracaoAcesso cfg() const {
        // The defaults with a fixed prefix, base year, factor and master password, so the expected
        // passwords below can be worked out by hand.
        ConfiguracaoAcesso c = configuracaoAcessoPadrao();
        c.senhaDiaPrefixo = QStringLiteral("QS");
        c.senhaDiaAnoBase = 1990;
        c.senhaDiaFator = 37;
        c.senhaMestra = QStringLiteral("Mestra12345");
        return c;
    }

private slots:
    void hashConfere() {
        // The password has non-ASCII characters. The hash must not contain the plain text, must
        // verify only the exact string, and must reject an empty password and a plain string
        // passed as the hash.
        const QString h = geraHashSenha(QStringLiteral("s3gredo çá"), 1000);
        QVERIFY(ehHashSenha(h));
        QVERIFY(!h.contains(QStringLiteral("s3gredo")));
        QVERIFY(confereHashSenha(QStringLiteral("s3gredo çá"), h));
        QVERIFY(!confereHashSenha(QStringLiteral("s3gredo ca"), h));
        QVERIFY(!confereHashSenha(QString(), h));
        QVERIFY(!confereHashSenha(QStringLiteral("s3gredo çá"), QStringLiteral("s3gredo çá")));
    }
    void hashComSalDiferente() {
        // Two hashes of the same password differ, so each call produces its own result rather than
        // a fixed mapping.
        QVERIFY(geraHashSenha(QStringLiteral("x"), 1000) != geraHashSenha(QStringLiteral("x"), 1000));
    }

    void padroesDoRecurso() {
        const ConfiguracaoAcesso c = configuracaoAcessoPadrao();
        // The defaults: a two-character prefix, positive factor and base year, an 11-character
        // master password, a non-empty initial password and an embedded database.
        QCOMPARE(c.senhaDiaPrefixo.size(), 2);
        QVERIFY(c.senhaDiaFator > 0);
        QVERIFY(c.senhaDiaAnoBase > 0);
        QCOMPARE(c.senhaMestra.size(), 11);
        QVERIFY(!c.senhaInicial.isEmpty());
        QVERIFY(c.embarcado());
    }

    void senhaDoDia_data() {
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("esperada");
        // (day * (year - 1990) + month) * 37
        QTest::newRow("12/12/2026") << QDate(2026, 12, 12) << QStringLiteral("QS16428");
        QTest::newRow("01/01/2025") << QDate(2025, 1, 1) << QStringLiteral("QS1332");
        QTest::newRow("31/03/2030") << QDate(2030, 3, 31) << QStringLiteral("QS45991");
    }
    void senhaDoDia() {
        QFETCH(QDate, dia);
        QFETCH(QString, esperada);
        QCOMPARE(qx::senhaDoDia(dia, cfg()), esperada);
        QVERIFY(ehSenhaDoDia(esperada, dia, cfg()));
        // The password is valid only on its own day; the next day rejects it.
        QVERIFY(!ehSenhaDoDia(esperada, dia.addDays(1), cfg()));
    }

    void parLinhaComando_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("usado");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        // Rows: fewer than two arguments or an empty password give no pair. Quotes are removed
        // anywhere in an argument ("a"b" becomes ab). The support login with the master password
        // turns into the password of the day for the fixed 2026-12-12 clock. Any other password,
        // and the master password under another login, pass through unchanged.
        QTest::newRow("nenhum") << QStringList{} << false << QString() << QString();
        QTest::newRow("so login") << QStringList{"ADMIN"} << false << QString() << QString();
        QTest::newRow("senha vazia") << QStringList{"ADMIN", ""} << false << QString() << QString();
        QTest::newRow("par comum") << QStringList{"ADMIN", "abc"} << true << "ADMIN"
                                   << "abc";
        QTest::newRow("aspas tiradas") << QStringList{"\"ADMIN\"", "\"a\"b\""} << true << "ADMIN"
                                       << "ab";
        QTest::newRow("suporte com mestra") << QStringList{"Q.X.", "Mestra12345"} << true << "Q.X."
                                            << "QS16428";
        QTest::newRow("suporte entre aspas") << QStringList{"\"Q.X.\"", "\"Mestra12345\""} << true << "Q.X."
                                             << "QS16428";
        QTest::newRow("suporte outra senha") << QStringList{"Q.X.", "outra"} << true << "Q.X."
                                             << "outra";
        QTest::newRow("mestra de outro login") << QStringList{"ADMIN", "Mestra12345"} << true << "ADMIN"
                                               << "Mestra12345";
    }
    void parLinhaComando() {
        QFETCH(QStringList, args);
        QFETCH(bool, usado);
        FixedClock relogio(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        // A default QSqlDatabase: parLinhaComando and suporteCompleto are expected to work without
        // a database.
        UserControl uc(QSqlDatabase(), cfg(), relogio);
        const auto par = uc.parLinhaComando(args);
        QCOMPARE(par.has_value(), usado);
        if (!usado) return;
        QTEST(par->login, "login");
        QTEST(par->senha, "senha");
    }

    void suporteCompleto() {
        FixedClock relogio(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        UserControl uc(QSqlDatabase(), cfg(), relogio);
        // The support login matches regardless of case, but only with today's password of the day.
        // ADMIN with the same password is not full support.
        QVERIFY(uc.suporteCompleto(QStringLiteral("Q.X."), QStringLiteral("QS16428")));
        QVERIFY(uc.suporteCompleto(QStringLiteral("q.x."), QStringLiteral("QS16428")));
        QVERIFY(!uc.suporteCompleto(QStringLiteral("Q.X."), QStringLiteral("QS16429")));
        QVERIFY(!uc.suporteCompleto(QStringLiteral("ADMIN"), QStringLiteral("QS16428")));
    }

    void semAcento_data() {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("saida");
        QTest::newRow("cedilha") << "ç"
                                 << "c";
        QTest::newRow("til maiusculo") << "Ã"
                                       << "A";
        QTest::newRow("frase") << "Cerâmica São João"
                               << "Ceramica Sao Joao";
        QTest::newRow("sem acento") << "ABC 123"
                                    << "ABC 123";
    }
    void semAcento() {
        QFETCH(QString, entrada);
        QTEST(qx::semAcento(entrada), "saida");
    }

    void filtraEmpresas_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QStringList>("esperado");
        const QStringList todas{"Cerâmica São João", "Mineração Alfa", "BETA CALCÁRIO"};
        // Matching ignores case and accents on both sides. "ç" acts as "c" and matches all three
        // names, and "sao" matches "São".
        QTest::newRow("c cedilha acha c") << "ç" << todas;
        QTest::newRow("sem caixa") << "alfa" << QStringList{"Mineração Alfa"};
        QTest::newRow("acento digitado") << "CALCÁ" << QStringList{"BETA CALCÁRIO"};
        QTest::newRow("sao") << "sao" << QStringList{"Cerâmica São João"};
        QTest::newRow("nada") << "xyz" << QStringList{};
    }
    void filtraEmpresas() {
        QFETCH(QString, digitado);
        const QStringList todas{"Cerâmica São João", "Mineração Alfa", "BETA CALCÁRIO"};
        QTEST(qx::filtraEmpresas(todas, digitado), "esperado");
    }

    void filaServicadaACadaDez() {
        QStringList comandos;
        // 27 commands, named act0 to act26.
        for (int i = 0; i < 27; ++i) comandos << QStringLiteral("act%1").arg(i);
        Sessao s;
        s.direitos = {QStringLiteral("act3"), QStringLiteral("act20")};
        QList<bool> visiveis(27, true);
        int servicos = 0;
        QList<int> momentos;
        // aplicaDireitos calls the setter with each command index and its visibility, and calls
        // the servicing callback during the pass. For 27 commands that callback runs twice.
        UserControl::aplicaDireitos(
            comandos, s, [&](int i, bool v) { visiveis[i] = v; },
            [&] {
                ++servicos;
                momentos << int(visiveis.size());
            });
        QCOMPARE(servicos, 2);
        // Only the two granted commands stay visible.
        QCOMPARE(visiveis.count(true), 2);
        QVERIFY(visiveis[3] && visiveis[20]);
        s.suporteCompleto = true;
        // Full support shows every command whatever its rights. An empty servicing callback is
        // accepted.
        UserControl::aplicaDireitos(comandos, s, [&](int i, bool v) { visiveis[i] = v; }, {});
        QCOMPARE(visiveis.count(true), 27);
    }
};

QTEST_GUILESS_MAIN(TestSenhas)
#include "test_senhas.moc"
