// The list grid: the filter rule, the model over a query and over a table cursor (checked with
// QAbstractItemModelTester), on-demand and whole loading, sorting, groups, the grid's texts and export.
#include <QAbstractItemModelTester>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include "empresa.h"
#include "search/filtrolista.h"
#include "search/listagrid.h"
#include "search/modelolista.h"

using namespace qx;

namespace {

// A table of n clients with codes right-aligned in 5 positions.
void criaClientes(const QString& dir, int n) {
    // Builds CLIENTES.DBF in dir with the field layout that company::fieldsOf gives for CLIENTES.
    // Each record is appended, filled and posted in turn. Codes are right-justified to 5
    // characters, so client 12 gets "   12". Every tenth client (10, 20, 30...) gets status "I"
    // and all the others get "A".
    auto t =
        xbase::Table::create(QDir(dir).filePath("CLIENTES.DBF").toStdString(), company::fieldsOf("CLIENTES"));
    for (int i = 1; i <= n; ++i) {
        t->append();
        t->putText("CODIGO_CLI", QString::number(i).rightJustified(5).toStdString());
        t->putText("NOME_CLI", QStringLiteral("CLIENTE %1").arg(i).toStdString());
        t->putText("STATUS_CLI", i % 10 == 0 ? "I" : "A");
        t->post();
    }
    // A single commit follows all n posts. Callers run this before Empresa::abre(), so the table
    // is complete when the company opens it.
    t->commit();
}

}  // namespace

// Each slot is one test. A slot ending in _data fills the rows that QtTest feeds to the slot of
// the same name without the suffix.
class TestLista : public QObject {
    Q_OBJECT
private slots:
    void filtro_data();
    void filtro();
    void modeloConsulta();
    void paginada();
    void completa();
    void filtroNaConsulta();
    void ordena();
    void tabela();
    void grupos();
    void grade();
    void exporta_data();
    void exporta();
};

// These rows pin down the filter rule. An empty filter matches anything. Otherwise the filter must
// match the start of the value, ignoring case, and accented letters compare equal across case. A %
// splits the filter into pieces that must appear in that order. Leading spaces of aligned codes
// are skipped. A quote is an ordinary character, and _ is not a wildcard.
void TestLista::filtro_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<bool>("casa");
    QTest::newRow("vazio") << "ACME"
                           << "" << true;
    QTest::newRow("prefixo") << "ACME CALCÁRIO"
                             << "acme" << true;
    QTest::newRow("não é prefixo") << "ACME CALCÁRIO"
                                   << "calc" << false;
    QTest::newRow("% no meio") << "ACME CALCÁRIO"
                               << "%calc" << true;
    QTest::newRow("acento sem caixa") << "MINERAÇÃO"
                                      << "mineração" << true;
    QTest::newRow("dois pedaços") << "ACME CALCÁRIO LTDA"
                                  << "ac%ltda" << true;
    QTest::newRow("ordem dos pedaços") << "ACME CALCÁRIO LTDA"
                                       << "ac%ltda%calc" << false;
    QTest::newRow("só %") << "X"
                          << "%" << true;
    QTest::newRow("% no fim") << "ACME"
                              << "ac%" << true;
    QTest::newRow("código alinhado") << "   12"
                                     << "12" << true;
    QTest::newRow("aspas como texto") << "D'AVILA"
                                      << "d'a" << true;
    QTest::newRow("aspas não casam") << "DAVILA"
                                     << "d'" << false;
    QTest::newRow("sublinhado literal") << "AB"
                                        << "_b" << false;
    QTest::newRow("valor vazio") << ""
                                 << "a" << false;
}

void TestLista::filtro() {
    QFETCH(QString, valor);
    QFETCH(QString, filtro);
    QFETCH(bool, casa);
    // casaFiltro is checked on its own, with no model or data involved.
    QCOMPARE(lista::casaFiltro(valor, filtro), casa);
}

