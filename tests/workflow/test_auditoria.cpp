// The audit trail on real tables of the fixture company: the record each save, alteration, deletion and
// cancellation of a ticket appends (event, ticket, user, station, old and new values) with its chain intact;
// a trail changed afterwards (a field edited, a record marked deleted, a record cut out of the file, a record
// edited with its own hash made again) named at the first record that no longer fits; the filters.
#include <QtTest>

#include "tests/support/empresateste.h"
#include "tests/support/formulariogravacao.h"
#include "workflow/acoespesagem.h"
#include "workflow/auditoria.h"
#include "workflow/gravacao.h"
#include "xbase/chain.hpp"

using namespace qx;

namespace {

// An action sink with empty overrides, so a save or deletion in these tests prints, mails and
// generates nothing.
struct SemAcoes : AcoesPesagem {
    void imprimeTicket(const QString&) override {}
    void enviaEmailFornecedor(const QString&) override {}
    void geraNota(const QString&) override {}
    void imprimeOrdemCarregamento(const QString&) override {}
};

// Cuts record n out of a table file (a hand removal the engine would never make).
bool cortaRegistro(const QString& arquivo, int n) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray d = f.readAll();
    // Header fields are read low byte first. Bytes 8-9 give the header length and bytes 10-11 the
    // record length, so record n, counted from 1, starts at cabecalho + (n-1)*tamanho. With a
    // 100-byte header and 50-byte records, record 2 occupies bytes 150 to 199.
    const auto u16 = [&](int o) { return int(uchar(d[o])) | int(uchar(d[o + 1])) << 8; };
    const int cabecalho = u16(8), tamanho = u16(10);
    // The 32-bit record count at byte 4 is lowered by one and written back. The table then opens
    // with one record fewer, and only the audit check can notice the gap.
    quint32 total;
    std::memcpy(&total, d.constData() + 4, 4);
    d.remove(cabecalho + (n - 1) * tamanho, tamanho);
    --total;
    std::memcpy(d.data() + 4, &total, 4);
    // The shortened bytes replace the whole file by truncating, rewinding and writing. Any failing
    // step returns false.
    return f.resize(0) && f.seek(0) && f.write(d) == d.size();
}

}  // namespace

class TestAuditoria : public QObject {
    Q_OBJECT

private slots:
    void gravacoes_data();
    void gravacoes();
    void adulteracao_data();
    void adulteracao();
    void filtros_data();
    void filtros();
};

void TestAuditoria::gravacoes_data() {
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("evento");
    QTest::addColumn<QStringList>("antes");     // lines the old values hold
    QTest::addColumn<QStringList>("depois");    // lines the new values hold
    QTest::addColumn<QStringList>("ausentes");  // lines in neither (unchanged fields of an alteration)
    // The test data expects a deletion under the second CNPJ to be recorded as CANCELAMENTO, with
    // changed status and stamp. Under the first CNPJ it is a plain EXCLUSAO.
    const QString comum = QStringLiteral("11.111.111/0001-11"),
                  cancela = QStringLiteral("44.812.530/0001-72");
    // The inclusion expects the next ticket to be 000050, with net 25000 = 40000 gross - 15000
    // tare.
    QTest::newRow("inclusão: o ticket inteiro como valor novo")
        << "inclui" << comum << "000050"
        << "INCLUSAO" << QStringList{}
        << QStringList{"CODIGO=000050", "PESO_BRUTO=40000", "TARA=15000", "PESO_LIQUI=25000",
                       "PLACA=KLM-4567"}
        << QStringList{};
    // Altering ticket 000002 to tare 13000 and gross 39000 expects only gross and net 26000 =
    // 39000 - 13000 in the entry. CODIGO is unchanged, so it must appear on neither side.
    QTest::newRow("alteração: só os campos mudados, antes e depois")
        << "altera" << comum << "000002"
        << "ALTERACAO" << QStringList{} << QStringList{"PESO_BRUTO=39000", "PESO_LIQUI=26000"}
        << QStringList{"CODIGO=000002"};
    QTest::newRow("exclusão: o ticket inteiro como valor antigo")
        << "exclui" << comum << "000001"
        << "EXCLUSAO" << QStringList{"CODIGO=000001"} << QStringList{} << QStringList{};
    QTest::newRow("cancelamento: o status e o carimbo mudados")
        << "exclui" << cancela << "000001"
        << "CANCELAMENTO" << QStringList{} << QStringList{"STATUS=C", "USUARIO=1503ADM1000"}
        << QStringList{"CODIGO=000001"};
}

