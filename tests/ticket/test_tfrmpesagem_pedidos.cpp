// The orders tab, "Gerar Nota" and the query tab of the ticket window, driven through keys offscreen on the
// fixture company with the ERP launcher replaced by a recording double: a product taken from an order line,
// a client without orders, the searches with their masks, a found ticket shown in the form by Enter and by
// a double click, and Delete kept away from a ticket with a receivable.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "scale/dispositivosbalanca.h"
#include "tests/support/empresateste.h"
#include "ticket/abaconsulta.h"
#include "ticket/abapedidos.h"
#include "ticket/acoesjanela.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"
#include "workflow/janelapesagem.h"
#include "xbase/table.hpp"

using namespace qx;

namespace {

// Two loading tickets of today for client 34, a stored one and a pending one (the newest).
void acrescentaCargas(const QString& dados) {
    // PESAGEM is opened together with its three .cdx files, so the rows below are added with those
    // index files open.
    xbase::OpenOptions o;
    for (const char* b : {"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx"})
        o.indexes.push_back(QDir(dados).filePath(QLatin1String(b)).toStdString());
    auto t = xbase::Table::open(QDir(dados).filePath(QStringLiteral("PESAGEM.dbf")).toStdString(), o);
    // Both tickets have the same plate and client 34: 000012 is stored ("A") and 000013 is pending
    // ("P"). 000013 is the newest, and the gerarNota rows count their "Anterior" steps from it.
    const std::pair<const char*, const char*> tickets[] = {{"000012", "A"}, {"000013", "P"}};
    for (const auto& [codigo, status] : tickets)
        company::putRow(*t, company::Row{{{"CODIGO", codigo},
                                          {"DATA", company::kToday},
                                          {"HORAINI", "09:30:00"},
                                          {"PLACA", "ABC-1234"},
                                          {"COD_CLI", "   34"},
                                          {"TIPCARGA", "Carga"},
                                          {"STATUS", status},
                                          {"PESO_BRUTO", "40000"},
                                          {"TARA", "15000"},
                                          {"PESO_LIQUI", "25000"}}});
    // The rows are committed before Janela calls e.abre(), so the module opens the folder with
    // them in place.
    t->commit();
    // An order of client 34 whose only product is not in ITEM.
    auto orc = xbase::Table::open(QDir(dados).filePath(QStringLiteral("SIESTORC.dbf")).toStdString());
    // An order of client 34 whose product "  999" sits in slot 1 with a balance of 3.
    // produtoForaDoItem expects it as grid row 1, out of two rows.
    company::putRow(*orc, company::Row{{{"CODIGO_ORC", "000013"},
                                        {"CLIENTE", "   34"},
                                        {"TIPO_ORC", "C"},
                                        {"PROD_01", "  999"},
                                        {"SALDO_01", "3"}}});
    orc->commit();
}

// frm is declared last, so it is destroyed first: the window goes before the module and the
// devices it was built on.
struct Janela {
    DispositivosBalanca disp;
    EmpresaTeste e;
    // The window and the data module share this one double, so every message lands in the same
    // record.
    ScriptedDialogs& dialogs = e.dialogs;
    QStringList chamadasErp;
    std::unique_ptr<TfrmPesagem> frm;

