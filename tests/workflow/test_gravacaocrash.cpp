// A save killed with SIGKILL right after each of its writes, in a real second process, and the next start
// of the station: the journal's unfinished save is finished when its ticket row reached the table and
// undone otherwise, and the operator is told which ticket it was.
#include <QtTest>

#include "tests/support/empresateste.h"
#include "tests/support/linhastabela.h"
#include "workflow/acoespesagem.h"
#include "workflow/auditoria.h"
#include "workflow/diariogravacao.h"
#include "workflow/fila.h"
#include "workflow/gravacao.h"
#include "workflow/gravacaorecupera.h"

using namespace qx;

// Runs each save scenario in a separate station process that dies with SIGKILL after a chosen
// stage, then plays the next start in this process and checks the database, the journal, the
// dialog and the audit trail.
class TestGravacaoCrash : public QObject {
    Q_OBJECT

private slots:
    void mortaEmCadaEtapa_data();
    void mortaEmCadaEtapa();
};

// One row per crash point: the cargo save passes through both silo stages and the ticket save
// through the title stage, and each row names its scenario, its stage as an int and whether
// recovery must finish or undo the save.
void TestGravacaoCrash::mortaEmCadaEtapa_data() {
    QTest::addColumn<QString>("cenario");
    QTest::addColumn<int>("etapa");
    QTest::addColumn<bool>("concluida");
    const std::pair<const char*, EtapaGravacao> carga[] = {
        {"início", EtapaGravacao::Iniciada},
        {"saldo baixado, ainda não anotado", EtapaGravacao::SiloBaixado},
        {"saldo baixado e anotado", EtapaGravacao::SiloMarcado},
        {"ticket gravado", EtapaGravacao::TicketGravado},
        {"fila excluída", EtapaGravacao::FilaExcluida}};
    // The expected outcome follows the enum order alone: any stage at or after TicketGravado means
    // finished, so "carga: saldo baixado e anotado" (SiloMarcado) expects an undone save.
    for (const auto& [nome, etapa] : carga)
        QTest::addRow("carga: %s", nome) << "carga" << int(etapa) << (etapa >= EtapaGravacao::TicketGravado);
    const std::pair<const char*, EtapaGravacao> ticket[] = {{"início", EtapaGravacao::Iniciada},
                                                            {"ticket gravado", EtapaGravacao::TicketGravado},
                                                            {"título gravado", EtapaGravacao::TituloGravado},
                                                            {"fila excluída", EtapaGravacao::FilaExcluida}};
    for (const auto& [nome, etapa] : ticket)
        QTest::addRow("ticket: %s", nome)
            << "ticket" << int(etapa) << (etapa >= EtapaGravacao::TicketGravado);
}

