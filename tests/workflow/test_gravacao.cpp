// The ticket save on real tables of the fixture company: every branch of the weighing decision (queue on
// and off, each form and type) with the rows of PESAGEM, FILA, SILOTSAL and SIRBMOV it leaves, the
// operator's messages in order, and the refusals that write nothing.
#include <QtTest>

#include "tests/support/empresateste.h"
#include "tests/support/formulariogravacao.h"
#include "tests/support/linhastabela.h"
#include "workflow/acoespesagem.h"
#include "workflow/diariogravacao.h"
#include "workflow/fila.h"
#include "workflow/gravacao.h"

using namespace qx;

namespace {

// Plate that every saved ticket row is expected to carry, and the key by which the FILA rows of
// the weighed truck are counted after each save.
const QString kPlaca = QStringLiteral("KLM-4567");
// Lot set as config.loteAtual in every fixture; saldo reads the silo balances of this lot only, so
// a save that moves another lot's balance would go unnoticed here.
const QString kLote = QStringLiteral("000042");

// Stands in for the side effects of a save by recording each call as "verb argument", so a test
// can compare the order of prints, e-mails, notes and load orders with one QStringList.
struct AcoesGravadas : AcoesPesagem {
    QStringList chamadas;
    void imprimeTicket(const QString& t) override { chamadas << "imprime " + t; }
    void enviaEmailFornecedor(const QString& t) override { chamadas << "email " + t; }
    void geraNota(const QString& t) override { chamadas << "nota " + t; }
    void imprimeOrdemCarregamento(const QString& c) override { chamadas << "ordem " + c; }
};

// Returns SALDO_ATU of the given silo within lot kLote, scanning the SILOTSAL rows of that lot; -1
// when the silo has no row there, which no expected balance in these tests equals, so a missing
// row fails the comparison.
double saldo(const QString& dir, int silo) {
    for (auto& l : linhasCom(dir, "SILOTSAL", "LOTE", kLote.toStdString()))
        if (std::stoi(l["SILO"]) == silo) return std::stod(l["SALDO_ATU"]);
    return -1;
}

}  // namespace

// Each slot opens its own fixture company, so no save of one test can leave rows, queue entries or
// balances for the next.
class TestGravacao : public QObject {
    Q_OBJECT

private slots:
    void gravar_data();
    void gravar();
    void ticketComTitulo();
    void compensacaoDevolveSaldo();
    void compensacaoTituloRemoveTicket();
    void chavesTravadasNadaGravado();
    void filaCodigos();
    void excluiTicketComTitulo_data();
    void excluiTicketComTitulo();
    void alteracaoSemTitulo();
};

