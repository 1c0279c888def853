// The report selections on the fixture company: the monthly movement by client, supplier and product (the
// rows of the work table read back from its file), the vehicle movements, the period checks, and the work
// table's folder gone after every run, cancel or failure.
#include <QtTest>

#include "tests/support/empresateste.h"
#include "workflow/periodo.h"
#include "workflow/relatorios.h"
#include "xbase/table.hpp"

using qx::relatorios::SelecaoMovMensal;
using qx::relatorios::SelecaoMovVeiculo;
using qx::sql::MovimentoPor;

namespace {

// Stops the run after a number of rows.
struct ProgressoQueCancela : qx::Progresso {
    // The run stops once the count of finished rows reaches limite. With limite 2, rows 0 and 1
    // continue and the call made at 2 returns false.
    qint64 limite;
    explicit ProgressoQueCancela(qint64 l) : limite(l) {}
    bool avanca(qint64 feitos, qint64) override { return feitos < limite; }
};

// The fixture plus a ticket of March whose client is not in CLIENTES (its supplier is 7).
struct Empresa : EmpresaTeste {
    // Each instance writes a ticket 000012 of 20/03 with client 777, which is absent from
    // CLIENTES, and supplier 7. Its net weight is 40000 − 14660 = 25340. Because every slot builds
    // its own Empresa, the ticket is added to a fresh fixture each time.
    Empresa() {
        // Through the ticket table's own index bags, as a station writes it.
        xbase::OpenOptions o;
        o.indexes = {"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx"};
        // The index file names are turned into paths inside the company's data folder before the
        // table is opened with them.
        for (std::string& b : o.indexes) b = QDir(dados).filePath(QString::fromStdString(b)).toStdString();
        auto t = xbase::Table::open(QDir(dados).filePath("PESAGEM.dbf").toStdString(), o);
        company::putRow(*t, company::Row{{{"CODIGO", "000012"},
                                          {"PESO_BRUTO", "40000"},
                                          {"PESO_LIQUI", "25340"},
                                          {"TARA", "14660"},
                                          {"DATA", "2024-03-20"},
                                          {"HORAINI", "10:00:00"},
                                          {"HORAFIM", "10:30:00"},
                                          {"PLACA", "QWE4R56"},
                                          {"COD_PROD", "    1"},
                                          {"COD_CLI", "  777"},
                                          {"COD_FOR", "    7"},
                                          {"STATUS", "A"}}});
        // commit writes the row before other code opens the table.
        t->commit();
    }
    // The system data, such as the company name later read as EMPRESA, is read only when abre()
    // succeeds.
    bool prepara() { return abre() && dm->leDadosSis(); }
};

// Returns one column's values as text, in row order. A row without the column adds an empty
// string.
QStringList campo(const QList<QVariantMap>& linhas, const char* nome) {
    QStringList v;
    for (const QVariantMap& l : linhas) v.append(l.value(QLatin1String(nome)).toString());
    return v;
}

// Builds a monthly selection over March 2024 unless other dates are given.
SelecaoMovMensal mensal(MovimentoPor por, const QString& ini = "01/03/2024",
                        const QString& fim = "31/03/2024") {
    SelecaoMovMensal s;
    s.por = por;
    s.dataInicial = ini;
    s.dataFinal = fim;
    return s;
}

}  // namespace

class TestRelatorios : public QObject {
    Q_OBJECT

private slots:
    // The default period is the month before "hoje": 15/03/2024 gives all of February 2024, with
    // its leap day 29, and 05/01/2024 gives December 2023. On the last day of a month it is that
    // month itself: 31/03/2023 gives March 2023.
    void periodo_data() {
        QTest::addColumn<QString>("hoje");
        QTest::addColumn<QString>("inicioPadrao");
        QTest::addColumn<QString>("fimPadrao");
        QTest::newRow("meados de março") << "15/03/2024"
                                         << "01/02/2024"
                                         << "29/02/2024";
        QTest::newRow("início de janeiro") << "05/01/2024"
                                           << "01/12/2023"
                                           << "31/12/2023";
        QTest::newRow("fim de março") << "31/03/2023"
                                      << "01/03/2023"
                                      << "31/03/2023";
    }
    void periodo() {
        QFETCH(QString, hoje);
        QFETCH(QString, inicioPadrao);
        QFETCH(QString, fimPadrao);
        const qx::Periodo p = qx::periodoPadrao(qx::leData(hoje).data);
        QCOMPARE(qx::textoData(p.inicio), inicioPadrao);
        QCOMPARE(qx::textoData(p.fim), fimPadrao);
    }

