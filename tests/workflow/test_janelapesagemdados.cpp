// The ticket window's reads and writes on the fixture company: the 30-day view through the date tag, the
// next ticket number, the lot of today, the species rows, the invoice check, "Excluir" and the names.
#include <QtTest>

#include "data/dbftable.h"
#include "tests/support/empresateste.h"
#include "workflow/janelapesagemdados.h"
#include "workflow/janelapesagemterminal.h"
#include "workflow/terminalconsulta.h"
#include "xbase/table.hpp"

using namespace qx;

namespace {

const QDate kHoje(2024, 3, 15);

// Every ticket number of the view, first to last, moving with "Próximo".
QStringList codigosDaVista(VistaPesagem& v) {
    // Walks from primeiro and checks posicao().fim before each proximo. It stops after at most 100
    // rows, so the list ends on the last row even if proximo does not move off it there.
    QStringList out;
    v.primeiro();
    for (int i = 0; i < 100 && v.temLinha(); ++i) {
        out << v.atual().codigo;
        if (v.posicao().fim) break;
        v.proximo();
    }
    return out;
}

// STATUS and USUARIO of a ticket read straight from the file, or "gone".
QString linhaNoArquivo(const QString& dados, const QString& codigo) {
    // Reads the file directly, not through the data module, so the result is what was written to
    // disk. Because setShowDeleted(false) is set, a deleted record reports "gone", the same as a
    // missing code. CODIGO is compared exactly, so the code must be passed at its stored width,
    // e.g. "000008".
    auto t = xbase::Table::open(QDir(dados).filePath(QStringLiteral("PESAGEM.DBF")).toStdString());
    t->setShowDeleted(false);
    for (t->goTop(); !t->eof(); t->skip())
        if (QString::fromStdString(t->getText("CODIGO")) == codigo)
            return QString::fromStdString(t->getText("STATUS")) + QLatin1Char('|') +
                   QString::fromStdString(t->getText("USUARIO"));
    return QStringLiteral("gone");
}

}  // namespace

class TestJanelaPesagemDados : public QObject {
    Q_OBJECT
private slots:
    void vistaDosUltimos30Dias() {
        // Each slot builds and opens its own fixture company, so a change made by excluir or
        // proximoTicket does not reach the other tests.
        EmpresaTeste e;
        QVERIFY(e.abre());
        VistaPesagem v(e.dm->tbPesagem);
        QVERIFY(v.abre(kHoje));
        // Opened on the newest ticket by date, not the highest number (000010 is of the 12th).
        QCOMPARE(v.atual().codigo, QStringLiteral("000008"));
        // abre leaves the view on its last row, so the position has a row, is at the end and is
        // not at the start.
        const PosicaoVista fim = v.posicao();
        QVERIFY(fim.temLinha && fim.fim && !fim.inicio);
        // Out: 000001 (older than 30 days), 000004 and 000011 (cancelled), 000005 (no date), 000009
        // (deleted).
        QCOMPARE(codigosDaVista(v),
                 (QStringList{"000002", "000003", "000006", "000010", "000007", "000008"}));
        // The expected list runs by date, so 000010 (of the 12th) sits before 000007 and 000008.
        // primeiro then goes back to 000002, the oldest ticket inside the window.
        v.primeiro();
        QVERIFY(v.posicao().inicio);
        v.anterior();  // at the first row it stays there
        QCOMPARE(v.atual().codigo, QStringLiteral("000002"));
    }

    void vistaVaziaNumDiaSemTickets() {
        EmpresaTeste e;
        QVERIFY(e.abre());
        VistaPesagem v(e.dm->tbPesagem);
        // This date has no ticket inside its 30-day window. abre still succeeds, and both temLinha
        // and the position report no row.
        QVERIFY(v.abre(QDate(2025, 1, 1)));
        QVERIFY(!v.temLinha());
        QVERIFY(!v.posicao().temLinha);
    }

    void vistaSemTabela() {
        // The Vazia fixture has no PESAGEM table, so abre returns a failed Sucesso whose message
        // names the table, and the view stays without a row.
        EmpresaTeste e(EmpresaTeste::Vazia);
        QVERIFY(e.abre());
        VistaPesagem v(e.dm->tbPesagem);
        const Sucesso r = v.abre(kHoje);
        QVERIFY(!r);
        QVERIFY(r.erro().contains(QStringLiteral("PESAGEM"), Qt::CaseInsensitive));
        QVERIFY(!v.temLinha());
    }

    void numeroDoTicketGastoMesmoSemGravar() {
        EmpresaTeste e;
        QVERIFY(e.abre());
        // The counter (000009) is behind the stored tickets (up to 000011): the next number is above them.
        QCOMPARE(proximoTicket(*e.dm).valorOu(QString()), QStringLiteral("000012"));
        // A second call hands out 000013 even though no ticket was saved with 000012. The counter
        // U_PESAG, read back below, then holds that last number.
        QCOMPARE(proximoTicket(*e.dm).valorOu(QString()), QStringLiteral("000013"));
        // The keys table is opened and placed on its first record so the counter can be read as
        // stored.
        QVERIFY(e.dm->ibdChaves.open());
        QVERIFY(e.dm->ibdChaves.first());
        QCOMPARE(e.dm->ibdChaves.text(QStringLiteral("U_PESAG")).trimmed(), QStringLiteral("000013"));
    }