// Each row drives one branch of the save: the columns up to sim set the configuration, an optional
// earlier queue entry and the form, and the rest give the expected dialogs, ticket row, queue
// count, silo 1 balance and side actions.
void TestGravacao::gravar_data() {
    QTest::addColumn<bool>("fila");
    QTest::addColumn<bool>("silo");
    QTest::addColumn<bool>("balancaNF");
    QTest::addColumn<double>("naFila");  // tare of an entry of the plate queued before ( < 0: none)
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("forma");
    QTest::addColumn<double>("tara");
    QTest::addColumn<double>("bruto");
    QTest::addColumn<QString>("aoVivo");
    QTest::addColumn<bool>("fixa");
    QTest::addColumn<QString>("siloForm");
    QTest::addColumn<double>("maxTransp");
    QTest::addColumn<bool>("sim");  // the operator answers Yes to questions
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QString>("ticket");  // "" none; else "tara/bruto/liquido/status/vinculo/horaini"
    QTest::addColumn<int>("filaDepois");  // entries of the plate after the save
    QTest::addColumn<double>("saldoSilo1");
    QTest::addColumn<QStringList>("acoes");

    // The form kinds travel as int because they are table columns; gravar turns them back with
    // FormaPesagem(forma).
    const int A = int(FormaPesagem::Automatica), M = int(FormaPesagem::Manual),
              D = int(FormaPesagem::Desconectado);
    const QString enviado = QStringLiteral("Veículo enviado para fila de pesagem!");
    // The double space belongs to the expected text; only the row with a note generated expects
    // the single-space question.
    const QString imprime = QStringLiteral("Deseja  Imprimir o Ticket de Pesagem?");
    // Starting balance of silo 1 in the fixture lot; every row that does not lower it expects it
    // back unchanged.
    const double s0 = 120000;
    // Tare 0 with the queue on and a live 15000: no ticket row, just one queue entry for the plate
    // and the queue message.
    QTest::newRow("fila, carga, automática, tara vazia: a tara vem da balança e o veículo vai para a fila")
        << true << false << false << -1.0 << 0 << A << 0.0 << 0.0 << "15000" << false << "" << 0.0 << false
        << QStringList{enviado} << "" << 1 << s0 << QStringList{};
    // Queued at 10:00 with tare 15000, live 42000: net 42000 - 15000 = 27000, HORAINI comes from
    // the queue time, the entry is removed (0 left) and the Yes answer yields "imprime 000050".
    QTest::newRow("tomada da fila com 42000: ticket ativo, entrada excluída, impressão perguntada")
        << true << false << false << 15000.0 << 0 << A << 15000.0 << 0.0 << "42000" << false << "" << 0.0
        << true << QStringList{imprime} << "15000/42000/27000/A//10:00:00" << 0 << s0
        << QStringList{"imprime 000050"};
    // A live 0 while taking the truck from the queue sends it back instead of saving; the plate
    // keeps one entry.
    QTest::newRow("tomada da fila com a balança em 0: volta para a fila com a tara")
        << true << false << false << 15000.0 << 0 << A << 15000.0 << 0.0 << "0" << false << "" << 0.0 << false
        << QStringList{enviado} << "" << 1 << s0 << QStringList{};
    // Live 14000 against tare 15000 gives a net of -1000, refused; the queued entry stays.
    QTest::newRow("balança abaixo da tara: líquido não positivo, nada muda")
        << true << false << false << 15000.0 << 0 << A << 15000.0 << 0.0 << "14000" << false << "" << 0.0
        << false << QStringList{"O Peso Líquido deve ser maior que zero!"} << "" << 1 << s0 << QStringList{};
    // No queue, fixed tare: net 40000 - 14500 = 25500 and VINCULO "S"; HORAINI stays empty because
    // there was no queue entry, and with no Yes answer the print question leaves no action.
    QTest::newRow("sem fila, carga, automática, tara fixa 14500")
        << false << false << false << -1.0 << 0 << A << 14500.0 << 40000.0 << "40000" << true << "" << 0.0
        << false << QStringList{imprime} << "14500/40000/25500/A/S/" << 0 << s0 << QStringList{};
    // With tare 0 and no queue the ticket is stored pending (P) with net equal to the gross 40000
    // and no question asked.
    QTest::newRow("sem fila, carga, automática, sem tara: ticket pendente sem pergunta")
        << false << false << false << -1.0 << 0 << A << 0.0 << 40000.0 << "40000" << false << "" << 0.0
        << false << QStringList{} << "0/40000/40000/P//" << 0 << s0 << QStringList{};
    // Descarga (tipo 1) with tare 30000 over gross 20000 gives a net of -10000.
    QTest::newRow("sem fila, tara acima do bruto: recusado, nada gravado")
        << false << false << false << -1.0 << 1 << M << 30000.0 << 20000.0 << "" << false << "" << 0.0
        << false << QStringList{"O Peso Líquido deve ser maior que zero!"} << "" << 0 << s0 << QStringList{};
    // Type 4 in automatic form with tare 0 is refused the same way with the queue on here and off
    // in the next row.
    QTest::newRow("ticket automático com tara 0, fila ligada")
        << true << false << true << -1.0 << 4 << A << 0.0 << 0.0 << "30000" << false << "" << 0.0 << false
        << QStringList{"Tara inválida! Verifique a Tara Fixa no cadastro do veículo ou mude para Forma de Pesagem "
                       "'Manual'"}
        << "" << 0 << s0 << QStringList{};
    QTest::newRow("ticket automático com tara 0, fila desligada")
        << false << false << true << -1.0 << 4 << A << 0.0 << 0.0 << "30000" << false << "" << 0.0 << false
        << QStringList{"Tara inválida! Verifique a Tara Fixa no cadastro do veículo ou mude para Forma de Pesagem "
                       "'Manual'"}
        << "" << 0 << s0 << QStringList{};
    // Gross 46000 exceeds the carrier's 45000; sim is false so the question is answered No and
    // nothing is written.
    QTest::newRow("transportador com bruto máximo 45000, bruto 46000, resposta Não")
        << true << false << false << -1.0 << 0 << M << 15000.0 << 46000.0 << "" << false << "" << 45000.0
        << false
        << QStringList{"O Peso Bruto deve ter no máximo:45000 (Peso bruto especificado no cadastro transportador)."}
        << "" << 0 << s0 << QStringList{};
    // Net 40000 - 15000 = 25000 against silo 4, whose balance the row name gives as 10000: refused
    // before any write.
    QTest::newRow("controle de silo, saldo 10000, líquido 25000: sem capacidade, nada gravado")
        << true << true << false << -1.0 << 0 << M << 15000.0 << 40000.0 << "" << false << "4" << 0.0 << false
        << QStringList{"Silo não possui capacidade suficiente para este carregamento"} << "" << 0 << s0
        << QStringList{};
    // Silo 9 has no row in lot kLote, so the silo lookup fails and nothing is written.
    QTest::newRow("controle de silo, silo fora do lote: não encontrado, nada gravado")
        << true << true << false << -1.0 << 0 << M << 15000.0 << 40000.0 << "" << false << "9" << 0.0 << false
        << QStringList{"Silo não encontrado, pesagem não registrada!"} << "" << 0 << s0 << QStringList{};
    // The one silo row that saves: silo 1 falls from 120000 to 95000 by the net 25000, and
    // COD_SILO is 1.
    QTest::newRow("controle de silo, silo 1: saldo baixado pelo líquido")
        << true << true << false << 15000.0 << 0 << M << 15000.0 << 40000.0 << "" << false << "1" << 0.0
        << false << QStringList{imprime} << "15000/40000/25000/A//10:00:00" << 0 << s0 - 25000
        << QStringList{};
    // Desconectado form: btnGravarClick returns without dialogs, rows or actions.
    QTest::newRow("desconectado: nada acontece, nada é mostrado")
        << true << false << false << -1.0 << 0 << D << 15000.0 << 40000.0 << "" << false << "" << 0.0 << false
        << QStringList{} << "" << 0 << s0 << QStringList{};
    QTest::newRow("carga manual sem tara")
        << true << false << false << -1.0 << 0 << M << 0.0 << 40000.0 << "" << false << "" << 0.0 << false
        << QStringList{"A Tara deve ser informada para o Tipo de Pesagem 'Carga' e Forma de Pesagem 'Manual'!"}
        << "" << 0 << s0 << QStringList{};
    // Queued earlier with 14000, the manual form has tare 15000 but no gross: the entry is written
    // again, so the plate still has exactly one.
    QTest::newRow("carga manual já na fila sem bruto: aviso de pesagem incompleta, reescrita na fila")
        << true << false << false << 14000.0 << 0 << M << 15000.0 << 0.0 << "" << false << "" << 0.0 << false
        << QStringList{"Pesagem incompleta, o veículo será enviado para a fila de pesagem!"} << "" << 1 << s0
        << QStringList{};
    QTest::newRow("descarga manual sem bruto")
        << true << false << false << -1.0 << 1 << M << 15000.0 << 0.0 << "" << false << "" << 0.0 << false
        << QStringList{"O Peso Bruto deve ser informado para o Tipo de Pesagem 'Descarga' e Forma de Pesagem "
                       "'Manual'!"}
        << "" << 0 << s0 << QStringList{};
    // In descarga the live 38000 is the gross, and with no tare yet the truck is queued.
    QTest::newRow("descarga automática: o bruto vem da balança e vai para a fila")
        << true << false << false << -1.0 << 1 << A << 0.0 << 0.0 << "38000" << false << "" << 0.0 << false
        << QStringList{enviado} << "" << 1 << s0 << QStringList{};
    // The earlier entry was queued as gross 38000 (tipo 1 puts naFila into bruto); live 13000
    // becomes the tare, net 25000.
    QTest::newRow("descarga automática tomada da fila: a tara vem da balança")
        << true << false << false << 38000.0 << 1 << A << 0.0 << 38000.0 << "13000" << false << "" << 0.0
        << false << QStringList{imprime} << "13000/38000/25000/A//10:00:00" << 0 << s0 << QStringList{};
    // Média (tipo 3) manual with only a gross 20000 queues the truck; with neither weight it is
    // refused in the next row.
    QTest::newRow("média manual com um só peso: vai para a fila")
        << true << false << true << -1.0 << 3 << M << 0.0 << 20000.0 << "" << false << "" << 0.0 << false
        << QStringList{enviado} << "" << 1 << s0 << QStringList{};
    QTest::newRow("média manual sem pesos")
        << true << false << true << -1.0 << 3 << M << 0.0 << 0.0 << "" << false << "" << 0.0 << false
        << QStringList{"A Tara ou o Peso Bruto devem ser informados para o Tipo de Pesagem 'Média' e Forma de "
                       "Pesagem 'Manual'!"}
        << "" << 0 << s0 << QStringList{};
    // BalancaNF on and no queue: the note action comes before the print action, both for ticket
    // 000050.
    QTest::newRow("nota fiscal sem fila: nota gerada e a pergunta de impressão sem o espaço duplo")
        << false << false << true << -1.0 << 0 << M << 15000.0 << 40000.0 << "" << false << "" << 0.0 << true
        << QStringList{"Deseja Imprimir o Ticket de Pesagem?"} << "15000/40000/25000/A//" << 0 << s0
        << QStringList{"nota 000050", "imprime 000050"};
    // A live reading that is not a number is refused with the text quoted back, and nothing is
    // queued.
    QTest::newRow("peso ao vivo que não é número")
        << true << false << false << -1.0 << 0 << A << 0.0 << 0.0 << "12a" << false << "" << 0.0 << false
        << QStringList{"Peso da balança inválido: \"12a\" não é um número."} << "" << 0 << s0
        << QStringList{};
}

