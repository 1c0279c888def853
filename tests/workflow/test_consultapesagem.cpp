// The ticket query without widgets, on the fixture company: each filter with its padding, the period
// (inclusive, cancelled tickets included, dropped when a date editor is empty), the ticket-number search
// that ignores the period, bound values (quotes and percent signs find nothing and break nothing), the
// refused dates, the masks, the grid's rows read in blocks and the delete guard.
#include <QtTest>

#include "data/dbftable.h"
#include "data/tdm.h"
#include "tests/support/empresateste.h"
#include "workflow/consultapesagem.h"
#include "workflow/janelapesagemdados.h"

using namespace qx;

namespace {

// Text an empty date editor holds: slashes in place, digits blank. If either end is this text, the
// period is dropped, not refused. With the end blank, the first case's seven tickets grow by
// 000002, 000001 and 000005. With the start blank, the client-12 search also picks up 000005.
const QString kVazia = QStringLiteral("  /  /    ");

// Collects column 0 of each row, the six-digit ticket code as colunasDaGrade checks.
// QStringList::value gives an empty string for a row with no values instead of failing.
QStringList codigos(const QList<LinhaConsulta>& linhas) {
    QStringList out;
    for (const LinhaConsulta& l : linhas) out << l.valores.value(0);
    return out;
}

}  // namespace

