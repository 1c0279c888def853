// Plate entry on the fixture company: the plate exit with the registry's modes, the queued plate, the
// parties, the fixed tare and the trailers from the vehicle; the code editors' checks and look-ups, the
// client's price table, the weighing type, the silo and the fixed-tare box.
#include <QFile>
#include <QtTest>

#include "tests/support/empresateste.h"
#include "workflow/entradaplaca.h"

using qx::AcaoPlaca;
using qx::TipoPesagem;
using R = company::Row;

// Registers both enums as metatypes so they can serve as QTest data columns and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(qx::AcaoPlaca)
Q_DECLARE_METATYPE(qx::TipoPesagem)

namespace {

// Dialog texts are compared exactly with what the dialog stub recorded, line breaks included. The
// client warnings use \r and the new-plate question uses \r\n.
const QString kInativo = QStringLiteral("Cliente Inativo!\rConfirme o Status no Cadastro de Clientes");
const QString kBloqueado = QStringLiteral("Cliente Bloqueado!\rConfirme o Conceito no Cadastro de Clientes");
const QString kPlacaNova = QStringLiteral("Placa do veículo não encontrada\r\nDeseja Cadastrá-lo");
const QString kPlacaNaFila = QStringLiteral("Placa na fila de pesagem. Deseja continuar?");

// The fixture company with the vehicles and queue entries of these cases.
struct Empresa : EmpresaTeste {
    // Appends the cases' rows before abre(), so the data module opens with them in its tables.
    // Codes are stored padded: clients five wide, as in "   12", and carriers as "00001". The
    // vehicles cover types C, T, F and A, one vehicle with no UF, one without tare, and one whose
    // client "  100" draws the inactive warning.
    Empresa() {
        const std::string d = dados.toStdString();
        company::appendRows(d, "VEICULO",
                            {R{{{"CODIGO", "00010"},
                                {"PLACA", "ABC-1234"},
                                {"PLACA_UF", "MG"},
                                {"TIPO", "C"},
                                {"COD_CLI", "   12"},
                                {"TARA", "14500"},
                                {"NOME_MOT", "CARLOS PEREIRA"},
                                {"TRANSP", "00001"},
                                {"CARGA_EST", "70000"},
                                {"PLACA2", "DEF-5678"},
                                {"UF2_PLACA", "SP"}}},
                             R{{{"CODIGO", "00011"},
                                {"PLACA", "ABC-0000"},
                                {"PLACA_UF", "MG"},
                                {"TIPO", "C"},
                                {"COD_CLI", "   12"}}},
                             R{{{"CODIGO", "00012"}, {"PLACA", "SEM-0001"}, {"TIPO", "C"}, {"TARA", "9000"}}},
                             R{{{"CODIGO", "00013"},
                                {"PLACA", "TIC-4444"},
                                {"PLACA_UF", "SP"},
                                {"TIPO", "T"},
                                {"TARA", "8000"},
                                {"COD_CLI", "   34"}}},
                             R{{{"CODIGO", "00014"},
                                {"PLACA", "FOR-7777"},
                                {"PLACA_UF", "SP"},
                                {"TIPO", "F"},
                                {"TARA", "8000"},
                                {"COD_FOR", "    7"},
                                {"COD_CLI", "   12"}}},
                             R{{{"CODIGO", "00015"},
                                {"PLACA", "FIL-1111"},
                                {"PLACA_UF", "GO"},
                                {"TIPO", "A"},
                                {"TARA", "14500"},
                                {"COD_CLI", "   12"},
                                {"NOME_MOT", "OUTRO"},
                                {"CARGA_EST", "10000"}}},
                             R{{{"CODIGO", "00017"},
                                {"PLACA", "AMB-5555"},
                                {"PLACA_UF", "SP"},
                                {"TIPO", "A"},
                                {"TARA", "9000"},
                                {"COD_CLI", "   12"},
                                {"COD_FOR", "    7"},
                                {"TRANSP", "00002"}}},
                             R{{{"CODIGO", "00016"},
                                {"PLACA", "INA-0100"},
                                {"PLACA_UF", "PR"},
                                {"TIPO", "C"},
                                {"TARA", "7000"},
                                {"COD_CLI", "  100"}}}});
        // Client 77 is active by status but draws the blocked message in saidaEditores, so the
        // check reads CONCEITO as well as STATUS_CLI.
        company::appendRows(d, "CLIENTES",
                            {R{{{"CODIGO_CLI", "   77"},
                                {"NOME_CLI", "CLIENTE BLOQUEADO"},
                                {"STATUS_CLI", "A"},
                                {"CONCEITO", "5"}}}});
        // Queue entry for FIL-1111, dated company::kToday. Its weight equals the vehicle's tare of
        // 14500, and its client, carrier, driver and UF differ from the vehicle's. placaNaFila
        // shows the queue's values win.
        company::appendRows(d, "FILA",
                            {R{{{"CODIGO", "3"},
                                {"DATA", company::kToday},
                                {"PLACA", "FIL-1111"},
                                {"PESO", "14500"},
                                {"TIPOCARGA", "0"},
                                {"CODCLIENTE", "   34"},
                                {"CODTRANS", "00002"},
                                {"CODPRODUTO", "   10"},
                                {"NOMEMOT", "ZÉ DA FILA"},
                                {"UF_PLACA", "PR"},
                                {"COD_SILO", "1"}}}});
        // Aborts the whole run, since no case can work without the data module.
        if (!abre()) qFatal("data module");
        dm->TamItem = 5;
        reinicia();
    }
    // Settings as a station starts, no dialog shown, plate entry new: the state of every case.
    void reinicia() {
        dm->FilaPesagem = false;
        dm->BalancaNF = dm->ControleSilo = false;
        dm->Tabela = QStringLiteral("N");
        dialogs.shown.clear();
        dialogs.answers.clear();
        // Replacing the pointer destroys the previous entry object. It is built on dm, so abre()
        // must already have run.
        ep = std::make_unique<qx::EntradaPlaca>(*dm);
    }
    std::unique_ptr<qx::EntradaPlaca> ep;  // on the data module opened above
    qx::EntradaPlaca& entrada() { return *ep; }