// Uses the company's own sample data, which the later assertions depend on: at least 4 clients,
// code "    5" with "cinco" in its name, and "   12" for ACME.
void TestLista::modeloConsulta() {
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    // Forward-only means the model gets a single pass over the query.
    q.setForwardOnly(true);
    QVERIFY(q.exec("SELECT CODIGO_CLI, NOME_CLI, STATUS_CLI FROM CLIENTES ORDER BY CODIGO_CLI"));
    ModeloLista m;
    // The tester watches every later change to m and turns any broken model contract into a QtTest
    // failure.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The lower-case "codigo_cli" still resolves to CODIGO_CLI, as the filter on column 0 below
    // shows. "NAO_HA" is not in the query, so it yields a column of empty cells.
    m.setColunas({{"Código", "codigo_cli", 50}, {"Nome", "NOME_CLI", 200}, {"Ausente", "NAO_HA", 10}});
    m.carregaConsulta(q, ModeloLista::Carga::Paginada);
    QCOMPARE(m.columnCount(), 3);
    QVERIFY(m.rowCount() >= 4);
    QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QString("Nome"));
    QCOMPARE(m.data(m.index(0, 2)).toString(), QString());  // absent field: empty column
    QCOMPARE(m.valor(0, "NOME_CLI"), m.data(m.index(0, 1)).toString());
    QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));
    // valor(0, ...) reads the first row left after filtering, not the first query row.
    m.setFiltro(1, "%cinco");
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.valor(0, "CODIGO_CLI"), QString("    5"));
    // The name filter is cleared first so that only the code filter below decides the rows.
    m.setFiltro(1, "");
    // "12" matches the cell "   12" only because leading spaces are skipped.
    m.setFiltro(0, "12");
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.valor(0, "NOME_CLI"), QString("ACME CALCÁRIO LTDA"));
}

// The table of 1000 clients is written into e.dados before abre(). That is more than two batches
// of kLote, which this test assumes.
void TestLista::paginada() {
    Empresa e(false);
    criaClientes(e.dados, 1000);
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    q.setForwardOnly(true);
    QVERIFY(q.exec("SELECT * FROM CLIENTES"));
    ModeloLista m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.carregaConsulta(q, ModeloLista::Carga::Paginada);
    // Paginada loads only the first batch of kLote rows.
    QCOMPARE(m.rowCount(), ModeloLista::kLote);
    QVERIFY(m.canFetchMore({}));
    m.fetchMore({});
    QCOMPARE(m.rowCount(), 2 * ModeloLista::kLote);
    // Letting the event loop run with no change in rowCount shows that Paginada reads only when
    // fetchMore is called.
    QTest::qWait(50);  // no background reading while paging
    QCOMPARE(m.rowCount(), 2 * ModeloLista::kLote);
    // carregaTudo reads the rest of the query, after which there is nothing left to fetch.
    m.carregaTudo();
    QCOMPARE(m.rowCount(), 1000);
    QVERIFY(!m.canFetchMore({}));
}

// Completa returns after a first part of the 3000 rows and reads the rest later, emitting
// carregamentoConcluido once it is done.
void TestLista::completa() {
    Empresa e(false);
    criaClientes(e.dados, 3000);
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    q.setForwardOnly(true);
    QVERIFY(q.exec("SELECT * FROM CLIENTES"));
    ModeloLista m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setColunas({{"Código", "CODIGO_CLI", 50}, {"Nome", "NOME_CLI", 200}});
    QSignalSpy fim(&m, &ModeloLista::carregamentoConcluido);
    m.carregaConsulta(q, ModeloLista::Carga::Completa);
    // Only "> 0" is checked, because the reading may still be going on.
    QVERIFY(m.rowCount() > 0);
    m.setFiltro(1, "cliente 29");  // typed while the rest is read: new rows are filtered as they come
    // wait() can return false if the signal was emitted before wait() began, so a count of 1 is
    // accepted too.
    QVERIFY(fim.wait(5000) || fim.count() == 1);
    // Prefix "cliente 29" over names 1..3000: 29 itself, ten names 290..299, and a hundred names
    // 2900..2999, giving 111.
    QCOMPARE(m.rowCount(), 1 + 10 + 100);  // 29, 290..299, 2900..2999
}

