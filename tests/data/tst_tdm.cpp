// The data module's services on real tables in a temporary directory.
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "data/caminhos.h"
#include "data/catalogotabelas.h"
#include "data/sql/layouts.hpp"
#include "sqlbridge/bridge.hpp"
#include "tests/support/empresateste.h"
#include "xbase/table.hpp"

using namespace qx;

namespace {

// Exercises the data module TDM over real DBF tables that EmpresaTeste creates in a temporary
// folder. It covers the SICHAVES counter (alone, against a held table and across four processes),
// the user stamp, digit filtering, configuration from Balanca.ini, table and index creation and
// rebuild, company data, the recent-weighing filter, packing of FILA and vehicle defaults.
// criaChaves and valorChave write and read the SICHAVES record directly through xbase, apart from
// TDM. Setting the clock to kAgora makes dates and stamps predictable, and ScriptedDialogs records
// the messages shown so each test can assert on them.
void criaChaves(const QString& dir, const QString& pesag) {
    auto t =
        xbase::Table::create(QDir(dir).filePath("SICHAVES.DBF").toStdString(), qx::sql::fieldsOf("SICHAVES"));
    t->append();
    t->putText("U_PESAG", pesag.toStdString());
    t->put("U_RECEB", xbase::Value(7));
    t->post();
}

// Reads U_PESAG of the first record, which is where criaChaves put the only one.
QString valorChave(const QString& dir) {
    auto t = xbase::Table::open(QDir(dir).filePath("SICHAVES.DBF").toStdString());
    t->goTop();
    return QString::fromStdString(t->getText("U_PESAG"));
}

// Day 07, month 03, 09:05: the parts the stamp rows expect as "0703" and "0905".
const QDateTime kAgora(QDate(2024, 3, 7), QTime(9, 5, 30));

}  // namespace

class TstTdm : public QObject {
    Q_OBJECT
private slots:
    void contador_data();
    void contador();
    void contadorEmUso();
    void quatroProcessos();
    void carimbo_data();
    void carimbo();
    void somenteDigitos();
    void diretorioMinusculo();
    void inicioCriaTudo();
    void empresa();
    void indicesDoTicket();
    void pesagemRecente();
    void fila();
    void veiculoNovoTipoA();
};

void TstTdm::contador_data() {
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QStringList>("tickets");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<QString>("depois");
    // Each row gives the stored counter, the existing ticket codes, the value returned and the
    // counter left in SICHAVES. With 41 stored under a ceiling of 46 it advances to 42. With 50
    // stored, past the ceiling, the call yields 46 and leaves 000050. An empty table gives 1 and
    // stores 000001.
    QTest::newRow("41 com maior 45") << "000041" << QStringList{"000044", "000045"} << "42"
                                     << "000042";
    QTest::newRow("50 com maior 45") << "000050" << QStringList{"000045"} << "46"
                                     << "000050";
    QTest::newRow("tabela vazia") << "000000" << QStringList{} << "1"
                                  << "000001";
}

void TstTdm::contador() {
    QFETCH(QString, chave);
    QFETCH(QStringList, tickets);
    QFETCH(QString, resultado);
    QFETCH(QString, depois);
    EmpresaTeste e(EmpresaTeste::Vazia);
    criaChaves(e.dados, chave);
    e.clock.set(kAgora);
    QVERIFY(e.abre());
    TDM& dm = *e.dm;
    ScriptedDialogs& dialogs = e.dialogs;
    const QDir dir(e.dados);
    dm.criaTabelasFaltantes();
    QVERIFY(dm.tbPesagem.open());
    for (const QString& t : tickets) {
        QVERIFY(dm.tbPesagem.append());
        QVERIFY(dm.tbPesagem.setText("CODIGO", t));
        QVERIFY(dm.tbPesagem.post());
    }
    dm.tbPesagem.close();
    // The ticket window's ceiling: the highest ticket + 1.
    QVERIFY(dm.preparaComando(dm.ibqAux(), "pesagem.proximoTicket"));
    QVERIFY(dm.ibqAux().exec() && dm.ibqAux().next());
    // The first column comes back as text, so "000045" converts to 45 and the ceiling becomes 46.
    const int teto = dm.ibqAux().value(0).toString().toInt() + 1;
    dm.ibqAux().finish();
    // The result comes back without zero padding, while the stored value keeps the six-digit width
    // passed here.
    QCOMPARE(dm.incrementaSICHAVES("U_PESAG", true, 6, teto), resultado);
    QCOMPARE(valorChave(e.dados), depois);
    QVERIFY(dialogs.shown.empty());
    // After the call the key table must be closed and not held exclusively, so the next caller can
    // open it.
    QVERIFY(!dm.ibdChaves.isOpen());
    QVERIFY(!dm.ibdChaves.exclusive());
}