// Runs one data row: builds the fixture, optionally queues the plate first, saves the form and
// checks dialogs, actions, the ticket row, queue entries, silo 1 balance, receivables and the
// journal.
void TestGravacao::gravar() {
    QFETCH(bool, fila);
    QFETCH(bool, silo);
    QFETCH(bool, balancaNF);
    QFETCH(double, naFila);
    QFETCH(int, tipo);
    QFETCH(int, forma);
    QFETCH(double, tara);
    QFETCH(double, bruto);
    QFETCH(QString, aoVivo);
    QFETCH(bool, fixa);
    QFETCH(QString, siloForm);
    QFETCH(double, maxTransp);
    QFETCH(bool, sim);
    QFETCH(QStringList, mensagens);
    QFETCH(QString, ticket);
    QFETCH(int, filaDepois);
    QFETCH(double, saldoSilo1);
    QFETCH(QStringList, acoes);

    EmpresaTeste e;
    QVERIFY(e.abre());
    // These flags must be set before GravacaoPesagem is built and before any save, since the row's
    // branch depends on them.
    e.dm->FilaPesagem = fila;
    e.dm->ControleSilo = silo;
    e.dm->BalancaNF = balancaNF;
    e.dm->setUsuarioLogado(QStringLiteral("ADMIN"));
    AcoesGravadas feitas;
    DiarioGravacao diario(e.base.filePath(QStringLiteral("gravacao.diario")));
    GravacaoPesagem g(*e.dm, feitas, &diario);
    g.config.loteAtual = kLote;

    // For descarga the queued weight is the gross, otherwise the tare; the clock reads 10:00 while
    // queueing and 10:40 for the save, so HORAINI and HORAFIM can be told apart.
    if (naFila >= 0) {
        FormularioGravacao primeira =
            formulario(tipo, FormaPesagem::Manual, tipo == 1 ? 0 : naFila, tipo == 1 ? naFila : 0, {});
        primeira.status = QStringLiteral("A");
        e.clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        QVERIFY(FilaPesagem(*e.dm).enviaParaFila(primeira, naFila, g.config, feitas));
        e.clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 40)));
        // Clears what enviaParaFila recorded so acoes compares only the actions of the save
        // itself.
        feitas.chamadas.clear();
    }
    // Counted after any queueing, so a refused save must leave both tables exactly as they are
    // now.
    const auto pesagensAntes = linhasTabela(e.dados, "PESAGEM").size();
    const auto titulosAntes = linhasTabela(e.dados, "SIRBMOV").size();

    FormularioGravacao f = formulario(tipo, FormaPesagem(forma), tara, bruto, aoVivo);
    f.taraFixa = fixa;
    f.silo = siloForm;
    f.siloVisivel = silo;
    f.pesoMaxTransportador = maxTransp;
    // Only rows with sim get queued Yes answers, up to three questions.
    if (sim) e.dialogs.answers = {BtnYes, BtnYes, BtnYes};
    const DesfechoGravacao d = g.btnGravarClick(f);

    // Compared as a list, so the texts must match in order as well as content.
    QCOMPARE(e.dialogs.texts(), mensagens);
    QCOMPARE(feitas.chamadas, acoes);
    // 000050 is the code every row that saves expects for its new ticket.
    const auto novos = linhasCom(e.dados, "PESAGEM", "CODIGO", "000050");
    // When no ticket is expected the table size must not change and the outcome carries no ticket
    // code.
    if (ticket.isEmpty()) {
        QCOMPARE(linhasTabela(e.dados, "PESAGEM").size(), pesagensAntes);
        QVERIFY(d.ticket.isEmpty());
    } else {
        QCOMPARE(novos.size(), size_t(1));
        auto l = novos.front();
        const QStringList esperado = ticket.split('/');
        QCOMPARE(std::stod(l["TARA"]), esperado[0].toDouble());
        QCOMPARE(std::stod(l["PESO_BRUTO"]), esperado[1].toDouble());
        QCOMPARE(std::stod(l["PESO_LIQUI"]), esperado[2].toDouble());
        QCOMPARE(QString::fromStdString(l["STATUS"]), esperado[3]);
        QCOMPARE(QString::fromStdString(l["VINCULO"]), esperado[4]);
        QCOMPARE(QString::fromStdString(l["HORAINI"]), esperado[5]);
        // HORAFIM is the clock time of the save, 10:40:00 when the plate was queued first.
        QCOMPARE(QString::fromStdString(l["HORAFIM"]), e.clock.now().time().toString("HH:mm:ss"));
        QCOMPARE(QString::fromStdString(l["PLACA"]), kPlaca);
        QCOMPARE(QString::fromStdString(l["COD_PROD"]), QStringLiteral("1"));
        QCOMPARE(QString::fromStdString(l["IMPRESSAO"]), QStringLiteral("N"));
        // The form's silo is only stored for a load (tipo 0) under silo control; every other
        // ticket row carries 0.
        QCOMPARE(std::stoi(l["COD_SILO"]), silo && tipo == 0 ? siloForm.toInt() : 0);
        QCOMPARE(d.ticket, QStringLiteral("000050"));
        QCOMPARE(d.fim, DesfechoGravacao::Fim::Concluiu);
    }
    QCOMPARE(int(linhasCom(e.dados, "FILA", "PLACA", kPlaca.toStdString()).size()), filaDepois);
    QCOMPARE(saldo(e.dados, 1), saldoSilo1);
    // None of these rows creates a receivable, not even the type 4 ones, because no valorTitulo is
    // set.
    QCOMPARE(linhasTabela(e.dados, "SIRBMOV").size(), titulosAntes);
    QVERIFY(!diario.pendente());
}

