// The client picker and the client warnings, the silo query, and the search bindings of the code editors.
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QtTest>

#include "data/qxutil.h"
#include "empresa.h"
#include "search/configurapesquisas.h"
#include "search/listagrid.h"
#include "search/tfrmconsultasilo.h"
#include "search/tfrmpesquisacliente.h"
#include "search/tfrmpesquisageral.h"
#include "tests/support/modalhelper.h"

using namespace qx;

namespace {

using Valores = std::map<std::string, std::string>;

// Creates NOME.DBF with that table's company fields and appends one record per map; fields missing
// from a map keep their blank values, and everything is written by one commit.
void criaTabela(const QString& dir, const char* nome, const std::vector<Valores>& linhas) {
    auto t = xbase::Table::create(QDir(dir).filePath(QString(nome) + ".DBF").toStdString(),
                                  company::fieldsOf(nome));
    for (const Valores& l : linhas) {
        t->append();
        for (const auto& [campo, valor] : l) {
            // Logical fields take a boolean, true only for the text "1"; every other field type is
            // stored as text.
            if (t->fields().at(size_t(t->fieldIndex(campo))).type == 'L')
                t->put(campo, xbase::Value(valor == "1"));
            else
                t->putText(campo, valor);
        }
        t->post();
    }
    t->commit();
}

// Kiln 1 with box 1: silo 1 (balance 100,000, two trucks queued with 30,000 and 25,000) and silo 2
// (reserved, 50,000); an older lot; an inactive box and a silo whose balance is not released.
void criaSilos(const QString& dir) {
    criaTabela(
        dir, "SIFORNO",
        {{{"COD_FORNO", "1"}, {"NOME_FORNO", "FORNO A"}}, {{"COD_FORNO", "2"}, {"NOME_FORNO", "FORNO B"}}});
    criaTabela(dir, "SIBOX",
               {{{"COD_BOX", "1"}, {"NO_BOX", "1"}, {"FORNO", "1"}, {"STATUS_BOX", "A"}},
                {{"COD_BOX", "2"}, {"NO_BOX", "2"}, {"FORNO", "2"}, {"STATUS_BOX", "I"}}});
    criaTabela(dir, "SISILO",
               {{{"COD_SILO", "1"},
                 {"NO_SILO", "1"},
                 {"BOX", "1"},
                 {"CAPACIDADE", "200000"},
                 {"STATUS_SIL", "A"},
                 {"DESCRICAO", "CAL VIRGEM"}},
                {{"COD_SILO", "2"},
                 {"NO_SILO", "2"},
                 {"BOX", "1"},
                 {"CAPACIDADE", "100000"},
                 {"STATUS_SIL", "A"},
                 {"DESCRICAO", "CALCÁRIO"}},
                {{"COD_SILO", "3"},
                 {"NO_SILO", "3"},
                 {"BOX", "2"},
                 {"CAPACIDADE", "100000"},
                 {"STATUS_SIL", "A"},
                 {"DESCRICAO", "BOX INATIVO"}},
                {{"COD_SILO", "4"},
                 {"NO_SILO", "4"},
                 {"BOX", "1"},
                 {"CAPACIDADE", "100000"},
                 {"STATUS_SIL", "A"},
                 {"DESCRICAO", "NÃO LIBERADO"}}});
    // Lot 000001 is older than 000002; its 999 in silo 1 does not appear in the silo test's
    // balances.
    criaTabela(dir, "SILOTBAL", {{{"CODIGO_LOT", "000001"}}, {{"CODIGO_LOT", "000002"}}});
    criaTabela(
        dir, "SILOTSAL",
        {{{"LOTE", "000001"}, {"SILO", "1"}, {"SALDO_ATU", "999"}, {"LIBERADO", "1"}},
         {{"LOTE", "000002"}, {"SILO", "1"}, {"SALDO_ATU", "100000"}, {"LIBERADO", "1"}, {"RESERVADO", "0"}},
         {{"LOTE", "000002"}, {"SILO", "2"}, {"SALDO_ATU", "50000"}, {"LIBERADO", "1"}, {"RESERVADO", "1"}},
         {{"LOTE", "000002"}, {"SILO", "3"}, {"SALDO_ATU", "7000"}, {"LIBERADO", "1"}},
         {{"LOTE", "000002"}, {"SILO", "4"}, {"SALDO_ATU", "8000"}, {"LIBERADO", "0"}}});
    // Both queued trucks point at silo 1; their plates join VEICULO, whose estimated loads lower
    // that silo's estimated balance.
    criaTabela(dir, "FILA",
               {{{"CODIGO", "1"}, {"PLACA", "AAA1111"}, {"COD_SILO", "1"}},
                {{"CODIGO", "2"}, {"PLACA", "BBB2222"}, {"COD_SILO", "1"}}});
    criaTabela(dir, "VEICULO",
               {{{"CODIGO", "00001"}, {"PLACA", "AAA1111"}, {"CARGA_EST", "30000"}},
                {{"CODIGO", "00002"}, {"PLACA", "BBB2222"}, {"CARGA_EST", "25000"}}});
}

// Records the keys that reach an object past the filters installed after it.
class GravaTeclas : public QObject {
public:
    QList<int> teclas;
    // Filters installed later run first, so a key recorded here has passed every filter installed
    // after this one; returning false lets it go on to the object.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) teclas << static_cast<QKeyEvent*>(e)->key();
        return false;
    }
};

}  // namespace

