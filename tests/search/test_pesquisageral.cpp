// The general search window: profiles, the filter option with FILTRO_GRID and F2, loading, the keys that
// confirm or leave, the result and the dispatch of the bindings.
#include <QCheckBox>
#include <QHeaderView>
#include <QSqlQuery>
#include <QtTest>

#include "empresa.h"
#include "search/listagrid.h"
#include "search/tfrmpesquisageral.h"
#include "tests/support/modalhelper.h"

using namespace qx;

// Each slot is one test. A slot ending in _data supplies rows to the slot of the same name.
class TestPesquisaGeral : public QObject {
    Q_OBJECT
private slots:
    void perfis_data();
    void perfis();
    void opcaoFiltro_data();
    void opcaoFiltro();
    void f2Inverte_data();
    void f2Inverte();
    void comandos();
    void sai_data();
    void sai();
    void confirma_data();
    void confirma();
    void listaVazia();
    void chavesCompostas();
    void ativos();
    void preparada();
    void filtroDigitado();
    void tabelaSemPerfil();
    void tamanhoEFoco();
};

// Each row names a table and gives what its profile must hold: title, key field text, focus
// column, column count, and the title and width of the focus column. Key texts are compared
// exactly as written, including case.
void TestPesquisaGeral::perfis_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("foco");
    QTest::addColumn<int>("colunas");
    QTest::addColumn<QString>("primeira");
    QTest::addColumn<int>("largura");
    QTest::newRow("CLIENTES") << "CLIENTES"
                              << "Pesquisa de Clientes"
                              << "CODIGO_CLI" << 2 << 16 << "Nome/Razão Social" << 250;
    QTest::newRow("FORNECED") << "FORNECED"
                              << "Pesquisa de Fornecedores"
                              << "Codigo_FOR" << 1 << 13 << "Nome/Razão Social" << 300;
    QTest::newRow("ITEM") << "ITEM"
                          << "Pesquisa Produtos/Serviços"
                          << "coditem" << 2 << 12 << "Descrição" << 418;
    QTest::newRow("SIESTTRA") << "SIESTTRA"
                              << "Pesquisa de Transportador"
                              << "CODIGO_TRA" << 1 << 8 << "Nome/Razão Social" << 250;
}

void TestPesquisaGeral::perfis() {
    QFETCH(QString, tabela);
    QFETCH(QString, titulo);
    QFETCH(QString, chave);
    QFETCH(int, foco);
    QFETCH(int, colunas);
    QFETCH(QString, primeira);
    QFETCH(int, largura);
    // QVERIFY stops the test before *p is used if the table has no profile.
    const PerfilPesquisa* p = perfilPesquisa(tabela);
    QVERIFY(p);
    QCOMPARE(p->titulo, titulo);
    QCOMPARE(p->chaves, chave);
    QCOMPARE(p->colunaFoco, foco);
    QCOMPARE(p->colunas.size(), colunas);
    QCOMPARE(p->colunas[foco].titulo, primeira);
    QCOMPARE(p->colunas[foco].largura, largura);
    Empresa e;
    QVERIFY(e.abre());
    TfrmPesquisaGeral w;
    w.aplicaPerfil(*p, {});
    QSqlQuery q(e.dm->AdsConnection1());
    // carrega returns a result that tests true on success, with erro() holding the message on
    // failure.
    const auto carregada = w.carrega(q, false, {});
    QVERIFY2(carregada, qPrintable(carregada.erro()));
    QCOMPARE(w.windowTitle(), titulo);
    QCOMPARE(w.grade()->columnWidth(foco), largura);
    QVERIFY(w.modelo()->rowCount() > 0);
    // The placeholder is checked on cell 0, whatever the profile's focus column is.
    QCOMPARE(w.grade()->cabecalho()->celula(0)->placeholderText(),
             QString("Clique aqui para pesquisar. Use % p/ filtrar no meio do texto."));
}

