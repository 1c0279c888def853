// The selections of the day-by-day reports read from the fixture company: movements by date, daily
// movements, client per silo and the ticket listing, with the refusals of what the operator typed.
#include <QFile>
#include <QtTest>

#include "tests/support/empresateste.h"
#include "workflow/periodo.h"
#include "workflow/relatoriodiario.h"

using qx::sql::AgrupaSilo;
using qx::sql::FiltroParte;
using qx::sql::TipoMovimento;

namespace {

// The message a selection check refuses with; empty when it accepts.
QString mensagem(const qx::Sucesso& s) { return s ? QString() : s.erro(); }

// Formats a date through qx::textoData, so that row dates can be compared with expected strings
// such as "12/03/2024".
QString dma(const QDate& d) { return qx::textoData(d); }

}  // namespace

// All slots share one fixture company. It is built and opened once in initTestCase and kept in m_e
// until cleanupTestCase, so every expected row below counts the two tickets appended there.
class TestRelatorioDiario : public QObject {
    Q_OBJECT

    std::unique_ptr<EmpresaTeste> m_e;

private slots:
    // The rows are appended to the PESAGEM file before abre(), so the opened data module reads
    // them. Ticket 000013 has a client code with an inner space and a second weighing after
    // midnight; the listing and the stay-time rows below rely on both.
    void initTestCase() {
        m_e = std::make_unique<EmpresaTeste>();
        // Two loads of one supplier, plate and product on one day; a stay across midnight.
        company::appendRows(m_e->dados.toStdString(), "PESAGEM",
                            {company::Row{{{"CODIGO", "000012"},
                                           {"PESO_LIQUI", "5000"},
                                           {"PESO_BRUTO", "20000"},
                                           {"DATA", "2024-03-12"},
                                           {"HORAINI", "16:00:00"},
                                           {"HORAFIM", "16:30:00"},
                                           {"PLACA", "ABC1D23"},
                                           {"COD_PROD", "    2"},
                                           {"COD_FOR", "    7"},
                                           {"STATUS", "A"}}},
                             company::Row{{{"CODIGO", "000013"},
                                           {"PESO_LIQUI", "12000"},
                                           {"PESO_BRUTO", "27000"},
                                           {"DATA", "2024-03-20"},
                                           {"HORAINI", "23:50:00"},
                                           {"HORAFIM", "00:20:05"},
                                           {"PLACA", "QWE4R56"},
                                           {"COD_PROD", "    1"},
                                           {"COD_CLI", "12 3"},
                                           {"STATUS", "A"}}}});
        // If this check fails, initTestCase fails, and QtTest then runs none of the test
        // functions.
        QVERIFY(m_e->abre());
    }
    // Destroying the fixture after the last slot releases the company files it opened.
    void cleanupTestCase() { m_e.reset(); }