// Each slot is one test; a slot ending in _data supplies the rows for the slot of the same name.
class TestJanelas : public QObject {
    Q_OBJECT
private slots:
    void picker();
    void pickerEscEscolhe();
    void pickerFechaSemEscolher();
    void pickerVazio();
    void avisos_data();
    void avisos();
    void silo();
    void siloCancela();
    void siloVazio();
    void construcao();
    void teclas_data();
    void teclas();
    void teclasMovemEEditam_data();
    void teclasMovemEEditam();
    void registroSoEmEdicao();
    void registroPesquisaEDescricao();
    void registroValidaSaida();
    void parSimples();
};

// The full fixture; estado is 2 before any choice, the same value a window closed without choosing
// keeps.
void TestJanelas::picker() {
    Empresa e;
    QVERIFY(e.abre());
    TfrmPesquisaCliente w(*e.dm);
    QCOMPARE(w.windowTitle(), QString("Pesquisa de Clientes"));
    QCOMPARE(w.estado(), 2);
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    // Loads every row, not only the first slice, so the loop checks all clients.
    w.modelo()->carregaTudo();
    QStringList codigos;
    for (int r = 0; r < w.modelo()->rowCount(); ++r) {
        QVERIFY(w.modelo()->valor(r, "STATUS_CLI") != "I");  // inactive clients never listed
        codigos << w.modelo()->valor(r, "CODIGO_CLI");
    }
    QVERIFY(codigos.contains("   12"));
    QVERIFY(!codigos.contains("  100"));
    QCOMPARE(w.grade()->cabecalho()->celula(0)->placeholderText(),
             QString("Clique aqui para definir um filtro"));
    QCOMPARE(w.grade()->textoVazio(), QString("Nenhum Registro Encontrado"));
    QCOMPARE(w.grade()->palette().color(QPalette::AlternateBase), QColor(0xA6, 0xCA, 0xF0));
    // The code column is fixed at 62 pixels and column 5 is headed "C.E.P".
    QCOMPARE(w.grade()->columnWidth(0), 62);
    QCOMPARE(w.modelo()->headerData(5, Qt::Horizontal).toString(), QString("C.E.P"));
}

