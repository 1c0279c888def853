// The ticket window driven through its keys and buttons on the fixture company: the bar when it opens,
// include and cancel, the number spent by a cancelled include, navigation over the 30-day view, "Alterar"
// and "Excluir" with their checks, the stored weighing type, the type lists and the receivable title.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <map>

#include "scale/dispositivosbalanca.h"
#include "search/listagrid.h"
#include "search/modelolista.h"
#include "search/tfrmpesquisageral.h"
#include "tests/support/empresateste.h"
#include "tests/support/modalhelper.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"
#include "xbase/table.hpp"

using namespace qx;

namespace {

// Changes fields of one stored ticket (or empties the table) with its three tag files kept current.
void mudaPesagem(const QString& dados, const QString& codigo,
                 const std::map<std::string, std::string>& campos, bool zera = false) {
    // Listing the three index files makes the edits below update them as well as the table itself.
    xbase::OpenOptions o;
    o.mode = xbase::OpenMode::Exclusive;
    for (const char* bag : {"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx"})
        o.indexes.push_back(QDir(dados).filePath(QLatin1String(bag)).toStdString());
    auto t = xbase::Table::open(QDir(dados).filePath(QStringLiteral("PESAGEM.DBF")).toStdString(), o);
    // zap empties every record, and codigo and campos are ignored.
    if (zera) {
        t->zap();
        return;
    }
    // Every record is scanned and each one whose CODIGO matches is edited, so a code that matches
    // nothing changes nothing and reports nothing.
    for (t->goTop(); !t->eof(); t->skip()) {
        if (QString::fromStdString(t->getText("CODIGO")) != codigo) continue;
        t->edit();
        for (const auto& [campo, valor] : campos) t->putText(campo, valor);
        t->post();
    }
}

// The enabled buttons of the bar, by name.
QStringList habilitados(TfrmPesagem& f) {
    // Only buttons inside the weighing tab are listed; hidden ones are skipped even when enabled.
    QStringList out;
    for (QPushButton* b : f.ui().tsPesagem->findChildren<QPushButton*>())
        if (b->isEnabled() && !b->isHidden()) out << b->objectName();
    // The case-sensitive sort puts "BtnExcluir" and "BtnCancelar" before the lower-case names,
    // which is the order the expected lists use.
    out.sort();
    return out;
}

// One company with its window, shown offscreen.
struct Janela {
    // frm is declared after e and disp, so it is destroyed first while the data module and devices
    // it refers to still exist.
    EmpresaTeste e;
    DispositivosBalanca disp;
    std::unique_ptr<TfrmPesagem> frm;

    // The optional hook runs after the data module opens and before the window is built, so the
    // flags it sets are already in place when the window is constructed; the result is false if
    // any step fails.
    bool abre(const std::function<void(TDM&)>& ajusta = {}) {
        if (!e.abre()) return false;
        if (ajusta) ajusta(*e.dm);
        frm = std::make_unique<TfrmPesagem>(*e.dm, disp, e.dialogs);
        frm->show();
        return QTest::qWaitForWindowExposed(frm.get());
    }
    Ui::TfrmPesagem& ui() { return frm->ui(); }
    // A key as the operator presses it: to the control with the focus, or the window.
    void tecla(Qt::Key k) {
        // With no focused widget, or one outside this window, the key goes to the window itself.
        QWidget* alvo = QApplication::focusWidget();
        QTest::keyClick(alvo && frm->isAncestorOf(alvo) ? alvo : frm.get(), k);
    }
    void clica(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

}  // namespace

class TestTfrmPesagemRegistro : public QObject {
    Q_OBJECT
private slots:
    // The window opens on the last ticket of the view with no next or last buttons, and without
    // Gravar or Cancelar.
    void abreNoUltimoDosTrintaDias() {
        Janela j;
        QVERIFY(j.abre());
        // The newest ticket by date, not the highest number.
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000008"));
        QCOMPARE(j.ui().edtData->text(), QStringLiteral("15/03/2024"));
        QCOMPARE(j.ui().edtNomeFornecedor->text(), QStringLiteral("FÉRTIL INSUMOS"));
        QCOMPARE(habilitados(*j.frm),
                 (QStringList{"BtnExcluir", "btnAlterar", "btnAnterior", "btnCheckList", "btnEnvioEmail",
                              "btnFechar", "btnImprimir", "btnIncluir", "btnPrimeiro", "btnVisualizar"}));
        QCOMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsPesagem);
        QVERIFY(j.ui().edtMotorista->isReadOnly());
        // The orders tab stays hidden under the fixture's settings.
        QVERIFY(!j.ui().pgcPesagem->isTabVisible(j.ui().pgcPesagem->indexOf(j.ui().tsPedidos)));
    }