namespace {

// Fixture for the single-case tests with the queue always on; if the company fails to open, g
// stays null and each test stops at QVERIFY(c.g) before using it.
struct Cenario {
    EmpresaTeste e;
    AcoesGravadas feitas;
    // Declared before g so it is destroyed after it: g keeps only the raw pointer from
    // diario.get().
    std::unique_ptr<DiarioGravacao> diario;
    std::unique_ptr<GravacaoPesagem> g;

    explicit Cenario(bool silo = false, bool balancaNF = false) {
        if (!e.abre()) return;
        e.dm->FilaPesagem = true;
        e.dm->ControleSilo = silo;
        e.dm->BalancaNF = balancaNF;
        e.dm->setUsuarioLogado(QStringLiteral("ADMIN"));
        diario = std::make_unique<DiarioGravacao>(e.base.filePath(QStringLiteral("gravacao.diario")));
        g = std::make_unique<GravacaoPesagem>(*e.dm, feitas, diario.get());
        g->config.loteAtual = kLote;
    }
    size_t linhas(const char* tabela) { return linhasTabela(e.dados, tabela).size(); }
};

}  // namespace

void TestGravacao::ticketComTitulo() {
    Cenario c(false, true);
    QVERIFY(c.g);
    FormularioGravacao f = formulario(4, FormaPesagem::Manual, 15000, 40000, {});
    f.valorTitulo = 2000;
    const auto d = c.g->btnGravarClick(f);
    QCOMPARE(d.ticket, QStringLiteral("000050"));
    const auto titulos = linhasCom(c.e.dados, "SIRBMOV", "NUMERO_DOC", "000050");
    QCOMPARE(titulos.size(), size_t(1));
    auto t = titulos.front();
    QCOMPARE(t["CODIGO_RB"], std::string("000504"));
    QCOMPARE(std::stoi(t["TIPO_REG"]), 26);
    QCOMPARE(std::stod(t["VR_TITULO"]), 2000.0);
    QCOMPARE(std::stod(t["VALOR"]), 2000.0);
    QCOMPARE(std::stoi(t["NO_PARCELA"]), 1);
    QCOMPARE(t["SITUAC_RB"], std::string("P"));
    QCOMPARE(t["COD_CLI"], std::string("12"));
    QCOMPARE(t["COD_DOC"], std::string("199"));
    QCOMPARE(t["DT_VENC"], std::string("2024-04-14"));
    QCOMPARE(std::stoi(t["NO_REG"]), 50);
    QCOMPARE(t["USUARIO"], std::string("ADMIN"));
    QCOMPARE(std::stoi(linhasTabela(c.e.dados, "SICHAVES").front()["U_RECEB"]), 504);
}