// The FILTRO_GRID value enables the option only when it is exactly "S", and a lower-case "s" does
// not count. The option is visible for CLIENTES and ITEM and hidden for FORNECED and SIESTTRA,
// whatever the value.
void TestPesquisaGeral::opcaoFiltro_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("filtroGrid");
    QTest::addColumn<bool>("habilitada");
    QTest::addColumn<bool>("visivel");
    QTest::newRow("clientes S") << "CLIENTES"
                                << "S" << true << true;
    QTest::newRow("clientes N") << "CLIENTES"
                                << "N" << false << true;
    QTest::newRow("clientes sem valor") << "CLIENTES"
                                        << "" << false << true;
    QTest::newRow("clientes s minúsculo") << "CLIENTES"
                                          << "s" << false << true;
    QTest::newRow("produtos S") << "ITEM"
                                << "S" << true << true;
    QTest::newRow("produtos N") << "ITEM"
                                << "N" << false << true;
    QTest::newRow("fornecedores S") << "FORNECED"
                                    << "S" << false << false;
    QTest::newRow("transportadores S") << "SIESTTRA"
                                       << "S" << false << false;
    QTest::newRow("transportadores N") << "SIESTTRA"
                                       << "N" << false << false;
}

void TestPesquisaGeral::opcaoFiltro() {
    QFETCH(QString, tabela);
    QFETCH(QString, filtroGrid);
    QFETCH(bool, habilitada);
    QFETCH(bool, visivel);
    TfrmPesquisaGeral w;
    QVERIFY(!w.opcaoFiltro()->isChecked());  // the window opens unchecked
    QCOMPARE(w.opcaoFiltro()->text(), QString("Habilitar opção de Filtros (F2)"));
    w.aplicaPerfil(*perfilPesquisa(tabela), filtroGrid);
    // Every row expects the option to end up checked after aplicaPerfil, whether it is enabled or
    // not.
    QVERIFY(w.opcaoFiltro()->isChecked());
    QCOMPARE(w.opcaoFiltro()->isEnabled(), habilitada);
    QCOMPARE(w.opcaoFiltro()->isVisibleTo(&w), visivel);
}

void TestPesquisaGeral::f2Inverte_data() {
    QTest::addColumn<QString>("tabela");
    QTest::newRow("greyed") << "CLIENTES";
    QTest::newRow("hidden") << "FORNECED";
}

// F2 flips the option even while it is disabled or hidden. Unchecked loads the list Paginada and
// checked loads it Completa, whether F2 is pressed on the window or on the grid.
void TestPesquisaGeral::f2Inverte() {
    QFETCH(QString, tabela);
    Empresa e;
    QVERIFY(e.abre());
    TfrmPesquisaGeral w;
    w.aplicaPerfil(*perfilPesquisa(tabela), "N");
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(w.carrega(q, false, {}));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.opcaoFiltro()->isEnabled());
    QTest::keyClick(&w, Qt::Key_F2);
    QVERIFY(!w.opcaoFiltro()->isChecked());
    QCOMPARE(w.modelo()->carga(), ModeloLista::Carga::Paginada);
    QTest::keyClick(w.grade(), Qt::Key_F2);
    QVERIFY(w.opcaoFiltro()->isChecked());
    QCOMPARE(w.modelo()->carga(), ModeloLista::Carga::Completa);
}

// comandoPerfil appends " where " plus the condition, then " ORDER BY " plus the profile's order.
// SIESTTRA gets no order at all.
void TestPesquisaGeral::comandos() {
    const PerfilPesquisa& cli = *perfilPesquisa("CLIENTES");
    QCOMPARE(comandoPerfil(cli, "STATUS_CLI <> 'I'"),
             cli.comandoBase + " where STATUS_CLI <> 'I' ORDER BY CODIGO_CLI");
    QCOMPARE(comandoPerfil(*perfilPesquisa("SIESTTRA"), {}), QString("SELECT * FROM SIESTTRA"));
    QVERIFY(comandoPerfil(*perfilPesquisa("ITEM"), {}).endsWith(" ORDER BY I.CODITEM"));
    QVERIFY(comandoPerfil(*perfilPesquisa("FORNECED"), {}).endsWith("FROM FORNECED ORDER BY CODIGO_FOR"));
}

void TestPesquisaGeral::sai_data() {
    QTest::addColumn<QString>("como");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("botão fechar") << "fechar";
    QTest::newRow("caixa de fechar") << "caixa";
}

