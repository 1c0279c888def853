// The ticket window's decisions as values: the command bar states, the identification and edit switches,
// clearing and showing a ticket, the weighing-type mapping, the receivable group and its title value, the
// species and type lists.
#include <QtTest>

#include "workflow/janelapesagem.h"

using namespace qx;

namespace {

// The enabled buttons by name, in bar order, then "placas" / "codigos" when those are editable.
QString nomes(const BarraPesagem& b) {
    // Indexed like habilitado, so each name's position must match the button's place in the bar.
    static const char* const todos[kQuantosBotoes] = {
        "incluir", "gravar",     "alterar",   "cancelar", "excluir",  "primeiro", "anterior", "proximo",
        "ultimo",  "visualizar", "checklist", "imprimir", "geranota", "email",    "fechar"};
    QStringList out;
    // Example: a bar with only the first and last buttons on yields "incluir fechar".
    for (int i = 0; i < kQuantosBotoes; ++i)
        if (b.habilitado[size_t(i)]) out << QLatin1String(todos[i]);
    if (b.placasEditaveis) out << QStringLiteral("placas");
    if (b.codigosHabilitados) out << QStringLiteral("codigos");
    return out.join(QLatin1Char(' '));
}

// Only the button array is set; the two edit flags keep BarraPesagem's defaults.
BarraPesagem tudoLigado() {
    BarraPesagem b;
    b.habilitado.fill(true);
    return b;
}

// A field's state after a list of changes applied in order to a form whose fields are all enabled and
// editable.
struct EstadoFinal {
    // A field that no adjustment names keeps this starting state, enabled and editable.
    bool habilitado = true, somenteLeitura = false;
};
// Adjustments are applied in list order, so a later one for the same field wins, and an unset
// optional leaves that property as it was.
EstadoFinal estado(const AjustesCampos& ajustes, Campo campo) {
    EstadoFinal e;
    for (const AjusteCampo& a : ajustes) {
        if (a.campo != campo) continue;
        if (a.habilitado) e.habilitado = *a.habilitado;
        if (a.somenteLeitura) e.somenteLeitura = *a.somenteLeitura;
    }
    return e;
}

// Records each look-up as "kind=code" in pedidos and answers "kind code" with the code trimmed, so
// a test sees both which look-ups ran and how their codes were padded.
class NomesFixos : public NomesPesagem {
public:
    QStringList pedidos;
    QString nomeCliente(const QString& c) override { return anota("cliente", c); }
    QString nomeFornecedor(const QString& c) override { return anota("fornecedor", c); }
    QString nomeTransportadora(const QString& c) override { return anota("transportadora", c); }
    // Returns a fixed limit and records nothing, so it never appears in pedidos.
    QString pesoMaximoTransportadora(const QString&) override { return QStringLiteral("45000"); }
    QString descricaoProduto(const QString& c) override { return anota("produto", c); }
    QString descricaoSilo(int c) override { return anota("silo", QString::number(c)); }

private:
    QString anota(const char* o, const QString& c) {
        pedidos << QLatin1String(o) + QLatin1Char('=') + c;
        // Example: a client code of "   12" is recorded as "cliente=   12" and answered as
        // "cliente 12".
        return QLatin1String(o) + QLatin1Char(' ') + c.trimmed();
    }
};

}  // namespace

