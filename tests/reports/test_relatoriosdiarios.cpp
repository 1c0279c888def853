// The preview buttons of the day-by-day reports on the fixture company: the operator's message when the
// selection is refused or finds nothing, otherwise the report's text as its PDF reads.
#include <QtTest>

#include "reports/relatoriosdiarios.h"
#include "tests/reports/apoio.h"
#include "tests/support/empresateste.h"

using qx::sql::AgrupaSilo;
using qx::sql::FiltroParte;
using qx::sql::TipoMovimento;

namespace {

// Each value picks, in executa, a report and how the options are read. The four MovData values
// combine grouping by plate with dot-matrix output.
enum Caso {
    MovData,
    MovDataPlaca,
    MovDataMatricial,
    MovDataPlacaMatricial,
    Entrada,
    Saida,
    Silo,
    Forno,
    Cliente,
    Listagem
};

// Runs the preview button of the case; opcoes: the two dates, then a plate, party or silo.
bool executa(qx::TDM& dm, qx::rel::SaidaRelatorio& saida, Caso caso, const QStringList& o,
             qx::Progresso& p = qx::semProgresso()) {
    // QStringList::value gives an empty string for a missing index, so rows may pass only the two
    // dates, or even empty dates with just the third entry.
    const QString ini = o.value(0), fim = o.value(1), extra = o.value(2);
    switch (caso) {
        case MovData:
        case MovDataPlaca:
        case MovDataMatricial:
        case MovDataPlacaMatricial: {
            qx::SelecaoMovData s;
            // The options not taken from the row are fixed here: filter by customer, weights in
            // tonnes.
            s.porPlaca = caso == MovDataPlaca || caso == MovDataPlacaMatricial;
            s.filtro = FiltroParte::Cliente;
            s.toneladas = true;
            s.placa = extra;
            s.dataIni = ini;
            s.dataFim = fim;
            return qx::rel::visualizaMovData(dm, saida, s,
                                             caso == MovDataMatricial || caso == MovDataPlacaMatricial, p);
        }
        case Entrada:
        case Saida: {
            qx::SelecaoMovimentacoes s;
            s.tipo = caso == Entrada ? TipoMovimento::Entrada : TipoMovimento::Saida;
            // The same party is both start and end, so a third option such as "9" narrows the
            // report to that one party.
            s.parteIni = s.parteFim = extra;
            s.dataIni = ini;
            s.dataFim = fim;
            return qx::rel::visualizaMovimentacoes(dm, saida, s, p);
        }
        case Silo:
            // Silo and Forno put the third option in the selection's fifth place, and Cliente in
            // its fourth, with the other place left empty.
            return qx::rel::visualizaClienteSilo(dm, saida, {AgrupaSilo::Silo, ini, fim, {}, extra}, p);
        case Forno:
            return qx::rel::visualizaClienteSilo(dm, saida, {AgrupaSilo::Forno, ini, fim, {}, extra}, p);
        case Cliente:
            return qx::rel::visualizaClienteSilo(dm, saida, {AgrupaSilo::Cliente, ini, fim, extra, {}}, p);
        case Listagem:
            return qx::rel::visualizaListagem(dm, saida, {ini, fim, extra}, p);
    }
    // Reached only by an int that is none of the enum's values.
    return false;
}

// The operator's "Cancelar" pressed at the progress's call number para (0: never).
struct ProgressoQueCancela : qx::Progresso {
    int para = 0, chamadas = 0;
    explicit ProgressoQueCancela(int p) : para(p) {}
    // Counts each call and returns false from call number para on. With para 2, the first call
    // returns true and the second false; with para 1, the first call already returns false; with 0
    // it never returns false.
    bool avanca(qint64, qint64) override {
        ++chamadas;
        return para == 0 || chamadas < para;
    }
};

}  // namespace

class TestRelatoriosDiarios : public QObject {
    Q_OBJECT

    std::unique_ptr<EmpresaTeste> m_e;

private slots:
    // One company serves every test function and row, so per-row state such as the dialog list is
    // cleared in each test. The company name is set so reports print it.
    void initTestCase() {
        m_e = std::make_unique<EmpresaTeste>();
        QVERIFY(m_e->abre());
        m_e->dm->EmpresaNome = QStringLiteral("CAL DO VALE LTDA");
    }
    void cleanupTestCase() { m_e.reset(); }