    // Context for a new entry, not an alteration, not taken from the queue, with saving enabled
    // and fixed tare allowed. Cases change single fields from here.
    qx::ContextoPlaca contexto(const QString& placa) const {
        qx::ContextoPlaca c;
        c.placa = placa;
        c.gravarHabilitado = true;
        c.taraFixaPermitida = true;
        return c;
    }
};

}  // namespace

class TestEntradaPlaca : public QObject {
    Q_OBJECT
private slots:
    // One company is built for the whole run and reset before each case. Data written by a case,
    // such as the queue weight edited in placaNaFila, stays in its tables for later cases.
    void initTestCase() { m_empresa = std::make_unique<Empresa>(); }
    void init() { m_empresa->reinicia(); }
    void saidaPlaca_data();
    void saidaPlaca();
    void veiculoPreencheFormulario();
    void partesDoVeiculo_data();
    void partesDoVeiculo();
    void placaNaFila_data();
    void placaNaFila();
    void tipoTicketComBalancaNF();
    void produtoTabelaPreco_data();
    void produtoTabelaPreco();
    void mudancaClientePropoeTransportadorEProduto();
    void saidaEditores_data();
    void saidaEditores();
    void mudancaProduto_data();
    void mudancaProduto();
    void tipoPesagem_data();
    void tipoPesagem();
    void silo_data();
    void silo();
    void descricaoSilo_data();
    void descricaoSilo();
    void taraFixa_data();
    void taraFixa();
    void acoplados_data();
    void acoplados();
    void tabelaAusente();

private:
    // One company for the cases that only read it.
    std::unique_ptr<Empresa> m_empresa;
};

// A "resposta" of 0 queues no answer. Any question asked then gets the stub's default, and the
// expected texts show whether one was asked.
void TestEntradaPlaca::saidaPlaca_data() {
    QTest::addColumn<QString>("placa");
    QTest::addColumn<bool>("gravar");
    QTest::addColumn<bool>("alterando");
    QTest::addColumn<bool>("filaPesagem");
    QTest::addColumn<int>("resposta");  // answer to the first question
    QTest::addColumn<AcaoPlaca>("acao");
    QTest::addColumn<QStringList>("mensagens");
    const QStringList nada;
    // A short or empty plate, saving disabled, or an alteration all end in Nenhuma, with no lookup
    // message.
    QTest::newRow("curta") << "ABC-123" << true << false << false << 0 << AcaoPlaca::Nenhuma << nada;
    QTest::newRow("vazia") << "" << true << false << false << 0 << AcaoPlaca::Nenhuma << nada;
    QTest::newRow("sem gravar") << "ABC-1234" << false << false << false << 0 << AcaoPlaca::Nenhuma << nada;
    QTest::newRow("alteracao") << "ABC-1234" << true << true << false << 0 << AcaoPlaca::Nenhuma << nada;
    // A vehicle with no plate UF is sent to the vehicle form with a warning.
    QTest::newRow("uf vazia") << "SEM-0001" << true << false << false << 0 << AcaoPlaca::EditaVeiculo
                              << QStringList{"UF da placa do veículo não informado."};
    // A vehicle without tare needs a fixed tare only while the weighing queue is off. With the
    // queue on, the same plate fills the form silently.
    QTest::newRow("sem tara, fila desligada")
        << "ABC-0000" << true << false << false << 0 << AcaoPlaca::EditaVeiculo
        << QStringList{"Informe a tara fixa deste veículo"};
    QTest::newRow("sem tara, fila ligada")
        << "ABC-0000" << true << false << true << 0 << AcaoPlaca::Preenche << nada;
    // An unknown plate asks whether to register it, and the answer picks NaoCadastra or
    // CadastraVeiculo.
    QTest::newRow("nova, não cadastra") << "ZZZ-9999" << true << false << false << int(qx::BtnNo)
                                        << AcaoPlaca::NaoCadastra << QStringList{kPlacaNova};
    QTest::newRow("nova, cadastra") << "ZZZ-9999" << true << false << false << int(qx::BtnYes)
                                    << AcaoPlaca::CadastraVeiculo << QStringList{kPlacaNova};
    // A plate with an entry in today's queue, typed rather than taken from the queue, asks whether
    // to go on.
    QTest::newRow("na fila, recusa") << "FIL-1111" << true << false << false << int(qx::BtnNo)
                                     << AcaoPlaca::FilaRecusada << QStringList{kPlacaNaFila};
    QTest::newRow("na fila, continua") << "FIL-1111" << true << false << false << int(qx::BtnYes)
                                       << AcaoPlaca::Preenche << QStringList{kPlacaNaFila};
    // The inactive client only warns; the form is still filled.
    QTest::newRow("cliente inativo") << "INA-0100" << true << false << false << 0 << AcaoPlaca::Preenche
                                     << QStringList{kInativo};
}

