// The orders tab and "Gerar Nota" without widgets, on the fixture company: the open order lines of a client
// (one per product slot with a balance), the grid's amounts, the product's description, a company without
// the ERP's order table, and the invoice checks with the launcher replaced by a recording double.
#include <QtTest>

#include "data/tdm.h"
#include "tests/support/empresateste.h"
#include "workflow/pedidos.h"
#include "xbase/table.hpp"

using namespace qx;

namespace {

// Order, product and balance of each line.
QStringList resumo(const QList<LinhaPedido>& linhas) {
    // The product is trimmed because it is stored right-aligned ("    1"). The balance goes
    // through valorPedido, giving "20,00".
    QStringList out;
    for (const LinhaPedido& l : linhas)
        out << l.codigoOrc + QLatin1Char('|') + l.produto.trimmed() + QLatin1Char('|') + l.descricao +
                   QLatin1Char('|') + valorPedido(l.saldo);
    return out;
}

// An order of client 34 whose only product is not in ITEM.
void acrescentaPedidoSemItem(const QString& dados) {
    // Appends order 000013 of client 34 with right-aligned codes, as the fixture stores them. Its
    // only product, 999, has a balance of 3.
    auto t = xbase::Table::open(QDir(dados).filePath(QStringLiteral("SIESTORC.DBF")).toStdString());
    t->append();
    t->putText("CODIGO_ORC", "000013");
    t->putText("CLIENTE", "   34");
    t->putText("TIPO_ORC", "C");
    t->putText("PROD_01", "  999");
    t->putText("SALDO_01", "3");
    t->post();
}

}  // namespace

class TestPedidos : public QObject {
    Q_OBJECT
private slots:
    void linhasAbertas_data() {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QStringList>("linhas");
        // Slot 3 of order 10 has a zero balance; order 11 is not a sales order ("O").
        QTest::newRow("slots 1 e 2, saldo zero no 3")
            << "12" << QStringList{"000010|1|CAL VIRGEM MOÍDA|20,00", "000010|2|CALCÁRIO DOLOMÍTICO|5,50"};
        // An already padded "   12" gives the same lines as "12".
        QTest::newRow("código já alinhado")
            << "   12" << QStringList{"000010|1|CAL VIRGEM MOÍDA|20,00", "000010|2|CALCÁRIO DOLOMÍTICO|5,50"};
        // Product 999, absent from ITEM, is still listed, with an empty description and its
        // balance.
        QTest::newRow("produto fora do ITEM")
            << "34" << QStringList{"000012|2|CALCÁRIO DOLOMÍTICO|12,00", "000013|999||3,00"};
        QTest::newRow("cliente sem pedidos") << "5" << QStringList{};
        // A client code containing quotes returns no lines and no error.
        QTest::newRow("aspas no código") << "1' OR '1'='1" << QStringList{};
    }
    void linhasAbertas() {
        QFETCH(QString, cliente);
        QFETCH(QStringList, linhas);
        EmpresaTeste e;
        // The order is added before abre so the opened data module reads it.
        acrescentaPedidoSemItem(e.dados);
        QVERIFY(e.abre());
        const auto r = pedidosAbertos(*e.dm, cliente);
        QVERIFY2(r, qPrintable(r.erro()));
        QCOMPARE(resumo(*r), linhas);
    }

    void colunasDaLinha() {
        EmpresaTeste e;
        QVERIFY(e.abre());
        const auto r = pedidosAbertos(*e.dm, QStringLiteral("12"));
        QVERIFY(r && !r->isEmpty());
        const LinhaPedido& l = r->front();
        QCOMPARE(l.data, QDate(2024, 3, 1));
        QCOMPARE(l.pedido, QStringLiteral("PED-10"));
        // The line keeps the product at its stored width; only resumo trims it.
        QCOMPARE(l.produto, QStringLiteral("    1"));
        QCOMPARE(l.valor, 150.5);
        QCOMPARE(titulosPedidos().size(), 7);
    }

    void semTabelaDePedidos() {
        EmpresaTeste e;
        QDir d(e.dados);
        // Every file matching siestorc.* is removed before abre; abre still succeeds, and only
        // pedidosAbertos fails, naming the table.
        const QStringList tabela = d.entryList({QStringLiteral("siestorc.*")}, QDir::Files);
        QVERIFY(!tabela.isEmpty());
        for (const QString& f : tabela) QVERIFY(d.remove(f));
        QVERIFY(e.abre());
        const auto r = pedidosAbertos(*e.dm, QStringLiteral("12"));
        QVERIFY(!r);
        QVERIFY2(r.erro().contains(QStringLiteral("SIESTORC"), Qt::CaseInsensitive), qPrintable(r.erro()));
    }