    // balancaNF sets the module's BalancaNF before the window is built; gerarNota uses it, with
    // btnGeraNota visible.
    explicit Janela(bool balancaNF = false) {
        // The extra rows must be written before e.abre() opens the folder.
        acrescentaCargas(e.dados);
        if (!e.abre()) qFatal("data module");
        e.dm->setUsuarioLogado(QStringLiteral("ADMIN"));
        e.dm->FilaPesagem = false;
        e.dm->BalancaNF = balancaNF;
        OpcoesPesagem o;
        // The launcher double records each call as its five arguments joined by '|', with the flag
        // written as "1" or "0". It always answers true. For example, the invoice of ticket 000012
        // gives "643|0|Nota Fiscal| 1 | 000012 ".
        o.erp = [this](const QString& opcao, bool flag, const QString& descricao, const QString& e1,
                       const QString& e2) {
            chamadasErp << QStringList{opcao, flag ? "1" : "0", descricao, e1, e2}.join(QLatin1Char('|'));
            return true;
        };
        frm = std::make_unique<TfrmPesagem>(*e.dm, disp, dialogs, nullptr, o);
        frm->show();
        // qFatal is used instead of QVERIFY because a constructor cannot return from the test. The
        // window must be active because tecla sends keys to the focus widget.
        if (!QTest::qWaitForWindowActive(frm.get())) qFatal("window not active");
    }
    ~Janela() {
        // If a ticket is still being edited, this Yes answers the close question.
        dialogs.answers.push_back(BtnYes);  // close while editing
        frm->close();
    }
    Ui::TfrmPesagem& ui() { return frm->ui(); }
    AbaConsulta& consulta() { return *frm->abaConsulta(); }
    // A key to the control that has the focus (the window sees it first, as the operator's would be).
    void tecla(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }
    QStringList linhasGrade() {
        QStringList out;
        auto& m = consulta().modelo();
        // The ticket numbers in the model's row order, as the searches compare them.
        for (int i = 0; i < m.rowCount(); ++i) out << m.ticket(i);
        return out;
    }
    // The query tab through F3 and F5, a filter chosen with the arrow keys, the period and the value typed.
    void pesquisa(const QString& ini, const QString& fim, int filtro, const QString& valor) {
        tecla(Qt::Key_F3);
        QTRY_VERIFY(consulta().dataIni()->hasFocus());
        // Each date field is emptied first: Home, Shift+End, then Backspace select and erase its
        // whole text. The digits are then typed into the mask.
        for (QLineEdit* d : {consulta().dataIni(), consulta().dataFim()}) {
            d->setFocus();
            QTest::keyClick(d, Qt::Key_Home);
            QTest::keyClick(d, Qt::Key_End, Qt::ShiftModifier);
            QTest::keyClick(d, Qt::Key_Backspace);
            QTest::keyClicks(d, d == consulta().dataIni() ? ini : fim);
        }
        tecla(Qt::Key_F5);
        QTRY_VERIFY(consulta().filtro()->hasFocus());
        while (consulta().filtro()->currentIndex() > filtro) tecla(Qt::Key_Up);
        while (consulta().filtro()->currentIndex() < filtro) tecla(Qt::Key_Down);
        tecla(Qt::Key_Return);  // from the selector to the value
        QTRY_VERIFY(consulta().valor()->hasFocus());
        QTest::keyClicks(consulta().valor(), valor);
        tecla(Qt::Key_Return);  // Enter-as-Tab to "Pesquisar"
        QTRY_VERIFY(consulta().botaoPesquisa()->hasFocus());
        // Return on the focused "Pesquisar" button runs the search.
        tecla(Qt::Key_Return);
    }
};

}  // namespace