    void tabelaVaziaSoIncluirEFechar() {
        Janela j;
        // The table is emptied before opening, so the window starts with no record at all.
        mudaPesagem(j.e.dados, {}, {}, true);
        QVERIFY(j.abre());
        QCOMPARE(habilitados(*j.frm), (QStringList{"btnFechar", "btnIncluir"}));
        QCOMPARE(j.ui().edtNumeroTicket->text(), QString());
    }

    // Insert takes 000012; the cancelled include still uses up that number, so the next include
    // gets 000013 instead of reusing it.
    void incluirECancelarGastaONumero() {
        Janela j;
        QVERIFY(j.abre());
        j.tecla(Qt::Key_Insert);
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000012"));
        QCOMPARE(habilitados(*j.frm), (QStringList{"BtnCancelar", "btnGravar"}));
        QVERIFY(j.frm->EmEdicao);
        QVERIFY(j.ui().edtPlaca->hasFocus());
        QVERIFY(!j.ui().pgcPesagem->isTabEnabled(j.ui().pgcPesagem->indexOf(j.ui().tsConsulta)));
        QCOMPARE(j.ui().edtMotorista->text(), QString());
        j.e.dialogs.answers.push_back(BtnYes);
        j.tecla(Qt::Key_Escape);
        // last() is used because texts() keeps every dialog shown so far.
        QCOMPARE(j.e.dialogs.texts().last(), QStringLiteral("Deseja realmente cancelar esta Operação?"));
        QVERIFY(!j.frm->EmEdicao);
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000008"));
        QVERIFY(j.ui().pgcPesagem->isTabEnabled(j.ui().pgcPesagem->indexOf(j.ui().tsConsulta)));
        j.clica(j.ui().btnIncluir);
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000013"));
    }

    // Answering No to the cancel question keeps the include, the number 000012 and everything
    // typed so far.
    void cancelarRespondidoNaoMantemTudo() {
        Janela j;
        QVERIFY(j.abre());
        j.clica(j.ui().btnIncluir);
        QTest::keyClicks(j.ui().edtMotorista, "MARIA");
        // The letter in "12x" is rejected as it is typed, leaving "12".
        QTest::keyClicks(j.ui().edtCliente, "12x");  // digits only
        j.e.dialogs.answers.push_back(BtnNo);
        j.clica(j.ui().BtnCancelar);
        QCOMPARE(j.ui().edtMotorista->text(), QStringLiteral("MARIA"));
        QCOMPARE(j.ui().edtCliente->text(), QStringLiteral("12"));
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000012"));
        QVERIFY(j.frm->EmEdicao);
        QVERIFY(j.ui().btnGravar->isEnabled());
    }

    // End reaches the save, which refuses a ticket without a plate and keeps it in edit.
    void gravarSemPlacaFicaEmEdicao() {
        Janela j;
        QVERIFY(j.abre());
        j.clica(j.ui().btnIncluir);
        // Nothing else is filled, so the plate is the first check the save fails on.
        j.tecla(Qt::Key_End);
        QCOMPARE(j.e.dialogs.texts(), QStringList{QStringLiteral("Favor informar a placa do veículo!")});
        QVERIFY(j.frm->EmEdicao);  // nothing stored, the ticket stays in edit
    }

    // The buttons are clicked in order; in the view the first ticket is 000002 and the last is
    // 000008, so moving back from the last reaches 000007.
    void navegacao_data() {
        QTest::addColumn<QStringList>("botoes");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QStringList>("navegacao");  // enabled navigation buttons afterwards
        QTest::newRow("first") << QStringList{"btnPrimeiro"} << "000002"
                               << QStringList{"btnProximo", "btnUltimo"};
        QTest::newRow("first, next") << QStringList{"btnPrimeiro", "btnProximo"} << "000003"
                                     << QStringList{"btnAnterior", "btnPrimeiro", "btnProximo", "btnUltimo"};
        QTest::newRow("previous from last")
            << QStringList{"btnAnterior"} << "000007"
            << QStringList{"btnAnterior", "btnPrimeiro", "btnProximo", "btnUltimo"};
        QTest::newRow("first, last") << QStringList{"btnPrimeiro", "btnUltimo"} << "000008"
                                     << QStringList{"btnAnterior", "btnPrimeiro"};
    }
    void navegacao() {
        QFETCH(QStringList, botoes);
        QFETCH(QString, ticket);
        QFETCH(QStringList, navegacao);
        Janela j;
        QVERIFY(j.abre());
        for (const QString& b : botoes) j.clica(j.frm->findChild<QPushButton*>(b));
        QCOMPARE(j.ui().edtNumeroTicket->text(), ticket);
        QStringList nav;
        // The filter keeps habilitados' sorted order, which the expected lists follow.
        for (const QString& b : habilitados(*j.frm))
            if (QStringList{"btnPrimeiro", "btnAnterior", "btnProximo", "btnUltimo"}.contains(b)) nav << b;
        QCOMPARE(nav, navegacao);
    }