    void descricaoDoProduto_data() {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("descricao");
        QTest::newRow("existe") << "    2"
                                << "CALCÁRIO DOLOMÍTICO";
        QTest::newRow("fora do ITEM") << "  999"
                                      << "";
        // An unknown product and a quoted text both give an empty description as a success, not an
        // error.
        QTest::newRow("aspas") << "' OR 1=1 --"
                               << "";
    }
    void descricaoDoProduto() {
        QFETCH(QString, produto);
        QFETCH(QString, descricao);
        EmpresaTeste e;
        QVERIFY(e.abre());
        const auto r = descricaoProdutoPedido(*e.dm, produto);
        QVERIFY2(r, qPrintable(r.erro()));
        QCOMPARE(*r, descricao);
    }

    void valores_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << 0.0 << "0,00";
        // Amounts use a dot for thousands and a comma for decimals, rounded to two places:
        // 1234567.891 → 1.234.567,89.
        QTest::newRow("milhar") << 1234.5 << "1.234,50";
        QTest::newRow("milhão") << 1234567.891 << "1.234.567,89";
        QTest::newRow("negativo") << -2500.0 << "-2.500,00";
    }
    void valores() {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QCOMPARE(valorPedido(valor), texto);
    }

    void decisaoDaNota_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("gravar");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("temLinha");
        QTest::addColumn<int>("passo");
        QTest::addColumn<QString>("mensagem");
        // Status P gives Nada even with gravar set. gravar gives GraveAntes. Types 3 and 4 give
        // SoCarga. No line gives Nada. Only the remaining row, a line of type 0 not being saved,
        // gives Chama.
        QTest::newRow("pendente") << "P" << true << 3 << true << int(PassoNota::Nada) << "";
        QTest::newRow("em edição") << "A" << true << 0 << true << int(PassoNota::GraveAntes)
                                   << kMsgGraveAntesNota;
        QTest::newRow("média") << "A" << false << 3 << true << int(PassoNota::SoCarga) << kMsgSoNotaCarga;
        QTest::newRow("ticket") << "" << false << 4 << true << int(PassoNota::SoCarga) << kMsgSoNotaCarga;
        QTest::newRow("sem linha") << "A" << false << 0 << false << int(PassoNota::Nada) << "";
        QTest::newRow("carga") << "A" << false << 0 << true << int(PassoNota::Chama) << "";
    }
    void decisaoDaNota() {
        QFETCH(QString, status);
        QFETCH(bool, gravar);
        QFETCH(int, tipo);
        QFETCH(bool, temLinha);
        QFETCH(int, passo);
        QFETCH(QString, mensagem);
        // The fields are given by position: status, gravar, tipo, temLinha, ticket.
        const EstadoNota e{status, gravar, tipo, temLinha, QStringLiteral("000007")};
        QCOMPARE(int(decideNota(e)), passo);
        ScriptedDialogs dialogs;
        QStringList chamadas;
        // The launcher double records each call's arguments joined by "|" and reports success.
        const LancaErp erp = [&](const QString& opcao, bool flag, const QString& descricao, const QString& e1,
                                 const QString& e2) {
            chamadas << QStringList{opcao, flag ? "1" : "0", descricao, e1, e2}.join(QLatin1Char('|'));
            return true;
        };
        // geraNota returns true only for Chama, which calls the launcher once with ticket 000007
        // padded by one space on each side.
        QCOMPARE(geraNota(e, dialogs, erp), passo == int(PassoNota::Chama));
        QCOMPARE(dialogs.texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        QCOMPARE(chamadas, passo == int(PassoNota::Chama)
                               ? QStringList{QStringLiteral("643|0|Nota Fiscal| 1 | 000007 ")}
                               : QStringList());
    }

    void notaSemLancador() {
        ScriptedDialogs dialogs;
        // With an empty launcher, a state that would reach Chama makes geraNota return false
        // without showing a message.
        QVERIFY(!geraNota({QStringLiteral("A"), false, 0, true, QStringLiteral("000007")}, dialogs, {}));
        QCOMPARE(dialogs.texts(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPedidos)
#include "test_pedidos.moc"