class TestTfrmPesagemPedidos : public QObject {
    Q_OBJECT
private slots:
    void produtoTomadoDoPedido_data() {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<int>("linha");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("descricao");
        // Client 12's order fills two grid rows: row 0 gives product 1, and row 1 gives product 2.
        QTest::newRow("slot 1") << "   12" << 0 << "    1"
                                << "CAL VIRGEM MOÍDA";
        QTest::newRow("slot 2") << "   12" << 1 << "    2"
                                << "CALCÁRIO DOLOMÍTICO";
    }
    void produtoTomadoDoPedido() {
        QFETCH(QString, cliente);
        QFETCH(int, linha);
        QFETCH(QString, produto);
        QFETCH(QString, descricao);
        Janela j;
        // Before Incluir, the orders tab is hidden, so F4 leaves the page on tsPesagem.
        j.tecla(Qt::Key_F4);  // hidden while no ticket is edited
        QCOMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsPesagem);
        j.frm->btnIncluirClick();
        j.ui().edtCliente->setText(cliente);
        QVERIFY(j.ui().pgcPesagem->isTabVisible(j.ui().pgcPesagem->indexOf(j.ui().tsPedidos)));
        j.tecla(Qt::Key_F4);
        QTRY_COMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsPedidos);
        QTableView* g = j.frm->abaPedidos()->grade();
        QCOMPARE(g->model()->rowCount(), 2);
        // Column 5 of row 0 shows "150,50", with a comma as the decimal mark.
        QCOMPARE(g->model()->index(0, 5).data().toString(), QStringLiteral("150,50"));
        g->setFocus();
        // Down moves the current row linha times, then Return takes that row into the form.
        for (int i = 0; i < linha; ++i) QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Return);
        QTRY_COMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsPesagem);
        QCOMPARE(j.ui().edtProduto->text(), produto);
        QCOMPARE(j.ui().edtDescricaoProduto->text(), descricao);
        QTRY_VERIFY(j.ui().edtProduto->hasFocus());
    }

    // The code is taken, the description stays empty, and leaving the product editor reports it.
    void produtoForaDoItem() {
        Janela j;
        // The tester checks that the orders model keeps the item-model rules while the tab fills
        // and is used.
        QAbstractItemModelTester tester(&j.frm->abaPedidos()->modelo(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        j.frm->btnIncluirClick();
        j.ui().edtCliente->setText(QStringLiteral("   34"));
        j.tecla(Qt::Key_F4);
        QTRY_COMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsPedidos);
        QTableView* g = j.frm->abaPedidos()->grade();
        QCOMPARE(g->model()->rowCount(), 2);
        QCOMPARE(g->model()->index(1, 3).data().toString(), QStringLiteral("  999"));
        g->setFocus();
        const QPoint ponto = g->visualRect(g->model()->index(1, 0)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);  // the press a double click follows
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
        QTRY_COMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsPesagem);
        QCOMPARE(j.ui().edtProduto->text(), QStringLiteral("  999"));
        QCOMPARE(j.ui().edtDescricaoProduto->text(), QString());
        QTRY_VERIFY(j.ui().edtProduto->hasFocus());
        j.dialogs.shown.clear();
        QTest::keyClick(j.ui().edtProduto, Qt::Key_Tab);
        // Tab leaves edtProduto, which looks up "  999" and raises "Produto não encontrado!". The
        // check is retried because this follows the focus change.
        QTRY_VERIFY(j.dialogs.texts().contains(QStringLiteral("Produto não encontrado!")));
    }

    void clienteSemPedidos() {
        Janela j;
        j.frm->btnIncluirClick();
        j.ui().edtCliente->setText(QStringLiteral("    5"));
        j.tecla(Qt::Key_F4);
        QTRY_COMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsPedidos);
        // Client 5 has no orders: the grid is empty and the empty-result notice is shown.
        QCOMPARE(j.frm->abaPedidos()->grade()->model()->rowCount(), 0);
        QVERIFY(j.frm->abaPedidos()->avisoVazio()->isVisible());
        QCOMPARE(j.frm->abaPedidos()->avisoVazio()->text(), QStringLiteral("Nenhum registro encontrado"));
    }

    void gerarNota_data() {
        QTest::addColumn<int>("voltas");  // "Anterior" from the newest ticket
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<bool>("editando");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<QStringList>("chamadas");
        QTest::newRow("pendente: nada") << 0 << "000013" << false << QStringList{} << QStringList{};
        // The stored load 000012 reaches the launcher once, with no message.
        QTest::newRow("carga gravada") << 1 << "000012" << false << QStringList{}
                                       << QStringList{QStringLiteral("643|0|Nota Fiscal| 1 | 000012 ")};
        QTest::newRow("em edição") << 1 << "000012" << true << QStringList{kMsgGraveAntesNota}
                                   << QStringList{};
        // Two steps back from 000013 reach 000008, an unloading ticket, which is refused with
        // kMsgSoNotaCarga and no call.
        QTest::newRow("descarga") << 2 << "000008" << false << QStringList{kMsgSoNotaCarga} << QStringList{};
    }
    void gerarNota() {
        QFETCH(int, voltas);
        QFETCH(QString, ticket);
        QFETCH(bool, editando);
        QFETCH(QStringList, mensagens);
        QFETCH(QStringList, chamadas);
        // Janela(true) sets BalancaNF; under it, btnGeraNota is visible.
        Janela j(true);
        QVERIFY(j.ui().btnGeraNota->isVisible());
        for (int i = 0; i < voltas; ++i) j.frm->btnAnteriorClick();
        QCOMPARE(j.ui().edtNumeroTicket->text(), ticket);
        // btnAlterarClick puts the shown ticket in editing, so the command is refused with
        // kMsgGraveAntesNota.
        if (editando) j.frm->btnAlterarClick();
        j.dialogs.shown.clear();
        j.frm->btnGeraNotaClick();
        // Both lists are joined into one string, so a mismatch prints all the messages at once.
        QCOMPARE(j.dialogs.texts().join("; "), mensagens.join("; "));
        QCOMPARE(j.chamadasErp, chamadas);
    }

    // The save's invoice moment reaches the launcher with the stored ticket's number.
    void notaDaGravacao() {
        Janela j(true);
        // Called directly with the number of a stored ticket: the launcher gets the same string as
        // the button sends, and no dialog appears.
        j.frm->acoesJanela().geraNota(QStringLiteral("000012"));
        QCOMPARE(j.chamadasErp, QStringList{QStringLiteral("643|0|Nota Fiscal| 1 | 000012 ")});
        QCOMPARE(j.dialogs.texts(), QStringList());
    }

    void pesquisaPorFiltro_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<int>("filtro");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("valor");  // what the mask let through
        QTest::addColumn<QStringList>("achados");
        // The mask drops the letter, so "1x2" searches client 12 and finds 000004 and 000001.
        QTest::newRow("cliente, letra recusada") << "01022024"
                                                 << "15032024" << 1 << "1x2"
                                                 << "12" << QStringList{"000004", "000001"};
        QTest::newRow("fornecedor") << "01022024"
                                    << "15032024" << 2 << "7"
                                    << "7" << QStringList{"000011", "000010", "000002"};
        // The quote and the percent sign are refused, so "PED'RO%" searches PEDRO.
        QTest::newRow("motorista, aspas recusadas") << "01012024"
                                                    << "15032024" << 3 << "PED'RO%"
                                                    << "PEDRO" << QStringList{"000002"};
        QTest::newRow("ticket fora do período") << "01032024"
                                                << "15032024" << 4 << "1"
                                                << "1" << QStringList{"000001"};
        // Typed in lowercase without a dash, the plate comes out as ABC-1234 and finds the two
        // tickets added by acrescentaCargas.
        QTest::newRow("placa, traço e maiúsculas pela máscara")
            << "01022024"
            << "15032024" << 0 << "abc1234"
            << "ABC-1234" << QStringList{"000013", "000012"};
        QTest::newRow("placa sem achados") << "01022024"
                                           << "15032024" << 0 << "xyz9876"
                                           << "XYZ-9876" << QStringList{};
    }
    void pesquisaPorFiltro() {
        QFETCH(QString, ini);
        QFETCH(QString, fim);
        QFETCH(int, filtro);
        QFETCH(QString, digitado);
        QFETCH(QString, valor);
        QFETCH(QStringList, achados);
        Janela j;
        QAbstractItemModelTester tester(&j.consulta().modelo(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        j.pesquisa(ini, fim, filtro, digitado);
        // The value field holds what the mask kept. It is compared uppercased.
        QCOMPARE(j.consulta().valor()->text().toUpper(), valor);
        QTRY_COMPARE(j.linhasGrade(), achados);
        // The empty-result notice is shown exactly when nothing is found.
        QCOMPARE(j.consulta().avisoVazio()->isVisible(), achados.isEmpty());
        // None of these searches raises a dialog.
        QCOMPARE(j.dialogs.texts(), QStringList());
    }

    // The query tab opens with a period ending 15/03/2024 and the filter on "Placa". The test
    // picks the next filter and types 34; moving the combo again then empties the value field.
    void filtroNovoLimpaValor() {
        Janela j;
        j.tecla(Qt::Key_F3);
        QTRY_VERIFY(j.consulta().dataIni()->hasFocus());
        QCOMPARE(j.consulta().dataIni()->text(), QStringLiteral("14/02/2024"));
        QCOMPARE(j.consulta().dataFim()->text(), QStringLiteral("15/03/2024"));
        QCOMPARE(j.consulta().filtro()->currentText(), QStringLiteral("Placa"));
        j.tecla(Qt::Key_F5);
        QTRY_VERIFY(j.consulta().filtro()->hasFocus());
        j.tecla(Qt::Key_Down);
        j.tecla(Qt::Key_Return);
        QTest::keyClicks(j.consulta().valor(), QStringLiteral("34"));
        QCOMPARE(j.consulta().valor()->text(), QStringLiteral("34"));
        j.consulta().filtro()->setFocus();
        j.tecla(Qt::Key_Down);
        QCOMPARE(j.consulta().valor()->text(), QString());
    }

    void periodoInvertido() {
        Janela j;
        // A start date after the end date is refused with kMsgPeriodoInvertido.
        j.pesquisa(QStringLiteral("15032024"), QStringLiteral("01032024"), 0, {});
        QCOMPARE(j.dialogs.texts(), QStringList{kMsgPeriodoInvertido});
    }

    // Enter on a found row shows it in the form with the scale disconnected; a double click goes to the
    // first tab with the clicked ticket.
    void ticketAchadoNoFormulario() {
        Janela j;
        j.pesquisa(QStringLiteral("01022024"), QStringLiteral("15032024"), 1, QStringLiteral("12"));
        QTRY_COMPARE(j.linhasGrade(), (QStringList{"000004", "000001"}));
        QTableView* g = j.consulta().grade();
        g->setFocus();
        // Down then Return shows the second found row, 000001, in the form, while the query tab
        // stays current.
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000001"));
        QCOMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsConsulta);

        const QModelIndex primeira = g->model()->index(0, 0);
        const QPoint ponto = g->visualRect(primeira).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);  // the press a double click follows
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
        QTRY_COMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsPesagem);
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000004"));
        // The navigation walks the found tickets.
        j.frm->btnAnteriorClick();
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000001"));
    }

    void excluirGuardado_data() {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QStringList>("mensagens");
        QTest::newRow("título de Ticket") << "3" << QStringList{};
        QTest::newRow("nota fiscal") << "6" << QStringList{};
        QTest::newRow("livre: a confirmação do Excluir") << "2" << QStringList{kMsgConfirmaExcluir};
    }
    // Searches one ticket by number with both dates erased, then presses Delete with No queued.
    // Tickets 3 and 6 raise no question, ticket 2 asks kMsgConfirmaExcluir, and in every case the
    // row stays.
    void excluirGuardado() {
        QFETCH(QString, ticket);
        QFETCH(QStringList, mensagens);
        Janela j;
        // Filter 4 is the ticket number, searched with both date fields left empty.
        j.pesquisa({}, {}, 4, ticket);
        QTRY_COMPARE(j.linhasGrade().size(), 1);
        QTableView* g = j.consulta().grade();
        g->setFocus();
        j.dialogs.answers.push_back(BtnNo);
        QTest::keyClick(g, Qt::Key_Delete);
        QCOMPARE(j.dialogs.texts(), mensagens);
        QCOMPARE(j.linhasGrade().size(), 1);
        // Drops any unused No, so the Yes pushed by ~Janela is the first answer to the close
        // question.
        j.dialogs.answers.clear();
    }
};

QTEST_MAIN(TestTfrmPesagemPedidos)
#include "test_tfrmpesagem_pedidos.moc"
