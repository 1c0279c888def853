// Plate entry in the ticket window, driven through keys offscreen on the fixture company: a registered
// plate fills the form, an unknown plate answered "No" is emptied, an unknown client code keeps the focus.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "scale/dispositivosbalanca.h"
#include "tests/support/empresateste.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"

using namespace qx;

namespace {

// The fixture company with a vehicle of client 34 (whose price table holds one active item).
struct Janela {
    // Declared before e and frm, so it is built first and destroyed last, outliving the window
    // that holds a reference to it.
    DispositivosBalanca disp;
    EmpresaTeste e;
    // Binding to a member of e is valid here because e is declared above and is therefore
    // constructed first.
    ScriptedDialogs& dialogs = e.dialogs;  // the window's and the data module's
    // Declared last so it is destroyed before e, dialogs and disp, which the window was built on.
    std::unique_ptr<TfrmPesagem> frm;

    Janela() {
        company::appendRows(e.dados.toStdString(), "VEICULO",
                            {company::Row{{{"CODIGO", "00010"},
                                           {"PLACA", "ABC-1234"},
                                           {"PLACA_UF", "MG"},
                                           {"TIPO", "C"},
                                           {"COD_CLI", "   34"},
                                           {"TARA", "14500"},
                                           {"NOME_MOT", "CARLOS PEREIRA"},
                                           {"TRANSP", "00001"},
                                           {"PLACA2", "DEF-5678"},
                                           {"UF2_PLACA", "SP"}}},
                             company::Row{{{"CODIGO", "00011"},
                                           {"PLACA", "FIL-1111"},
                                           {"PLACA_UF", "GO"},
                                           {"TIPO", "A"},
                                           {"TARA", "9000"}}}});
        company::appendRows(e.dados.toStdString(), "FILA",
                            {company::Row{{{"CODIGO", "3"},
                                           {"PLACA", "FIL-1111"},
                                           {"PESO", "9000"},
                                           {"CODCLIENTE", "   12"},
                                           {"NOMEMOT", "ZÉ DA FILA"}}}});
        // Rows are appended before the data module opens so they are read with it; a failure here
        // aborts the whole run through qFatal rather than failing one slot.
        if (!e.abre()) qFatal("data module");
        // These flags are set after the data module opens and before the window is built on it.
        e.dm->FilaPesagem = false;
        e.dm->TaraFixa = true;
        e.dm->Tabela = QStringLiteral("S");
        frm = std::make_unique<TfrmPesagem>(*e.dm, disp, dialogs);
        frm->show();
        // hasFocus only reports true inside the active window, so the focus checks in every test
        // depend on this wait.
        if (!QTest::qWaitForWindowActive(frm.get())) qFatal("window not active");
        // Every test therefore starts inside an include, with the form in edit.
        frm->btnIncluirClick();
    }
    Ui::TfrmPesagem& ui() { return frm->ui(); }
    // Types into an editor that has the focus and leaves it with Tab.
    void digitaESai(QLineEdit* editor, const QString& texto) {
        // Tab moves the focus away, so the editor's leave handling runs; the tests then check
        // whether the focus was sent back.
        editor->setFocus();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    ~Janela() {
        // Closing asks for confirmation while the form is in edit, so an answer must be queued
        // before close or the question would have nothing to consume.
        dialogs.answers.push_back(BtnYes);  // close while editing
        frm->close();
    }
};

}  // namespace

class TestTfrmPesagemPlaca : public QObject {
    Q_OBJECT
private slots:
    // Lower-case "abc1234" with no dash comes out as "ABC-1234"; Return then moves the focus to
    // the driver and fills the form from the vehicle row, its client and its carrier.
    void placaCadastradaPreencheFormulario() {
        Janela j;
        QTRY_VERIFY(j.ui().edtPlaca->hasFocus());
        QTest::keyClicks(j.ui().edtPlaca, QStringLiteral("abc1234"));
        QCOMPARE(j.ui().edtPlaca->text(), QStringLiteral("ABC-1234"));
        QTest::keyClick(j.ui().edtPlaca, Qt::Key_Return);
        QTRY_VERIFY(j.ui().edtMotorista->hasFocus());
        QCOMPARE(j.ui().edtMotorista->text(), QStringLiteral("CARLOS PEREIRA"));
        QCOMPARE(j.ui().edtUfPlaca->text(), QStringLiteral("MG"));
        QCOMPARE(j.ui().edtTransportadora->text(), QStringLiteral("00001"));
        QCOMPARE(j.ui().edtNomeTransportadora->text(), QStringLiteral("TRANSPORTADORA RÁPIDA"));
        QCOMPARE(j.ui().edtPesoMaximo->text(), QStringLiteral("45000"));
        QCOMPARE(j.ui().edtCliente->text(), QStringLiteral("   34"));
        QCOMPARE(j.ui().edtNomeCliente->text(), QStringLiteral("MINERAÇÃO SÃO JOSÉ"));
        QVERIFY(!j.ui().edtFornecedor->isEnabled());
        QCOMPARE(j.ui().edtProduto->text(), QStringLiteral("   10"));
        QCOMPARE(j.ui().edtDescricaoProduto->text(), QStringLiteral("BRITA 1"));
        // The vehicle's TARA of 14500 is shown as a fixed tare, so the tare editor stays disabled.
        QVERIFY(j.ui().chkBitCheckBTaraFixa->isChecked());
        QCOMPARE(j.ui().EvNumEdTara->text(), QStringLiteral("14500"));
        QVERIFY(!j.ui().EvNumEdTara->isEnabled());
        QCOMPARE(j.ui().edtPlaca2->text(), QStringLiteral("DEF-5678"));
        QCOMPARE(j.ui().cbbUfPlaca2->currentText(), QStringLiteral("SP"));
        QVERIFY(!j.ui().cbbComboBTPCarga->isEnabled());
        // A registered plate raises no dialog at all.
        QVERIFY(j.dialogs.shown.empty());
        // Unchecking "Fixa" gives the tare back to the operator's weighing: "0".
        j.ui().chkBitCheckBTaraFixa->click();
        QCOMPARE(j.ui().EvNumEdTara->text(), QStringLiteral("0"));
    }

