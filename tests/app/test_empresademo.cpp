// The demo company of scripts/run.sh through the program's start-up: created once, every table of the
// system added beside the ERP's, the company record read, no message shown, and the statements of the
// windows find the ERP columns they read.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "app/inicializacao.h"
#include "app/lancadorerp.h"
#include "tests/support/moduloteste.h"
#include "workflow/pedidos.h"

using namespace qx;

class TestEmpresaDemo : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static int rodaDemo(const QString& dir) {
        QProcess p;
        p.start(QStringLiteral(QX_DEMO), {dir});
        if (!p.waitForFinished(60000)) return -1;
        return p.exitCode();
    }

    // The module as the program's start-up makes it on the demo folder, on the computer's clock (the demo
    // dates its lot and orders by it).
    TDM& iniciaNaDemo(ModuloTeste<>& m) {
        m.usaRelogioReal();
        TDM& dm = m.modulo();
        Inicializacao(dm, nullptr).criaModuloDados(m_dir.filePath(QStringLiteral("Balanca.ini")));
        return dm;
    }

private slots:
    void initTestCase() { QCOMPARE(rodaDemo(m_dir.path()), 0); }

    void criadaUmaVez() {
        const QString dadossis = m_dir.filePath(QStringLiteral("FIRMA1/DADOSSIS.DBF"));
        const QDateTime antes = QFileInfo(dadossis).lastModified();
        QCOMPARE(rodaDemo(m_dir.path()), 0);
        QCOMPARE(QFileInfo(dadossis).lastModified(), antes);
        for (const char* f : {"Balanca.ini", "qxzunq.ini", "zunq-demo.sh"})
            QVERIFY2(QFileInfo::exists(m_dir.filePath(QLatin1String(f))), f);
    }

    void inicioSemMensagens() {
        ModuloTeste<> m;
        TDM& dm = iniciaNaDemo(m);
        const ScriptedDialogs& dialogs = m.dialogs;
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join('|')));
        QCOMPARE(dm.EmpresaNome, QStringLiteral("CAL E CALCÁRIO DEMONSTRAÇÃO LTDA"));
        QCOMPARE(dm.TamItem, 5);
        QCOMPARE(dm.Modelo, QStringLiteral("7"));
        QCOMPARE(numeroEmpresaErp(dm.DiretorioDados), QStringLiteral("1"));
        QVERIFY(dm.procIndicesOk());
        QCOMPARE(dm.DiretorioRaiz, QDir(m_dir.path()).absolutePath() + QLatin1Char('/'));
        QCOMPARE(configuracaoBalanca(dm).devicePath(QStringLiteral("COM1")), m_dir.filePath("balanca.tty"));

        auto conta = [&](const QString& sql) {
            QSqlQuery q(dm.AdsConnection1());
            if (!q.exec(sql) || !q.next()) return -1;
            return q.value(0).toInt();
        };
        QCOMPARE(conta("SELECT COUNT(*) FROM CLIENTES"), 200);
        QCOMPARE(conta("SELECT COUNT(*) FROM CLIENTES WHERE EMAIL LIKE '%@%'"), 200);
        QCOMPARE(conta("SELECT COUNT(*) FROM FORNECED"), 50);
        QCOMPARE(conta("SELECT COUNT(*) FROM ITEM"), 40);
        QCOMPARE(conta("SELECT COUNT(*) FROM SIESTTRA WHERE PESOB_VEI > 0"), 20);
        QCOMPARE(conta("SELECT COUNT(*) FROM CLIENTES WHERE CODIGO_CLI = '   12'"), 1);
        QCOMPARE(conta("SELECT COUNT(*) FROM SILOTBAL WHERE DATA_LOT = date('now', 'localtime')"), 1);
        QVERIFY(conta("SELECT COUNT(*) FROM SILOTSAL S JOIN SILOTBAL L ON L.CODIGO_LOT = S.LOTE "
                      "WHERE L.DATA_LOT = date('now', 'localtime') AND S.SALDO_ATU > 0") > 0);
        QVERIFY(conta("SELECT COUNT(*) FROM SIRBMOV WHERE NUMERO_DOC <> ''") > 0);
        QVERIFY(conta("SELECT COUNT(*) FROM SIESTORC WHERE TIPO_ORC = 'C'") > 0);
        QVERIFY(conta("SELECT COUNT(*) FROM SESPECIE") > 0);
        QCOMPARE(conta("SELECT COUNT(*) FROM SICHAVES WHERE U_PESAG = '000000'"), 1);
        QCOMPARE(conta("SELECT COUNT(*) FROM PESAGEM"), 0);
    }

    // The orders tab finds the open lines of a client with sales orders and their products, and "Gerar
    // Nota" reaches the demo's stand-in ERP with the invoice option and the ticket between blanks.
    void pedidosENotaNaDemo() {
        ModuloTeste<> m;
        TDM& dm = iniciaNaDemo(m);
        ScriptedDialogs& dialogs = m.dialogs;
        QSqlQuery q(dm.AdsConnection1());
        QVERIFY(q.exec(QStringLiteral("SELECT CLIENTE FROM SIESTORC WHERE TIPO_ORC = 'C' AND SALDO_01 > 0")));
        QVERIFY(q.next());
        const auto linhas = pedidosAbertos(dm, q.value(0).toString());
        QVERIFY2(linhas, qPrintable(linhas.erro()));
        QVERIFY(!linhas->isEmpty());
        const auto descricao = descricaoProdutoPedido(dm, linhas->front().produto);
        QVERIFY(descricao && !descricao->isEmpty());

        dm.setUsuarioLogado(QStringLiteral("ADMIN"));
        LancadorProcessoErp erp(dm, dialogs);
        const LancaErp lanca = [&erp](const QString& o, bool f, const QString& d, const QString& e1,
                                      const QString& e2) {
            return erp.ExecutaQXZUNQxHarbour(o, f, d, e1, e2);
        };
        QVERIFY(chamaNotaFiscal(QStringLiteral("000001"), lanca));
        QFile log(m_dir.filePath(QStringLiteral("zunq-chamadas.log")));
        QByteArray escrito;
        QTRY_VERIFY_WITH_TIMEOUT((log.open(QIODevice::ReadOnly), escrito = log.readAll(), log.close(),
                                  escrito.contains("opcao=643")),
                                 10000);
        QVERIFY2(escrito.contains("extra1= 1  extra2= 000001 "), escrito.constData());
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join('|')));
    }
};

QTEST_MAIN(TestEmpresaDemo)
#include "test_empresademo.moc"