void TestAuditoria::gravacoes() {
    QFETCH(QString, acao);
    QFETCH(QString, cnpj);
    QFETCH(QString, ticket);
    QFETCH(QString, evento);
    QFETCH(QStringList, antes);
    QFETCH(QStringList, depois);
    QFETCH(QStringList, ausentes);
    EmpresaTeste e;
    QVERIFY(e.abre());
    e.dm->BalancaNF = true;
    e.dm->EmpresaCNPJ = cnpj;
    e.dm->setUsuarioLogado(QStringLiteral("ADMIN"));
    SemAcoes acoes;
    // The save runs with a null journal. The trail is read back afterwards from the company's data
    // directory.
    GravacaoPesagem g(*e.dm, acoes, nullptr);
    if (acao == QLatin1String("inclui")) {
        QCOMPARE(g.btnGravarClick(formulario(4, FormaPesagem::Manual, 15000, 40000, {})).ticket, ticket);
    } else if (acao == QLatin1String("altera")) {
        FormularioGravacao f = formulario(4, FormaPesagem::Manual, 13000, 39000, {});
        f.alterando = true;
        f.numeroTicket = ticket;
        QCOMPARE(g.btnGravarClick(f).fim, DesfechoGravacao::Fim::Alterou);
    } else {
        QVERIFY(g.excluiTicket(ticket));
    }
    Auditoria trilha(e.dados);
    const auto lidos = trilha.le();
    QVERIFY2(lidos, qPrintable(lidos.erro()));
    // Each row performs exactly one action on a freshly opened company, so the trail must hold one
    // record, numbered 1.
    QCOMPARE(lidos->size(), 1);
    const RegistroAuditoria& r = lidos->first();
    QCOMPARE(r.sequencia, 1);
    QCOMPARE(r.evento, evento);
    QCOMPARE(r.ticket, ticket);
    QCOMPARE(r.usuario, QStringLiteral("ADMIN"));
    QCOMPARE(r.data, QDate(2024, 3, 15));
    QCOMPARE(r.hora, QStringLiteral("10:00:00"));
    // The station is the machine's host name cut to 30 characters.
    QCOMPARE(r.estacao, QSysInfo::machineHostName().left(30));
    // Old and new values are newline-separated FIELD=value lines. Empty pieces are dropped, so a
    // side with no values compares as an empty list.
    const QStringList linhasAntes = r.antes.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                      linhasDepois = r.depois.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& l : antes) QVERIFY2(linhasAntes.contains(l), qPrintable(l + " in\n" + r.antes));
    for (const QString& l : depois) QVERIFY2(linhasDepois.contains(l), qPrintable(l + " in\n" + r.depois));
    for (const QString& l : ausentes)
        QVERIFY2(!linhasAntes.contains(l) && !linhasDepois.contains(l), qPrintable(l));
    if (evento == QLatin1String("INCLUSAO")) QVERIFY(linhasAntes.isEmpty());
    if (evento == QLatin1String("EXCLUSAO")) QVERIFY(linhasDepois.isEmpty());
    if (evento == QLatin1String("ALTERACAO") || evento == QLatin1String("CANCELAMENTO")) {
        // Each changed field once on each side, with different values.
        QCOMPARE(linhasAntes.size(), linhasDepois.size());
        // Lines are paired by position, so both sides must list the changed fields in the same
        // order. The field names before '=' must match, and the whole lines must differ.
        for (int i = 0; i < linhasAntes.size(); ++i) {
            QCOMPARE(linhasAntes[i].section(QLatin1Char('='), 0, 0),
                     linhasDepois[i].section(QLatin1Char('='), 0, 0));
            QVERIFY(linhasAntes[i] != linhasDepois[i]);
        }
    }
    // The chain check must report an intact trail counting exactly the one record.
    const auto v = trilha.verifica();
    QVERIFY2(v, qPrintable(v.erro()));
    QVERIFY(v->integra);
    QCOMPARE(v->registros, 1u);
}

void TestAuditoria::adulteracao_data() {
    QTest::addColumn<QString>("como");
    QTest::addColumn<int>("registro");  // the first record reported
    QTest::addColumn<QString>("motivo");
    QTest::newRow("campo editado por um programa de tabelas") << "edita" << 2 << "edited";
    QTest::newRow("registro marcado como excluído") << "marca" << 2 << "removed";
    QTest::newRow("registro cortado do arquivo") << "corta" << 2 << "removed";
    // When the edited record's own hash is made again, record 2 fits by itself. The break then
    // shows at record 3, whose stored previous hash no longer matches.
    QTest::newRow("registro editado com o seu hash refeito") << "refaz" << 3 << "previous hash";
    // An untouched trail reports record 0. Its empty expected reason passes for any motivo, since
    // every string contains "".
    QTest::newRow("intacta") << "nada" << 0 << "";
}