    void statusVazioMostradoAtivo() {
        Janela j;
        QVERIFY(j.abre());
        j.clica(j.ui().btnAnterior);
        // A blank STATUS is shown as "Ativo".
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000007"));  // STATUS is blank
        QCOMPARE(j.ui().cboStatusPesagem->currentText(), QStringLiteral("Ativo"));
    }

    // "valor" is the combo item's data; with ControleSilo on, the silo field shows only for values
    // 0 and 2, and the empty text and the upper-case "MÉDIA" map to 1 just as "Descarga" does.
    void tipoGuardado_data() {
        QTest::addColumn<QString>("tipCarga");
        QTest::addColumn<int>("valor");
        QTest::addColumn<bool>("silo");
        QTest::newRow("Nota Fiscal (cut to the field)") << "Nota Fisca" << 0 << true;
        QTest::newRow("Livre") << "Livre" << 2 << true;
        QTest::newRow("Descarga") << "Descarga" << 1 << false;
        QTest::newRow("empty") << "" << 1 << false;
        QTest::newRow("MÉDIA") << "MÉDIA" << 1 << false;
    }
    void tipoGuardado() {
        QFETCH(QString, tipCarga);
        QFETCH(int, valor);
        QFETCH(bool, silo);
        Janela j;
        // The stored type is written before opening, so the window reads it when it loads ticket
        // 000008.
        mudaPesagem(j.e.dados, QStringLiteral("000008"), {{"TIPCARGA", tipCarga.toStdString()}});
        QVERIFY(j.abre([](TDM& dm) { dm.ControleSilo = true; }));
        QCOMPARE(j.ui().cbbComboBTPCarga->currentData().toInt(), valor);
        QCOMPARE(j.ui().edtSilo->isVisible(), silo);
        QCOMPARE(j.ui().lblSilo->isVisible(), silo);
    }

    void tiposPorBalancaNF_data() {
        QTest::addColumn<bool>("balancaNF");
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<bool>("geraNota");
        QTest::newRow("off") << false << QStringList{"Carga", "Descarga", "Livre"} << false;
        // BalancaNF switches the whole type list and shows the invoice button, and Incluir is 57
        // pixels wide instead of 60 when that button is present.
        QTest::newRow("on") << true << QStringList{"Nota Fiscal", "Média", "Ticket"} << true;
    }
    void tiposPorBalancaNF() {
        QFETCH(bool, balancaNF);
        QFETCH(QStringList, itens);
        QFETCH(bool, geraNota);
        Janela j;
        QVERIFY(j.abre([balancaNF](TDM& dm) { dm.BalancaNF = balancaNF; }));
        QStringList l;
        for (int i = 0; i < j.ui().cbbComboBTPCarga->count(); ++i) l << j.ui().cbbComboBTPCarga->itemText(i);
        QCOMPARE(l, itens);
        QCOMPARE(j.ui().btnGeraNota->isVisible(), geraNota);
        QCOMPARE(j.ui().btnIncluir->width(), geraNota ? 57 : 60);
    }