    void loteDeHoje_data() {
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<bool>("controleLote");
        QTest::addColumn<QString>("lote");
        // With lot control, the lot is the one of the given day: 000042 today, 000041 yesterday,
        // and empty for a day with none. Without lot control, the highest lot comes back whatever
        // the day.
        QTest::newRow("lot control, today") << kHoje << true << "000042";
        QTest::newRow("lot control, yesterday") << kHoje.addDays(-1) << true << "000041";
        QTest::newRow("lot control, no lot") << kHoje.addDays(1) << true << "";
        QTest::newRow("no lot control: the highest") << kHoje.addDays(1) << false << "000042";
    }
    void loteDeHoje() {
        QFETCH(QDate, dia);
        QFETCH(bool, controleLote);
        QFETCH(QString, lote);
        EmpresaTeste e;
        QVERIFY(e.abre());
        const Resultado<QString> r = loteAtual(*e.dm, dia, controleLote);
        QVERIFY2(r, qPrintable(r ? QString() : r.erro()));
        // A day without a lot is a success holding an empty string, not an error.
        QCOMPARE(*r, lote);
    }

    void especiesDaTabela() {
        EmpresaTeste e;
        QVERIFY(e.abre());
        const QList<LinhaEspecie> l = linhasEspecie(*e.dm);
        QCOMPARE(l.size(), 2);
        QCOMPARE(l[1].codigo, 16);
        QCOMPARE(l[1].nome, QStringLiteral("CAIXA PLÁSTICA"));
    }

    void notaDoTicket_data() {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<bool>("temNota");
        // 000001 falls outside the 30-day view but still reports an invoice, since temNotaFiscal
        // does not go through the view.
        QTest::newRow("000001 invoiced") << "000001" << true;
        QTest::newRow("000006 invoiced") << "000006" << true;
        QTest::newRow("000003 not") << "000003" << false;
    }
    void notaDoTicket() {
        QFETCH(QString, ticket);
        QFETCH(bool, temNota);
        EmpresaTeste e;
        QVERIFY(e.abre());
        // The fallback is the opposite of the expected value, so a failed lookup fails the compare
        // instead of passing by chance.
        QCOMPARE(temNotaFiscal(*e.dm, ticket).valorOu(!temNota), temNota);
    }

    void excluir_data() {
        QTest::addColumn<bool>("cancela");
        QTest::addColumn<QString>("depois");
        // Deleting removes 000008 from the file. Cancelling keeps it with STATUS C and USUARIO set
        // to the stamp from carimboUsuario.
        QTest::newRow("other companies delete") << false << "gone";
        QTest::newRow("the company that keeps cancelled tickets") << true << "C|1503ADM1000";
    }
    void excluir() {
        QFETCH(bool, cancela);
        QFETCH(QString, depois);
        EmpresaTeste e;
        QVERIFY(e.abre());
        // The user is logged in before carimboUsuario is read, because that stamp is what the
        // cancel row stores.
        e.dm->setUsuarioLogado(QStringLiteral("ADMIN"));
        VistaPesagem v(e.dm->tbPesagem);
        QVERIFY(v.abre(kHoje));
        QCOMPARE(v.atual().codigo, QStringLiteral("000008"));
        // excluiPesagem acts on the current record of tbPesagem, which the opened view left on
        // 000008.
        QVERIFY(excluiPesagem(e.dm->tbPesagem, cancela, e.dm->carimboUsuario()));
        // The view is closed before the file is read directly. On reopening it lands on 000007,
        // the next newest ticket.
        v.fecha();
        QCOMPARE(linhaNoArquivo(e.dados, QStringLiteral("000008")), depois);
        QVERIFY(v.abre(kHoje));  // either way it is out of the view
        QCOMPARE(v.atual().codigo, QStringLiteral("000007"));
    }

    void listaDoTerminalDaFila() {
        EmpresaTeste e;
        QVERIFY(e.abre());
        FonteFilaDm fonte(*e.dm);
        const QList<LinhaFilaTerminal> fila = fonte.fila();
        QCOMPARE(fila.size(), 2);
        QCOMPARE(fila[1].placa, QStringLiteral("XYZ9A01"));
        // Each terminal line starts with the plate; nothing follows the dash for either fixture
        // vehicle.
        QCOMPARE(linhasTerminal(fila, fonte.veiculos()), (QStringList{"ABC1D23  - ", "XYZ9A01  - "}));
    }

    void nomesAoLadoDosCodigos() {
        EmpresaTeste e;
        QVERIFY(e.abre());
        NomesPesagemDm n(*e.dm);
        // The unpadded client code "12" still finds its name.
        QCOMPARE(n.nomeCliente(QStringLiteral("12")), QStringLiteral("ACME CALCÁRIO LTDA"));
        QCOMPARE(n.nomeFornecedor(QStringLiteral("7")), QStringLiteral("PEDREIRA SETE"));
        QCOMPARE(n.nomeTransportadora(QStringLiteral("00001")), QStringLiteral("TRANSPORTADORA RÁPIDA"));
        QCOMPARE(n.pesoMaximoTransportadora(QStringLiteral("00001")), QStringLiteral("45000"));
        // A carrier without a maximum weight gives an empty string, as does an unknown client code
        // below.
        QCOMPARE(n.pesoMaximoTransportadora(QStringLiteral("00002")), QString());
        QCOMPARE(n.descricaoProduto(QStringLiteral("1")), QStringLiteral("CAL VIRGEM MOÍDA"));
        QCOMPARE(n.descricaoSilo(3), QStringLiteral("FORNO ROTATIVO: SILO 3, BOX 2"));
        QCOMPARE(n.nomeCliente(QStringLiteral("999")), QString());
    }
};

QTEST_GUILESS_MAIN(TestJanelaPesagemDados)
#include "test_janelapesagemdados.moc"