// Typing "34" in the code filter and pressing Esc chooses the matching row: estado 1 with that
// client's code and name.
void TestJanelas::pickerEscEscolhe() {
    Empresa e;
    QVERIFY(e.abre());
    TfrmPesquisaCliente w(*e.dm);
    bool focoNoFiltro = false;
    whenModal([&focoNoFiltro](QWidget* j) {
        // Focus is only reported for the active window, so the dialog is activated before waiting
        // on the filter cell.
        QApplication::setActiveWindow(j);
        // The code column's filter cell gets the focus once the window has set itself up.
        auto noFiltro = [] {
            QWidget* foco = QApplication::focusWidget();
            return foco && foco->objectName() == "filtro0";
        };
        QTRY_VERIFY_WITH_TIMEOUT(noFiltro(), 5000);
        // A failed QTRY inside the lambda only returns from the lambda, so the result is kept and
        // checked after exec returns.
        focoNoFiltro = noFiltro();
        QLineEdit* celula = qobject_cast<TfrmPesquisaCliente*>(j)->grade()->cabecalho()->celula(0);
        QTest::keyClicks(celula, "34");
        QTest::keyClick(celula, Qt::Key_Escape);
    });
    w.exec();
    QVERIFY(focoNoFiltro);
    QCOMPARE(w.estado(), 1);
    QCOMPARE(w.codigo(), QString("   34"));
    QCOMPARE(w.nome(), QString("MINERAÇÃO SÃO JOSÉ"));
}

// Closing with the Fechar button chooses nothing: estado stays 2 and the code is empty.
void TestJanelas::pickerFechaSemEscolher() {
    Empresa e;
    QVERIFY(e.abre());
    TfrmPesquisaCliente w(*e.dm);
    whenModal([](QWidget* j) { buttonCaptioned(j, "&Fechar")->click(); });
    w.exec();
    QCOMPARE(w.estado(), 2);
    QCOMPARE(w.codigo(), QString());
}

// A filter on column 1 that matches no row, then F11: estado becomes 1 yet code and name stay
// empty.
void TestJanelas::pickerVazio() {
    Empresa e;
    QVERIFY(e.abre());
    TfrmPesquisaCliente w(*e.dm);
    whenModal([](QWidget* j) {
        QApplication::setActiveWindow(j);
        QTRY_VERIFY_WITH_TIMEOUT(
            QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "filtro0", 5000);
        QLineEdit* celula = qobject_cast<TfrmPesquisaCliente*>(j)->grade()->cabecalho()->celula(1);
        QTest::keyClicks(celula, "zzz");
        QTest::keyClick(celula, Qt::Key_F11);
    });
    w.exec();
    QCOMPARE(w.estado(), 1);
    QCOMPARE(w.codigo(), QString());
    QCOMPARE(w.nome(), QString());
}

// The messages break lines with \r; the rows cover neither, each one, and both warnings, and in
// the last row the inactive message comes first.
void TestJanelas::avisos_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("conceito");
    QTest::addColumn<QStringList>("mensagens");
    const QString inativo = "Cliente Inativo!\rConfirme o Status no Cadastro de Clientes";
    const QString bloqueado = "Cliente Bloqueado!\rConfirme o Conceito no Cadastro de Clientes";
    QTest::newRow("ativo") << "   12"
                           << "A"
                           << "A" << QStringList{};
    QTest::newRow("inativo") << "   12"
                             << "I"
                             << "A" << QStringList{inativo};
    QTest::newRow("bloqueado") << "   12"
                               << "A"
                               << "5" << QStringList{bloqueado};
    QTest::newRow("os dois") << "   12"
                             << "I"
                             << "5" << QStringList{inativo, bloqueado};
}

void TestJanelas::avisos() {
    QFETCH(QString, codigo);
    QFETCH(QString, status);
    QFETCH(QString, conceito);
    QFETCH(QStringList, mensagens);
    // The empty fixture plus a single client, so each row's status and concept are the only ones
    // seen.
    Empresa e(false);
    criaTabela(e.dados, "CLIENTES",
               {{{"CODIGO_CLI", codigo.toStdString()},
                 {"STATUS_CLI", status.toStdString()},
                 {"CONCEITO", conceito.toStdString()}}});
    QVERIFY(e.abre());
    // The lookup takes the number 12 and finds the right-justified code "   12"; inactive means
    // status "I", blocked means concept "5".
    QCOMPARE(avisoClienteInativo(*e.dm, 12), status.trimmed() == "I");
    QCOMPARE(avisoClienteBloqueado(*e.dm, 12), conceito.trimmed() == "5");
    QCOMPARE(e.dialogs.texts(), mensagens);
    // Codes 0 and 99 have no client and give no inactive warning.
    QVERIFY(!avisoClienteInativo(*e.dm, 0));
    QVERIFY(!avisoClienteInativo(*e.dm, 99));
}