class TestJanelaPesagem : public QObject {
    Q_OBJECT
private slots:
    // estado is the number passed to configuraBotoes; temLinha, inicio and fim form the navigation
    // position; semLote marks the case with no lot of today.
    void estadosDaBarra_data() {
        QTest::addColumn<int>("estado");
        QTest::addColumn<bool>("temLinha");
        QTest::addColumn<bool>("inicio");
        QTest::addColumn<bool>("fim");
        QTest::addColumn<bool>("semLote");
        QTest::addColumn<QString>("esperado");
        // State 1 on an all-off bar switches on only save, cancel and both edit flags.
        QTest::newRow("1 include") << 1 << true << false << false << false
                                   << "gravar cancelar placas codigos";
        QTest::newRow("2 save, middle row") << 2 << true << false << false << false
                                            << "incluir alterar excluir primeiro anterior proximo ultimo "
                                               "visualizar checklist imprimir geranota "
                                               "email fechar";
        // At the last row the forward buttons proximo and ultimo drop out compared with a middle
        // row.
        QTest::newRow("2 save, last row") << 2 << true << false << true << false
                                          << "incluir alterar excluir primeiro anterior visualizar checklist "
                                             "imprimir geranota email fechar";
        QTest::newRow("3 alter") << 3 << true << true << true << false << "gravar cancelar placas";
        QTest::newRow("4 cancel, first row") << 4 << true << true << false << false
                                             << "incluir alterar excluir proximo ultimo visualizar checklist "
                                                "imprimir geranota email fechar";
        // With no row only include and close stay on, whatever the position says.
        QTest::newRow("4 cancel, no row") << 4 << false << true << true << false << "incluir fechar";
        // Without a lot of today incluir, alterar, visualizar and imprimir stay off, while
        // excluir, the backward buttons, checklist, geranota, email and fechar stay on.
        QTest::newRow("4 cancel, no lot of today")
            << 4 << true << false << true << true
            << "excluir primeiro anterior checklist geranota email fechar";
    }
    void estadosDaBarra() {
        QFETCH(int, estado);
        QFETCH(bool, temLinha);
        QFETCH(bool, inicio);
        QFETCH(bool, fim);
        QFETCH(bool, semLote);
        QFETCH(QString, esperado);
        BarraPesagem antes;  // all off: state 1 and 3 switch on only what they name
        // temLinha fills both the first position flag and the fourth argument.
        const BarraPesagem b = configuraBotoes(estado, antes, {temLinha, inicio, fim}, temLinha, semLote);
        QCOMPARE(nomes(b), esperado);
    }

    // State 5 turns save and cancel off and turns on incluir, alterar, excluir, visualizar and
    // imprimir, but keeps navigation, checklist and the plate flag as they were in antes, ignoring
    // the position.
    void estadoCincoDeixaNavegacaoComoEsta() {
        BarraPesagem antes;
        antes[Botao::Gravar] = antes[Botao::Cancelar] = true;
        antes[Botao::Proximo] = antes[Botao::CheckList] = true;
        antes.placasEditaveis = true;
        // Called without the fifth argument, so its default value is the one under test.
        const BarraPesagem b = configuraBotoes(5, antes, {true, true, true}, true);
        QCOMPARE(nomes(b),
                 QStringLiteral("incluir alterar excluir proximo visualizar checklist imprimir placas"));
    }

    void barraInicialSemLinhas() {
        // With no rows only include and close are on; at the first row of a list the backward
        // buttons are on and the forward ones off.
        QCOMPARE(nomes(barraInicial({}, false, false)), QStringLiteral("incluir fechar"));
        QCOMPARE(
            nomes(barraInicial({true, false, true}, true, false)),
            QStringLiteral("incluir alterar excluir primeiro anterior visualizar checklist imprimir geranota "
                           "email fechar"));
    }

    void navegarDesligaGravarECancelar() {
        // From an all-on bar at the start of a list: save and cancel go off, the backward buttons
        // go off and the forward ones stay on.
        const BarraPesagem b = barraAposNavegar(tudoLigado(), {true, true, false});
        QCOMPARE(nomes(b),
                 QStringLiteral("incluir alterar excluir proximo ultimo visualizar checklist imprimir "
                                "geranota email fechar"));
    }

    void larguras_data() {
        QTest::addColumn<bool>("checkList");
        QTest::addColumn<bool>("geraNota");
        QTest::addColumn<int>("largura");
        // Each button missing from the bar adds 3 to the width: 57 with both, 60 with one, 63 with
        // neither.
        QTest::newRow("both") << true << true << 57;
        QTest::newRow("checklist only") << true << false << 60;
        QTest::newRow("invoice only") << false << true << 60;
        QTest::newRow("neither") << false << false << 63;
    }
    void larguras() {
        QFETCH(bool, checkList);
        QFETCH(bool, geraNota);
        QFETCH(int, largura);
        QCOMPARE(larguraBotoes(checkList, geraNota), largura);
    }