    // The plate can be edited only when the stored net weight is 0.
    void alterar_data() {
        QTest::addColumn<QString>("liquido");
        QTest::addColumn<bool>("placaEditavel");
        QTest::newRow("net above 0") << "31000" << false;
        QTest::newRow("net 0") << "0" << true;
    }
    void alterar() {
        QFETCH(QString, liquido);
        QFETCH(bool, placaEditavel);
        Janela j;
        mudaPesagem(j.e.dados, QStringLiteral("000008"), {{"PESO_LIQUI", liquido.toStdString()}});
        QVERIFY(j.abre());
        j.clica(j.ui().btnAlterar);
        QCOMPARE(j.frm->modo(), ModoPesagem::Alterando);
        QCOMPARE(!j.ui().edtPlaca->isReadOnly(), placaEditavel);
        QVERIFY(!j.ui().EvNumEdTara->isReadOnly());
        QVERIFY(!j.ui().edtData->isEnabled());
        // During an alteration the weighing mode is held at "Manual" and cannot be changed.
        QCOMPARE(j.ui().cbbComboBPesagem->currentText(), QStringLiteral("Manual"));
        QVERIFY(!j.ui().cbbComboBPesagem->isEnabled());
        QCOMPARE(habilitados(*j.frm), (QStringList{"BtnCancelar", "btnGravar"}));
    }

    // "Alterar" takes the weight road down; storing the altered ticket takes it up again.
    void alterarReconectaAoGravar() {
        Janela j;
        ScaleSettings s;
        s.PesagemAut = FormaPesagem::Socket;
        s.PortaSocket = 0;  // any free port
        j.disp.setSettings(s);
        // A plate is stored so the save in this test is not refused for a missing plate.
        mudaPesagem(j.e.dados, QStringLiteral("000008"), {{"PLACA", "ABC-1234"}});
        QVERIFY(j.abre());
        // With socket mode and port 0 the server is already running once the window opens.
        QVERIFY(j.disp.S_Server().ativo());
        j.clica(j.ui().btnAlterar);
        QCOMPARE(j.frm->modo(), ModoPesagem::Alterando);
        QVERIFY(!j.disp.S_Server().ativo());
        // The connection flag reads 0 while altering and -1 after the save restarts the server.
        QCOMPARE(j.frm->balanca().BalancaConectada, 0);
        j.clica(j.ui().btnGravar);
        QCOMPARE(j.frm->modo(), ModoPesagem::Navegando);
        QVERIFY(j.disp.S_Server().ativo());
        QCOMPARE(j.frm->balanca().BalancaConectada, -1);
        QCOMPARE(j.ui().cbbComboBPesagem->currentText(), QStringLiteral("Socket"));
    }

    void comNotaNaoAlteraNemExclui_data() {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("Alterar") << "btnAlterar" << kMsgAlterarComNota;
        QTest::newRow("Excluir") << "BtnExcluir" << kMsgExcluirComNota;
    }
    void comNotaNaoAlteraNemExclui() {
        QFETCH(QString, botao);
        QFETCH(QString, mensagem);
        Janela j;
        QVERIFY(j.abre());
        j.clica(j.ui().btnPrimeiro);
        j.clica(j.ui().btnProximo);
        j.clica(j.ui().btnProximo);
        // First, then next twice, lands on ticket 000006.
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000006"));  // invoiced
        j.clica(j.frm->findChild<QPushButton*>(botao));
        QCOMPARE(j.e.dialogs.texts(), QStringList{mensagem});
        // The refusal leaves the window navigating on the same ticket.
        QCOMPARE(j.frm->modo(), ModoPesagem::Navegando);
        QCOMPARE(j.ui().edtNumeroTicket->text(), QStringLiteral("000006"));
    }

    void excluir_data() {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<MsgButton>("resposta");
        QTest::addColumn<QString>("mostrado");
        // The row answered No needs no CNPJ, since nothing is deleted and 000008 stays shown.
        QTest::newRow("answered No") << "" << BtnNo << "000008";
        // The company CNPJ decides whether a confirmed delete removes the ticket or keeps it
        // cancelled; either way the window moves to 000007 and only the confirmation is shown.
        QTest::newRow("deleted") << "11.222.333/0001-81" << BtnYes << "000007";
        QTest::newRow("kept cancelled") << "44.812.530/0001-72" << BtnYes << "000007";
    }
    void excluir() {
        QFETCH(QString, cnpj);
        QFETCH(MsgButton, resposta);
        QFETCH(QString, mostrado);
        Janela j;
        QVERIFY(j.abre([cnpj](TDM& dm) { dm.EmpresaCNPJ = cnpj; }));
        j.e.dialogs.answers.push_back(resposta);
        j.clica(j.ui().BtnExcluir);
        QCOMPARE(j.e.dialogs.texts(), QStringList{kMsgConfirmaExcluir});
        QCOMPARE(j.ui().edtNumeroTicket->text(), mostrado);
    }