// The ticket row fails after the silo was decreased (a unit price too wide for VRUNITP): the balance is
// given back and nothing else stays.
void TestGravacao::compensacaoDevolveSaldo() {
    // Silo control on, so the balance is lowered before the ticket row is attempted and must be
    // back at 120000 afterwards.
    Cenario c(true);
    QVERIFY(c.g);
    const size_t pesagens = c.linhas("PESAGEM");
    FormularioGravacao f = formulario(0, FormaPesagem::Manual, 15000, 40000, {});
    f.valorUnitario = 1e11;
    const auto d = c.g->btnGravarClick(f);
    QVERIFY(d.ticket.isEmpty());
    QCOMPARE(c.linhas("PESAGEM"), pesagens);
    QCOMPARE(saldo(c.e.dados, 1), 120000.0);
    // Exactly one dialog: the error, whose text must also report the undo.
    QCOMPARE(c.e.dialogs.shown.size(), size_t(1));
    QVERIFY(c.e.dialogs.shown[0].text.startsWith(QStringLiteral("Erro ao incluir uma pesagem.\n\r")));
    QVERIFY(c.e.dialogs.shown[0].text.contains(QStringLiteral("desfeito")));
    QVERIFY(!c.diario->pendente());
}

// The receivable fails after the ticket row was written: the ticket row goes again.
void TestGravacao::compensacaoTituloRemoveTicket() {
    // A title value of 1e13 makes the receivable write fail after the ticket row exists; both
    // tables must end at their earlier sizes.
    Cenario c(false, true);
    QVERIFY(c.g);
    const size_t pesagens = c.linhas("PESAGEM"), titulos = c.linhas("SIRBMOV");
    FormularioGravacao f = formulario(4, FormaPesagem::Manual, 15000, 40000, {});
    f.valorTitulo = 1e13;
    const auto d = c.g->btnGravarClick(f);
    QVERIFY(d.ticket.isEmpty());
    QCOMPARE(c.linhas("PESAGEM"), pesagens);
    QCOMPARE(c.linhas("SIRBMOV"), titulos);
    QVERIFY(linhasCom(c.e.dados, "PESAGEM", "CODIGO", "000050").empty());
    QVERIFY(c.e.dialogs.texts().join('|').contains(QStringLiteral("Erro ao incluir uma pesagem.")));
}