// Sets the queue flag and queued answer, runs the plate exit and compares the action and every
// dialog text. An unexpected extra dialog fails the case.
void TestEntradaPlaca::saidaPlaca() {
    QFETCH(QString, placa);
    QFETCH(bool, gravar);
    QFETCH(bool, alterando);
    QFETCH(bool, filaPesagem);
    QFETCH(int, resposta);
    QFETCH(AcaoPlaca, acao);
    QFETCH(QStringList, mensagens);
    Empresa& e = *m_empresa;
    e.dm->FilaPesagem = filaPesagem;
    if (resposta) e.dialogs.answers.push_back(qx::MsgButton(resposta));
    auto ctx = e.contexto(placa);
    ctx.gravarHabilitado = gravar;
    ctx.alterando = alterando;
    const qx::ResultadoPlaca r = e.entrada().saidaPlaca(ctx);
    QCOMPARE(r.acao, acao);
    QCOMPARE(e.dialogs.texts(), mensagens);
    // Refusing to register clears the form. Plate and driver come back as empty strings, set
    // rather than unset.
    if (acao == AcaoPlaca::NaoCadastra) {
        QVERIFY(r.form.limpaCampos);
        QCOMPARE(r.form.placa.valor, QString());
        QCOMPARE(r.form.motorista.valor, QString());
    }
}

// Runs the same plate twice, with the fixed tare allowed and then refused, on one entry object.
// The second exit replaces what the first read.
void TestEntradaPlaca::veiculoPreencheFormulario() {
    Empresa& e = *m_empresa;
    for (bool permitida : {true, false}) {
        auto ctx = e.contexto(QStringLiteral("ABC-1234"));
        ctx.taraFixaPermitida = permitida;
        const qx::ResultadoPlaca r = e.entrada().saidaPlaca(ctx);
        QCOMPARE(r.acao, AcaoPlaca::Preenche);
        QVERIFY(!r.naFila);
        const qx::AlteracoesForm& f = r.form;
        QVERIFY(f.limpaCampos);
        QVERIFY(f.dataAgora);
        QCOMPARE(f.motorista.valor, QStringLiteral("CARLOS PEREIRA"));
        QCOMPARE(f.ufPlaca.valor, QStringLiteral("MG"));
        QCOMPARE(f.transportador.valor, QStringLiteral("00001"));
        QCOMPARE(f.nomeTransportador.valor, QStringLiteral("TRANSPORTADORA RÁPIDA"));
        // The carrier's gross weight, 45000, comes from the carrier record, not from the vehicle's
        // CARGA_EST of 70000.
        QCOMPARE(f.pesoBrutoTransportador.valor, QStringLiteral("45000"));
        QCOMPARE(f.tipo, TipoPesagem::Carga);
        QCOMPARE(f.tipoHabilitado, false);
        QCOMPARE(f.cliente.valor, QStringLiteral("   12"));
        QCOMPARE(f.nomeCliente.valor, QStringLiteral("ACME CALCÁRIO LTDA"));
        QCOMPARE(f.cliente.habilitado, true);
        QCOMPARE(f.fornecedor.habilitado, false);
        QCOMPARE(f.placa2.valor, QStringLiteral("DEF-5678"));
        QCOMPARE(f.ufPlaca2.valor, QStringLiteral("SP"));
        // A third plate UF the vehicle lacks is cleared to an empty string, not left unset.
        QCOMPARE(f.ufPlaca3.valor, QString());
        QCOMPARE(f.taraFixa, permitida);
        // With the fixed tare refused, the tare editor's value and enable state stay unset, yet
        // taraVeiculo still holds the vehicle's 14500.
        QCOMPARE(f.tara.valor, permitida ? std::optional<QString>(QStringLiteral("14500")) : std::nullopt);
        QCOMPARE(f.tara.habilitado, permitida ? std::optional<bool>(false) : std::nullopt);
        QCOMPARE(e.entrada().taraVeiculo(), QStringLiteral("14500"));
        QVERIFY(e.dialogs.shown.empty());
    }
}

// Expected parts of the form per vehicle type. An empty string stands for both unset and cleared,
// because the test folds nullopt to "".
void TestEntradaPlaca::partesDoVeiculo_data() {
    QTest::addColumn<QString>("placa");
    QTest::addColumn<TipoPesagem>("tipo");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QString>("fornecedor");
    QTest::addColumn<QString>("nomeFornecedor");
    QTest::addColumn<QString>("transportador");
    QTest::addColumn<bool>("clienteHabilitado");
    QTest::addColumn<bool>("fornecedorHabilitado");
    QTest::addColumn<bool>("tipoHabilitado");
    // Type C gives Carga and enables the client only. F gives Descarga and enables the supplier
    // only. A gives Carga, enables both and leaves the weighing type editable.
    QTest::newRow("C: cliente") << "ABC-1234" << TipoPesagem::Carga << "   12"
                                << ""
                                << ""
                                << "00001" << true << false << false;
    QTest::newRow("F: fornecedor") << "FOR-7777" << TipoPesagem::Descarga << ""
                                   << "    7"
                                   << "PEDREIRA SETE"
                                   << "" << false << true << false;
    QTest::newRow("A: os dois") << "AMB-5555" << TipoPesagem::Carga << "   12"
                                << "    7"
                                << "PEDREIRA SETE"
                                << "00002" << true << true << true;
}