    void chaves_data() {
        // The edicao column selects which of the two switches builds the adjustment list.
        QTest::addColumn<bool>("edicao");  // false: HabilitaIdentificacao
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("campo");
        QTest::addColumn<bool>("habilitado");
        QTest::addColumn<bool>("somenteLeitura");
        // The field is stored as an int because the column is int, and is turned back into Campo
        // before the look-up.
        auto linha = [](const char* nome, bool ed, bool on, Campo c, bool hab, bool ro) {
            QTest::newRow(nome) << ed << on << int(c) << hab << ro;
        };
        linha("ident on: client enabled", false, true, Campo::Cliente, true, false);
        linha("ident off: client disabled", false, false, Campo::Cliente, false, false);
        linha("ident off: plate read-only", false, false, Campo::Placa, true, true);
        linha("ident off: species read-only", false, false, Campo::Especie, true, true);
        linha("ident off: type disabled", false, false, Campo::TipoPesagem, false, false);
        linha("ident on: time stays as it is", false, true, Campo::Hora, true, false);
        linha("edit on: driver editable", true, true, Campo::Motorista, true, false);
        linha("edit off: driver read-only", true, false, Campo::Motorista, true, true);
        linha("edit on: product name read-only", true, true, Campo::DescricaoProduto, true, true);
        linha("edit on: ticket number read-only", true, true, Campo::NumeroTicket, true, true);
        linha("edit on: net read-only", true, true, Campo::Liquido, true, true);
        linha("edit on: plate state read-only", true, true, Campo::UfPlaca, true, true);
        linha("edit on: time disabled", true, true, Campo::Hora, false, false);
        linha("edit on: unit price disabled", true, true, Campo::ValorUnitario, false, false);
        linha("edit on: status enabled", true, true, Campo::Status, true, false);
        // Switching edit off leaves status both disabled and read-only, while switching it on
        // enables status and leaves it editable.
        linha("edit off: status disabled", true, false, Campo::Status, false, true);
        linha("edit off: search box editable", true, false, Campo::HabilitaPesquisa, true, false);
    }
    void chaves() {
        QFETCH(bool, edicao);
        QFETCH(bool, on);
        QFETCH(int, campo);
        QFETCH(bool, habilitado);
        QFETCH(bool, somenteLeitura);
        // Each row checks one field's final state after every adjustment of the chosen switch has
        // been applied.
        const AjustesCampos a = edicao ? habilitaEdicao(on) : habilitaIdentificacao(on);
        const EstadoFinal e = estado(a, Campo(campo));
        QCOMPARE(e.habilitado, habilitado);
        QCOMPARE(e.somenteLeitura, somenteLeitura);
    }

    void limpaCamposMantemNumeroDataPlacaETipo() {
        FormularioPesagem f;
        f.numeroTicket = QStringLiteral("000123");
        f.data = QStringLiteral("15/03/2024");
        f.placa = QStringLiteral("ABC1D23");
        f.tipo = 2;
        f.status = QStringLiteral("P");
        f.cliente = QStringLiteral("12");
        f.quantidade = QStringLiteral("26");
        f.silo = QStringLiteral("3");
        f.valorTitulo = QStringLiteral("10,00");
        f.obs = QStringLiteral("x");
        // Clearing keeps number, date, plate and type and resets every other field to the form's
        // default, which the comparison against a fresh form checks.
        const FormularioPesagem comSilo = limpaCampos(f, true);
        FormularioPesagem esperado;
        esperado.numeroTicket = f.numeroTicket;
        esperado.data = f.data;
        esperado.placa = f.placa;
        esperado.tipo = 2;
        QCOMPARE(comSilo, esperado);
        // A cleared form shows status "A" and quantity "1", not empty text.
        QCOMPARE(comSilo.status, QStringLiteral("A"));
        QCOMPARE(comSilo.quantidade, QStringLiteral("1"));
        // Without silo control the silo keeps its value of 3.
        QCOMPARE(limpaCampos(f, false).silo,
                 QStringLiteral("3"));  // the silo is cleared only with silo control
        // The live weight is cleared with the form for every model but "4".
        QVERIFY(perfilModelo(modeloBalancaDe(QStringLiteral("7"))).zeraAoLimpar);
        QVERIFY(!perfilModelo(modeloBalancaDe(QStringLiteral("4"))).zeraAoLimpar);
    }