// Each search case builds its own fixture company, so a filter applied by one case never shapes
// the next.
class TestConsultaPesagem : public QObject {
    Q_OBJECT
private slots:
    // Cases for the search. Result lists run newest first, not by code: 000008 and 000007 come
    // before 000011 and 000010. Only the ticket cases may carry dates the date check would refuse.
    void pesquisa_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<int>("filtro");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QStringList>("achados");  // newest first; the first is the table's current row
        // Filters are carried in the data table as int and cast back in pesquisa, so the column
        // needs no metatype declaration for FiltroPesquisa.
        const int placa = int(FiltroPesquisa::Placa), cliente = int(FiltroPesquisa::Cliente),
                  fornecedor = int(FiltroPesquisa::Fornecedor), motorista = int(FiltroPesquisa::Motorista),
                  ticket = int(FiltroPesquisa::Ticket);
        QTest::newRow("período sem valor, canceladas incluídas")
            << "01/03/2024"
            << "15/03/2024" << placa << ""
            << QStringList{"000008", "000007", "000011", "000010", "000006", "000004", "000003"};
        QTest::newRow("data final vazia: sem período")
            << "01/03/2024" << kVazia << placa << ""
            << QStringList{"000008", "000007", "000011", "000010", "000006",
                           "000004", "000003", "000002", "000001", "000005"};
        // The lower-case plate finds the same four tickets as the upper-case one below, less
        // 000001, which falls outside the period.
        QTest::newRow("placa no período, minúsculas")
            << "01/03/2024"
            << "15/03/2024" << placa << "abc1d23" << QStringList{"000010", "000008", "000006", "000003"};
        QTest::newRow("placa sem período") << kVazia << kVazia << placa << "ABC1D23"
                                           << QStringList{"000010", "000008", "000006", "000003", "000001"};
        // One character short finds nothing, so the plate is compared whole.
        QTest::newRow("placa mais curta não é prefixo")
            << kVazia << kVazia << placa << "ABC1D2" << QStringList{};
        // The client code is typed without the leading blanks the stored codes carry. "100" finds
        // only 000006 and "12" does not find it, so neither value matches as a prefix of the
        // other.
        QTest::newRow("cliente de três dígitos") << "01/02/2024"
                                                 << "15/03/2024" << cliente << "100" << QStringList{"000006"};
        QTest::newRow("cliente, cancelada incluída")
            << "01/02/2024"
            << "15/03/2024" << cliente << "12" << QStringList{"000004", "000001"};
        QTest::newRow("cliente sem período: sem data também")
            << kVazia << "15/03/2024" << cliente << "12" << QStringList{"000004", "000001", "000005"};
        // Moving the start to 10/02 and the end to 01/03 keeps 000001 and loses 000004, which the
        // 01/02–15/03 range found.
        QTest::newRow("período inclusivo nas duas pontas")
            << "10/02/2024"
            << "01/03/2024" << cliente << "12" << QStringList{"000001"};
        QTest::newRow("fornecedor") << "01/02/2024"
                                    << "15/03/2024" << fornecedor << "7"
                                    << QStringList{"000011", "000010", "000002"};
        QTest::newRow("motorista acentuado")
            << "01/01/2024"
            << "15/03/2024" << motorista << "JOÃO DA SILVA" << QStringList{"000003", "000001"};
        // The criterion is still built here, although valorAceito refuses quotes and percent signs
        // for the driver. The mask check and criterioPesquisa are separate, and only the first
        // rejects such text.
        QTest::newRow("motorista com aspas e porcentagem")
            << "01/01/2024"
            << "15/03/2024" << motorista << "O'BRIEN\" % ] .OR. .T." << QStringList{};
        // Ticket 1 lies outside 01/03–15/03 (the period cases leave it out) and is found anyway.
        QTest::newRow("ticket fora do período") << "01/03/2024"
                                                << "15/03/2024" << ticket << "1" << QStringList{"000001"};
        // An impossible start date passes when the filter is Ticket. With the plate filter,
        // datasRecusadas shows dates like this refused.
        QTest::newRow("ticket com datas impossíveis")
            << "99/99/9999"
            << "15/03/2024" << ticket << "2" << QStringList{"000002"};
        // An unknown code and code 9 both give an empty list, which sends pesquisa down the eof
        // branch.
        QTest::newRow("ticket inexistente") << kVazia << kVazia << ticket << "999" << QStringList{};
        QTest::newRow("ticket excluído do arquivo") << kVazia << kVazia << ticket << "9" << QStringList{};
        QTest::newRow("período vazio") << "01/01/2023"
                                       << "31/01/2023" << placa << "" << QStringList{};
    }
    // Builds the criterion from the editor texts, applies it to the weighing table and reads up to
    // 100 rows from record 0. It then checks the table cursor against the same list.
    void pesquisa() {
        QFETCH(QString, ini);
        QFETCH(QString, fim);
        QFETCH(int, filtro);
        QFETCH(QString, valor);
        QFETCH(QStringList, achados);
        EmpresaTeste e;
        QVERIFY(e.abre());
        DbfTable& t = e.dm->tbPesagem;
        // criterioPesquisa returns a result that tests false on refusal, carries the message in
        // erro() and gives the criterion on dereference.
        const auto c = criterioPesquisa({ini, fim, FiltroPesquisa(filtro), valor});
        QVERIFY2(c, qPrintable(c.erro()));
        const Sucesso r = aplicaPesquisa(t, *c);
        QVERIFY2(r, qPrintable(r.erro()));
        // 100 rows is more than any case finds; the widest finds ten.
        QCOMPARE(codigos(linhasConsulta(t, 0, 100)), achados);
        // The table stands on the last found ticket, and its moves walk the found tickets only.
        if (achados.isEmpty()) {
            // A search that finds nothing leaves the table at eof, with no current ticket to
            // compare.
            QVERIFY(t.eof());
            return;
        }
        QCOMPARE(t.text(QStringLiteral("CODIGO")), achados.front());
        QStringList andando;
        // Walks the filtered table from first() until a move fails or eof. Prepending each code
        // rebuilds the newest-first list, so the table runs oldest first. Example: the lower-case
        // plate case visits 000003, 000006, 000008, 000010, and prepending yields 000010, 000008,
        // 000006, 000003.
        for (bool ok = bool(t.first()); ok && !t.eof(); ok = bool(t.next()))
            andando.prepend(t.text(QStringLiteral("CODIGO")));
        QCOMPARE(andando, achados);
    }

    // The grid reads the rows in blocks, each going on from the last row read.
    void blocos() {
        // Applies the search with no period and no plate, which finds all ten tickets of the
        // no-end-date case.
        EmpresaTeste e;
        QVERIFY(e.abre());
        DbfTable& t = e.dm->tbPesagem;
        const auto c = criterioPesquisa({kVazia, kVazia, FiltroPesquisa::Placa, QString()});
        QVERIFY(c && aplicaPesquisa(t, *c));
        QStringList todos;
        // Zero starts before the first row. Later blocks start after a record number, not a row
        // position.
        uint32_t depois = 0;
        // With ten rows and blocks of three, the reads return 3, 3, 3 and 1 rows, and the short
        // fourth block ends the loop. The cap of 20 only stops a reader that never shortens.
        for (int i = 0; i < 20; ++i) {
            const QList<LinhaConsulta> bloco = linhasConsulta(t, depois, 3);
            todos << codigos(bloco);
            if (bloco.size() < 3) break;
            // The next block resumes after the record of the last row returned.
            depois = bloco.back().registro;
        }
        // Reading in blocks must neither skip nor repeat a row compared with one large read.
        QCOMPARE(todos, codigos(linhasConsulta(t, 0, 100)));
        QCOMPARE(todos.size(), 10);
        QCOMPARE(t.text(QStringLiteral("CODIGO")), todos.front());  // reading moved nothing
    }

    // Checks the grid's column order on ticket 3, the only row found.
    void colunasDaGrade() {
        EmpresaTeste e;
        QVERIFY(e.abre());
        DbfTable& t = e.dm->tbPesagem;
        const auto c = criterioPesquisa({kVazia, kVazia, FiltroPesquisa::Ticket, QStringLiteral("3")});
        QVERIFY(c && aplicaPesquisa(t, *c));
        const QList<LinhaConsulta> l = linhasConsulta(t, 0, 1);
        QCOMPARE(l.size(), 1);
        // One title per field, so the grid's header and cells line up.
        QCOMPARE(titulosConsulta().size(), camposConsulta().size());
        const QStringList v = l.front().valores;
        QCOMPARE(v.value(0), QStringLiteral("000003"));
        QCOMPARE(v.value(1), QStringLiteral("01/03/2024"));
        QCOMPARE(v.value(2), QStringLiteral("08:30:00"));
        QCOMPARE(v.value(3), QStringLiteral("ABC1D23"));
        QCOMPARE(v.value(4), QStringLiteral("JOÃO DA SILVA"));
        QCOMPARE(v.value(5), QStringLiteral("34"));
        QCOMPARE(v.value(16), QStringLiteral("26"));
    }

    // The window's default view takes the table back: the search's bound values go with its filter.
    void vistaPadraoDepois() {
        EmpresaTeste e;
        QVERIFY(e.abre());
        DbfTable& t = e.dm->tbPesagem;
        const auto c = criterioPesquisa({kVazia, kVazia, FiltroPesquisa::Motorista, QStringLiteral("PEDRO")});
        QVERIFY(c && aplicaPesquisa(t, *c));
        QCOMPARE(codigos(linhasConsulta(t, 0, 100)), QStringList{"000002"});
        // The view opens on a fixed day so its rows do not depend on today's date. Its list holds
        // six tickets, so the driver value PEDRO from the search no longer limits the table.
        VistaPesagem v(t);
        QVERIFY(v.abre(QDate(2024, 3, 15)));
        QCOMPARE(codigos(linhasConsulta(t, 0, 100)),
                 (QStringList{"000008", "000007", "000010", "000006", "000003", "000002"}));
    }

    // Each refusal has its own message constant, compared exactly.
    void datasRecusadas_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("inicial depois da final") << "15/03/2024"
                                                 << "01/03/2024" << kMsgPeriodoInvertido;
        QTest::newRow("dia impossível") << "31/02/2024"
                                        << "15/03/2024" << kMsgDataInicialInvalida;
        QTest::newRow("mês impossível") << "01/03/2024"
                                        << "01/13/2024" << kMsgDataFinalInvalida;
        // A partly typed year is refused as invalid. Only the fully blank editor counts as no
        // date.
        QTest::newRow("meio digitada") << "01/03/20  "
                                       << "15/03/2024" << kMsgDataInicialInvalida;
    }
    void datasRecusadas() {
        QFETCH(QString, ini);
        QFETCH(QString, fim);
        QFETCH(QString, mensagem);
        // The filter is plate with no value, so only the dates can fail.
        const auto c = criterioPesquisa({ini, fim, FiltroPesquisa::Placa, QString()});
        QVERIFY(!c);
        QCOMPARE(c.erro(), mensagem);
    }

    // Filters are raw ints, so these rows depend on the enum's underlying values. The rows treat 0
    // as plate and 4 as ticket.
    void mascaras_data() {
        QTest::addColumn<int>("filtro");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("aceito");
        // The plate mask wants three letters, a dash and four digits. Lower case passes, but a
        // missing dash or a two-letter prefix fails.
        QTest::newRow("placa") << 0 << "abc-1234" << true;
        QTest::newRow("placa sem traço") << 0 << "ABC1234" << false;
        QTest::newRow("placa curta") << 0 << "AB-1234" << false;
        // Client codes take digits only, at most five. Ticket codes take at most six.
        QTest::newRow("cliente 5 dígitos") << 1 << "12345" << true;
        QTest::newRow("cliente 6 dígitos") << 1 << "123456" << false;
        QTest::newRow("cliente letra") << 1 << "12a" << false;
        // An empty value is not accepted for the supplier filter.
        QTest::newRow("fornecedor vazio") << 2 << "" << false;
        QTest::newRow("motorista") << 3 << "JOÃO DA SILVA" << true;
        QTest::newRow("motorista aspas") << 3 << "O'BRIEN" << false;
        QTest::newRow("motorista porcentagem") << 3 << "ANA %" << false;
        QTest::newRow("ticket 6 dígitos") << 4 << "123456" << true;
        QTest::newRow("ticket 7 dígitos") << 4 << "1234567" << false;
    }
    void mascaras() {
        QFETCH(int, filtro);
        QFETCH(QString, valor);
        QFETCH(bool, aceito);
        QCOMPARE(valorAceito(FiltroPesquisa(filtro), valor), aceito);
    }

    // Three tickets are expected to be blocked and one free.
    void guardaDaExclusao_data() {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<bool>("bloqueado");
        QTest::newRow("nota e título") << "000001" << true;
        QTest::newRow("título de Ticket") << "000003" << true;
        QTest::newRow("nota, título de outro tipo") << "000006" << true;
        QTest::newRow("livre") << "000002" << false;
        // Text with quotes is not treated as a ticket that blocks deletion, and the call still
        // succeeds.
        QTest::newRow("aspas") << "0' OR '1'='1" << false;
    }
    void guardaDaExclusao() {
        QFETCH(QString, ticket);
        QFETCH(bool, bloqueado);
        EmpresaTeste e;
        QVERIFY(e.abre());
        // The result tests false only when the query itself fails; its dereferenced value is the
        // block flag.
        const auto r = ticketTemNotaOuTitulo(*e.dm, ticket);
        QVERIFY2(r, qPrintable(r.erro()));
        QCOMPARE(*r, bloqueado);
    }
};

// Runs without a GUI application; no case here opens a window.
QTEST_GUILESS_MAIN(TestConsultaPesagem)
#include "test_consultapesagem.moc"