void TestEntradaPlaca::partesDoVeiculo() {
    QFETCH(QString, placa);
    QFETCH(TipoPesagem, tipo);
    QFETCH(QString, cliente);
    QFETCH(QString, fornecedor);
    QFETCH(QString, nomeFornecedor);
    QFETCH(QString, transportador);
    QFETCH(bool, clienteHabilitado);
    QFETCH(bool, fornecedorHabilitado);
    QFETCH(bool, tipoHabilitado);
    Empresa& e = *m_empresa;
    const qx::ResultadoPlaca r = e.entrada().saidaPlaca(e.contexto(placa));
    QCOMPARE(r.acao, AcaoPlaca::Preenche);
    const qx::AlteracoesForm& f = r.form;
    QCOMPARE(f.tipo, tipo);
    QCOMPARE(f.cliente.valor.value_or(QString()), cliente);
    QCOMPARE(f.fornecedor.valor.value_or(QString()), fornecedor);
    QCOMPARE(f.nomeFornecedor.valor.value_or(QString()), nomeFornecedor);
    QCOMPARE(f.transportador.valor.value_or(QString()), transportador);
    QCOMPARE(f.cliente.habilitado, clienteHabilitado);
    QCOMPARE(f.fornecedor.habilitado, fornecedorHabilitado);
    QCOMPARE(f.tipoHabilitado, tipoHabilitado);
}

void TestEntradaPlaca::placaNaFila_data() {
    QTest::addColumn<QString>("peso");
    QTest::addColumn<bool>("taraFixaPermitida");
    QTest::newRow("peso igual à tara") << "14500" << true;
    QTest::newRow("peso diferente") << "14800" << false;
}

// Rewrites the weight of the fixture's queue entry, the last FILA row, then runs the exit as if
// the plate were taken from the queue grid.
void TestEntradaPlaca::placaNaFila() {
    QFETCH(QString, peso);
    QFETCH(bool, taraFixaPermitida);
    Empresa& e = *m_empresa;
    {
        // The table is opened, edited, posted and closed here, so saidaPlaca reads the new weight
        // when it opens FILA itself.
        qx::DbfTable& fila = e.dm->tbFila;
        QVERIFY(fila.open());
        QVERIFY(fila.last());
        QVERIFY(fila.edit());
        QVERIFY(fila.setText(QStringLiteral("PESO"), peso));
        QVERIFY(fila.post());
        fila.close();
    }
    auto ctx = e.contexto(QStringLiteral("FIL-1111"));
    ctx.vindoDaFila = true;
    // Weight 14500 equals the vehicle tare, so the fixed tare is allowed and set. 14800 differs,
    // so both are false.
    const qx::ResultadoPlaca r = e.entrada().saidaPlaca(ctx);
    QCOMPARE(r.acao, AcaoPlaca::Preenche);
    QVERIFY(e.dialogs.shown.empty());  // taken from the queue grid: no question
    QVERIFY(r.naFila);
    const qx::AlteracoesForm& f = r.form;
    // Taken from the queue, the form is not cleared first, unlike a typed plate.
    QVERIFY(!f.limpaCampos);
    // The queue's CODIGO "3" comes back padded to six digits.
    QCOMPARE(f.codigoFila, QStringLiteral("000003"));
    QCOMPARE(f.motorista.valor, QStringLiteral("ZÉ DA FILA"));
    QCOMPARE(f.ufPlaca.valor, QStringLiteral("PR"));
    QCOMPARE(f.cliente.valor, QStringLiteral("   34"));
    QCOMPARE(f.nomeCliente.valor, QStringLiteral("MINERAÇÃO SÃO JOSÉ"));
    QCOMPARE(f.transportador.valor, QStringLiteral("00002"));
    QCOMPARE(f.nomeTransportador.valor, QStringLiteral("TRANSLOG"));
    QCOMPARE(f.placa2.valor, std::nullopt);  // trailers come with the queue entry, not the vehicle
    for (const qx::ValorCampo* c : {&f.cliente, &f.fornecedor, &f.produto, &f.transportador})
        QCOMPARE(c->habilitado, false);
    QCOMPARE(f.placaSomenteLeitura, true);
    QCOMPARE(f.tipoHabilitado, false);
    QCOMPARE(f.visualizaImprimir, true);
    QCOMPARE(f.taraFixaPermitida, taraFixaPermitida);
    QCOMPARE(f.taraFixa, taraFixaPermitida);
    QVERIFY(e.entrada().naFila());
}

void TestEntradaPlaca::tipoTicketComBalancaNF() {
    Empresa& e = *m_empresa;
    e.dm->BalancaNF = true;
    // With BalancaNF on, the type-T vehicle gives a Ticket weighing, and the form is asked to set
    // up its receiving fields.
    const qx::ResultadoPlaca r = e.entrada().saidaPlaca(e.contexto(QStringLiteral("TIC-4444")));
    QCOMPARE(r.acao, AcaoPlaca::Preenche);
    QCOMPARE(r.form.tipo, TipoPesagem::Ticket);
    QVERIFY(r.form.configuraReceber);
    // "T" gives no party defaults: the client stays as LimpaCampos left it.
    QCOMPARE(r.form.cliente.valor, std::nullopt);
}