    // tipCarga is the stored text of the weighing type; the expected type and silo visibility come
    // from matching that text.
    void tipoDeUmTicketGuardado_data() {
        QTest::addColumn<QString>("tipCarga");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("siloVisivel");
        QTest::newRow("Carga") << "Carga" << 0 << true;
        QTest::newRow("Nota Fiscal") << "Nota Fiscal" << 0 << true;
        // A value cut to ten characters still maps to 0, and case is ignored for "carga".
        QTest::newRow("Nota Fiscal in a 10-character field") << "Nota Fisca" << 0 << true;
        QTest::newRow("lower case carga") << "carga" << 0 << true;
        QTest::newRow("Livre") << "Livre" << 2 << true;
        QTest::newRow("Média") << "Média" << 3 << true;
        // The capitalised "MÉDIA" does not match "Média" and falls to 1 with the silo hidden, like
        // "Descarga" and an empty value.
        QTest::newRow("MÉDIA in capitals") << "MÉDIA" << 1 << false;
        QTest::newRow("Ticket") << "Ticket" << 4 << true;
        QTest::newRow("Descarga") << "Descarga" << 1 << false;
        QTest::newRow("empty") << "" << 1 << false;
    }
    void tipoDeUmTicketGuardado() {
        QFETCH(QString, tipCarga);
        QFETCH(int, tipo);
        QFETCH(bool, siloVisivel);
        const TipoMostrado t = tipoMostrado(tipCarga);
        QCOMPARE(int(t.tipo), tipo);
        QCOMPARE(t.siloVisivel, siloVisivel);
    }

    // Fills the form from a stored weighing: dates and weights become text, and the names are
    // asked of NomesFixos.
    void mostraPesagemComNomes() {
        Pesagem p;
        p.codigo = QStringLiteral("000042");
        p.data = QDate(2024, 3, 15);
        p.horaFim = QStringLiteral("10:20:30");
        p.pesoBruto = 45000;
        p.tara = 15000;
        p.pesoLiquido = 30000;
        p.codCliente = QStringLiteral("12");
        p.transportadora = QStringLiteral("00001");
        p.codProduto = QStringLiteral("1");
        p.placa = QStringLiteral("ABC1D23");
        p.placa2 = QStringLiteral("AAA1111");
        p.ufPlaca2 = QStringLiteral("SP");
        p.ufPlaca3 = QStringLiteral("PR");  // no second trailer: no state selected
        p.tipCarga = QStringLiteral("Descarga");
        p.codSilo = 3;
        p.especie = 5;
        p.qtdEspecie = QStringLiteral("26");
        NomesFixos nomes;
        const FormularioPesagem f = mostraPesagem(p, nomes, true);
        QCOMPARE(f.numeroTicket, QStringLiteral("000042"));
        QCOMPARE(f.data, QStringLiteral("15/03/2024"));
        QCOMPARE(f.hora, QStringLiteral("10:20:30"));
        QCOMPARE(f.status, QStringLiteral("A"));  // an empty status is shown "Ativo"
        QCOMPARE((QStringList{f.tara, f.bruto, f.liquido}), (QStringList{"15000", "45000", "30000"}));
        QCOMPARE(f.ufPlaca2, QStringLiteral("SP"));
        QCOMPARE(f.ufPlaca3, QString());
        // "Descarga" maps to type 1 with the silo hidden, matching the stored-ticket type table
        // above.
        QCOMPARE(f.tipo, 1);
        QVERIFY(!f.siloVisivel);
        // Descriptions and names are the look-up answers as they were returned, and the maximum
        // weight is the transportadora's fixed limit.
        QCOMPARE(f.descricaoSilo, QStringLiteral("silo 3"));
        QCOMPARE(f.nomeCliente, QStringLiteral("cliente 12"));
        QCOMPARE(f.pesoMaximo, QStringLiteral("45000"));
        QCOMPARE(f.especie, 5);
        QCOMPARE(f.quantidade, QStringLiteral("26"));
        // Client codes are looked up right-aligned, as the ERP keys them; no supplier, no look-up.
        QCOMPARE(nomes.pedidos,
                 (QStringList{"cliente=   12", "transportadora=00001", "produto=1", "silo=3"}));
    }