// whenModal runs the callback on the modal window that pesquisaClientes opens. Each way of leaving
// must produce an empty result.
void TestPesquisaGeral::sai() {
    QFETCH(QString, como);
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    whenModal([como](QWidget* w) {
        auto* janela = qobject_cast<TfrmPesquisaGeral*>(w);
        QVERIFY(janela);
        esperaMontagem(janela, 2);
        if (como == "esc")
            QTest::keyClick(janela->grade()->cabecalho()->celula(2), Qt::Key_Escape);
        else if (como == "fechar")
            buttonCaptioned(w, "&Fechar")->click();
        else
            w->close();
    });
    QCOMPARE(pesquisaClientes(e.contexto(), false, q, {}), QString());
}

void TestPesquisaGeral::confirma_data() {
    QTest::addColumn<QString>("como");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("botão confirma") << "botao";
    QTest::newRow("duplo clique") << "duplo";
}

// Typing "%a" in the name cell keeps names that hold an "a". Keypad + moves down one row, and each
// of the three ways of confirming must return that row.
void TestPesquisaGeral::confirma() {
    QFETCH(QString, como);
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    whenModal([como](QWidget* w) {
        auto* janela = qobject_cast<TfrmPesquisaGeral*>(w);
        QApplication::setActiveWindow(w);
        esperaMontagem(janela, 2);
        // The filter row has the focus: type, go down a row with keypad +, confirm.
        QLineEdit* celula = janela->grade()->cabecalho()->celula(2);
        QTest::keyClicks(celula, "%a");
        QTest::keyClick(celula, Qt::Key_Plus, Qt::KeypadModifier);
        if (como == "enter") {
            QTest::keyClick(celula, Qt::Key_Return);
        } else if (como == "botao") {
            buttonCaptioned(w, "&Confirma")->click();
        } else {
            auto* g = janela->grade();
            emit g->doubleClicked(g->currentIndex());
        }
    });
    // linha receives the field values of the chosen row.
    LinhaEscolhida linha;
    const QString codigo = pesquisaClientes(e.contexto(), false, q, {}, &linha);
    // Clients whose name holds an "a", by code: "    5" AGRO, "   12" ACME, "   34" MINERAÇÃO...; keypad +
    // went to the 2nd.
    QCOMPARE(codigo, QString("   12"));
    QVERIFY(linha.contains({"NOME_CLI", "ACME CALCÁRIO LTDA"}));
}

void TestPesquisaGeral::listaVazia() {
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    whenModal([](QWidget* w) { buttonCaptioned(w, "&Confirma")->click(); });
    // The condition "1 = 0" leaves the list empty, and confirming an empty list returns an empty
    // string.
    QCOMPARE(pesquisaClientes(e.contexto(), false, q, "1 = 0"), QString());
}

void TestPesquisaGeral::chavesCompostas() {
    // Key values are joined with "-", and a single key comes back unchanged.
    QCOMPARE(TfrmPesquisaGeral::compoeResultado({"12", "1", "X"}), QString("12-1-X"));
    QCOMPARE(TfrmPesquisaGeral::compoeResultado({"12"}), QString("12"));
    Empresa e;
    QVERIFY(e.abre());
    PerfilPesquisa p = *perfilPesquisa("CLIENTES");
    // Keys are separated by ";". The query's B is a number but is composed as "1".
    p.chaves = "A;B;C";
    TfrmPesquisaGeral w;
    w.aplicaPerfil(p, "S");
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(q.exec("SELECT '12' AS A, 1 AS B, 'X' AS C"));
    QVERIFY(w.carrega(q, true, {}));
    // The callback confirms once exec() shows the window modally.
    whenModal([&w](QWidget*) { w.confirma(); });
    w.exec();
    QCOMPARE(w.resultado(), QString("12-1-X"));
    p.chaves.clear();
    TfrmPesquisaGeral semChaves;
    semChaves.aplicaPerfil(p, "S");
    // With no keys, confirming yields an empty result even though nothing was loaded.
    semChaves.confirma();
    QCOMPARE(semChaves.resultado(), QString());
}