// Another station holds the key table: the operator gives up waiting, nothing of the save stays.
void TestGravacao::chavesTravadasNadaGravado() {
    // The helper program is started with "segura", the data directory and SICHAVES; the save only
    // starts after it prints "pronto", and its stdin is closed only once btnGravarClick returns,
    // so the table is held for the whole save.
    Cenario c(false, true);
    QVERIFY(c.g);
    QProcess outra;
    outra.start(QStringLiteral(QX_GRAVACAO_ESTACAO),
                {QStringLiteral("segura"), c.e.dados, QStringLiteral("SICHAVES")});
    // Both waits give up after 20 seconds, failing the test instead of hanging.
    QVERIFY(outra.waitForReadyRead(20000));
    QCOMPARE(outra.readLine().trimmed(), QByteArray("pronto"));
    const size_t pesagens = c.linhas("PESAGEM"), titulos = c.linhas("SIRBMOV");
    const auto d = c.g->btnGravarClick(formulario(4, FormaPesagem::Manual, 15000, 40000, {}));
    outra.closeWriteChannel();
    QVERIFY(outra.waitForFinished(20000));
    QVERIFY(d.ticket.isEmpty());
    QCOMPARE(c.linhas("PESAGEM"), pesagens);
    QCOMPARE(c.linhas("SIRBMOV"), titulos);
    // The first dialog is the in-use notice and the last the save error; nothing may be written in
    // between.
    QCOMPARE(c.e.dialogs.shown.front().text, QStringLiteral("Arquivo em Uso Aguarde."));
    QVERIFY(c.e.dialogs.shown.back().text.startsWith(QStringLiteral("Erro ao incluir uma pesagem.")));
}