    void tituloDoReceber_data() {
        QTest::addColumn<bool>("precoFixo");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("per tonne") << false << "1.000,00";
        QTest::newRow("fixed price") << true << "80,00";
    }
    void tituloDoReceber() {
        QFETCH(bool, precoFixo);
        QFETCH(QString, titulo);
        Janela j;
        // BalancaNF is needed because "Ticket" is only in the type list when it is on.
        QVERIFY(j.abre([](TDM& dm) { dm.BalancaNF = true; }));
        j.clica(j.ui().btnIncluir);
        // Choosing "Ticket" enables the receivable group with its document type and due date.
        j.ui().cbbComboBTPCarga->setCurrentIndex(j.ui().cbbComboBTPCarga->findText(QStringLiteral("Ticket")));
        QVERIFY(j.ui().grpReceber->isEnabled());
        QCOMPARE(j.ui().edtTipoDocumento->text(), QStringLiteral("199"));
        QCOMPARE(j.ui().edtVencimento->text(), QStringLiteral("14/04/2024"));
        QVERIFY(j.ui().chkPrecoFixo->isVisible());
        MudancaPesos editaveis;
        // Both weights are made editable directly, so they can be typed without a scale reading.
        editaveis.taraEditavel = editaveis.brutoEditavel = true;
        j.frm->aplicaPesos(editaveis);
        QTest::keyClicks(j.ui().EvNumEdTara, "15000");
        QTest::keyClicks(j.ui().EvNumEdPBruto, "27500");
        // 27500 gross minus 15000 tare gives 12500 net.
        QCOMPARE(j.ui().EvNumEdPLiq->text(), QStringLiteral("12500"));
        QTest::keyClicks(j.ui().edtValorUnitario, "80,00");
        if (precoFixo) j.ui().chkPrecoFixo->click();
        // Per tonne, 12500 kg is 12.5 t, and 12.5 × 80,00 = 1.000,00; with a fixed price the title
        // is the unit value 80,00 itself.
        QCOMPARE(j.ui().edtValorTitulo->text(), titulo);
    }

    void teclasDasAbas() {
        Janela j;
        QVERIFY(j.abre([](TDM& dm) { dm.FilaPesagem = true; }));
        QTabWidget* abas = j.ui().pgcPesagem;
        // F3 opens the query tab and F1 brings back the weighing tab.
        j.tecla(Qt::Key_F3);
        QCOMPARE(abas->currentWidget(), j.ui().tsConsulta);
        j.tecla(Qt::Key_F1);
        QCOMPARE(abas->currentWidget(), j.ui().tsPesagem);
        j.tecla(Qt::Key_F4);  // the orders tab is hidden
        j.tecla(Qt::Key_F9);  // so is the terminal tab
        QCOMPARE(abas->currentWidget(), j.ui().tsPesagem);
        // Insert starts an include, and the include is what disables F2.
        j.tecla(Qt::Key_Insert);
        j.tecla(Qt::Key_F2);  // disabled while including
        QCOMPARE(abas->currentWidget(), j.ui().tsPesagem);
    }

    void terminalListaAFila() {
        Janela j;
        ScaleSettings s;
        // "S" shows the terminal tab, which F9 then reaches.
        s.ExibirAbaTerminalConsulta = QStringLiteral("S");
        j.disp.setSettings(s);
        QVERIFY(j.abre());
        j.tecla(Qt::Key_F9);
        QCOMPARE(j.ui().pgcPesagem->currentWidget(), j.ui().tsConsultaPesoAtual);
        // The terminal lists the queued plates, each one followed by " - ".
        QCOMPARE(j.frm->telaTerminal().linhas, (QStringList{"ABC1D23  - ", "XYZ9A01  - "}));
        j.tecla(Qt::Key_Escape);  // from the terminal tab the window just closes
        QTRY_VERIFY(!j.frm->isVisible());
    }

    void semLoteDeHoje() {
        Janela j;
        // The clock is moved to a day for which no lot exists.
        j.e.clock.set(QDateTime(QDate(2024, 3, 16), QTime(8, 0)));
        QVERIFY(j.abre([](TDM& dm) {
            dm.ControleSilo = true;
            dm.ControleLote = true;
        }));
        QCOMPARE(j.e.dialogs.texts(), QStringList{kMsgSemLote});
        // With no lot for that day, Incluir and Alterar stay disabled after the message, and
        // navigating does not enable Incluir again.
        QVERIFY(!j.ui().btnIncluir->isEnabled());
        QVERIFY(!j.ui().btnAlterar->isEnabled());
        j.clica(j.ui().btnAnterior);
        QVERIFY(!j.ui().btnIncluir->isEnabled());
        QCOMPARE(j.frm->LoteAtual, QString());
    }