void TstTdm::contadorEmUso() {
    EmpresaTeste e(EmpresaTeste::Vazia);
    criaChaves(e.dados, "000010");
    e.clock.set(kAgora);
    e.dialogs.answers = {BtnOk};  // wait once, then cancel
    QVERIFY(e.abre());
    TDM& dm = *e.dm;
    ScriptedDialogs& dialogs = e.dialogs;
    const QDir dir(e.dados);
    {
        // This second handle keeps SICHAVES in use for the call below; leaving the block releases
        // it.
        auto outra = xbase::Table::open(QDir(e.dados).filePath("SICHAVES.DBF").toStdString());
        // With the table busy, the call returns "0" instead of a number.
        QCOMPARE(dm.incrementaSICHAVES("U_PESAG", true, 6, 100), QString("0"));
    }
    // Two "in use" messages are expected: the first is answered Ok to wait, and the second ends
    // the attempt.
    QCOMPARE(dialogs.shown.size(), size_t(2));
    for (const auto& s : dialogs.shown) {
        QCOMPARE(s.kind, QString("mensagemTempo"));
        QCOMPARE(s.text, QString("Arquivo em Uso Aguarde."));
        QCOMPARE(s.buttons, MsgButtons(BtnOk | BtnCancel));
    }
    // A cancelled attempt must leave the stored counter untouched.
    QCOMPARE(valorChave(e.dados), QString("000010"));
    // Released: the next call advances it.
    QCOMPARE(dm.incrementaSICHAVES("U_PESAG", true, 6, 100), QString("11"));
}

// Four processes draw 250 numbers each from one shared SICHAVES at the same time. Every number
// from 1 to 1000 must appear exactly once, and the counter must end at 001000.
void TstTdm::quatroProcessos() {
    QTemporaryDir dir;
    criaChaves(dir.path(), "000000");
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        // The helper gets the data folder and the count to draw, and its output is read as one
        // number per line.
        p->start(QX_CONTADOR_HELPER, {dir.path(), "250"});
        procs.push_back(std::move(p));
    }
    QSet<int> numeros;
    int total = 0;
    for (auto& p : procs) {
        QVERIFY(p->waitForFinished(100000));
        QCOMPARE(p->exitCode(), 0);
        for (const QByteArray& l : p->readAllStandardOutput().split('\n')) {
            if (l.isEmpty()) continue;
            numeros.insert(l.toInt());
            ++total;
        }
    }
    QCOMPARE(total, 1000);
    // A duplicate number would leave the set smaller than the 1000 lines read.
    QCOMPARE(numeros.size(), 1000);
    for (int n = 1; n <= 1000; ++n) QVERIFY2(numeros.contains(n), qPrintable(QString::number(n)));
    QCOMPARE(valorChave(dir.path()), QString("001000"));
}

void TstTdm::carimbo_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("carimbo");
    // The stamp is 11 characters: day and month, the login cut or left-padded to three, then hour
    // and minute. So "jo" becomes " jo", "maria" becomes "mar" and "x" becomes "  x".
    QTest::newRow("duas letras") << "jo"
                                 << "0703 jo0905";
    QTest::newRow("longo") << "maria"
                           << "0703mar0905";
    QTest::newRow("uma letra") << "x"
                               << "0703  x0905";
}

void TstTdm::carimbo() {
    QFETCH(QString, login);
    QFETCH(QString, carimbo);
    EmpresaTeste e(EmpresaTeste::Vazia);
    e.clock.set(kAgora);
    TDM& dm = e.modulo();
    dm.setUsuarioLogado(login);
    QCOMPARE(dm.carimboUsuario(), carimbo);
    QCOMPARE(dm.carimboUsuario().size(), 11);
}