// Queue codes: the two fixture plates are removed first so numbering starts at 000001; sending
// kPlaca again reuses its code 000001 and updates the entry instead of adding one.
void TestGravacao::filaCodigos() {
    Cenario c;
    QVERIFY(c.g);
    FilaPesagem fila(*c.e.dm);
    for (const char* placa : {"ABC1D23", "XYZ9A01"}) QVERIFY(*fila.excluiPlaca(QLatin1String(placa)));
    FormularioGravacao f = formulario(0, FormaPesagem::Manual, 15000, 0, {});
    QCOMPARE(*fila.enviaParaFila(f, 15000, c.g->config, c.feitas), QStringLiteral("000001"));
    f.placa = QStringLiteral("OPQ-1234");
    QCOMPARE(*fila.enviaParaFila(f, 16000, c.g->config, c.feitas), QStringLiteral("000002"));
    // Advancing the fixture clock 600 s makes the updated entry's HORA 10:10:00, which shows the
    // entry was rewritten and not kept.
    c.e.clock.advanceSeconds(600);
    f.placa = kPlaca;
    QCOMPARE(*fila.enviaParaFila(f, 17000, c.g->config, c.feitas), QStringLiteral("000001"));
    const auto linhas = linhasCom(c.e.dados, "FILA", "PLACA", kPlaca.toStdString());
    QCOMPARE(linhas.size(), size_t(1));
    auto l = linhas.front();
    QCOMPARE(std::stod(l["PESO"]), 17000.0);
    QCOMPARE(l["HORA"], std::string("10:10:00"));
    // Two rows remain: kPlaca's updated entry and OPQ-1234's.
    QCOMPARE(c.linhas("FILA"), size_t(2));
    // A weight of 0 is refused unless the ticket is pending.
    QVERIFY(!fila.enviaParaFila(f, 0, c.g->config, c.feitas));
    QCOMPARE(c.e.dialogs.texts(), QStringList{QStringLiteral("Peso Vazio!")});
    f.status = QStringLiteral("P");
    QVERIFY(fila.enviaParaFila(f, 0, c.g->config, c.feitas));
}