    // Today is fixed at 15/03/2024. Leaving the start field sets the end to the last day of the
    // start's month, even over a typed end: 10/02/2024 gives 29/02/2024. With no start, the end
    // comes from the default period. Leaving the end field moves an end that falls before the
    // start to the start and flags it; otherwise the typed end stays.
    void saidas_data() {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("fimAoSairInicio");
        QTest::addColumn<QString>("fimAoSairFim");
        QTest::addColumn<bool>("antes");
        QTest::newRow("15/03 leva o fim a 31/03") << "15/03/2024"
                                                  << ""
                                                  << "31/03/2024"
                                                  << "31/03/2024" << false;
        QTest::newRow("fevereiro bissexto") << "10/02/2024"
                                            << "05/03/2024"
                                            << "29/02/2024"
                                            << "05/03/2024" << false;
        QTest::newRow("fim antes do início") << "15/03/2024"
                                             << "01/03/2024"
                                             << "31/03/2024"
                                             << "15/03/2024" << true;
        QTest::newRow("início vazio: período padrão") << ""
                                                      << ""
                                                      << "29/02/2024"
                                                      << "" << false;
    }
    void saidas() {
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, fimAoSairInicio);
        QFETCH(QString, fimAoSairFim);
        QFETCH(bool, antes);
        const QDate hoje(2024, 3, 15);
        QCOMPARE(qx::textoData(qx::saiInicio(qx::leData(inicio), qx::leData(fim), hoje).fim),
                 fimAoSairInicio);
        const qx::SaidaFim s = qx::saiFim(qx::leData(inicio), qx::leData(fim));
        // When saiFim returns no date, the typed end is what remains, so that text is what gets
        // compared.
        QCOMPARE(s.fim ? qx::textoData(*s.fim) : fim, fimAoSairFim);
        QCOMPARE(s.antesDoInicio, antes);
    }

    // The two-digit year in "01/03/24" is refused as an invalid date.
    void datasRecusadas_data() {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("início depois do fim") << "20/03/2024"
                                              << "10/03/2024"
                                              << "Data Final menor que a data Inicial!";
        QTest::newRow("data impossível") << "31/02/2024"
                                         << "10/03/2024"
                                         << "Data Inválida!";
        QTest::newRow("data vazia") << "01/03/2024"
                                    << ""
                                    << "Data Inválida!";
        QTest::newRow("data incompleta") << "01/03/24"
                                         << "10/03/2024"
                                         << "Data Inválida!";
    }
    // Both reports must refuse with the same exact message. The monthly report must leave the
    // temporary folder empty, so a refusal creates no work table.
    void datasRecusadas() {
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, mensagem);
        Empresa e;
        QVERIFY(e.prepara());
        QTemporaryDir tmp;
        qx::SemProgresso p;
        const auto r = qx::relatorios::executaMovMensal(*e.dm, mensal(MovimentoPor::Cliente, inicio, fim), p,
                                                        tmp.path());
        QVERIFY(!r);
        QCOMPARE(r.erro(), mensagem);
        QVERIFY(QDir(tmp.path()).isEmpty());
        SelecaoMovVeiculo v;
        v.dataInicial = inicio;
        v.dataFinal = fim;
        const auto rv = qx::relatorios::executaMovVeiculo(*e.dm, v, p);
        QVERIFY(!rv);
        QCOMPARE(rv.erro(), mensagem);
    }

    // "periodo" picks March ("03"), February ("02") or else January 2024. By default the client
    // rows omit both the 777 ticket and the cancelled 000004. With right-aligned codes, client 5
    // falls in the range 1 to 12 while 34 and 100 do not. A range with only one end typed is
    // ignored, and every ticket is kept.
    void movMensal_data() {
        QTest::addColumn<int>("por");
        QTest::addColumn<bool>("canceladas");
        QTest::addColumn<QStringList>("faixas");  // code start, end, product start, end
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<QStringList>("tickets");
        const int cli = int(MovimentoPor::Cliente), forn = int(MovimentoPor::Fornecedor);
        const QStringList sem{"", "", "", ""};
        QTest::newRow("cliente: sem o cliente apagado")
            << cli << false << sem << "03" << QStringList{"000007", "000003", "000006"};
        QTest::newRow("cliente: só canceladas") << cli << true << sem << "03" << QStringList{"000004"};
        QTest::newRow("cliente: faixa 1 a 12 alinhada")
            << cli << false << QStringList{"1", "12", "", ""} << "03" << QStringList{"000007"};
        QTest::newRow("cliente: uma ponta só") << cli << false << QStringList{"1", "", "", ""} << "03"
                                               << QStringList{"000007", "000003", "000006"};
        QTest::newRow("cliente: faixa de produto")
            << cli << false << QStringList{"", "", "2", "2"} << "03" << QStringList{"000003", "000006"};
        QTest::newRow("cliente: código não cadastrado")
            << cli << false << QStringList{"99", "99", "", ""} << "03" << QStringList{};
        QTest::newRow("cliente: período vazio") << cli << false << sem << "01" << QStringList{};
        QTest::newRow("fornecedor") << forn << false << sem << "03"
                                    << QStringList{"000010", "000012", "000008"};
        QTest::newRow("fornecedor: só canceladas") << forn << true << sem << "03" << QStringList{"000011"};
        QTest::newRow("fornecedor: fevereiro") << forn << false << sem << "02" << QStringList{"000002"};
    }
    // The inner block destroys r before the last check. Destroying it removes the work table, so
    // the folder must be empty afterwards.
    void movMensal() {
        QFETCH(int, por);
        QFETCH(bool, canceladas);
        QFETCH(QStringList, faixas);
        QFETCH(QString, periodo);
        QFETCH(QStringList, tickets);
        Empresa e;
        QVERIFY(e.prepara());
        QTemporaryDir tmp;
        qx::SemProgresso p;
        SelecaoMovMensal s = periodo == "03"   ? mensal(MovimentoPor(por))
                             : periodo == "02" ? mensal(MovimentoPor(por), "01/02/2024", "29/02/2024")
                                               : mensal(MovimentoPor(por), "01/01/2024", "31/01/2024");
        s.somenteCanceladas = canceladas;
        s.codigoInicial = faixas[0];
        s.codigoFinal = faixas[1];
        s.produtoInicial = faixas[2];
        s.produtoFinal = faixas[3];
        {
            auto r = qx::relatorios::executaMovMensal(*e.dm, s, p, tmp.path());
            QVERIFY2(r, qPrintable(r.erro()));
            QCOMPARE(campo(r->linhas, "CODIGO"), tickets);
            // STATUS is "TICKETS CANCELADOS" only when cancelled tickets are selected. EMPRESA
            // comes from the system data read in prepara.
            QCOMPARE(r->variaveis.value("STATUS"), canceladas ? QString("TICKETS CANCELADOS") : QString());
            QCOMPARE(r->variaveis.value("EMPRESA"), QString("CAL DO VALE LTDA"));
            QVERIFY(QFileInfo::exists(r->tabela->arquivo()));
        }
        QVERIFY(QDir(tmp.path()).isEmpty());
    }

    // The records of the work table as written on disk: codes right-aligned, names looked up, kilograms
    // whole.
    void tabelaDeTrabalho() {
        // The work table is TmpBAL1.dbf in a subfolder created under the given folder. The
        // supplier rows are 000010, 000012 and 000008, so record 2 is the ticket added by Empresa.
        // Codes are stored right-aligned in five characters ("    7"), and the weights are whole
        // kilograms.
        Empresa e;
        QVERIFY(e.prepara());
        QTemporaryDir tmp;
        qx::SemProgresso p;
        auto r = qx::relatorios::executaMovMensal(*e.dm, mensal(MovimentoPor::Fornecedor), p, tmp.path());
        QVERIFY2(r, qPrintable(r.erro()));
        const QString arquivo = r->tabela->arquivo();
        QCOMPARE(QFileInfo(arquivo).fileName(), QString("TmpBAL1.dbf"));
        QVERIFY(QFileInfo(arquivo).path() != tmp.path());  // a folder of its own
        auto t = xbase::Table::open(arquivo.toStdString());
        QCOMPARE(int(t->recordCount()), 3);
        QVERIFY(t->goTo(2));
        QCOMPARE(QString::fromStdString(t->get("CODIGO").str()), QString("000012"));
        QCOMPARE(QString::fromStdString(t->get("CODCF").str()), QString("    7"));
        QCOMPARE(QString::fromStdString(t->get("CODPROD").str()), QString("    1"));
        QCOMPARE(QString::fromStdString(t->getText("NOME")), QString("PEDREIRA SETE"));
        QCOMPARE(QString::fromStdString(t->getText("HORAINI")), QString("10:00:00"));
        QCOMPARE(QString::fromStdString(t->getText("PLACA")), QString("QWE4R56"));
        QCOMPARE(t->get("PBRUTO").num(), 40000.0);
        QCOMPARE(t->get("PLIQUI").num(), 25340.0);
        QCOMPARE(t->get("TARA").num(), 14660.0);
        QCOMPARE(QString::fromStdString(t->get("DATA").date().iso()), QString("2024-03-20"));
        QCOMPARE(QString::fromStdString(t->getText("DESCRICAO")), QString("CAL VIRGEM MOÍDA"));
        // Closes this test's own handle on the file before ownership and deletion are checked.
        t.reset();
        // A second run has a table of its own; the first one's goes with its owner.
        auto outra = qx::relatorios::executaMovMensal(*e.dm, mensal(MovimentoPor::Cliente), p, tmp.path());
        QVERIFY(outra);
        QVERIFY(outra->tabela->arquivo() != arquivo);
        r->tabela.reset();
        QVERIFY(!QFileInfo::exists(arquivo));
        QVERIFY(QFileInfo::exists(outra->tabela->arquivo()));
        outra->tabela.reset();
        QVERIFY(QDir(tmp.path()).isEmpty());
    }

    // The rows come ordered by product code; their order within a product is not checked, so the
    // lines are sorted before comparing. FANTASIA carries the party label and CODIGO is empty. The
    // 777 ticket (25340, product 1) is labelled by its supplier 7, since its client is missing.
    void movProduto() {
        Empresa e;
        QVERIFY(e.prepara());
        QTemporaryDir tmp;
        qx::SemProgresso p;
        auto r = qx::relatorios::executaMovMensal(*e.dm, mensal(MovimentoPor::Produto), p, tmp.path());
        QVERIFY2(r, qPrintable(r.erro()));
        QStringList linhas;
        for (const QVariantMap& l : r->linhas)
            linhas.append(l.value("CODPROD").toString() + "|" + l.value("FANTASIA").toString() + "|" +
                          l.value("PLIQUI").toString() + "|" + l.value("CODIGO").toString());
        QCOMPARE(campo(r->linhas, "CODPROD"), (QStringList{"1", "1", "2", "2", "2", "3"}));
        linhas.sort();
        QCOMPARE(linhas,
                 (QStringList{
                     "1|Cliente: 5 - AGRO CINCO|31000|", "1|Fornecedor: 7 - PEDREIRA SETE|25340|",
                     "2|Cliente: 100 - CONSTRUTORA BETA|30000|", "2|Cliente: 34 - MINERAÇÃO SÃO JOSÉ|26000|",
                     "2|Fornecedor: 7 - PEDREIRA SETE|24000|", "3|Fornecedor: 21 - FÉRTIL INSUMOS|20000|"}));
    }

    // With both parties the label has no space after "Fornecedor:". A supplier of only spaces
    // counts as absent.
    void rotulos_data() {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("os dois") << "5 - A"
                                 << "7 - B"
                                 << "Cliente: 5 - A Fornecedor:7 - B";
        QTest::newRow("cliente") << "5 - A"
                                 << ""
                                 << "Cliente: 5 - A";
        QTest::newRow("fornecedor") << ""
                                    << "7 - B"
                                    << "Fornecedor: 7 - B";
        QTest::newRow("nenhum") << ""
                                << " "
                                << "";
    }
    void rotulos() {
        QFETCH(QString, cliente);
        QFETCH(QString, fornecedor);
        QFETCH(QString, rotulo);
        QCOMPARE(qx::relatorios::rotuloProduto(cliente, fornecedor), rotulo);
    }

    // A cancelled run still succeeds, with cancelada set and no work table. No file is left in the
    // folder.
    void cancelada() {
        Empresa e;
        QVERIFY(e.prepara());
        QTemporaryDir tmp;
        ProgressoQueCancela p(2);
        auto r = qx::relatorios::executaMovMensal(*e.dm, mensal(MovimentoPor::Cliente), p, tmp.path());
        QVERIFY(r);
        QVERIFY(r->cancelada);
        QVERIFY(!r->tabela);
        QVERIFY(QDir(tmp.path()).isEmpty());
    }

    // "esperado" is each ticket as "ticket:net", joined by spaces, or the refusal message. By
    // plate, the two ABC1D23 tickets come before QWE4R56. By supplier, the two of supplier 7 come
    // before 000008. In tonnes, 25340 becomes 25.34. Plates match regardless of case. For
    // suppliers a one-ended range is ignored, but for clients it is refused.
    void movVeiculo_data() {
        QTest::addColumn<bool>("porCliente");
        QTest::addColumn<int>("agrupa");
        QTest::addColumn<QStringList>("faixas");
        QTest::addColumn<QString>("placa");
        QTest::addColumn<bool>("toneladas");
        QTest::addColumn<QString>("esperado");  // ticket:net, or the message
        const QStringList sem{"", "", "", ""};
        const int placa = int(qx::sql::AgrupaVeiculo::Placa), forn = int(qx::sql::AgrupaVeiculo::Fornecedor);
        QTest::newRow("fornecedor por placa")
            << false << placa << sem << "" << false << "000010:24000 000008:20000 000012:25340";
        QTest::newRow("fornecedor por fornecedor")
            << false << forn << sem << "" << false << "000010:24000 000012:25340 000008:20000";
        QTest::newRow("toneladas") << false << placa << sem << "QWE4R56" << true << "000012:25.34";
        QTest::newRow("uma placa") << false << placa << sem << "abc1d23" << false
                                   << "000010:24000 000008:20000";
        QTest::newRow("faixa de fornecedor")
            << false << placa << QStringList{"7", "7", "", ""} << "" << false << "000010:24000 000012:25340";
        QTest::newRow("uma ponta só") << false << placa << QStringList{"7", "", "", ""} << "" << false
                                      << "000010:24000 000008:20000 000012:25340";
        QTest::newRow("cliente") << true << placa << sem << "" << false
                                 << "000003:26000 000006:30000 000007:31000";
        QTest::newRow("cliente: faixa de produto")
            << true << placa << QStringList{"", "", "1", "1"} << "" << false << "000007:31000";
        QTest::newRow("cliente: intervalo inválido")
            << true << placa << QStringList{"34", "", "", ""} << "" << false
            << "Intervalo entre Cliente Inicial e Final inválido.";
        QTest::newRow("cliente: produto inválido")
            << true << placa << QStringList{"", "", "2", "1"} << "" << false
            << "Intervalo entre Produto Inicial e Final inválido.";
    }
    void movVeiculo() {
        QFETCH(bool, porCliente);
        QFETCH(int, agrupa);
        QFETCH(QStringList, faixas);
        QFETCH(QString, placa);
        QFETCH(bool, toneladas);
        QFETCH(QString, esperado);
        Empresa e;
        QVERIFY(e.prepara());
        SelecaoMovVeiculo s;
        s.porCliente = porCliente;
        s.agrupa = qx::sql::AgrupaVeiculo(agrupa);
        s.dataInicial = "01/03/2024";
        s.dataFinal = "31/03/2024";
        s.codigoInicial = faixas[0];
        s.codigoFinal = faixas[1];
        s.produtoInicial = faixas[2];
        s.produtoFinal = faixas[3];
        s.placa = placa;
        s.toneladas = toneladas;
        qx::SemProgresso p;
        const auto r = qx::relatorios::executaMovVeiculo(*e.dm, s, p);
        // On a refusal only the message is compared.
        if (!r) {
            QCOMPARE(r.erro(), esperado);
            return;
        }
        QStringList t;
        for (const QVariantMap& l : r->linhas)
            t.append(l.value("CODIGO").toString() + ":" + QString::number(l.value("PESO_LIQUI").toDouble()));
        QCOMPARE(t.join(' '), esperado);
    }

    // For clients, an end before the start gives "Nenhum registro encontrado", not a date message.
    // value_or turns an empty result into an empty string, which would fail the comparison.
    void veiculoClienteFimAntesDoInicio() {
        SelecaoMovVeiculo s;
        s.porCliente = true;
        s.dataInicial = "20/03/2024";
        s.dataFinal = "10/03/2024";
        QCOMPARE(qx::relatorios::verificaMovVeiculoCliente(s).value_or(QString()),
                 QString("Nenhum registro encontrado"));
    }

    // The list begins with an empty entry, followed by the plates in the order shown.
    void placas() {
        Empresa e;
        QVERIFY(e.prepara());
        const auto p = qx::relatorios::placasVeiculos(*e.dm);
        QVERIFY2(p, qPrintable(p.erro()));
        QCOMPARE(*p, (QStringList{"", "ABC1D23", "XYZ9A01", "QWE4R56"}));
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TestRelatorios)
#include "test_relatorios.moc"