    // The title value is net weight times unit price per tonne, or the unit price alone when the
    // price is fixed, formatted with dots for thousands and a decimal comma.
    void tituloDoReceber_data() {
        QTest::addColumn<QString>("liquido");
        QTest::addColumn<QString>("unitario");
        QTest::addColumn<bool>("precoFixo");
        QTest::addColumn<QString>("titulo");  // "-" : left as it was
        // Per tonne: 12500 kg is 12.5 t, and 12.5 × 80,00 gives 1.000,00.
        QTest::newRow("per tonne") << "12500"
                                   << "80,00" << false << "1.000,00";
        QTest::newRow("fixed price") << "12500"
                                     << "80,00" << true << "80,00";
        // The thousands dot is read, so 2 t × 1.250,50 gives 2.501,00.
        QTest::newRow("price with thousands") << "2000"
                                              << "1.250,50" << false << "2.501,00";
        // Empty net weight or empty price gives 0,00, while a price that cannot be read gives no
        // value.
        QTest::newRow("no net") << ""
                                << "80,00" << false << "0,00";
        QTest::newRow("no price") << "12500"
                                  << "" << false << "0,00";
        QTest::newRow("unreadable price") << "12500"
                                          << "8x" << false << "-";
    }
    void tituloDoReceber() {
        QFETCH(QString, liquido);
        QFETCH(QString, unitario);
        QFETCH(bool, precoFixo);
        QFETCH(QString, titulo);
        const auto v = valorTitulo(liquido, unitario, precoFixo);
        // An empty optional shows as "-", the marker the rows use for no value.
        QCOMPARE(v.value_or(QStringLiteral("-")), titulo);
    }