void TestGravacaoCrash::mortaEmCadaEtapa() {
    QFETCH(QString, cenario);
    QFETCH(int, etapa);
    QFETCH(bool, concluida);
    // Only the "ticket" scenario takes the receivable path; the database checks below use this
    // flag to expect a SIRBMOV row and an unchanged silo balance.
    const bool ticket = cenario == QLatin1String("ticket");
    EmpresaTeste e;
    QVERIFY(e.abre());
    // The first weighing: the truck waits in the queue.
    {
        AcoesPesagem acoes;
        ConfigPesagem c;
        FormularioGravacao f;
        // 4 is the "Ticket" type and 0 the first type in the type lists, so the queued weighing
        // already carries the scenario's type.
        f.tipo = ticket ? 4 : 0;
        f.placa = QStringLiteral("KLM-4567");
        f.tara = 15000;
        f.data = QDate(2024, 3, 15);
        // First weighing only: the 15000 tare goes to the queue, and the queue row for this plate
        // is what a finished save must remove.
        QVERIFY(FilaPesagem(*e.dm).enviaParaFila(f, 15000, c, acoes));
    }
    const QString diario = e.base.filePath(QStringLiteral("gravacao.diario"));
    // The data module is released before the other process works on the same data, and e.abre()
    // reopens it later to play the next start.
    e.dm.reset();

    // The station binary receives the mode "grava", the data path, the journal path, the scenario
    // and the numeric stage, and kills itself after that stage.
    QProcess estacao;
    estacao.start(QStringLiteral(QX_GRAVACAO_ESTACAO),
                  {QStringLiteral("grava"), e.dados, diario, cenario, QString::number(etapa)});
    // A 60-second limit keeps a hung station from stalling the suite, and CrashExit proves the
    // process died rather than returning.
    QVERIFY(estacao.waitForFinished(60000));
    QCOMPARE(estacao.exitStatus(), QProcess::CrashExit);
    // The killed save must leave its journal entry open, or recovery below would have nothing to
    // resolve.
    QVERIFY(DiarioGravacao(diario).pendente());

    // The next start of the station.
    QVERIFY(e.abre());
    DiarioGravacao d(diario);
    // Recovery answers with the ticket code of the save it resolved, or with an error whose text
    // is printed on failure.
    const auto recuperado = recuperaGravacao(*e.dm, d);
    QVERIFY2(recuperado, qPrintable(recuperado.erro()));
    QCOMPARE(*recuperado, QStringLiteral("000050"));
    // Exactly one dialog is shown, naming the ticket and saying whether the save was finished or
    // undone.
    QCOMPARE(e.dialogs.shown.size(), size_t(1));
    QVERIFY(e.dialogs.shown[0].text.contains(QStringLiteral("ticket nº 000050")));
    QVERIFY(e.dialogs.shown[0].text.contains(concluida ? QStringLiteral("concluída")
                                                       : QStringLiteral("desfeita")));
    // After recovery the journal is closed, which the second start below relies on.
    QVERIFY(!DiarioGravacao(diario).pendente());

    // A finished save leaves one ticket row and no queue row; an undone one leaves no ticket row
    // and the truck still waiting in the queue.
    QCOMPARE(linhasCom(e.dados, "PESAGEM", "CODIGO", "000050").size(), size_t(concluida ? 1 : 0));
    QCOMPARE(linhasCom(e.dados, "FILA", "PLACA", "KLM-4567").size(), size_t(concluida ? 0 : 1));
    QCOMPARE(linhasCom(e.dados, "SIRBMOV", "NUMERO_DOC", "000050").size(),
             size_t(concluida && ticket ? 1 : 0));
    // Starting at -1 makes the comparison fail if lot 000042 has no row for silo 1.
    double saldo = -1;
    for (auto& l : linhasCom(e.dados, "SILOTSAL", "LOTE", "000042"))
        if (std::stoi(l["SILO"]) == 1) saldo = std::stod(l["SALDO_ATU"]);
    // Only a finished cargo save lowers the balance, from 120000 to 95000, a drop of 25000; the
    // ticket scenario and every undone save leave 120000.
    QCOMPARE(saldo, concluida && !ticket ? 95000.0 : 120000.0);
    // The audit trail holds the finished save once, with the stored row, and nothing for an undone one.
    const auto trilha = Auditoria(e.dados).le();
    QVERIFY2(trilha, qPrintable(trilha.erro()));
    QCOMPARE(trilha->size(), concluida ? 1 : 0);
    if (concluida) {
        QCOMPARE(trilha->first().evento, QStringLiteral("INCLUSAO"));
        QCOMPARE(trilha->first().ticket, QStringLiteral("000050"));
        QVERIFY(trilha->first().depois.split('\n').contains(QStringLiteral("CODIGO=000050")));
    }
    // The trail's integrity check must hold whether recovery added an entry or not.
    QVERIFY(Auditoria(e.dados).verifica()->integra);

    // A second start finds nothing more to do.
    e.dialogs.shown.clear();
    // A repeated recovery returns an empty code, shows no dialog and adds no audit entry.
    QCOMPARE(*recuperaGravacao(*e.dm, d), QString());
    QVERIFY(e.dialogs.shown.empty());
    QCOMPARE(Auditoria(e.dados).le()->size(), concluida ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestGravacaoCrash)
#include "test_gravacaocrash.moc"