// "-" stands for no proposal (nullopt). An empty string is a proposal that clears the product.
// Client codes are given without padding.
void TestEntradaPlaca::produtoTabelaPreco_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QString>("produtoAtual");
    QTest::addColumn<bool>("alterando");
    QTest::addColumn<bool>("naFila");
    QTest::addColumn<QString>("esperado");  // "-" when nothing happens
    // On its own, client 34's table has one active item, product 10, which is proposed. Client 12
    // has two, so the product is cleared rather than guessed. Client 5 has no table and is cleared
    // too. Lower-case "s" switches the table on as well as "S".
    QTest::newRow("um item ativo") << "S"
                                   << "34"
                                   << "" << false << false << "   10";
    QTest::newRow("dois itens ativos") << "s"
                                       << "12"
                                       << "    1" << false << false << "";
    QTest::newRow("sem tabela de preço") << "s"
                                         << "5"
                                         << "" << false << false << "";
    // Nothing is proposed with the table off, with no client, for a queued plate, or in an
    // alteration that already has a product.
    QTest::newRow("tabela desligada") << "N"
                                      << "34"
                                      << "" << false << false << "-";
    QTest::newRow("sem cliente") << "S"
                                 << ""
                                 << "" << false << false << "-";
    QTest::newRow("placa na fila") << "S"
                                   << "34"
                                   << "" << false << true << "-";
    QTest::newRow("alteração com produto") << "S"
                                           << "34"
                                           << "    2" << true << false << "-";
    // An alteration with no product still gets the single table item.
    QTest::newRow("alteração sem produto") << "S"
                                           << "34"
                                           << "" << true << false << "   10";
}

void TestEntradaPlaca::produtoTabelaPreco() {
    QFETCH(QString, tabela);
    QFETCH(QString, cliente);
    QFETCH(QString, produtoAtual);
    QFETCH(bool, alterando);
    QFETCH(bool, naFila);
    QFETCH(QString, esperado);
    Empresa& e = *m_empresa;
    e.dm->Tabela = tabela;
    const auto p = e.entrada().produtoTabelaPreco(cliente, produtoAtual, alterando, naFila);
    QCOMPARE(p.value_or(QStringLiteral("-")), esperado);
}

void TestEntradaPlaca::mudancaClientePropoeTransportadorEProduto() {
    Empresa& e = *m_empresa;
    e.dm->Tabela = QStringLiteral("S");
    // Client 34 with no carrier and no product filled yields its name, its single table product
    // and its carrier.
    qx::MudancaCliente m =
        e.entrada().mudancaCliente(QStringLiteral("34"), QString(), QString(), false, false);
    QCOMPARE(m.nome, QStringLiteral("MINERAÇÃO SÃO JOSÉ"));
    QCOMPARE(m.produto, QStringLiteral("   10"));
    QVERIFY(m.transportador);
    QCOMPARE(m.transportador->codigo, QStringLiteral("00002"));
    QCOMPARE(m.transportador->nome, QStringLiteral("TRANSLOG"));
    QCOMPARE(m.transportador->pesoBruto, QString());  // no maximum gross above 0
    // A carrier already filled is kept; an unknown client has no name and proposes nothing.
    m = e.entrada().mudancaCliente(QStringLiteral("12"), QStringLiteral("00002"), QString(), false, false);
    QVERIFY(!m.transportador);
    m = e.entrada().mudancaCliente(QStringLiteral("999"), QString(), QString(), false, false);
    QCOMPARE(m.nome, QString());
    QVERIFY(!m.produto);
}

// On acceptance, "codigo" is the padded code. On refusal it is empty and the editor should keep
// focus. Inactive and blocked clients are accepted with a warning.
void TestEntradaPlaca::saidaEditores_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QStringList>("mensagens");
    const QStringList nada;
    QTest::newRow("cliente") << "cliente"
                             << "12"
                             << "N"
                             << "" << true << "   12" << nada;
    QTest::newRow("cliente inexistente") << "cliente"
                                         << "999"
                                         << "N"
                                         << "" << false << "" << QStringList{"Cliente não encontrado!"};
    QTest::newRow("cliente inativo") << "cliente"
                                     << "100"
                                     << "N"
                                     << "" << true << "  100" << QStringList{kInativo};
    QTest::newRow("cliente bloqueado") << "cliente"
                                       << "77"
                                       << "N"
                                       << "" << true << "   77" << QStringList{kBloqueado};
    // A blank client is accepted as typed, unpadded, with no lookup and no message.
    QTest::newRow("cliente em branco") << "cliente"
                                       << "  "
                                       << "N"
                                       << "" << true << "  " << nada;
    QTest::newRow("fornecedor") << "fornecedor"
                                << "7"
                                << "N"
                                << "" << true << "    7" << nada;
    QTest::newRow("fornecedor inexistente") << "fornecedor"
                                            << "99"
                                            << "N"
                                            << "" << false << "" << QStringList{"Fornecedor não encontrado!"};
    QTest::newRow("transportador") << "transportador"
                                   << "1"
                                   << "N"
                                   << "" << true << "00001" << nada;
    QTest::newRow("transportador inexistente")
        << "transportador"
        << "9"
        << "N"
        << "" << false << "" << QStringList{"Transportador não encontrado!"};
    QTest::newRow("produto") << "produto"
                             << "1"
                             << "N"
                             << "" << true << "    1" << nada;
    // Product 3 gets the same not-found message as an unknown code.
    QTest::newRow("produto inativo") << "produto"
                                     << "3"
                                     << "N"
                                     << "" << false << "" << QStringList{"Produto não encontrado!"};
    // With the price table on, a product is accepted only when it is in the given client's table.
    // With no client, the product is refused and the user is told a client is needed for Carga.
    QTest::newRow("produto na tabela do cliente") << "produto"
                                                  << "1"
                                                  << "S"
                                                  << "12" << true << "    1" << nada;
    QTest::newRow("produto fora da tabela do cliente")
        << "produto"
        << "1"
        << "S"
        << "34" << false << "" << QStringList{"Este produto não consta na tabela de preços deste cliente!"};
    QTest::newRow("produto, tabela sem cliente") << "produto"
                                                 << "1"
                                                 << "S"
                                                 << "" << false << ""
                                                 << QStringList{
                                                        "Informe um Cliente para o Tipo de Pesagem 'Carga' "
                                                        "quando a Tabela de Item estiver habilitada!"};
}