void TstTdm::somenteDigitos() {
    // Only ASCII digits survive: an indicator frame keeps 001234, and digits of another script or
    // an empty input yield an empty string.
    QCOMPARE(TDM::SomenteDigitos("ST,GS,+001234kg\r"), QString("001234"));
    QCOMPARE(TDM::SomenteDigitos(QString::fromUtf8("١٢x")), QString());
    QCOMPARE(TDM::SomenteDigitos(""), QString());
}

void TstTdm::diretorioMinusculo() {
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath("sis/firma2"));
    QFile ini(base.filePath("Balanca.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The INI has only BDNome, pointing at the company folder sis/firma2, written with CRLF line
    // ends.
    ini.write(("[Apollo]\r\nBDNome=" + base.filePath("sis/firma2") + "\r\n").toUtf8());
    ini.close();
    EmpresaTeste e(EmpresaTeste::Vazia);
    e.clock.set(kAgora);
    TDM& dm = e.modulo();
    QVERIFY(dm.abreIni(base.filePath("Balanca.ini")));
    QVERIFY(!dm.bdNomeVazio());
    QVERIFY(dm.gravaChavesFaltantes());
    dm.leConfiguracao();
    // With no root configured, DiretorioRaiz stays empty. The PDF folder comes from BDNome's
    // parent, so .../sis/firma2 gives .../sis/PDF_TICKET/, and it must exist on disk.
    QCOMPARE(dm.DiretorioRaiz, QString());
    QCOMPARE(dm.DiretorioPDF, base.filePath("sis/PDF_TICKET/"));
    QVERIFY(QFileInfo(dm.DiretorioPDF).isDir());
    QVERIFY(caminhos::marcaDesliga(dm.DiretorioRaiz).endsWith("/desliga.qx"));
    // The shutdown marker for an empty root must not land inside the test folder.
    QVERIFY(!caminhos::marcaDesliga(dm.DiretorioRaiz).startsWith(base.path()));
    QVERIFY(dm.apontaDiretorioDados());
    dm.criaTabelasFaltantes();
    QVERIFY(dm.procIndicesOk());
}

void TstTdm::inicioCriaTudo() {
    EmpresaTeste e(EmpresaTeste::Vazia);
    e.clock.set(kAgora);
    QVERIFY(e.abre());
    TDM& dm = *e.dm;
    ScriptedDialogs& dialogs = e.dialogs;
    const QDir dir(e.dados);
    const Sucesso empresa = dm.verificaEmpresaETabelas();  // no DADOSSIS: reported, tables still created
    QVERIFY(!empresa);
    QVERIFY(empresa.erro().contains("DADOSSIS", Qt::CaseInsensitive));
    QVERIFY(dialogs.shown.empty());
    // Each listed table must be visible through the SQL bridge even though the company check
    // failed.
    const auto nomes = dm.bridge()->tableNames();
    for (const char* t :
         {"VEICULO", "PESAGEM", "SICHKLIST", "FILA", "SISILO", "SIBOX", "SIFORNO", "SILOTBAL", "SILOTSAL"})
        QVERIFY2(std::find(nomes.begin(), nomes.end(), std::string(t)) != nomes.end(), t);
}

void TstTdm::empresa() {
    EmpresaTeste e(EmpresaTeste::Vazia);
    {
        // A company whose item codes have 7 digits.
        auto campos = qx::sql::fieldsOf("ITEM");
        // Widening CODITEM to 7 lets the test follow that width into TamItem and PESAGEM.COD_PROD.
        for (auto& c : campos)
            if (c.name == "CODITEM") c.length = 7;
        auto item = xbase::Table::create(QDir(e.dados).filePath("ITEM.DBF").toStdString(), campos);
        item->append();
        item->putText("CODITEM", "0000001");
        item->post();
    }
    auto t = xbase::Table::create(QDir(e.dados).filePath("DADOSSIS.DBF").toStdString(),
                                  qx::sql::fieldsOf("DADOSSIS"));
    t->append();
    t->put("EMPRESA", xbase::Value(std::string("CALC\xB5RIO S/A")));  // Á in code page 850
    t->putText("END", "RUA A");
    t->putText("NUMERO", "10");
    t->putText("COMPL", "SALA 2");
    t->putText("CIDADE", "ARCOS");
    t->putText("UF", "MG");
    t->putText("CGC", "12345678000190");
    t->putText("CEP", "35588-000");
    t->put("BAL_T_EMA", xbase::Value(std::string("Segue o ticket de pesagem. \xC9")));  // É in 1252
    t->putText("CFG_CADESP", "S");
    t->post();
    // Closes the DADOSSIS handle before TDM opens the company.
    t.reset();
    e.clock.set(kAgora);
    QVERIFY(e.abre());
    TDM& dm = *e.dm;
    const QDir dir(e.dados);
    QVERIFY(dm.leDadosSis());
    QCOMPARE(dm.TamItem, 7);  // TAM_ITEM empty: the width of ITEM.CODITEM stays
    QCOMPARE(dm.CfgCadEsp, QString("S"));
    QCOMPARE(dm.BalTEma, QString::fromUtf8("Segue o ticket de pesagem. É"));
    QVERIFY(dm.leEmpresa());
    QCOMPARE(dm.EmpresaNome, QString::fromUtf8("CALCÁRIO S/A"));
    // The address joins END, " Nº:" with NUMERO, and " - " with COMPL. The 14 CNPJ digits are
    // grouped as 2.3.3/4-2, and an empty CNPJ formats to empty.
    QCOMPARE(dm.EmpresaEndereco, QString::fromUtf8("RUA A Nº:10 - SALA 2"));
    QCOMPARE(dm.EmpresaCNPJ, QString("12.345.678/0001-90"));
    QCOMPARE(dm.EmpresaCEP, QString("35588-000"));
    QCOMPARE(TDM::formataCNPJ(""), QString());
    dm.criaTabelasFaltantes();
    QVERIFY(dm.tbPesagem.open());
    // PESAGEM, created after leDadosSis, is expected to take its product code width from TamItem.
    QCOMPARE(dm.tbPesagem.fieldWidth("COD_PROD"), 7);
}

void TstTdm::indicesDoTicket() {
    EmpresaTeste e(EmpresaTeste::Vazia);
    e.clock.set(kAgora);
    QVERIFY(e.abre());
    TDM& dm = *e.dm;
    ScriptedDialogs& dialogs = e.dialogs;
    const QDir dir(e.dados);
    // Before the tables are created no index exists, yet only one message appears, naming
    // PECODPES.
    QVERIFY(!dm.procIndicesOk());
    QCOMPARE(dialogs.texts(),
             QStringList{QString::fromUtf8("Índice PECODPES.CDX não existe! Contate o Suporte.")});
    dm.criaTabelasFaltantes();
    QVERIFY(dm.procIndicesOk());
    // With two index files removed, again a single message appears, naming PEDATPES.
    QVERIFY(QFile::remove(dir.filePath("PEDATPES.cdx")));
    QVERIFY(QFile::remove(dir.filePath("PEPLAPES.cdx")));
    dialogs.shown.clear();
    QVERIFY(!dm.procIndicesOk());
    QCOMPARE(dialogs.texts(),
             QStringList{QString::fromUtf8("Índice PEDATPES.CDX não existe! Contate o Suporte.")});
    // The rebuild brings them back.
    dialogs.shown.clear();
    // The rebuild runs with Indice set to "nsx" and must leave the index check passing without any
    // message.
    dm.Indice = "nsx";
    QVERIFY(dm.reconstroiIndices());
    QVERIFY(dm.procIndicesOk());
    QVERIFY(dialogs.shown.empty());
}

void TstTdm::pesagemRecente() {
    EmpresaTeste e(EmpresaTeste::Vazia);
    e.clock.set(kAgora);
    QVERIFY(e.abre());
    TDM& dm = *e.dm;
    ScriptedDialogs& dialogs = e.dialogs;
    const QDir dir(e.dados);
    dm.criaTabelasFaltantes();
    QVERIFY(dm.tbPesagem.open());
    const QDate hoje = kAgora.date();
    struct Linha {
        const char* codigo;
        QDate data;
        const char* status;
    };
    // Relative to 7 March, the expected keepers are 30 days back (000002), today with status A
    // (000003) and status P three days back (000006). Expected to drop are 31 days back, status C
    // and tomorrow.
    const Linha linhas[] = {{"000001", hoje.addDays(-31), "A"},
                            {"000002", hoje.addDays(-30), "A"},
                            {"000003", hoje, "A"},
                            {"000004", hoje, "C"},
                            {"000005", hoje.addDays(1), "A"},
                            {"000006", hoje.addDays(-3), "P"}};
    for (const Linha& l : linhas) {
        QVERIFY(dm.tbPesagem.append());
        QVERIFY(dm.tbPesagem.setText("CODIGO", l.codigo));
        QVERIFY(dm.tbPesagem.setDate("DATA", l.data));
        QVERIFY(dm.tbPesagem.setText("STATUS", l.status));
        QVERIFY(dm.tbPesagem.post());
    }
    dm.tbPesagem.close();
    dm.abrePesagemRecente();
    QVERIFY(dialogs.shown.empty());
    QStringList vistos;
    QVERIFY(dm.tbPesagem.first());
    while (!dm.tbPesagem.eof()) {
        vistos << dm.tbPesagem.text("CODIGO");
        QVERIFY(dm.tbPesagem.next());
    }
    QCOMPARE(vistos, (QStringList{"000002", "000003", "000006"}));
    // Already open: nothing changes.
    dm.abrePesagemRecente();
    QVERIFY(dialogs.shown.empty());
    // An error while opening is shown.
    dm.tbPesagem.close();
    // Deleting the table file makes the next open fail, which must surface as exactly one message.
    QVERIFY(QFile::remove(dir.filePath("PESAGEM.dbf")));
    dm.abrePesagemRecente();
    QCOMPARE(dialogs.shown.size(), size_t(1));
    QVERIFY(dialogs.shown[0].text.startsWith("Erro Tabela de Pesagem: "));
}

void TstTdm::fila() {
    EmpresaTeste e(EmpresaTeste::Vazia);
    e.clock.set(kAgora);
    QVERIFY(e.abre());
    TDM& dm = *e.dm;
    ScriptedDialogs& dialogs = e.dialogs;
    const QDir dir(e.dados);
    dm.criaTabelasFaltantes();
    QVERIFY(dm.tbFila.open());
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(dm.tbFila.append());
        QVERIFY(dm.tbFila.setNumber("CODIGO", i));
        QVERIFY(dm.tbFila.post());
    }
    QVERIFY(dm.tbFila.first());
    // Marks the first FILA row deleted, for the pack to remove.
    QVERIFY(dm.tbFila.deleteRecord());
    dm.tbFila.close();
    {
        // Held by another station: the pack fails silently.
        auto outra = xbase::Table::open(QDir(e.dados).filePath("FILA.dbf").toStdString());
        // While another handle holds FILA, compactaFila returns false, shows nothing, and leaves
        // FILA closed and non-exclusive.
        QVERIFY(!dm.compactaFila());
        QVERIFY(!dm.tbFila.isOpen());
        QVERIFY(!dm.tbFila.exclusive());
    }
    dm.criaTabelasFaltantes();  // start-up: FILA exists, so it is packed
    QVERIFY(dialogs.shown.empty());
    auto t = xbase::Table::open(QDir(e.dados).filePath("FILA.dbf").toStdString());
    // Three rows minus the deleted one leave 2 after the start-up pack.
    QCOMPARE(t->recordCount(), 2u);
}

void TstTdm::veiculoNovoTipoA() {
    EmpresaTeste e(EmpresaTeste::Vazia);
    e.clock.set(kAgora);
    QVERIFY(e.abre());
    TDM& dm = *e.dm;
    const QDir dir(e.dados);
    dm.criaTabelasFaltantes();
    QVERIFY(dm.tbVeiculo.open());
    QVERIFY(dm.tbVeiculo.append());
    // A newly appended vehicle has TIPO "A"; cancel discards the row.
    QCOMPARE(dm.tbVeiculo.text("TIPO"), QString("A"));
    QVERIFY(dm.tbVeiculo.cancel());
}

QTEST_GUILESS_MAIN(TstTdm)
#include "tst_tdm.moc"