void TestPesquisaGeral::ativos() {
    Empresa e;
    QVERIFY(e.abre());
    TfrmPesquisaGeral w;
    w.aplicaPerfil(*perfilPesquisa("CLIENTES"), {});
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(w.carrega(q, false, "STATUS_CLI <> 'I'"));
    w.modelo()->carregaTudo();
    // carregaTudo comes first so that every row, not just the first batch, is checked against the
    // condition.
    for (int r = 0; r < w.modelo()->rowCount(); ++r) QVERIFY(w.modelo()->valor(r, "STATUS_CLI") != "I");
    QVERIFY(w.modelo()->rowCount() > 0);
}

// The caller's query has already been executed and is not forward-only. Profile columns that the
// query lacks show as empty cells.
void TestPesquisaGeral::preparada() {
    // The ticket window's own product statement: missing fields stay empty, the key is the trimmed code.
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(q.exec("SELECT trim(CODITEM) AS CODITEM, DESCRICAO FROM ITEM ORDER BY CODITEM"));
    whenModal([](QWidget* w) {
        auto* janela = qobject_cast<TfrmPesquisaGeral*>(w);
        // Loading may still be going on when the window shows, so the check retries for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(janela->modelo()->rowCount() >= 2, 5000);
        QCOMPARE(janela->modelo()->data(janela->modelo()->index(0, 1)).toString(), QString());  // STATUS_ITM
        // The operator goes to a row while the window is still setting itself up: whatever the window
        // still has to do must leave that row selected, and the confirmation must take it.
        janela->grade()->vaiParaLinha(1);
        QCoreApplication::processEvents();
        QCOMPARE(janela->grade()->linhaAtual(), 1);
        janela->confirma();
    });
    // The result is the trimmed code from the query, so there are no leading spaces.
    QCOMPARE(pesquisaProdutos(e.contexto(), true, q, {}), QString("10"));
    // A query that can go back is left on the picked row.
    QCOMPARE(q.value("DESCRICAO").toString(), QString("BRITA 1"));
}

void TestPesquisaGeral::filtroDigitado() {
    Empresa e;
    QVERIFY(e.abre());
    TfrmPesquisaGeral w;
    w.aplicaPerfil(*perfilPesquisa("CLIENTES"), {});
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(w.carrega(q, false, {}));
    const int todas = w.modelo()->rowCount();
    // Quotes and SQL words typed into the filter cell only match as text, so no row matches.
    QTest::keyClicks(w.grade()->cabecalho()->celula(2), "x' OR '1'='1");
    QCOMPARE(w.modelo()->rowCount(), 0);
    w.grade()->cabecalho()->limpa();
    QCOMPARE(w.modelo()->rowCount(), todas);
}

// A table without a profile returns an empty string and shows one message, which is captured in
// e.dialogs. SIESTTRA has a profile, and confirming its window returns the first carrier's code.
void TestPesquisaGeral::tabelaSemPerfil() {
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    QCOMPARE(evtBtnPesquisa(e.contexto(), "VEICULO", {}, q), QString());
    QCOMPARE(
        e.dialogs.texts(),
        QStringList{"Metodo evtBtnPesquisa da Unit QXUTIL não suporta pesquisa para esta tabela,\r\nentre em "
                    "contato com o desenvolvedor!\rTabela informada : \"VEICULO\""});
    // The captured messages are cleared so they do not carry over into the SIESTTRA call.
    e.dialogs.shown.clear();
    whenModal([](QWidget* w) {
        QCOMPARE(w->windowTitle(), QString("Pesquisa de Transportador"));
        qobject_cast<TfrmPesquisaGeral*>(w)->confirma();
    });
    QCOMPARE(evtBtnPesquisa(e.contexto(), "SIESTTRA", {}, q), QString("00001"));
}

// After showing, focus moves to filter cell 2, the CLIENTES focus column. It arrives later, so the
// check retries for up to 5 s. The window size and the current row 0 are also checked.
void TestPesquisaGeral::tamanhoEFoco() {
    Empresa e;
    QVERIFY(e.abre());
    TfrmPesquisaGeral w;
    w.aplicaPerfil(*perfilPesquisa("CLIENTES"), {});
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY(w.carrega(q, false, {}));
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w.grade()->cabecalho()->celula(2), 5000);
    QCOMPARE(w.size(), QSize(800, 500));
    QCOMPARE(w.grade()->currentIndex().row(), 0);
}

QTEST_MAIN(TestPesquisaGeral)
#include "test_pesquisageral.moc"