// The filter runs over the rows already in memory. Clearing it brings back all rows, and count(*)
// confirms the table itself was never touched.
void TestLista::filtroNaConsulta() {
    // Filter cells are data: quotes and SQL words are only compared as text.
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(q.exec("SELECT * FROM CLIENTES"));
    ModeloLista m;
    m.setColunas({{"Nome", "NOME_CLI", 200}});
    m.carregaConsulta(q, ModeloLista::Carga::Completa);
    // carregaTudo makes sure every row is read before the row count is taken as the total.
    m.carregaTudo();
    const int todas = m.rowCount();
    m.setFiltro(0, "' OR 1=1 --");
    QCOMPARE(m.rowCount(), 0);
    m.setFiltro(0, "");
    QCOMPARE(m.rowCount(), todas);
    QSqlQuery conta(e.dm->AdsConnection1());
    QVERIFY(conta.exec("SELECT count(*) FROM CLIENTES") && conta.next());
    QCOMPARE(conta.value(0).toInt(), todas);
}

void TestLista::ordena() {
    Empresa e(false);
    criaClientes(e.dados, 300);
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    // NUMERO is computed from the code, so it sorts as a number. NOME_CLI sorts as text.
    QVERIFY(q.exec("SELECT CODIGO_CLI, NOME_CLI, 0 + CODIGO_CLI AS NUMERO FROM CLIENTES"));
    ModeloLista m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setColunas({{"Código", "CODIGO_CLI", 50}, {"Nome", "NOME_CLI", 200}, {"Número", "NUMERO", 50}});
    m.carregaConsulta(q, ModeloLista::Carga::Paginada);
    // Sorting a Paginada model reads all 300 rows first, so the highest number, 300, comes first.
    m.sort(2, Qt::DescendingOrder);  // sorting reads every row
    QCOMPARE(m.rowCount(), 300);
    QCOMPARE(m.valor(0, "NUMERO"), QString("300"));
    // Text order puts "CLIENTE 10" right after "CLIENTE 1", before "CLIENTE 2".
    m.sort(1, Qt::AscendingOrder);
    QCOMPARE(m.valor(0, "NOME_CLI"), QString("CLIENTE 1"));
    QCOMPARE(m.valor(1, "NOME_CLI"), QString("CLIENTE 10"));
}

// carregaTabela reads from a table cursor, which must be opened beforehand. The company data holds
// two carriers, and TRANSLOG is the second.
void TestLista::tabela() {
    Empresa e;
    QVERIFY(e.abre());
    QVERIFY(e.dm->tbTransportadora.open());
    ModeloLista m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setColunas({{"Código", "CODIGO_TRA", 55}, {"Nome", "NOME_TRA", 250}});
    m.carregaTabela(e.dm->tbTransportadora, ModeloLista::Carga::Paginada);
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.valor(1, "NOME_TRA"), QString("TRANSLOG"));
    m.setFiltro(1, "%rápida");
    QCOMPARE(m.rowCount(), 1);
}

// The query's four rows are grouped by F and then by B, with S summed. Each group contributes a
// header row "label: value    Saldo Total: sum" placed ahead of its contents. For F1 the sum is
// 10+5+1=16, and for its box B1 it is 10+5=15.
void TestLista::grupos() {
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(
        q.exec("SELECT 'F1' AS F, 'B1' AS B, 10 AS S UNION ALL SELECT 'F1', 'B1', 5 "
               "UNION ALL SELECT 'F1', 'B2', 1 UNION ALL SELECT 'F2', 'B3', 7"));
    ModeloLista m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setColunas({{"Saldo", "S", 50}});
    m.setGrupos({{"F", "Forno"}, {"B", "Box"}}, "S", [](double v) { return QString::number(v); });
    m.carregaConsulta(q, ModeloLista::Carga::Completa);
    QStringList linhas;
    // Cells are trimmed because the expected list ignores any leading or trailing spaces in the
    // display.
    for (int r = 0; r < m.rowCount(); ++r) linhas << m.data(m.index(r, 0)).toString().trimmed();
    QCOMPARE(linhas, (QStringList{"Forno: F1    Saldo Total: 16", "Box: B1    Saldo Total: 15", "10", "5",
                                  "Box: B2    Saldo Total: 1", "1", "Forno: F2    Saldo Total: 7",
                                  "Box: B3    Saldo Total: 7", "7"}));
    QVERIFY(m.linhaDeGrupo(0));
    // Header rows map to source row -1. Row 2 is the first detail row and maps to query row 0.
    QCOMPARE(m.linhaFonte(0), -1);
    QCOMPARE(m.linhaFonte(2), 0);
}