// Calls the exit of the named editor; the other calls are skipped. Each case uses one editor name,
// and an unknown name would leave a default-constructed result.
void TestEntradaPlaca::saidaEditores() {
    QFETCH(QString, editor);
    QFETCH(QString, texto);
    QFETCH(QString, tabela);
    QFETCH(QString, cliente);
    QFETCH(bool, aceito);
    QFETCH(QString, codigo);
    QFETCH(QStringList, mensagens);
    Empresa& e = *m_empresa;
    e.dm->Tabela = tabela;
    qx::SaidaEditor s;
    if (editor == u"cliente") s = e.entrada().saidaCliente(texto, true);
    if (editor == u"fornecedor") s = e.entrada().saidaFornecedor(texto, true);
    if (editor == u"transportador") s = e.entrada().saidaTransportador(texto, true);
    if (editor == u"produto") s = e.entrada().saidaProduto(texto, cliente, TipoPesagem::Carga, true);
    QCOMPARE(s.aceito, aceito);
    QCOMPARE(s.codigo, codigo);
    QCOMPARE(e.dialogs.texts(), mensagens);
}

// A Ticket weighing with a unit price of 0 takes the product's 150.5. An existing 80 is kept, and
// other types never touch the price. With the table on, the description is filled only when
// product 1 is in the client's table: client 12 but not client 34 or no client.
void TestEntradaPlaca::mudancaProduto_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<TipoPesagem>("tipo");
    QTest::addColumn<double>("valorAtual");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<double>("valor");  // -1: unit price left alone
    QTest::newRow("simples") << "N"
                             << "" << TipoPesagem::Carga << 0.0 << "CAL VIRGEM MOÍDA" << -1.0;
    QTest::newRow("ticket toma o preço") << "N"
                                         << "" << TipoPesagem::Ticket << 0.0 << "CAL VIRGEM MOÍDA" << 150.5;
    QTest::newRow("ticket com preço") << "N"
                                      << "" << TipoPesagem::Ticket << 80.0 << "CAL VIRGEM MOÍDA" << -1.0;
    QTest::newRow("tabela sem cliente") << "S"
                                        << "" << TipoPesagem::Carga << 0.0 << "" << -1.0;
    QTest::newRow("tabela de outro cliente") << "S"
                                             << "34" << TipoPesagem::Carga << 0.0 << "" << -1.0;
    QTest::newRow("tabela do cliente") << "S"
                                       << "12" << TipoPesagem::Carga << 0.0 << "CAL VIRGEM MOÍDA" << -1.0;
}

// Product 1 is fixed for all cases; only table, client, type and the current price vary.
void TestEntradaPlaca::mudancaProduto() {
    QFETCH(QString, tabela);
    QFETCH(QString, cliente);
    QFETCH(TipoPesagem, tipo);
    QFETCH(double, valorAtual);
    QFETCH(QString, descricao);
    QFETCH(double, valor);
    Empresa& e = *m_empresa;
    e.dm->Tabela = tabela;
    const qx::MudancaProduto m =
        e.entrada().mudancaProduto(QStringLiteral("1"), cliente, tipo, true, valorAtual);
    QCOMPARE(m.descricao, descricao);
    QCOMPARE(m.valorUnitario.value_or(-1.0), valor);
}

