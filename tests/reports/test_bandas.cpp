// Listing reports in bands: group headings and totals, grand totals, headings repeated on every page and
// the page count at the foot, read back from the PDF.
#include <QtTest>

#include "reports/bandas.h"
#include "tests/reports/apoio.h"

namespace {

// Builds the one band definition every test here uses. The test rows are 4 rows split evenly
// between 12-ACME and 34-BETA, or 110 rows with no group. With an empty grupo, the expected text
// has no group headings or group totals, only the grand total.
qx::rel::DefinicaoBandas definicao(const QString& grupo) {
    qx::rel::DefinicaoBandas d;
    d.titulo = QStringLiteral("Movimento por Cliente");
    d.cabecalho = {QStringLiteral("Período: 01/03/2024 a 15/03/2024")};
    // Líquido is the only column given the trailing arguments. Every total these tests expect is a
    // sum of its values, printed with dots as thousands separators.
    d.colunas = {
        {QStringLiteral("Ticket"), QStringLiteral("ticket"), 40},
        {QStringLiteral("Placa"), QStringLiteral("placa"), 30},
        {QStringLiteral("Líquido"), QStringLiteral("liquido"), 40, qx::rel::Alinha::Direita, 0, true}};
    d.campoGrupo = grupo;
    // Group headings are this label followed by the row's value of campoGrupo, as in "Cliente:
    // 12-ACME".
    d.rotuloGrupo = QStringLiteral("Cliente: ");
    return d;
}

// n tickets, alternating between two clients in blocks of half.
QList<QVariantMap> linhas(int n) {
    QList<QVariantMap> l;
    // Each row gets a six-digit zero-padded ticket and líquido = 1000 × its position. For n = 4,
    // rows 1 and 2 (i < 2) go to 12-ACME with 1000 and 2000, and rows 3 and 4 go to 34-BETA with
    // 3000 and 4000.
    for (int i = 0; i < n; ++i)
        l.append(
            {{QStringLiteral("ticket"), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))},
             {QStringLiteral("placa"), QStringLiteral("ABC1D23")},
             {QStringLiteral("cliente"), i < n / 2 ? QStringLiteral("12-ACME") : QStringLiteral("34-BETA")},
             {QStringLiteral("liquido"), 1000.0 * (i + 1)}});
    return l;
}

}  // namespace