    // The mensagem and esperado columns never both hold something: a refused or empty selection
    // has no PDF text to check.
    void visualiza_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<QString>("mensagem");      // empty: the report reaches the preview
        QTest::addColumn<QStringList>("esperado");  // lines of the PDF's text
        const QStringList marco{"01/03/2024", "31/03/2024"};
        QTest::newRow("por data") << int(MovData) << marco << ""
                                  << QStringList{"Relatório de Movimentação por Data",
                                                 "Empresa: CAL DO VALE LTDA",
                                                 "Data: 15/03/2024",
                                                 "Período de 01/03/2024 a 31/03/2024",
                                                 "Data Peso em Toneladas",
                                                 "01/03/2024 26",
                                                 "10/03/2024 30",
                                                 "15/03/2024 31",
                                                 "Total Geral.................: 87",
                                                 "Página: 1"};
        QTest::newRow("por placa") << int(MovDataPlaca) << marco << ""
                                   << QStringList{"Relatório de Movimentação por Placa",
                                                  "Data Peso por Tonelada",
                                                  "Placa: ABC1D23",
                                                  "12/03/2024 24",
                                                  "Placa: XYZ9A01",
                                                  "Total Geral.................: 131"};
        QTest::newRow("por placa, matricial")
            << int(MovDataPlacaMatricial) << marco << ""
            << QStringList{"Relatório: Movimentaçao por Data", "Placa: ABC1D23",
                           "Total por Placa...............: 100", "Total por Placa...............: 31",
                           "Total Geral........................: 131"};
        // February's period, to show the dot-matrix layout on a single date.
        QTest::newRow("por data, matricial")
            << int(MovDataMatricial) << QStringList{"01/02/2024", "29/02/2024"} << ""
            << QStringList{"Relatório: Movimentaçao por Data", "10/02/2024 30",
                           "Total Geral.....................: 30"};
        QTest::newRow("por data, período vazio") << int(MovData) << QStringList{"01/01/2023", "31/01/2023"}
                                                 << "Nenhum registro encontrado" << QStringList{};
        QTest::newRow("por data, início depois do fim")
            << int(MovData) << QStringList{"31/03/2024", "01/03/2024"}
            << "Data Final menor que a data Inicial!" << QStringList{};
        QTest::newRow("por data, data impossível")
            << int(MovData) << QStringList{"31/02/2024", "01/03/2024"} << "Data Inválida!" << QStringList{};
        QTest::newRow("entradas")
            << int(Entrada) << marco << ""
            << QStringList{"Relatório de Movimentações",  "01/03/2024 a 31/03/2024",
                           "Fornecedor Placa Item Qtde",  "12/03/2024",
                           "7 - PEDREIRA SETE",           "ABC1D23 2 - CALCÁRIO DOLOMÍTICO 24.000,00",
                           "Total Fornecedor: 24.000,00", "Total data: 24.000,00",
                           "21 - FÉRTIL INSUMOS",         "Total: 44.000,00"};
        QTest::newRow("saídas") << int(Saida) << marco << ""
                                << QStringList{"Cliente Placa Item Qtde", "Total Cliente: 31.000,00",
                                               "Total: 87.000,00"};
        // Entries limited to supplier "9" find nothing in March.
        QTest::newRow("entradas, fornecedor sem fim")
            << int(Entrada) << QStringList{"01/03/2024", "31/03/2024", "9"} << "Nenhum registro encontrado!"
            << QStringList{};
        QTest::newRow("por silo")
            << int(Silo) << QStringList{"", "", "2"} << ""
            << QStringList{"Relatório : Clientes / Silo",
                           "Empresa : CAL DO VALE LTDA",
                           "Pesagem Data Placa Forno P.Liq Cliente",
                           "Silo : 2 - CAL VIRGEM 2",
                           "000007 15/03/2024 XYZ9A01 1 - FORNO VERTICAL 31.000 5 - AGRO CINCOUF : SP",
                           "Total P.Liquido 61.000",
                           "Número de carregamento : 2",
                           "Pág..: 1"};
        QTest::newRow("silo sem pesagens")
            << int(Silo) << QStringList{"", "", "4"} << "Nenhum registro encontrado!" << QStringList{};
        QTest::newRow("silo que não é número") << int(Silo) << QStringList{"", "", "x"}
                                               << "'x' não é um número inteiro válido." << QStringList{};
        QTest::newRow("por forno")
            << int(Forno) << QStringList{"01/03/2024", "31/03/2024"} << ""
            << QStringList{"Relatório : Clientes / Forno", "Período : 01/03/2024 a 31/03/2024",
                           "Forno : 1 - FORNO VERTICAL", "Forno : 2 - FORNO ROTATIVO",
                           "000003 01/03/2024 ABC1D23 3 - DOLOMÍTICO 26.000 34 - MINERAÇÃO SÃO JOSÉUF : SP"};
        QTest::newRow("por cliente") << int(Cliente) << QStringList{"", "", "12"} << ""
                                     << QStringList{"Relatório : Silo / Cliente",
                                                    "Pesagem Data Placa Silo Forno P.Liq Transportadora",
                                                    "Cliente : 12 - ACME CALCÁRIO LTDAUF : SP",
                                                    "Total P.Liquido 57.000", "Número de carregamento : 2"};
        // An end date left empty with no customer given is refused before any reading.
        QTest::newRow("sem filtro") << int(Cliente) << QStringList{"01/03/2024", ""}
                                    << "Favor, digite um filtro." << QStringList{};
        QTest::newRow("listagem")
            << int(Listagem) << marco << ""
            << QStringList{"Relatório de Ticket de Pesagem",
                           "Período: 01/03/2024 a 31/03/2024",
                           "Ticket Cliente Placa Peso (TN) Hora Ini. Hora Fin. Tempo",
                           "Data: 01/03/2024",
                           "000003 00034 - MINERAÇÃO SÃO JOSÉ ABC1D23 26,00 08:00:00 08:30:00 00:30:00",
                           "000004 00012 - ACME CALCÁRIO LTDA QWE4R56 27,00 10:00:00",
                           "Data: 12/03/2024",
                           "000010 ABC1D23 24,00 14:00:00 14:30:00 00:30:00"};
        QTest::newRow("listagem, início depois do fim")
            << int(Listagem) << QStringList{"31/03/2024", "01/03/2024"} << "Nenhum registro encontrado!"
            << QStringList{};
        QTest::newRow("listagem, data impossível")
            << int(Listagem) << QStringList{"32/03/2024", "01/04/2024"} << "Data Inválida!" << QStringList{};
    }
    void visualiza() {
        QFETCH(int, caso);
        QFETCH(QStringList, opcoes);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, esperado);
        // The dialog double belongs to the shared company, so messages from earlier rows are
        // dropped first.
        m_e->dialogs.shown.clear();
        teste::SaidaTeste saida;
        const bool mostrou = executa(*m_e->dm, saida, Caso(caso), opcoes);
        // The button reports success exactly when no message is expected.
        QCOMPARE(mostrou, mensagem.isEmpty());
        QCOMPARE(m_e->dialogs.texts(), mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
        QCOMPARE(saida.visualizados.size(), mensagem.isEmpty() ? 1 : 0);
        if (!mostrou) return;
        // pdf() may fail; its error text then becomes the failure message.
        const auto pdf = saida.visualizados.first().pdf();
        QVERIFY2(pdf, qPrintable(pdf.erro()));
        const QStringList texto = teste::linhasPdf(*pdf);
        const QString todo = texto.join('\n');
        for (const QString& e : esperado)
            QVERIFY2(todo.contains(e), qPrintable("\"" + e + "\" not in:\n" + todo));
    }

    // Every read tells its progress; "Cancelar" at its first or second call stops it: no message, no
    // preview.
    void cancelada_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<int>("para");
        for (const auto& [caso, nome] : {std::pair{MovData, "por data"}, std::pair{Saida, "saída"},
                                         std::pair{Silo, "silo"}, std::pair{Listagem, "listagem"}})
            for (int para : {0, 1, 2})
                QTest::addRow("%s, cancelar na chamada %d", nome, para) << int(caso) << para;
    }
    void cancelada() {
        QFETCH(int, caso);
        QFETCH(int, para);
        m_e->dialogs.shown.clear();
        teste::SaidaTeste saida;
        ProgressoQueCancela progresso(para);
        const bool mostrou = executa(*m_e->dm, saida, Caso(caso), {"01/03/2024", "31/03/2024"}, progresso);
        // Only a run never cancelled shows the report; a cancelled one shows no message either.
        QCOMPARE(mostrou, para == 0);
        QCOMPARE(saida.visualizados.size(), para == 0 ? 1 : 0);
        QCOMPARE(m_e->dialogs.texts(), QStringList{});
        // A full run must report progress at least twice. A cancelled one must stop at the
        // refusing call, with no call after it.
        if (para == 0)
            QVERIFY(progresso.chamadas >= 2);
        else
            QCOMPARE(progresso.chamadas, para);
    }
};

QTEST_MAIN(TestRelatoriosDiarios)
#include "test_relatoriosdiarios.moc"