    // The "movimento" column holds the expected message of both movement checks, and "listagem"
    // holds the ticket listing's message; an empty string means the selection is accepted. A start
    // after the end is refused by the movement checks only. The listing accepts it, and leListagem
    // then returns no rows.
    void recusas_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("movimento");
        QTest::addColumn<QString>("listagem");
        QTest::newRow("certo") << "01/03/2024"
                               << "31/03/2024"
                               << ""
                               << "";
        // Here the listing's message is empty, so confereListagem accepts a reversed range.
        QTest::newRow("início depois do fim") << "31/03/2024"
                                              << "01/03/2024" << qx::msgrel::kFinalMenor << "";
        // February 2024 has 29 days, so "30/02/2024" is refused as an invalid date by all three
        // checks.
        QTest::newRow("data impossível")
            << "30/02/2024"
            << "31/03/2024" << qx::msgrel::kDataInvalida << qx::msgrel::kDataInvalida;
        // An empty end date is treated as an invalid date, not as an open end.
        QTest::newRow("fim vazio") << "01/03/2024"
                                   << "" << qx::msgrel::kDataInvalida << qx::msgrel::kDataInvalida;
    }
    // The same typed dates go to the three checks. SelecaoMovData and SelecaoMovimentacoes must
    // give the same message because both are compared with the one "movimento" column.
    void recusas() {
        QFETCH(QString, ini);
        QFETCH(QString, fim);
        QFETCH(QString, movimento);
        QFETCH(QString, listagem);
        qx::SelecaoMovData d;
        d.dataIni = ini;
        d.dataFim = fim;
        QCOMPARE(mensagem(qx::confereMovData(d)), movimento);
        qx::SelecaoMovimentacoes m;
        m.dataIni = ini;
        m.dataFim = fim;
        QCOMPARE(mensagem(qx::confereMovimentacoes(m)), movimento);
        // The third member is the plate (leListagem below passes it there). It is left empty
        // because only the dates are checked.
        QCOMPARE(mensagem(qx::confereListagem({ini, fim, {}})), listagem);
    }

    // Each expected line is "plate date weight". The plate is empty unless porPlaca is set, so
    // those lines begin with a space. Suppliers on 12/03 add 24000 from ticket 000010 and 5000
    // from the appended 000012, giving 29000. The toneladas row shows that 29000 kg becomes 29.
    void movData_data() {
        QTest::addColumn<bool>("porPlaca");
        QTest::addColumn<int>("filtro");
        QTest::addColumn<QString>("placa");
        QTest::addColumn<bool>("toneladas");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("esperado");  // "plate date weight"
        const int cli = int(FiltroParte::Cliente), forn = int(FiltroParte::Fornecedor);
        // The client rows of March include 000013 (20/03, 12000), appended in initTestCase. Ticket
        // 000004 of 05/03, which the listing does show, has no row here.
        QTest::newRow("por data, clientes") << false << cli << "" << false << "01/03/2024"
                                            << QStringList{" 01/03/2024 26000", " 10/03/2024 30000",
                                                           " 15/03/2024 31000", " 20/03/2024 12000"};
        QTest::newRow("por data, fornecedores somados no dia")
            << false << forn << "" << false << "01/03/2024"
            << QStringList{" 12/03/2024 29000", " 15/03/2024 20000"};
        QTest::newRow("toneladas") << false << forn << "" << true << "01/03/2024"
                                   << QStringList{" 12/03/2024 29", " 15/03/2024 20"};
        // Only ticket 000007 of plate XYZ9A01 on 15/03 is a client movement in March.
        QTest::newRow("uma placa") << false << cli << "XYZ9A01" << false << "01/03/2024"
                                   << QStringList{" 15/03/2024 31000"};
        // With porPlaca the Fornecedor filter is ignored. Both client and supplier movements
        // appear, ordered by plate and then by date, and each line carries its plate.
        QTest::newRow("por placa, o filtro não vale")
            << true << forn << "" << false << "01/03/2024"
            << QStringList{"ABC1D23 01/03/2024 26000", "ABC1D23 10/03/2024 30000",
                           "ABC1D23 12/03/2024 29000", "ABC1D23 15/03/2024 20000",
                           "QWE4R56 20/03/2024 12000", "XYZ9A01 15/03/2024 31000"};
        // A range with no tickets still succeeds and gives an empty list.
        QTest::newRow("período vazio") << false << cli << "" << false << "01/01/2023" << QStringList{};
    }
    void movData() {
        QFETCH(bool, porPlaca);
        QFETCH(int, filtro);
        QFETCH(QString, placa);
        QFETCH(bool, toneladas);
        QFETCH(QString, ini);
        QFETCH(QStringList, esperado);
        qx::SelecaoMovData s;
        s.porPlaca = porPlaca;
        s.filtro = FiltroParte(filtro);
        s.placa = placa;
        s.toneladas = toneladas;
        s.dataIni = ini;
        // Only the "período vazio" row starts in 2023. It gets the end 31/01/2023; every other row
        // runs to the end of March 2024.
        s.dataFim = ini.startsWith("01/01/2023") ? "31/01/2023" : "31/03/2024";
        const auto linhas = qx::leMovData(*m_e->dm, s);
        // The result converts to false on failure; its erro() text is printed so the cause shows
        // in the test log.
        QVERIFY2(linhas, qPrintable(linhas.erro()));
        QStringList obtido;
        for (const auto& l : *linhas) obtido << l.placa + " " + dma(l.data) + " " + QString::number(l.peso);
        QCOMPARE(obtido, esperado);
    }

    // Each expected line is the date, the party code, name, plate, product code, description and
    // net weight, joined by spaces. The party code prints without the leading spaces it has in the
    // fixture: "7" where the file holds "    7".
    void movimentacoes_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("parteIni");
        QTest::addColumn<QString>("parteFim");
        QTest::addColumn<QStringList>("esperado");
        const int ent = int(TipoMovimento::Entrada), sai = int(TipoMovimento::Saida);
        // 000010 (24000) and the appended 000012 (5000) share supplier 7, plate ABC1D23, product 2
        // and the date 12/03. They form one row of 29000.
        QTest::newRow("entrada: duas cargas iguais numa linha")
            << ent << ""
            << ""
            << QStringList{"12/03/2024 7 PEDREIRA SETE ABC1D23 2 CALCÁRIO DOLOMÍTICO 29000",
                           "15/03/2024 21 FÉRTIL INSUMOS ABC1D23 3 CAL HIDRATADA 20000"};
        QTest::newRow("entrada de um fornecedor") << ent << "7"
                                                  << "7"
                                                  << QStringList{
                                                         "12/03/2024 7 PEDREIRA SETE ABC1D23 2 "
                                                         "CALCÁRIO DOLOMÍTICO 29000"};
        // A start code without an end code gives no rows. It is not a refusal, because the slot
        // still requires a successful read.
        QTest::newRow("início sem fim: faixa vazia") << ent << "7"
                                                     << "" << QStringList{};
        // Ticket 000013 of 20/03, counted among movData's client rows, has no row in this exit
        // list.
        QTest::newRow("saída") << sai << ""
                               << ""
                               << QStringList{
                                      "01/03/2024 34 MINERAÇÃO SÃO JOSÉ ABC1D23 2 CALCÁRIO DOLOMÍTICO 26000",
                                      "10/03/2024 100 CONSTRUTORA BETA ABC1D23 2 CALCÁRIO DOLOMÍTICO 30000",
                                      "15/03/2024 5 AGRO CINCO XYZ9A01 1 CAL VIRGEM MOÍDA 31000"};
    }
    // The period is fixed to March 2024, so only the movement type and the party range vary
    // between rows.
    void movimentacoes() {
        QFETCH(int, tipo);
        QFETCH(QString, parteIni);
        QFETCH(QString, parteFim);
        QFETCH(QStringList, esperado);
        qx::SelecaoMovimentacoes s;
        s.tipo = TipoMovimento(tipo);
        s.parteIni = parteIni;
        s.parteFim = parteFim;
        s.dataIni = "01/03/2024";
        s.dataFim = "31/03/2024";
        const auto linhas = qx::leMovimentacoes(*m_e->dm, s);
        QVERIFY2(linhas, qPrintable(linhas.erro()));
        QStringList obtido;
        for (const auto& l : *linhas)
            obtido << QStringList{dma(l.data),
                                  l.codigo,
                                  l.nome,
                                  l.placa,
                                  l.codItem,
                                  l.descricao,
                                  QString::number(l.peso)}
                          .join(' ');
        QCOMPARE(obtido, esperado);
    }

    // Each expected line is "ticket silo furnace". "recusa" is the message of confereClienteSilo,
    // empty when the selection is accepted. A client alone is enough to accept. A start date
    // alone, or no filter at all, is refused with kFiltro. A non-integer silo is refused with a
    // message quoting the typed text.
    void clienteSilo_data() {
        QTest::addColumn<int>("agrupa");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("silo");
        QTest::addColumn<QString>("recusa");
        QTest::addColumn<QStringList>("esperado");  // "ticket silo furnace"
        const int cli = int(AgrupaSilo::Cliente), silo = int(AgrupaSilo::Silo),
                  forno = int(AgrupaSilo::Forno);
        // Without dates the selection is not limited to a period: ticket 000001, absent from
        // March's listing, appears here.
        QTest::newRow("cliente 12 sem datas") << cli << ""
                                              << ""
                                              << "00012"
                                              << ""
                                              << "" << QStringList{"000004 1 1", "000001 1 1"};
        QTest::newRow("só a data inicial") << cli << "01/03/2024"
                                           << ""
                                           << ""
                                           << "" << qx::msgrel::kFiltro << QStringList{};
        QTest::newRow("nenhum filtro") << cli << ""
                                       << ""
                                       << ""
                                       << "" << qx::msgrel::kFiltro << QStringList{};
        QTest::newRow("silo que não é número") << silo << ""
                                               << ""
                                               << ""
                                               << "1a"
                                               << "'1a' não é um número inteiro válido." << QStringList{};
        QTest::newRow("início depois do fim") << cli << "31/03/2024"
                                              << "01/03/2024"
                                              << ""
                                              << "" << qx::msgrel::kFinalMenor << QStringList{};
        // An existing silo number with no weighings is accepted and simply gives no rows.
        QTest::newRow("silo sem pesagens") << silo << ""
                                           << ""
                                           << ""
                                           << "4"
                                           << "" << QStringList{};
        QTest::newRow("silo 2 no período") << silo << "01/03/2024"
                                           << "31/03/2024"
                                           << ""
                                           << "2"
                                           << "" << QStringList{"000007 2 1", "000006 2 1"};
        // Grouped by furnace, the four tickets of furnace 1 come before 000003 of furnace 2.
        QTest::newRow("por forno") << forno << "01/02/2024"
                                   << "31/03/2024"
                                   << ""
                                   << ""
                                   << ""
                                   << QStringList{"000007 2 1", "000006 2 1", "000004 1 1", "000001 1 1",
                                                  "000003 3 2"};
    }
    // The check runs first. A refused selection stops the slot after its message is compared, so
    // only accepted selections are read.
    void clienteSilo() {
        QFETCH(int, agrupa);
        QFETCH(QString, ini);
        QFETCH(QString, fim);
        QFETCH(QString, cliente);
        QFETCH(QString, silo);
        QFETCH(QString, recusa);
        QFETCH(QStringList, esperado);
        // Aggregate order: grouping, start date, end date, client, silo.
        const qx::SelecaoClienteSilo s{AgrupaSilo(agrupa), ini, fim, cliente, silo};
        QCOMPARE(mensagem(qx::confereClienteSilo(s)), recusa);
        if (!recusa.isEmpty()) return;
        const auto linhas = qx::leClienteSilo(*m_e->dm, s);
        QVERIFY2(linhas, qPrintable(linhas.erro()));
        QStringList obtido;
        for (const auto& l : *linhas)
            obtido << l.codPesagem + " " + QString::number(l.noSilo) + " " + QString::number(l.codForno);
        QCOMPARE(obtido, esperado);
        // periodoClienteSilo gives empty text exactly when no start date was typed; this is
        // checked on every accepted row.
        QCOMPARE(qx::periodoClienteSilo(s).isEmpty(), ini.isEmpty());
    }

    // The client's single ticket 000003 is used to check the composed text columns. The client
    // column has no space between the name and "UF : SP". The carrier code is zero-padded to five
    // digits, while the product code is not.
    void clienteSiloColunas() {
        const auto linhas = qx::leClienteSilo(*m_e->dm, {AgrupaSilo::Cliente, {}, {}, "34", {}});
        QVERIFY2(linhas, qPrintable(linhas.erro()));
        QCOMPARE(linhas->size(), 1);
        const auto& l = linhas->first();
        QCOMPARE(l.cliente, QStringLiteral("34 - MINERAÇÃO SÃO JOSÉUF : SP"));
        QCOMPARE(l.produto, QStringLiteral("2 - CALCÁRIO DOLOMÍTICO"));
        QCOMPARE(l.transportadora, QStringLiteral("00002 - TRANSLOG"));
        QCOMPARE(l.especie, QStringLiteral("  "));  // a kind beyond the fixed ones
        QCOMPARE(l.empresa, QStringLiteral("CAL DO VALE LTDA"));
        // This matches the 26000 net weight that movData shows for 01/03.
        QCOMPARE(l.liquido, 26000.0);
    }

    // The stay time is end minus start, as hh:mm:ss. It is empty when either time is missing, is
    // not of the form hh:mm:ss, or holds an impossible hour or minute. An end earlier than the
    // start counts as the next day: from 23:50:00 to midnight is 10 minutes, plus 20:05 gives
    // 00:30:05.
    void tempo_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("tempo");
        QTest::newRow("mesmo dia") << "08:00:00"
                                   << "08:30:15"
                                   << "00:30:15";
        QTest::newRow("sem segunda pesagem") << "10:00:00"
                                             << ""
                                             << "";
        QTest::newRow("hora curta") << "10:00"
                                    << "10:30"
                                    << "";
        QTest::newRow("passa da meia-noite") << "23:50:00"
                                             << "00:20:05"
                                             << "00:30:05";
        QTest::newRow("o dia inteiro") << "00:00:00"
                                       << "23:59:59"
                                       << "23:59:59";
        QTest::newRow("hora impossível") << "24:00:00"
                                         << "08:00:00"
                                         << "";
        QTest::newRow("minuto impossível") << "08:60:00"
                                           << "09:00:00"
                                           << "";
        QTest::newRow("letra no lugar de dígito") << "08:00:00"
                                                  << "09:0a:00"
                                                  << "";
        QTest::newRow("outro separador") << "08.00.00"
                                         << "09:00:00"
                                         << "";
        // Surrounding spaces are trimmed before parsing: 07:10:00 to 07:55:00 is 00:45:00.
        QTest::newRow("espaços em volta") << " 07:10:00 "
                                          << "07:55:00"
                                          << "00:45:00";
    }
    // tempoPermanencia is checked alone, without the fixture company.
    void tempo() {
        QFETCH(QString, ini);
        QFETCH(QString, fim);
        QFETCH(QString, tempo);
        QCOMPARE(qx::tempoPermanencia(ini, fim), tempo);
    }

    // Each expected line is "ticket|date|client code - |client name|tonnes|stay". Rows are ordered
    // by date and then by ticket, cancelled tickets included. Tonnes come from the net weight:
    // 000013 has 27000 gross and 12000 net, and shows 12. Tickets with no client leave the code
    // and name empty.
    void listagem_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("placa");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("março inteiro, canceladas também")
            << "01/03/2024"
            << "31/03/2024"
            << ""
            << QStringList{"000003|01/03/2024|00034 - |MINERAÇÃO SÃO JOSÉ|26|00:30:00",
                           "000004|05/03/2024|00012 - |ACME CALCÁRIO LTDA|27|",
                           "000006|10/03/2024|00100 - |CONSTRUTORA BETA|30|00:30:00",
                           "000010|12/03/2024|||24|00:30:00",
                           "000011|12/03/2024|||24|",
                           "000012|12/03/2024|||5|00:30:00",
                           "000007|15/03/2024|00005 - |AGRO CINCO|31|00:30:00",
                           "000008|15/03/2024|||20|",
                           "000013|20/03/2024|12030 - ||12|00:30:05"};
        QTest::newRow("uma placa") << "01/03/2024"
                                   << "31/03/2024"
                                   << "XYZ9A01"
                                   << QStringList{"000011|12/03/2024|||24|",
                                                  "000007|15/03/2024|00005 - |AGRO CINCO|31|00:30:00"};
        // A reversed range gives an empty list rather than a failed read.
        QTest::newRow("início depois do fim") << "31/03/2024"
                                              << "01/03/2024"
                                              << "" << QStringList{};
    }
    // The selection is built as {start date, end date, plate}.
    void listagem() {
        QFETCH(QString, ini);
        QFETCH(QString, fim);
        QFETCH(QString, placa);
        QFETCH(QStringList, esperado);
        const auto linhas = qx::leListagem(*m_e->dm, {ini, fim, placa});
        QVERIFY2(linhas, qPrintable(linhas.erro()));
        QStringList obtido;
        for (const auto& l : *linhas)
            obtido << QStringList{l.codigo, dma(l.data), l.codCli, l.nomeCli, QString::number(l.toneladas),
                                  l.tempo}
                          .join('|');
        QCOMPARE(obtido, esperado);
    }

    // A table the ERP should hold is gone: the reading fails with the table named, for every report.
    void tabelaAusente() {
        // A company of its own is used, so deleting its CLIENTES file leaves the shared m_e
        // untouched. The listing's error must name the table; the other two reports need only
        // fail.
        EmpresaTeste e;
        QVERIFY(e.abre());
        QVERIFY(QFile::remove(QDir(e.dados).filePath("CLIENTES.dbf")));
        const auto listagem = qx::leListagem(*e.dm, {"01/03/2024", "31/03/2024", {}});
        QVERIFY(!listagem);
        QVERIFY2(listagem.erro().contains("CLIENTES", Qt::CaseInsensitive), qPrintable(listagem.erro()));
        qx::SelecaoMovimentacoes m;
        m.tipo = TipoMovimento::Saida;
        m.dataIni = "01/03/2024";
        m.dataFim = "31/03/2024";
        QVERIFY(!qx::leMovimentacoes(*e.dm, m));
        QVERIFY(!qx::leClienteSilo(*e.dm, {AgrupaSilo::Cliente, {}, {}, "12", {}}));
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestRelatorioDiario)
#include "test_relatoriodiario.moc"
