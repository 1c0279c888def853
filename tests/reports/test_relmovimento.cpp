// The movement reports' layouts on the fixture company, read back from their PDF: headings, group captions,
// lines, totals and formats for each report type and grouping.
#include <QtTest>

#include "reports/relmovimento.h"
#include "tests/reports/apoio.h"
#include "tests/support/empresateste.h"

using qx::relatorios::TipoRelatorio;
using qx::sql::MovimentoPor;

namespace {

// Fixed report date passed to every layout, so the "Data:" heading the client rows expect does not
// depend on the clock.
const QDate kHoje(2024, 3, 15);

// Joins the extracted PDF lines with newlines, or returns an empty string when the report yields
// no PDF; with empty text every "presentes" check fails while every "ausentes" check passes, so a
// missing PDF is caught by the first list.
QString textoPdf(const qx::rel::Relatorio& r) {
    const auto pdf = r.pdf();
    return pdf ? teste::linhasPdf(*pdf).join('\n') : QString();
}

}  // namespace

class TestRelMovimento : public QObject {
    Q_OBJECT

private slots:
    // Each row picks a grouping, analytic or synthetic, and whether only cancelled tickets are
    // listed, then names strings the PDF text must contain and strings it must not.
    void mensal_data() {
        QTest::addColumn<int>("por");
        QTest::addColumn<bool>("sintetico");
        QTest::addColumn<bool>("canceladas");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        // The groupings go into an int column and mensal casts them back to MovimentoPor.
        const int cli = int(MovimentoPor::Cliente), forn = int(MovimentoPor::Fornecedor),
                  prod = int(MovimentoPor::Produto);
        // Heading shared by the client rows: company, page number, the fixed date, the title, and
        // the period printed from dataInicial and dataFinal.
        const QStringList cabecalho{"Empresa: CAL DO VALE LTDA", "Página: 1", "Data: 15/03/2024",
                                    "Relatório de Movimentação de Pesagem por Período",
                                    "Período de 01/03/2024 a 31/03/2024"};
        // Analytic lists each ticket under its client caption and closes each group with a total;
        // client 5's single ticket has tare 13.000 and gross 44.000, so its net is 31.000 and the
        // group total repeats those three figures, while the grand total nets 128.000 − 41.000 =
        // 87.000. The cancelled ticket 000004 must not appear.
        QTest::newRow("cliente analítico")
            << cli << false << false
            << cabecalho +
                   QStringList{
                       "Ticket Produto Placa Data Hora Ini. Hora Fim Tara P.Bruto P.Líquido",
                       "Cliente: 5 - AGRO CINCO",
                       "000007 1-CAL VIRGEM MOÍDA XYZ9A01 15/03/2024 06:50:00 07:20:00 13.000 44.000 31.000",
                       "Cliente: 100 - CONSTRUTORA BETA",
                       "Total por Clientes......: 13.000 44.000 31.000",
                       "Total Geral.................: 41.000 128.000 87.000"}
            << QStringList{"TICKETS CANCELADOS", "000004"};
        // Synthetic keeps captions and totals but drops ticket lines, so the ticket number and its
        // start time must be absent while the grand total equals the analytic one.
        QTest::newRow("cliente sintético")
            << cli << true << false
            << cabecalho + QStringList{"Cliente: 34 - MINERAÇÃO SÃO JOSÉ",
                                       "Total por Clientes......: 15.000 41.000 26.000",
                                       "Total Geral.................: 41.000 128.000 87.000"}
            << QStringList{"000007", "06:50:00"};
        // With only cancelled tickets the cancelled caption and ticket 000004 appear, the grand
        // total falls to 13.000/40.000/27.000, and ticket 000007 from the normal run is gone.
        QTest::newRow("cliente, canceladas")
            << cli << false << true
            << QStringList{"TICKETS CANCELADOS", "000004",
                           "Total Geral.................: 13.000 40.000 27.000"}
            << QStringList{"000007"};
        // Supplier grouping has its own caption and total label; the label has a space before its
        // dots and is matched exactly.
        QTest::newRow("fornecedor analítico")
            << forn << false << false
            << QStringList{"Fornecedor: 7 - PEDREIRA SETE", "000010 2-CALCÁRIO DOLOMÍTICO ABC1D23 12/03/2024",
                           "Total por Fornecedor ......: 15.000 39.000 24.000",
                           "Fornecedor: 21 - FÉRTIL INSUMOS"}
            << QStringList{"000011"};
        QTest::newRow("fornecedor sintético")
            << forn << true << false
            << QStringList{"Fornecedor: 21 - FÉRTIL INSUMOS",
                           "Total por Fornecedor ......: 15.000 35.000 20.000"}
            << QStringList{"000008"};
        // Product grouping nests client and supplier captions under each product caption, whose
        // label has a space before the colon.
        QTest::newRow("produto analítico")
            << prod << false << false
            << QStringList{"Produto : 2 - CALCÁRIO DOLOMÍTICO", "Cliente: 34 - MINERAÇÃO SÃO JOSÉ",
                           "Fornecedor: 7 - PEDREIRA SETE", "Total do Produto......: 43.000 123.000 80.000",
                           "Total Geral.................: 71.000 202.000 131.000"}
            << QStringList{"000003"};
        // Synthetic product output is a table with one line per product (code, description, tare,
        // gross, net) and no per-product total caption.
        QTest::newRow("produto sintético")
            << prod << true << false
            << QStringList{"Produto Descrição Tara P.Bruto P.Líquido", "3 CAL HIDRATADA 15.000 35.000 20.000",
                           "2 CALCÁRIO DOLOMÍTICO 15.000 41.000 26.000"}
            << QStringList{"Total do Produto"};
    }
    // Runs the selection on the fixture company, builds the layout from the returned lines and
    // variables, then checks the row's strings against the PDF text.
    void mensal() {
        QFETCH(int, por);
        QFETCH(bool, sintetico);
        QFETCH(bool, canceladas);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        EmpresaTeste e;
        // Both opening the fixture and loading its system data must succeed before any report
        // runs.
        QVERIFY(e.abre() && e.dm->leDadosSis());
        // Only its path is handed to executaMovMensal; the directory is removed when this function
        // returns.
        QTemporaryDir tmp;
        qx::relatorios::SelecaoMovMensal s;
        s.por = MovimentoPor(por);
        s.tipo = sintetico ? TipoRelatorio::Sintetico : TipoRelatorio::Analitico;
        // Period bounds go in as dd/MM/yyyy text, the same form the heading prints.
        s.dataInicial = "01/03/2024";
        s.dataFinal = "31/03/2024";
        s.somenteCanceladas = canceladas;
        qx::SemProgresso p;
        auto r = qx::relatorios::executaMovMensal(*e.dm, s, p, tmp.path());
        // On failure the result's error text becomes the test message.
        QVERIFY2(r, qPrintable(r.erro()));
        const QString texto =
            textoPdf(qx::rel::relatorioMovMensal(r->linhas, s.tipo, s.por, r->variaveis, kHoje));
        // A failure prints the offending string, a separator and the whole PDF text.
        for (const QString& t : presentes) QVERIFY2(texto.contains(t), qPrintable(t + "\n---\n" + texto));
        for (const QString& t : ausentes) QVERIFY2(!texto.contains(t), qPrintable(t + "\n---\n" + texto));
    }