// Only the CNPJ differs between the rows; with the second one the deletion keeps the ticket row as
// cancelled instead of removing it.
void TestGravacao::excluiTicketComTitulo_data() {
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<bool>("cancela");
    QTest::newRow("excluido") << QStringLiteral("11.111.111/0001-11") << false;
    QTest::newRow("cancelado") << QStringLiteral("44.812.530/0001-72") << true;
}

// The receivable always goes; the ticket row goes too, or stays cancelled with the user's stamp where the
// company keeps its rows.
void TestGravacao::excluiTicketComTitulo() {
    // Ticket 000001 of the fixture has one receivable beforehand, checked first so the deletion's
    // effect on SIRBMOV is real.
    QFETCH(QString, cnpj);
    QFETCH(bool, cancela);
    Cenario c;
    QVERIFY(c.g);
    c.e.dm->EmpresaCNPJ = cnpj;
    QCOMPARE(linhasCom(c.e.dados, "SIRBMOV", "NUMERO_DOC", "000001").size(), size_t(1));
    QVERIFY(c.g->excluiTicket(QStringLiteral("000001")));
    QVERIFY(linhasCom(c.e.dados, "SIRBMOV", "NUMERO_DOC", "000001").empty());
    const auto tickets = linhasCom(c.e.dados, "PESAGEM", "CODIGO", "000001");
    QCOMPARE(tickets.size(), size_t(cancela ? 1 : 0));
    if (cancela) {
        auto l = tickets.front();
        QCOMPARE(l["STATUS"], std::string("C"));
        // The cancelled row carries the same user stamp that alteracaoSemTitulo expects on its
        // altered ticket.
        QCOMPARE(l["USUARIO"], std::string("1503ADM1000"));
    }
}

// An altered "Ticket" weighing with no receivable: the ticket is written, the operator told, and the
// alteration neither stores a second ticket nor queues the truck.
void TestGravacao::alteracaoSemTitulo() {
    // Alters existing ticket 000002 with tare 13000 and gross 39000: net 26000, the outcome is
    // Alterou, and the only dialog is the missing-receivable warning.
    Cenario c(true, true);
    QVERIFY(c.g);
    const size_t pesagens = c.linhas("PESAGEM"), titulos = c.linhas("SIRBMOV"), fila = c.linhas("FILA");
    FormularioGravacao f = formulario(4, FormaPesagem::Manual, 13000, 39000, {});
    f.alterando = true;
    f.numeroTicket = QStringLiteral("000002");
    const auto d = c.g->btnGravarClick(f);
    QCOMPARE(d.fim, DesfechoGravacao::Fim::Alterou);
    QCOMPARE(c.e.dialogs.texts(),
             QStringList{QStringLiteral(
                 "Está Pesagem é Ticket, porém não existe Título a Receber! Contate o Suporte. ")});
    auto l = linhasCom(c.e.dados, "PESAGEM", "CODIGO", "000002").front();
    QCOMPARE(std::stod(l["PESO_BRUTO"]), 39000.0);
    QCOMPARE(std::stod(l["PESO_LIQUI"]), 26000.0);
    QCOMPARE(l["USUARIO"], std::string("1503ADM1000"));
    // HORAINI is expected as 09:00:00, not the fixture clock's time, so the alteration leaves it
    // as it was.
    QCOMPARE(l["HORAINI"], std::string("09:00:00"));
    // Row counts in PESAGEM, SIRBMOV and FILA and the silo 1 balance must all stay as before,
    // though silo control is on.
    QCOMPARE(c.linhas("PESAGEM"), pesagens);
    QCOMPARE(c.linhas("SIRBMOV"), titulos);
    QCOMPARE(c.linhas("FILA"), fila);
    QCOMPARE(saldo(c.e.dados, 1), 120000.0);
}

// Runs the tests without a GUI application; the moc include builds the Q_OBJECT code of a class
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestGravacao)
#include "test_gravacao.moc"