void TestJanelas::silo() {
    Empresa e(false);
    criaSilos(e.dados);
    QVERIFY(e.abre());
    TfrmConsultaSilo w(*e.dm);
    QCOMPARE(w.windowTitle(), QString("Consultar Silo"));
    ModeloLista* m = w.modelo();
    QStringList titulos;
    for (int c = 0; c < m->columnCount(); ++c) titulos << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titulos, (QStringList{"Silo", "Descrição", "Saldo Atual", "Saldo Estimado", "Carregamentos",
                                   "Reservado"}));
    QCOMPARE(m->rowCount(), 4);  // kiln line, box line, silos 1 and 2
    // 150,000 is silo 1's 100,000 plus silo 2's 50,000; silo 3 (inactive box), silo 4 (balance not
    // released) and the older lot's 999 are left out.
    QCOMPARE(m->data(m->index(0, 0)).toString(), QString("Forno: 1 - FORNO A    Saldo Total: 150.000,00"));
    QCOMPARE(m->data(m->index(1, 0)).toString().trimmed(), QString("Box: BOX 1    Saldo Total: 150.000,00"));
    QCOMPARE(m->data(m->index(2, 0)).toString(), QString("SILO 1"));
    QCOMPARE(m->data(m->index(2, 2)).toString(), QString("100.000,00"));
    // Estimated balance: 100,000 − 30,000 − 25,000 for the two queued trucks = 45,000; column 4
    // counts those two loadings.
    QCOMPARE(m->data(m->index(2, 3)).toString(), QString("45.000,00"));
    QCOMPARE(m->data(m->index(2, 4)).toString(), QString("2"));
    // Only the reserved silo 2 is marked, in bold white on red.
    QVERIFY(!m->data(m->index(2, 0), Qt::BackgroundRole).isValid());
    QCOMPARE(m->data(m->index(3, 5)).toString(), QString("RESERVADO"));
    QCOMPARE(m->data(m->index(3, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(m->data(m->index(3, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    QVERIFY(m->data(m->index(3, 0), Qt::FontRole).value<QFont>().bold());
    // The first selected row is 2, the first silo, not a kiln or box heading.
    QCOMPARE(w.grade()->linhaAtual(), 2);
    whenModal([](QWidget* j) {
        auto* janela = qobject_cast<TfrmConsultaSilo*>(j);
        // Row 3 is silo 2; Return on the grid chooses it and fills code, kiln, box and silo.
        janela->grade()->vaiParaLinha(3);
        janela->grade()->setFocus();
        QTest::keyClick(janela->grade(), Qt::Key_Return);
    });
    w.exec();
    QCOMPARE(w.codSilo(), 2);
    QCOMPARE(w.forno(), QString("1 - FORNO A"));
    QCOMPARE(w.box(), QString("BOX 1"));
    QCOMPARE(w.silo(), QString("SILO 2"));
}

// Esc on the grid and the Cancelar button both leave codSilo at 0; a second window is used because
// the first one is already closed.
void TestJanelas::siloCancela() {
    Empresa e(false);
    criaSilos(e.dados);
    QVERIFY(e.abre());
    TfrmConsultaSilo w(*e.dm);
    whenModal(
        [](QWidget* j) { QTest::keyClick(qobject_cast<TfrmConsultaSilo*>(j)->grade(), Qt::Key_Escape); });
    w.exec();
    QCOMPARE(w.codSilo(), 0);
    TfrmConsultaSilo w2(*e.dm);
    whenModal([](QWidget* j) { buttonCaptioned(j, "Ca&ncelar")->click(); });
    w2.exec();
    QCOMPARE(w2.codSilo(), 0);
}

// With every lot balance deleted no silo qualifies, so not even kiln or box headings remain.
void TestJanelas::siloVazio() {
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery apaga(e.dm->AdsConnection1());
    QVERIFY(apaga.exec("DELETE FROM SILOTSAL"));
    TfrmConsultaSilo w(*e.dm);
    QCOMPARE(w.modelo()->rowCount(), 0);
    QCOMPARE(w.grade()->textoVazio(), QString("Nenhum Registro"));
}

// Each call lacks one required pointer (editor, query, initial editor) and returns null after one
// message; the record binding and the plain pair word their messages differently.
void TestJanelas::construcao() {
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    QLineEdit desc;
    QVERIFY(!TconfiguraPesquisasDB::clientes(e.contexto(), nullptr, &desc, &q));
    TDBEditPesquisa ed;
    QVERIFY(!TconfiguraPesquisasDB::clientes(e.contexto(), &ed, &desc, nullptr));
    QVERIFY(!TconfiguraPesquisas::clientes(e.contexto(), nullptr, nullptr, &q));
    QCOMPARE(e.dialogs.texts(), (QStringList{"A query e o Botão são informações obrigatorias!",
                                             "A query e o Botão são informações obrigatorias!",
                                             "A query e o Botão inicial são informações obrigatórias!"}));
}

// passa says whether the key reaches the editor: CLIENTES codes take digits but not letters, ITEM
// takes letters, and the apostrophe is refused even in a pair.
void TestJanelas::teclas_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("parSimples");
    QTest::addColumn<bool>("passa");
    QTest::newRow("dígito") << "CLIENTES" << int(Qt::Key_7) << 0 << "7" << false << true;
    QTest::newRow("letra") << "CLIENTES" << int(Qt::Key_A) << 0 << "a" << false << false;
    QTest::newRow("aspas") << "CLIENTES" << int(Qt::Key_Apostrophe) << 0 << "'" << true << false;
    QTest::newRow("letra em ITEM") << "ITEM" << int(Qt::Key_A) << 0 << "a" << false << true;
    QTest::newRow("Enter") << "CLIENTES" << int(Qt::Key_Return) << 0 << "\r" << false << true;
    QTest::newRow("Esc") << "CLIENTES" << int(Qt::Key_Escape) << 0 << "\x1b" << false << true;
    QTest::newRow("Backspace") << "CLIENTES" << int(Qt::Key_Backspace) << 0 << "\b" << false << true;
    // Ctrl+V passes only for the plain pair, not for a record editor.
    QTest::newRow("Ctrl+V par") << "CLIENTES" << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16" << true
                                << true;
    QTest::newRow("Ctrl+V registro") << "CLIENTES" << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16"
                                     << false << false;
    QTest::newRow("seta") << "CLIENTES" << int(Qt::Key_Left) << 0 << "" << false << true;
    // Moving and editing keys pass, also with the texts X11 gives Tab and Delete.
    for (const bool par : {true, false}) {
        const char* p = par ? " par" : " registro";
        const int shift = int(Qt::ShiftModifier);
        QTest::addRow("Tab%s", p) << "CLIENTES" << int(Qt::Key_Tab) << 0 << "\t" << par << true;
        QTest::addRow("Backtab%s", p) << "CLIENTES" << int(Qt::Key_Backtab) << shift << "\t" << par << true;
        QTest::addRow("Delete%s", p) << "CLIENTES" << int(Qt::Key_Delete) << 0 << "\x7f" << par << true;
        // Shift+Delete passes only in a pair, so passa is the pair flag itself.
        QTest::addRow("Shift+Delete%s", p)
            << "CLIENTES" << int(Qt::Key_Delete) << shift << "\x7f" << par << par;
        QTest::addRow("Home%s", p) << "CLIENTES" << int(Qt::Key_Home) << 0 << "" << par << true;
        QTest::addRow("End%s", p) << "CLIENTES" << int(Qt::Key_End) << 0 << "" << par << true;
        QTest::addRow("Right%s", p) << "CLIENTES" << int(Qt::Key_Right) << 0 << "" << par << true;
        QTest::addRow("Up%s", p) << "CLIENTES" << int(Qt::Key_Up) << 0 << "" << par << true;
        QTest::addRow("Down%s", p) << "CLIENTES" << int(Qt::Key_Down) << 0 << "" << par << true;
    }
}

// Each key is pressed on a code editor bound to a search, as the window system delivers it: passing
// means it reaches the editor past the binding's filter.
void TestJanelas::teclas() {
    QFETCH(QString, tabela);
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, texto);
    QFETCH(bool, parSimples);
    QFETCH(bool, passa);
    QKeyEvent ev(QEvent::KeyPress, tecla, Qt::KeyboardModifiers(modificadores), texto);
    QCOMPARE(teclaAceitaPesquisa(tabela, ev, parSimples), passa);

    ContextoPesquisa ctx;  // no operator: leaving the field validates nothing
    QSqlQuery q;
    TEditPesquisa ini, fim;
    TDBEditPesquisa registro;
    QLineEdit descricao;
    // A pair binds an initial and a final editor; a record binding pairs a record editor with a
    // description field.
    TEditPesquisa* editor = parSimples ? &ini : &registro;
    GravaTeclas chegou;
    // Installed before the binding so that the binding's filter, installed later, runs first and
    // only passed keys get recorded.
    editor->installEventFilter(&chegou);
    const bool item = tabela == QLatin1String("ITEM");
    // ITEM is bound as products with the size 5, everything else as clients.
    if (parSimples)
        QVERIFY(item ? TconfiguraPesquisas::produtos(ctx, &ini, &fim, &q, 5)
                     : TconfiguraPesquisas::clientes(ctx, &ini, &fim, &q));
    else
        QVERIFY(item ? TconfiguraPesquisasDB::produtos(ctx, &registro, &descricao, &q, 5)
                     : TconfiguraPesquisasDB::clientes(ctx, &registro, &descricao, &q));
    QTest::sendKeyEvent(QTest::Press, editor, Qt::Key(tecla), texto, Qt::KeyboardModifiers(modificadores));
    // contains rather than equality because presses of the modifier keys are recorded as well.
    QCOMPARE(chegou.teclas.contains(tecla), passa);  // after the modifier keys' own presses
}

void TestJanelas::teclasMovemEEditam_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("depois");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("foco");
    // "123" with the caret after the 1.
    QTest::newRow("dígito") << int(Qt::Key_7) << 0 << "7"
                            << "1723" << 2 << "ini";
    QTest::newRow("letra recusada") << int(Qt::Key_A) << 0 << "a"
                                    << "123" << 1 << "ini";
    // Tab moves focus on to the final editor and Backtab back to "antes", with the text untouched.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "\t"
                         << "123" << 1 << "fim";
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "\t"
                             << "123" << 1 << "antes";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "\x7f"
                            << "13" << 1 << "ini";
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b"
                               << "23" << 0 << "ini";
    QTest::newRow("Left") << int(Qt::Key_Left) << 0 << ""
                          << "123" << 0 << "ini";
    QTest::newRow("Right") << int(Qt::Key_Right) << 0 << ""
                           << "123" << 2 << "ini";
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << ""
                          << "123" << 0 << "ini";
    QTest::newRow("End") << int(Qt::Key_End) << 0 << ""
                         << "123" << 3 << "ini";
}

// The same keys in a window: Tab leaves the field, Delete erases, the caret moves.
void TestJanelas::teclasMovemEEditam() {
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, texto);
    QFETCH(QString, depois);
    QFETCH(int, cursor);
    QFETCH(QString, foco);
    ContextoPesquisa ctx;
    QSqlQuery q;
    QWidget janela;
    auto* antes = new QLineEdit(&janela);
    auto* ini = new TEditPesquisa(&janela);
    auto* fim = new TEditPesquisa(&janela);
    antes->setObjectName("antes");
    ini->setObjectName("ini");
    fim->setObjectName("fim");
    // The widgets are created in the order antes, ini, fim, so the focus chain runs in that order.
    auto* layout = new QVBoxLayout(&janela);
    for (QWidget* w : {static_cast<QWidget*>(antes), static_cast<QWidget*>(ini), static_cast<QWidget*>(fim)})
        layout->addWidget(w);
    QVERIFY(TconfiguraPesquisas::clientes(ctx, ini, fim, &q));
    janela.show();
    // Focus can only be set once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    ini->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), ini);
    ini->setText("123");
    ini->setCursorPosition(1);
    QTest::sendKeyEvent(QTest::Click, ini, Qt::Key(tecla), texto, Qt::KeyboardModifiers(modificadores));
    QCOMPARE(ini->text(), depois);
    QCOMPARE(ini->cursorPosition(), cursor);
    // Polled because the focus change can arrive after the key event has returned.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), foco);
}

// The vehicle table is open but not being edited, so the editor is read-only and the description
// is grey, read-only and unfocusable.
void TestJanelas::registroSoEmEdicao() {
    Empresa e;
    QVERIFY(e.abre());
    QVERIFY(e.dm->tbVeiculo.open());
    QSqlQuery q(e.dm->AdsConnection1());
    TDBEditPesquisa ed;
    QLineEdit desc;
    ed.setCampo(&e.dm->tbVeiculo, "COD_CLI");
    auto* b = TconfiguraPesquisasDB::clientes(e.contexto(), &ed, &desc, &q);
    QVERIFY(b);
    QVERIFY(ed.isReadOnly());
    QVERIFY(desc.isReadOnly());
    QCOMPARE(desc.focusPolicy(), Qt::NoFocus);
    QCOMPARE(desc.palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    bool abriu = false;
    const auto paraDeEsperar = whenModal([&abriu](QWidget* w) {
        abriu = true;
        qobject_cast<QDialog*>(w)->reject();
    });
    b->btnPesquisaClick();  // only browsing: nothing happens (a window would be modal, so shown by now)
    // Stops the watcher so it cannot catch a dialog from a later test.
    paraDeEsperar();
    QVERIFY(!abriu);
}

void TestJanelas::registroPesquisaEDescricao() {
    Empresa e;
    QVERIFY(e.abre());
    QVERIFY(e.dm->tbVeiculo.open());
    // Appending puts the table into editing, which makes the editor writable.
    QVERIFY(e.dm->tbVeiculo.append());
    QSqlQuery q(e.dm->AdsConnection1());
    TDBEditPesquisa ed;
    QLineEdit desc;
    ed.setCampo(&e.dm->tbVeiculo, "COD_CLI");
    auto* b = TconfiguraPesquisasDB::clientes(e.contexto(), &ed, &desc, &q);
    QVERIFY(!ed.isReadOnly());
    whenModal([](QWidget* w) {
        QCOMPARE(w->windowTitle(), QString("Pesquisa de Clientes"));
        esperaMontagem(qobject_cast<TfrmPesquisaGeral*>(w), 2);
        QTest::keyClicks(qobject_cast<TfrmPesquisaGeral*>(w)->grade()->cabecalho()->celula(2), "acme");
        qobject_cast<TfrmPesquisaGeral*>(w)->confirma();
    });
    // F8 opens the client search; the callback filters names by "acme" and confirms, which writes
    // "   12" to the field and fills the description.
    QTest::keyClick(&ed, Qt::Key_F8);
    QCOMPARE(e.dm->tbVeiculo.text("COD_CLI"), QString("   12"));
    QCOMPARE(desc.text(), QString("ACME CALCÁRIO LTDA"));
    // Writing an empty value clears the description as well.
    ed.gravaValor({});
    QCOMPARE(desc.text(), QString());
    // A description field that does not exist: the error names the data directory, the text stays.
    desc.setText("antes");
    // Writing code 34 replaces "antes" with that client's name.
    ed.gravaValor("   34");
    QCOMPARE(desc.text(), QString("MINERAÇÃO SÃO JOSÉ"));
    Q_UNUSED(b);
    TDBEditPesquisa ed2;
    ed2.setCampo(&e.dm->tbVeiculo, "COD_CLI");
    QLineEdit desc2;
    // A description field that does not exist: the description keeps "antes" and the error message
    // starts with the data directory.
    TconfiguraPesquisasDB::cria(e.contexto(), &ed2, &desc2, &q,
                                {"CLIENTES", " CODIGO_CLI ", " Cliente ", "NAO_EXISTE", 5, u'P'});
    desc2.setText("antes");
    ed2.gravaValor("   12");
    QCOMPARE(desc2.text(), QString("antes"));
    QVERIFY(e.dialogs.texts().last().startsWith(
        QString("Erro ao Mostrar os dados do detalhe \r\rDiretório BD : \"%1\"\r").arg(e.dados)));
    TDBEditPesquisa ed3;
    ed3.setCampo(&e.dm->tbVeiculo, "COD_CLI");
    QLineEdit desc3;
    // An empty description field is reported with its own message.
    TconfiguraPesquisasDB::cria(e.contexto(), &ed3, &desc3, &q,
                                {"CLIENTES", " CODIGO_CLI ", " Cliente ", "", 5, u'P'});
    QCOMPARE(e.dialogs.texts().last(),
             QString("Campo da Descrição não informado entre em contato com o desenvolvedor!"));
    // Discards the appended vehicle record.
    QVERIFY(e.dm->tbVeiculo.cancel());
}

void TestJanelas::registroValidaSaida() {
    Empresa e;
    QVERIFY(e.abre());
    QVERIFY(e.dm->tbVeiculo.open());
    QVERIFY(e.dm->tbVeiculo.append());
    QSqlQuery q(e.dm->AdsConnection1());
    TDBEditPesquisa ed;
    QLineEdit desc;
    ed.setCampo(&e.dm->tbVeiculo, "TRANSP");
    auto* b = TconfiguraPesquisasDB::transportadores(e.contexto(), &ed, &desc, &q);
    ed.setText("2");
    // setText does not emit textEdited, so the user edit is signalled by hand.
    emit ed.textEdited("2");
    // "2" is accepted and padded to "00002", and the carrier's name fills the description.
    QVERIFY(b->validaSaida());
    QCOMPARE(e.dm->tbVeiculo.text("TRANSP"), QString("00002"));
    QCOMPARE(desc.text(), QString("TRANSLOG"));
    ed.setText("9");
    emit ed.textEdited("9");
    // "9" has no carrier: the exit is refused, the field is cleared and a message is shown.
    QVERIFY(!b->validaSaida());
    QCOMPARE(e.dm->tbVeiculo.text("TRANSP"), QString());
    QCOMPARE(e.dialogs.texts().last(), QString("Código do Transportador(a) não cadastrado no sistema!"));
    QVERIFY(e.dm->tbVeiculo.cancel());
}

// Searching from the final editor with "%cinco" in the name column puts client 5's code, "    5",
// into that editor.
void TestJanelas::parSimples() {
    Empresa e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    TEditPesquisa ini, fim;
    auto* b = TconfiguraPesquisas::clientes(e.contexto(), &ini, &fim, &q);
    QVERIFY(b);
    whenModal([](QWidget* w) {
        esperaMontagem(qobject_cast<TfrmPesquisaGeral*>(w), 2);
        QTest::keyClicks(qobject_cast<TfrmPesquisaGeral*>(w)->grade()->cabecalho()->celula(2), "%cinco");
        qobject_cast<TfrmPesquisaGeral*>(w)->confirma();
    });
    b->btnPesquisaClick(&fim);
    QCOMPARE(fim.text(), QString("    5"));
    ini.setText("12");
    // Leaving the initial editor pads "12" to "   12", and the final editor also becomes "   12".
    QVERIFY(b->validaSaida(&ini));
    QCOMPARE(ini.text(), QString("   12"));
    QCOMPARE(fim.text(), QString("   12"));
    fim.setText("123456");
    // Six characters are refused with the message that the code must have 5 digits.
    QVERIFY(!b->validaSaida(&fim));
    QCOMPARE(e.dialogs.texts().last(), QString("O código informado deve conter 5 dígitos!"));
}

// Creates the application object and runs every test slot.
QTEST_MAIN(TestJanelas)
#include "test_janelas.moc"