// In "habilitados", a letter means enabled, "-" disabled and "?" unset. For client and supplier
// values, "-" means unset and "" means cleared.
void TestEntradaPlaca::tipoPesagem_data() {
    QTest::addColumn<QString>("placa");
    QTest::addColumn<TipoPesagem>("tipo");
    QTest::addColumn<bool>("saida");           // the exit, or only the click
    QTest::addColumn<QString>("cliente");      // value or "-" unset
    QTest::addColumn<QString>("fornecedor");   // value or "-" unset
    QTest::addColumn<QString>("habilitados");  // "cf": client, supplier enabled; "-" unset
    QTest::addColumn<bool>("siloVisivel");
    // A click only clears the other party. Carga clears the supplier, Descarga clears the client,
    // and Livre also clears the supplier.
    QTest::newRow("clique carga, veículo C") << "ABC-1234" << TipoPesagem::Carga << false << "-"
                                             << ""
                                             << "c-" << true;
    QTest::newRow("clique descarga, veículo C") << "ABC-1234" << TipoPesagem::Descarga << false << ""
                                                << "-"
                                                << "-f" << false;
    // After a Descarga click with the type-A vehicle, the client's enable state is left unset, not
    // disabled as with the type-C vehicle.
    QTest::newRow("clique descarga, veículo A") << "FIL-1111" << TipoPesagem::Descarga << false << ""
                                                << "-"
                                                << "?f" << false;
    QTest::newRow("clique livre") << "ABC-1234" << TipoPesagem::Livre << false << "-"
                                  << ""
                                  << "c-" << false;
    // The exit also refills the parties from the type-F vehicle. Carga brings client 12, Descarga
    // supplier 7, and Livre both, with both enabled.
    QTest::newRow("saída carga, veículo F") << "FOR-7777" << TipoPesagem::Carga << true << "   12"
                                            << ""
                                            << "c-" << true;
    QTest::newRow("saída descarga, veículo F") << "FOR-7777" << TipoPesagem::Descarga << true << ""
                                               << "    7"
                                               << "-f" << false;
    QTest::newRow("saída livre, veículo F") << "FOR-7777" << TipoPesagem::Livre << true << "   12"
                                            << "    7"
                                            << "cf" << false;
}

// ControleSilo is on, so the silo shows only for Carga; Descarga and Livre hide it.
void TestEntradaPlaca::tipoPesagem() {
    QFETCH(QString, placa);
    QFETCH(TipoPesagem, tipo);
    QFETCH(bool, saida);
    QFETCH(QString, cliente);
    QFETCH(QString, fornecedor);
    QFETCH(QString, habilitados);
    QFETCH(bool, siloVisivel);
    Empresa& e = *m_empresa;
    e.dm->ControleSilo = true;
    qx::AlteracoesForm f;
    if (saida) {
        f = e.entrada().saidaTipo(tipo, placa, true);
    } else {
        // A click needs the vehicle already read, so the vehicle is looked up first and passed in.
        auto v = e.entrada().veiculo(placa);
        QVERIFY(v);
        f = e.entrada().cliqueTipo(tipo, *v, true);
    }
    QCOMPARE(f.cliente.valor.value_or(QStringLiteral("-")), cliente);
    QCOMPARE(f.fornecedor.valor.value_or(QStringLiteral("-")), fornecedor);
    auto estado = [](const qx::ValorCampo& c, QChar letra) {
        // Maps the optional enable flag to "?", the letter or "-".
        return !c.habilitado ? QChar(u'?') : *c.habilitado ? letra : QChar(u'-');
    };
    QString h = QString(estado(f.cliente, u'c')) + estado(f.fornecedor, u'f');
    QCOMPARE(h, habilitados);
    QCOMPARE(f.siloVisivel, siloVisivel);
    QVERIFY(f.configuraReceber);
    // With no vehicle and the last flag false, the click leaves the client's enable state unset.
    QVERIFY(e.entrada().cliqueTipo(tipo, std::nullopt, false).cliente.habilitado == std::nullopt);
}

// The queue's loads come from CARGA_EST of each queued truck, not its weight. 120 000 − 65 000,5 =
// 54 999,5, below 70 000. When this truck is itself queued for silo 1, the same silo is accepted.
// Silo 3 and an unknown silo both get the unavailable message, and a blank silo is accepted
// silently.
void TestEntradaPlaca::silo_data() {
    QTest::addColumn<QString>("silo");
    QTest::addColumn<bool>("naFila");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QStringList>("mensagens");
    const QString semSaldo = QStringLiteral("Silo não possui saldo suficiente para o carregamento.");
    const QString indisponivel = QStringLiteral("Silo não se encontra disponível para carregamento.");
    // Silo 1: 120 000 kg minus the estimated loads of the two trucks queued for it (30 000 + 25 000,5 +
    // 10 000 of this fixture's queued truck) is below this vehicle's 70 000.
    QTest::newRow("saldo menos a fila insuficiente") << "1" << false << false << "" << QStringList{semSaldo};
    // The accepted description puts the box before the silo and the code in front, unlike
    // descricaoSilo's "SILO n, BOX n".
    QTest::newRow("mesmo silo, caminhão na fila")
        << "1" << true << true << "1 - FORNO VERTICAL: BOX 1, SILO 1" << QStringList{};
    QTest::newRow("silo sem saldo liberado") << "3" << false << false << "" << QStringList{indisponivel};
    QTest::newRow("silo inexistente") << "99" << false << false << "" << QStringList{indisponivel};
    QTest::newRow("em branco") << " " << false << true << "" << QStringList{};
}

// The silo check needs the vehicle's estimated load, so ABC-1234 is read first. Its CARGA_EST of
// 70000 is shown with a dot for thousands and a comma for decimals.
void TestEntradaPlaca::silo() {
    QFETCH(QString, silo);
    QFETCH(bool, naFila);
    QFETCH(bool, aceito);
    QFETCH(QString, descricao);
    QFETCH(QStringList, mensagens);
    Empresa& e = *m_empresa;
    e.dm->ControleSilo = true;
    const qx::ResultadoPlaca r = e.entrada().saidaPlaca(e.contexto(QStringLiteral("ABC-1234")));
    QCOMPARE(r.form.rotuloCargaEstimada, QStringLiteral("Carga estimada do veículo: 70.000,00 KG"));
    QCOMPARE(e.entrada().cargaEstimada(), 70000.0);
    const qx::SaidaSilo s = e.entrada().saidaSilo(silo, naFila);
    QCOMPARE(s.aceito, aceito);
    QCOMPARE(s.descricao, descricao);
    QCOMPARE(e.dialogs.texts(), mensagens);
}