    // Rows choose the customer or supplier side, grouping by plate or by supplier, analytic or
    // synthetic, and weights in tonnes.
    void veiculo_data() {
        QTest::addColumn<bool>("porCliente");
        QTest::addColumn<int>("agrupa");
        QTest::addColumn<bool>("sintetico");
        QTest::addColumn<bool>("toneladas");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        const int placa = int(qx::sql::AgrupaVeiculo::Placa), forn = int(qx::sql::AgrupaVeiculo::Fornecedor);
        // The supplier side spells the page heading "Pág.:" and the customer side "Página:"; each
        // side's rows forbid the other spelling. Vehicle totals carry only gross and net, here
        // 74.000 and 44.000.
        QTest::newRow("fornecedor por placa")
            << false << placa << false << false
            << QStringList{"Pág.: 1",
                           "Ticket Fornecedor Produto Data Hora Ini. Hora Fim Tara P.Bruto P.Líq.",
                           "Veículo: ABC1D23",
                           "000010 7 - PEDREIRA SETE 2 - CALCÁRIO DOLOMÍTICO 12/03/2024 14:00:00 14:30:00 "
                           "15.000 39.000 24.000",
                           "Total por Veículo............................: 74.000 44.000",
                           "P.Bruto P.Líquido",
                           "Total Geral .....................................: 74.000 44.000"}
            << QStringList{"Página: "};
        // Grouping by supplier makes the supplier line the caption, moves the plate into a column
        // beside ticket and product, and drops the "Veículo:" caption.
        QTest::newRow("fornecedor por fornecedor")
            << false << forn << false << false
            << QStringList{"Ticket Placa Produto", "7 - PEDREIRA SETE", "000010 ABC1D23",
                           "Total por Fornecedor.......................: 39.000 24.000"}
            << QStringList{"Veículo:"};
        QTest::newRow("fornecedor sintético")
            << false << forn << true << false
            << QStringList{"21 - FÉRTIL INSUMOS", "Total por Fornecedor.....................: 35.000 20.000"}
            << QStringList{"000008"};
        // In tonnes the kilogram figures lose their thousands group: 15.000 prints as 15 and
        // 24.000 as 24, so "24.000" must not appear.
        QTest::newRow("toneladas")
            << false << placa << false << true
            << QStringList{"000010 7 - PEDREIRA SETE 2 - CALCÁRIO DOLOMÍTICO 12/03/2024 14:00:00 14:30:00 15 39 24",
                           "Total Geral .....................................: 74 44"}
            << QStringList{"24.000"};
        // The customer side heads its weight columns "P. Bruto P. Líquido", with spaces, unlike
        // the supplier side.
        QTest::newRow("cliente")
            << true << placa << false << false
            << QStringList{"Página: 1",
                           "Ticket Cliente Produto",
                           "Veículo: XYZ9A01",
                           "000007 5 - AGRO CINCO",
                           "P. Bruto P. Líquido",
                           "Total Geral .....................................: 128.000 87.000"}
            << QStringList{"Pág.:"};
        QTest::newRow("cliente sintético")
            << true << placa << true << false
            << QStringList{"Veículo: ABC1D23", "Total por Veículo............................: 84.000 56.000"}
            << QStringList{"000003"};
    }
    // Same flow as mensal, except the selection gets no working directory and the layout is built
    // from the whole selection.
    void veiculo() {
        QFETCH(bool, porCliente);
        QFETCH(int, agrupa);
        QFETCH(bool, sintetico);
        QFETCH(bool, toneladas);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        EmpresaTeste e;
        QVERIFY(e.abre() && e.dm->leDadosSis());
        qx::relatorios::SelecaoMovVeiculo s;
        s.porCliente = porCliente;
        s.agrupa = qx::sql::AgrupaVeiculo(agrupa);
        s.tipo = sintetico ? TipoRelatorio::Sintetico : TipoRelatorio::Analitico;
        s.toneladas = toneladas;
        s.dataInicial = "01/03/2024";
        s.dataFinal = "31/03/2024";
        qx::SemProgresso p;
        auto r = qx::relatorios::executaMovVeiculo(*e.dm, s, p);
        QVERIFY2(r, qPrintable(r.erro()));
        const QString texto = textoPdf(qx::rel::relatorioMovVeiculo(r->linhas, s, r->variaveis, kHoje));
        for (const QString& t : presentes) QVERIFY2(texto.contains(t), qPrintable(t + "\n---\n" + texto));
        for (const QString& t : ausentes) QVERIFY2(!texto.contains(t), qPrintable(t + "\n---\n" + texto));
    }
};

QTEST_MAIN(TestRelMovimento)
#include "test_relmovimento.moc"