    // Closing during an include asks for confirmation, and the answer decides whether the window
    // stays open.
    void fecharDuranteInclusaoPergunta_data() {
        QTest::addColumn<MsgButton>("resposta");
        QTest::addColumn<bool>("aberta");
        QTest::newRow("No keeps it open") << BtnNo << true;
        QTest::newRow("Yes closes") << BtnYes << false;
    }
    void fecharDuranteInclusaoPergunta() {
        QFETCH(MsgButton, resposta);
        QFETCH(bool, aberta);
        Janela j;
        QVERIFY(j.abre());
        j.clica(j.ui().btnIncluir);
        j.e.dialogs.answers.push_back(resposta);
        j.frm->close();
        QCOMPARE(j.e.dialogs.texts(), QStringList{kMsgConfirmaFechar});
        QCOMPARE(j.frm->isVisible(), aberta);
    }

    // F7: while "Gravar" is disabled and the window is editing, the product gets the focus and its picker
    // opens; a picked product fills the editor. Otherwise F7 does nothing.
    void f7AbreAPesquisaDeProdutos_data() {
        QTest::addColumn<bool>("incluindo");
        QTest::addColumn<bool>("emEdicao");
        QTest::addColumn<bool>("abre");
        QTest::newRow("Gravar desabilitado, em edição") << false << true << true;
        QTest::newRow("Gravar desabilitado, sem edição") << false << false << false;
        QTest::newRow("Gravar habilitado") << true << true << false;
    }
    void f7AbreAPesquisaDeProdutos() {
        QFETCH(bool, incluindo);
        QFETCH(bool, emEdicao);
        QFETCH(bool, abre);
        Janela j;
        QVERIFY(j.abre());
        // Insert enables Gravar; EmEdicao is set directly, so each row picks it separately from
        // Gravar's state.
        if (incluindo) j.tecla(Qt::Key_Insert);
        QCOMPARE(j.ui().btnGravar->isEnabled(), incluindo);
        j.frm->EmEdicao = emEdicao;
        const QString antes = j.ui().edtProduto->text();
        bool abriu = false;
        bool escolheu = false;
        // Any modal that is not the product picker is closed, so an unexpected dialog cannot block
        // the test.
        auto para = whenModal([&](QWidget* w) {
            auto* picker = qobject_cast<TfrmPesquisaGeral*>(w);
            abriu = picker != nullptr;
            if (!picker) {
                w->close();
                return;
            }
            // Rows may arrive after the picker opens, so this waits up to 5000 ms before loading
            // all of them and searching for item 10.
            QTRY_VERIFY_WITH_TIMEOUT(picker->modelo()->rowCount() > 0, 5000);
            picker->modelo()->carregaTudo();
            for (int r = 0; r < picker->modelo()->rowCount(); ++r) {
                if (picker->modelo()->valor(r, QStringLiteral("CODITEM")).trimmed() != QLatin1String("10"))
                    continue;
                picker->grade()->vaiParaLinha(r);
                escolheu = true;
                break;
            }
            // The picker is confirmed even when item 10 was not found; escolheu reports whether it
            // was.
            picker->confirma();
        });
        j.tecla(Qt::Key_F7);
        para();
        QCOMPARE(abriu, abre);
        if (!abre) {
            // When F7 does nothing, the product editor keeps its previous text.
            QCOMPARE(j.ui().edtProduto->text(), antes);
            return;
        }
        QVERIFY(escolheu);
        QCOMPARE(j.ui().edtProduto->text().trimmed(), QStringLiteral("10"));
        QCOMPARE(j.frm->focusWidget(), static_cast<QWidget*>(j.ui().edtProduto));
        j.frm->EmEdicao = false;  // closing without the question
    }

    // Escape with nothing in edit closes the window straight away without any question.
    void escSemEdicaoFecha() {
        Janela j;
        QVERIFY(j.abre());
        j.tecla(Qt::Key_Escape);
        QTRY_VERIFY(!j.frm->isVisible());
        QVERIFY(j.e.dialogs.texts().isEmpty());
    }
};

// The moc include below is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTfrmPesagemRegistro)
#include "test_tfrmpesagem_registro.moc"