// A blank code and an unknown code both give an empty description.
void TestEntradaPlaca::descricaoSilo_data() {
    QTest::addColumn<QString>("silo");
    QTest::addColumn<QString>("descricao");
    QTest::newRow("forno, silo e box") << "3"
                                       << "FORNO ROTATIVO: SILO 3, BOX 2";
    QTest::newRow("outro forno") << "1"
                                 << "FORNO VERTICAL: SILO 1, BOX 1";
    QTest::newRow("em branco") << ""
                               << "";
    QTest::newRow("inexistente") << "99"
                                 << "";
}

void TestEntradaPlaca::descricaoSilo() {
    QFETCH(QString, silo);
    QFETCH(QString, descricao);
    Empresa& e = *m_empresa;
    QCOMPARE(e.entrada().descricaoSilo(silo), descricao);
}

// An empty plate means no vehicle is read, so the tare is "0". "somenteLeitura" is "s", "n", or
// "-" for unset.
void TestEntradaPlaca::taraFixa_data() {
    QTest::addColumn<bool>("marcada");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("placa");  // a vehicle read first, for its tare
    QTest::addColumn<QString>("tara");
    QTest::addColumn<bool>("taraHabilitada");
    QTest::addColumn<QString>("somenteLeitura");  // "s", "n" or "-" unset
    // Checked, the box copies the vehicle's tare and disables the editor, and manual mode also
    // makes it read-only. Unchecked sets "0", and only in manual mode does it re-enable the editor
    // and clear read-only.
    QTest::newRow("marcada, automática") << true << false << "ABC-1234"
                                         << "14500" << false << "-";
    QTest::newRow("marcada, manual") << true << true << "ABC-1234"
                                     << "14500" << false << "s";
    QTest::newRow("marcada, veículo sem tara") << true << false << ""
                                               << "0" << false << "-";
    QTest::newRow("desmarcada, automática") << false << false << "ABC-1234"
                                            << "0" << false << "-";
    QTest::newRow("desmarcada, manual") << false << true << "ABC-1234"
                                        << "0" << true << "n";
}

void TestEntradaPlaca::taraFixa() {
    QFETCH(bool, marcada);
    QFETCH(bool, manual);
    QFETCH(QString, placa);
    QFETCH(QString, tara);
    QFETCH(bool, taraHabilitada);
    QFETCH(QString, somenteLeitura);
    Empresa& e = *m_empresa;
    // A failed QCOMPARE here returns from the case before the click is tested.
    if (!placa.isEmpty()) QCOMPARE(e.entrada().saidaPlaca(e.contexto(placa)).acao, AcaoPlaca::Preenche);
    const qx::AlteracoesForm f = e.entrada().cliqueTaraFixa(marcada, manual, true);
    QCOMPARE(f.tara.valor, tara);
    QCOMPARE(f.tara.habilitado, taraHabilitada);
    QCOMPARE(!f.taraSomenteLeitura   ? QStringLiteral("-")
             : *f.taraSomenteLeitura ? QStringLiteral("s")
                                     : QStringLiteral("n"),
             somenteLeitura);
}

// An empty trailer plate is accepted. A full LLL-NNNN plate passes, while one missing a digit or
// without the dash is refused with a message.
void TestEntradaPlaca::acoplados_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("vazio") << "" << true;
    QTest::newRow("completa") << "DEF-5678" << true;
    QTest::newRow("curta") << "DEF-567" << false;
    QTest::newRow("fora da máscara") << "DEFG5678" << false;
}

void TestEntradaPlaca::acoplados() {
    QFETCH(QString, texto);
    QFETCH(bool, aceito);
    Empresa& e = *m_empresa;
    QCOMPARE(e.entrada().saidaAcoplado(texto), aceito);
    QCOMPARE(e.dialogs.texts(), aceito ? QStringList{} : QStringList{QStringLiteral("Placa inválida!")});
}

// Builds its own company, because it deletes VEICULO.dbf from its data folder and the shared
// company must keep it. The file goes after the constructor has opened the data module. The error
// therefore comes when saidaPlaca reaches the vehicle table: one Error dialog naming it.
void TestEntradaPlaca::tabelaAusente() {
    Empresa e;
    QVERIFY(QFile::remove(QDir(e.dados).filePath(QStringLiteral("VEICULO.dbf"))));
    const qx::ResultadoPlaca r = e.entrada().saidaPlaca(e.contexto(QStringLiteral("ABC-1234")));
    QCOMPARE(r.acao, AcaoPlaca::Erro);
    QCOMPARE(e.dialogs.shown.size(), size_t(1));
    QCOMPARE(e.dialogs.shown.front().msgKind, qx::MsgKind::Error);
    QVERIFY2(e.dialogs.shown.front().text.contains(QStringLiteral("VEICULO"), Qt::CaseInsensitive),
             qPrintable(e.dialogs.shown.front().text));
}

// Runs without a GUI application. Messages and questions go to the fixture's dialogs recorder
// instead of windows.
QTEST_GUILESS_MAIN(TestEntradaPlaca)
#include "test_entradaplaca.moc"