    // The receivable group opens only for type 4, "Ticket"; for "Carga" every field stays empty
    // and the title value is cleared.
    void grupoReceber_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("balancaNF");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<bool>("grupo");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("vencimento");
        QTest::addColumn<QString>("unitario");
        QTest::addColumn<bool>("precoFixo");
        QTest::newRow("Carga") << 0 << true << "1" << false << ""
                               << ""
                               << "" << false;
        // The due date is 30 days after the weighing: 15/03/2024 plus 30 days is 14/04/2024, and
        // the document type is "199".
        QTest::newRow("Ticket with price") << 4 << true << "1" << true << "199"
                                           << "14/04/2024"
                                           << "80,00" << true;
        // With no product and balancaNF off the unit price stays empty and the fixed-price box
        // hidden, while the rest of the group still opens.
        QTest::newRow("Ticket, no product") << 4 << false << "" << true << "199"
                                            << "14/04/2024"
                                            << "" << false;
    }
    void grupoReceber() {
        QFETCH(int, tipo);
        QFETCH(bool, balancaNF);
        QFETCH(QString, produto);
        QFETCH(bool, grupo);
        QFETCH(QString, documento);
        QFETCH(QString, vencimento);
        QFETCH(QString, unitario);
        QFETCH(bool, precoFixo);
        Receber antes;
        antes.valorTitulo = QStringLiteral("5,00");
        const Receber r =
            enabledReceber(TipoPesagem(tipo), QDate(2024, 3, 15), produto, balancaNF, 80.0, antes);
        QCOMPARE(r.grupoHabilitado, grupo);
        QCOMPARE(r.vencimentoHabilitado, grupo);
        QCOMPARE(r.valorUnitarioHabilitado, grupo);
        QCOMPARE(r.tipoDocumento, documento);
        QCOMPARE(r.vencimento, vencimento);
        QCOMPARE(r.valorUnitario, unitario);
        QCOMPARE(r.precoFixoVisivel, precoFixo);
        // An enabled group keeps the earlier title value "5,00"; a closed one clears it.
        QCOMPARE(r.valorTitulo, grupo ? QStringLiteral("5,00") : QString());
    }

    void tiposPorModo_data() {
        QTest::addColumn<bool>("balancaNF");
        QTest::addColumn<QStringList>("legendas");
        QTest::addColumn<QList<int>>("valores");
        // Value 0 is "Carga" in one mode and "Nota Fiscal" in the other, which is why both texts
        // map to type 0 for a stored ticket.
        QTest::newRow("normal") << false << QStringList{"Carga", "Descarga", "Livre"} << QList<int>{0, 1, 2};
        QTest::newRow("BalancaNF") << true << QStringList{"Nota Fiscal", "Média", "Ticket"}
                                   << QList<int>{0, 3, 4};
    }
    void tiposPorModo() {
        QFETCH(bool, balancaNF);
        QFETCH(QStringList, legendas);
        QFETCH(QList<int>, valores);
        QStringList l;
        QList<int> v;
        for (const ItemEspecie& i : listaTipos(balancaNF)) {
            l << i.legenda;
            v << i.valor;
        }
        QCOMPARE(l, legendas);
        QCOMPARE(v, valores);
    }

    // The cfg column switches between species read from the table ("S") and the fixed list;
    // quantas is the item count and aviso whether the fixed-list warning is raised.
    void especies_data() {
        QTest::addColumn<QString>("cfg");
        QTest::addColumn<bool>("comLinhas");
        QTest::addColumn<QString>("primeira");  // "valor legenda"
        QTest::addColumn<int>("quantas");
        QTest::addColumn<bool>("aviso");
        // Table rows become items with their code lowered by one and their text trimmed: code 15
        // "BAG 1 TON " becomes "14 BAG 1 TON".
        QTest::newRow("table") << "S" << true << "14 BAG 1 TON" << 2 << false;
        // An empty table falls back to the 14 fixed species starting with "0 GRANEL" and raises
        // the warning; with "N" the same list comes without the warning, even though rows were
        // given.
        QTest::newRow("table empty") << "S" << false << "0 GRANEL" << 14 << true;
        QTest::newRow("not used") << "N" << true << "0 GRANEL" << 14 << false;
    }
    void especies() {
        QFETCH(QString, cfg);
        QFETCH(bool, comLinhas);
        QFETCH(QString, primeira);
        QFETCH(int, quantas);
        QFETCH(bool, aviso);
        QList<LinhaEspecie> linhas;
        if (comLinhas) linhas = {{15, QStringLiteral("BAG 1 TON ")}, {16, QStringLiteral("CAIXA")}};
        const ListaEspecies l = listaEspecies(cfg, linhas);
        QCOMPARE(l.itens.size(), quantas);
        // The first item is compared as "valor legenda".
        QCOMPARE(QString::number(l.itens.first().valor) + QLatin1Char(' ') + l.itens.first().legenda,
                 primeira);
        QCOMPARE(l.avisoFixas, aviso);
    }

    void empresaQueCancelaEmVezDeExcluir() {
        // Only the listed registration number answers true; another number and an empty string
        // both answer false.
        QVERIFY(excluirCancela(QStringLiteral("44.812.530/0001-72")));
        QVERIFY(!excluirCancela(QStringLiteral("11.222.333/0001-81")));
        QVERIFY(!excluirCancela(QString()));
    }
};

QTEST_GUILESS_MAIN(TestJanelaPesagem)
#include "test_janelapesagem.moc"