void TestAuditoria::adulteracao() {
    QFETCH(QString, como);
    QFETCH(int, registro);
    QFETCH(QString, motivo);
    QTemporaryDir dir;
    Auditoria trilha(dir.path());
    const QDateTime quando(QDate(2024, 3, 15), QTime(10, 0));
    // Four inclusions build the chain, with tickets 000001 to 000004 and gross values 40001 to
    // 40004. For example, rightJustified pads i=2 to 000002.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(trilha.registra(quando, QStringLiteral("ADMIN"), EventoAuditoria::Inclusao,
                                QString::number(i).rightJustified(6, QLatin1Char('0')),
                                QStringLiteral("KLM-4567"), {},
                                QStringLiteral("PESO_BRUTO=%1").arg(40000 + i)));
    const QString arquivo = trilha.arquivo();
    if (como == QLatin1String("corta")) {
        QVERIFY(cortaRegistro(arquivo, 2));
    } else if (como != QLatin1String("nada")) {
        xbase::OpenOptions o;
        o.mode = xbase::OpenMode::Exclusive;
        auto t = xbase::Table::open(arquivo.toStdString(), o);
        QVERIFY(t->goTo(2));
        if (como == QLatin1String("marca")) {
            t->deleteRecord();
        } else {
            t->edit();
            t->putText("DEPOIS", "PESO_BRUTO=30002");
            // For refaz, chainHash is computed over the already edited record and stored in HASH
            // before posting.
            if (como == QLatin1String("refaz")) t->putText("HASH", xbase::chainHash(*t));
            t->post();
        }
        // The change is committed before Auditoria reads the file again.
        t->commit();
    }
    const auto v = trilha.verifica();
    QVERIFY2(v, qPrintable(v.erro()));
    // integra must be true exactly when no failing record is expected, and registro must name the
    // first record that no longer fits.
    QCOMPARE(v->integra, registro == 0);
    QCOMPARE(int(v->registro), registro);
    QVERIFY2(v->motivo.contains(motivo), qPrintable(v->motivo));
}

void TestAuditoria::filtros_data() {
    QTest::addColumn<QDate>("de");
    QTest::addColumn<QDate>("ate");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QList<qint64>>("sequencias");
    // In the trail below, ticket 000007 sits at sequences 1 and 3, OPERADOR at 2 and 4, and the
    // middle day at 2 and 3. The rows expect filters to combine, so 000007 with OPERADOR yields
    // nothing.
    QTest::newRow("sem filtro") << QDate() << QDate() << ""
                                << "" << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("um dia") << QDate(2024, 3, 16) << QDate(2024, 3, 16) << ""
                            << "" << QList<qint64>{2, 3};
    QTest::newRow("a partir de um dia") << QDate(2024, 3, 16) << QDate() << ""
                                        << "" << QList<qint64>{2, 3, 4};
    // Ticket "7" must match 000007, so leading zeros in the ticket filter are ignored.
    QTest::newRow("ticket sem zeros à esquerda") << QDate() << QDate() << "7"
                                                 << "" << QList<qint64>{1, 3};
    QTest::newRow("usuário sem distinguir maiúsculas") << QDate() << QDate() << ""
                                                       << "operador" << QList<qint64>{2, 4};
    QTest::newRow("ticket e usuário") << QDate() << QDate() << "000007"
                                      << "OPERADOR" << QList<qint64>{};
}

void TestAuditoria::filtros() {
    QFETCH(QDate, de);
    QFETCH(QDate, ate);
    QFETCH(QString, ticket);
    QFETCH(QString, usuario);
    QFETCH(QList<qint64>, sequencias);
    QTemporaryDir dir;
    Auditoria trilha(dir.path());
    // The order of this table fixes the sequence numbers 1 to 4 that the rows expect.
    const struct {
        int dia;
        const char* usuario;
        const char* ticket;
    } linhas[] = {{15, "ADMIN", "000007"},
                  {16, "OPERADOR", "000008"},
                  {16, "ADMIN", "000007"},
                  {17, "OPERADOR", "000009"}};
    // Every record is an Alteracao at the same hour with no plate and no values, so only day, user
    // and ticket tell them apart.
    for (const auto& l : linhas)
        QVERIFY(trilha.registra(QDateTime(QDate(2024, 3, l.dia), QTime(9, 30)), QLatin1String(l.usuario),
                                EventoAuditoria::Alteracao, QLatin1String(l.ticket), {}, {}, {}));
    // The rows expect an invalid QDate to leave that bound open and an empty string to leave that
    // field unfiltered.
    const auto lidos = trilha.le({de, ate, ticket, usuario});
    QVERIFY2(lidos, qPrintable(lidos.erro()));
    QList<qint64> achadas;
    for (const RegistroAuditoria& r : *lidos) achadas << r.sequencia;
    // The sequences must come back in ascending order, as written.
    QCOMPARE(achadas, sequencias);
}

QTEST_GUILESS_MAIN(TestAuditoria)
#include "test_auditoria.moc"