// Checks how the grid view is set up around a model: column widths, whole-row selection, no
// editing, the colour of alternate rows, filter cells in the header, and the confirmou signal.
void TestLista::grade() {
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(q.exec("SELECT * FROM CLIENTES"));
    ModeloLista m;
    m.setColunas({{"Código", "CODIGO_CLI", 62}, {"Nome", "NOME_CLI", 225}});
    TListaGrid g;
    g.setModelo(&m);
    g.setTextoFiltro("Clique aqui para definir um filtro");
    g.setTextoVazio("Nenhum Registro Encontrado");
    g.setCorLinhasPares(QColor(0xA6, 0xCA, 0xF0));
    m.carregaConsulta(q, ModeloLista::Carga::Completa);
    // aplicaLarguras takes the widths from the column definitions, so column 1 becomes 225.
    g.aplicaLarguras();
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(g.columnWidth(1), 225);
    QCOMPARE(g.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(g.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(g.alternatingRowColors());
    QCOMPARE(g.palette().color(QPalette::AlternateBase), QColor(0xA6, 0xCA, 0xF0));
    QCOMPARE(g.cabecalho()->celula(0)->placeholderText(), QString("Clique aqui para definir um filtro"));
    // Typing into a filter cell filters at each keystroke.
    g.focaFiltro(1);
    // Each keystroke filters again: "acm" leaves one row, and adding "x" leaves none.
    QTest::keyClicks(g.cabecalho()->celula(1), "acm");
    QCOMPARE(m.rowCount(), 1);
    QTest::keyClick(g.cabecalho()->celula(1), Qt::Key_X);
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(g.textoVazio(), QString("Nenhum Registro Encontrado"));
    // limpa empties the filter cells, which brings the rows back.
    g.cabecalho()->limpa();
    QVERIFY(m.rowCount() > 1);
    QSignalSpy confirmou(&g, &TListaGrid::confirmou);
    g.setFocus();
    // Return on the grid emits confirmou exactly once.
    QTest::keyClick(&g, Qt::Key_Return);
    QCOMPARE(confirmou.count(), 1);
}

// Each row pairs a file suffix, which selects the export format, with bytes the file must hold.
// The txt row expects a tab-separated header line followed by the rows. The xlsx row only expects
// the "PK" signature that starts a zip archive.
void TestLista::exporta_data() {
    QTest::addColumn<QString>("sufixo");
    QTest::addColumn<QByteArray>("contem");
    QTest::newRow("txt") << "txt" << QByteArray("Código\tNome\n   12\tACME CALCÁRIO LTDA\n");
    QTest::newRow("html") << "html" << QByteArray("<th>Código</th><th>Nome</th>");
    QTest::newRow("xml") << "xml" << QByteArray("<campo titulo=\"Nome\">ACME CALCÁRIO LTDA</campo>");
    QTest::newRow("xlsx") << "xlsx" << QByteArray("PK");
}

void TestLista::exporta() {
    QFETCH(QString, sufixo);
    QFETCH(QByteArray, contem);
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(q.exec("SELECT * FROM CLIENTES ORDER BY CODIGO_CLI"));
    ModeloLista m;
    m.setColunas({{"Código", "CODIGO_CLI", 62}, {"Nome", "NOME_CLI", 225}});
    m.carregaConsulta(q, ModeloLista::Carga::Completa);
    m.carregaTudo();
    // The filter is set before export because only the rows that remain visible are written out.
    m.setFiltro(1, "acme");
    TListaGrid g;
    g.setModelo(&m);
    const QString arquivo = QDir(e.dados).filePath("lista." + sufixo);
    const auto exportado = g.exporta(arquivo);
    QVERIFY2(exportado, qPrintable(exportado.erro()));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    // An xlsx file is binary, so only its first bytes are compared.
    if (sufixo == "xlsx")
        QVERIFY(conteudo.startsWith(contem));
    else
        QVERIFY2(conteudo.contains(contem), conteudo.constData());
    if (sufixo == "txt") QVERIFY(!conteudo.contains("MINERA"));  // only the visible rows
}

QTEST_MAIN(TestLista)
#include "test_lista.moc"