    void placaNaoCadastradaRecusada() {
        Janela j;
        // The answer is queued before typing because the question is asked as the editor loses the
        // focus.
        j.dialogs.answers.push_back(BtnNo);
        j.digitaESai(j.ui().edtPlaca, QStringLiteral("ZZZ9999"));
        QTRY_COMPARE(j.dialogs.texts(),
                     QStringList{QStringLiteral("Placa do veículo não encontrada\r\nDeseja Cadastrá-lo")});
        // The refused plate is emptied, and the focus returns to it even though Tab was pressed.
        QCOMPARE(j.ui().edtPlaca->text(), QString());
        QVERIFY(j.ui().edtPlaca->hasFocus());
    }

    // FIL1111 is normalised to the queued plate FIL-1111; answering No cancels the whole include,
    // and only the queue question is shown.
    void placaNaFilaRecusadaCancelaSemOutraPergunta() {
        Janela j;
        j.dialogs.answers.push_back(BtnNo);
        j.digitaESai(j.ui().edtPlaca, QStringLiteral("FIL1111"));
        // Waits for Incluir to become enabled again, which marks the end of the cancelled include.
        QTRY_VERIFY(j.ui().btnIncluir->isEnabled());
        QCOMPARE(j.dialogs.texts(),
                 QStringList{QStringLiteral("Placa na fila de pesagem. Deseja continuar?")});
        QVERIFY(!j.ui().btnGravar->isEnabled());
        QVERIFY(!j.frm->EmEdicao);
        QVERIFY(!j.frm->FilaRecusada);
    }

    // An empty message means no dialog is expected and the focus must leave; "normalizado" is the
    // text left in the editor, which is emptied after a refused code.
    void codigoNaoCadastradoMantemFoco_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("normalizado");  // what a registered code becomes
        QTest::newRow("cliente") << "edtCliente"
                                 << "999"
                                 << "Cliente não encontrado!"
                                 << "";
        QTest::newRow("transportador") << "edtTransportadora"
                                       << "9"
                                       << "Transportador não encontrado!"
                                       << "";
        // The registered carrier code "2" is zero-padded to "00002", the same form as the
        // vehicle's TRANSP "00001".
        QTest::newRow("transportador cadastrado") << "edtTransportadora"
                                                  << "2"
                                                  << ""
                                                  << "00002";
        // A trailer plate as short as "DEF5" is refused as invalid.
        QTest::newRow("acoplado curto") << "edtPlaca2"
                                        << "DEF5"
                                        << "Placa inválida!"
                                        << "";
    }
    void codigoNaoCadastradoMantemFoco() {
        QFETCH(QString, editor);
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        QFETCH(QString, normalizado);
        Janela j;
        // Editors are looked up by object name; the QVERIFY stops the test if a name in the data
        // rows matches no widget.
        auto* e = j.frm->findChild<QLineEdit*>(editor);
        QVERIFY(e);
        j.digitaESai(e, texto);
        QCOMPARE(j.dialogs.texts(), mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
        QCOMPARE(e->text(), normalizado);
        // The focus stays in the editor exactly when a message was shown.
        QCOMPARE(e->hasFocus(), !mensagem.isEmpty());
    }
};

// The moc include below is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTfrmPesagemPlaca)
#include "test_tfrmpesagem_placa.moc"