class TestBandas : public QObject {
    Q_OBJECT

private slots:
    void bandas_data() {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<int>("paginas");
        // With n = 4, group totals are 1000 + 2000 = 3.000 for 12-ACME and 3000 + 4000 = 7.000 for
        // 34-BETA. The grand total is their sum, 10.000, and everything fits on one page.
        QTest::newRow("dois grupos") << "cliente" << 4
                                     << QStringList{"Cliente: 12-ACME",   "Total 12-ACME 3.000",
                                                    "Cliente: 34-BETA",   "Total 34-BETA 7.000",
                                                    "Total Geral 10.000", "Página 1/1"}
                                     << 1;
        // No grouping, and 110 rows spill onto three pages. The grand total is 1000 × (1 + … +
        // 110) = 1000 × 6105 = 6.105.000.
        QTest::newRow("sem grupo, três páginas")
            << "" << 110 << QStringList{"Total Geral 6.105.000", "Página 1/3", "Página 3/3"} << 3;
    }
    void bandas() {
        QFETCH(QString, grupo);
        QFETCH(int, n);
        QFETCH(QStringList, esperado);
        QFETCH(int, paginas);
        const qx::rel::Relatorio r = qx::rel::relatorioEmBandas(definicao(grupo), linhas(n));
        // The page count of the built report is checked before rendering, then again below through
        // the number of headings found in the PDF text.
        QCOMPARE(r.paginas.size(), paginas);
        const auto pdf = r.pdf();
        QVERIFY(pdf);
        const QStringList texto = teste::linhasPdf(*pdf);
        for (const QString& e : esperado)
            QVERIFY2(texto.join('\n').contains(e), qPrintable(e + "\n" + texto.join('\n')));
        // The column headings and the title must appear once on every page, not only on the first.
        QCOMPARE(teste::conta(texto, QStringLiteral("Ticket Placa Líquido")), paginas);
        QCOMPARE(teste::conta(texto, QStringLiteral("Movimento por Cliente")), paginas);
        // The plate is the same on every row and printed once per row. Counting it to n shows that
        // no row was dropped or repeated across page breaks.
        QCOMPARE(teste::conta(texto, QStringLiteral("ABC1D23")), n);
    }
    // A column whose value is made from the row when printed; the caller's rows are left as they were.
    void colunaFeitaDaLinha() {
        qx::rel::DefinicaoBandas d = definicao(QStringLiteral("cliente"));
        // Replaces the Placa column's value with one computed from the whole row at print time.
        // Here it is plate, slash, ticket.
        d.colunas[1].valor = [](const QVariantMap& l) -> QVariant {
            return l.value(QStringLiteral("placa")).toString() + QLatin1Char('/') +
                   l.value(QStringLiteral("ticket")).toString();
        };
        const QList<QVariantMap> entrada = linhas(4);
        const qx::rel::Relatorio r = qx::rel::relatorioEmBandas(d, entrada);
        // The input list must still equal a freshly built one, so the computed value is not
        // written back into the caller's rows.
        QCOMPARE(entrada, linhas(4));
        const auto pdf = r.pdf();
        QVERIFY(pdf);
        const QStringList texto = teste::linhasPdf(*pdf);
        // The prefix "ABC1D23/0000" matches each of the four computed cells, because tickets run
        // 000001 to 000004.
        QCOMPARE(teste::conta(texto, QStringLiteral("ABC1D23/0000")), 4);
        // A full printed line: ticket, computed Placa cell, and the row's líquido of 3000.
        QVERIFY2(texto.contains(QStringLiteral("000003 ABC1D23/000003 3.000")), qPrintable(texto.join('\n')));
        // Totals still come from the liquido field of rows 3 and 4, unaffected by the computed
        // column.
        QVERIFY(texto.join('\n').contains(QStringLiteral("Total 34-BETA 7.000")));
    }

    // Group headings: each {name} of a field replaced by the row's value, anything else kept as written.
    void textoComCampos_data() {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("um campo") << "Placa: {placa}"
                                  << "Placa: ABC1D23";
        // Leading and trailing spaces of the substituted values (" 12", "ACME  ") are dropped,
        // while the literal " - " and "!" stay.
        QTest::newRow("dois campos, texto aparado") << "{parte} - {nome}!"
                                                    << "12 - ACME!";
        // A QDate value is printed as dd/MM/yyyy.
        QTest::newRow("data") << "Data: {data}"
                              << "Data: 05/03/2024";
        // A name that is not in the row is replaced by nothing; the brackets around it stay.
        QTest::newRow("campo ausente") << "[{nada}]"
                                       << "[]";
        QTest::newRow("sem campos") << "Total Geral"
                                    << "Total Geral";
        // Braces whose content does not start like a field name, contains a space or is empty are
        // left untouched.
        QTest::newRow("não é nome") << "{1a} { placa} {}"
                                    << "{1a} { placa} {}";
        // Only the innermost {placa} is a field; the outer brace and the "a" are kept as text.
        QTest::newRow("chave dentro de chave") << "{a{placa}}"
                                               << "{aABC1D23}";
        // An opening brace with no closing brace is copied as written.
        QTest::newRow("chave sem fim") << "Placa: {placa"
                                       << "Placa: {placa";
        QTest::newRow("acentos em volta") << "Ção {nome} ção"
                                          << "Ção ACME ção";
    }
    void textoComCampos() {
        QFETCH(QString, modelo);
        QFETCH(QString, esperado);
        // One row serves every case. The padded "parte" and "nome" show trimming, and "data" is a
        // QDate rather than text.
        const QVariantMap linha{
            {"placa", "ABC1D23"}, {"parte", " 12"}, {"nome", "ACME  "}, {"data", QDate(2024, 3, 5)}};
        QCOMPARE(qx::rel::textoComCampos(modelo, linha), esperado);
    }
};

QTEST_MAIN(TestBandas)
#include "test_bandas.moc"
