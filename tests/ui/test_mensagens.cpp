/*
 * Tests the message box form and the operator dialogs built on it. MessageBoxForm is checked
 * directly: its title for each kind, its caption for each button under the Standard and Dialogo
 * vocabularies, the order and default of its buttons, and the widths of the two "to all" buttons.
 * The QtOperatorDialogs calls confirma, messageBox, mensagemDialogo and inputBox are run for real.
 * Before each call, a callback given to whenModal receives the box that call opens, reads it, and
 * then clicks, types or closes it. Its findings are compared only after the call returns.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/modalhelper.h"
#include "ui/messageboxform.h"
#include "ui/qtoperatordialogs.h"

using namespace qx;

// QTest::addColumn and QFETCH can only hold these enum values once they are registered as
// metatypes.
Q_DECLARE_METATYPE(qx::MsgKind)
Q_DECLARE_METATYPE(qx::MsgButton)

class TestMensagens : public QObject {
    Q_OBJECT

private slots:
    // The two vocabularies give the same title for Warning, Error and Information. They differ
    // only for Confirmation ("Confirme" against "Confirmação") and for Custom, whose Standard
    // title is the application's display name.
    void titulosPorTipo_data() {
        QTest::addColumn<MsgKind>("kind");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("dialogo");
        QTest::newRow("aviso") << MsgKind::Warning << "Atenção"
                               << "Atenção";
        QTest::newRow("erro") << MsgKind::Error << "Erro"
                              << "Erro";
        QTest::newRow("informacao") << MsgKind::Information << "Informação"
                                    << "Informação";
        QTest::newRow("confirmacao") << MsgKind::Confirmation << "Confirme"
                                     << "Confirmação";
        QTest::newRow("personalizada")
            << MsgKind::Custom << QGuiApplication::applicationDisplayName() << "Personalisada";
    }
    void titulosPorTipo() {
        QFETCH(MsgKind, kind);
        QFETCH(QString, padrao);
        QFETCH(QString, dialogo);
        QCOMPARE(MessageBoxForm("x", kind, BtnOk, MsgVocabulary::Standard).windowTitle(), padrao);
        QCOMPARE(MessageBoxForm("x", kind, BtnOk, MsgVocabulary::Dialogo).windowTitle(), dialogo);
    }

    void legendasDosBotoes_data() {
        QTest::addColumn<MsgButton>("button");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("dialogo");
        QTest::newRow("sim") << BtnYes << "&Sim"
                             << "&Sim";
        QTest::newRow("nao") << BtnNo << "&Não"
                             << "&Não";
        QTest::newRow("ok") << BtnOk << "OK"
                            << "&Ok";
        QTest::newRow("cancelar") << BtnCancel << "Cancelar"
                                  << "&Cancelar";
        QTest::newRow("ajuda") << BtnHelp << "Ajuda"
                               << "Ajuda";
        QTest::newRow("abortar") << BtnAbort << "Abortar"
                                 << "&Abortar";
        QTest::newRow("repetir") << BtnRetry << "Repetir operação"
                                 << "&Repetir";
        QTest::newRow("ignorar") << BtnIgnore << "Ignorar"
                                 << "&Ignorar";
        QTest::newRow("todos") << BtnAll << "Tudo"
                               << "&Todos";
        QTest::newRow("nao para todos") << BtnNoToAll << "Não para todos"
                                        << "Não para todos";
        QTest::newRow("sim para todos") << BtnYesToAll << "Sim para todos"
                                        << "Sim para todos";
        QTest::newRow("fechar") << BtnClose << "Fechar"
                                << "Fechar";
    }
    // Each box is built with only the button under test, so button(button) finds that one caption.
    void legendasDosBotoes() {
        QFETCH(MsgButton, button);
        QFETCH(QString, padrao);
        QFETCH(QString, dialogo);
        QCOMPARE(
            MessageBoxForm("x", MsgKind::Information, button, MsgVocabulary::Standard).button(button)->text(),
            padrao);
        QCOMPARE(
            MessageBoxForm("x", MsgKind::Information, button, MsgVocabulary::Dialogo).button(button)->text(),
            dialogo);
    }

    // Passing BtnNone still yields a box with exactly one button, captioned "&Ok" in the Dialogo
    // wording, and clicking it makes mensagemDialogo return BtnOk.
    void conjuntoVazioMostraSoOk() {
        QtOperatorDialogs dialogs;
        QStringList captions;
        whenModal([&](QWidget* box) {
            for (QPushButton* b : visibleButtons(box)) captions << b->text();
            buttonCaptioned(box, "&Ok")->click();
        });
        QCOMPARE(dialogs.mensagemDialogo("Registro gravado.", MsgKind::Information, BtnNone), BtnOk);
        QCOMPARE(captions, QStringList{"&Ok"});
    }

    // The flags are written Cancel, No, Yes, yet the captions must come out Sim, Não, Cancelar, so
    // the form sets the order itself. show() comes first because widgets of a window that has not
    // been shown do not count as visible.
    void ordemDosBotoes() {
        MessageBoxForm box("x", MsgKind::Confirmation, BtnCancel | BtnNo | BtnYes, MsgVocabulary::Standard);
        box.show();
        QStringList captions;
        for (QPushButton* b : visibleButtons(&box)) captions << b->text();
        QCOMPARE(captions, (QStringList{"&Sim", "&Não", "Cancelar"}));
        QVERIFY(box.button(BtnYes)->isDefault());
    }

    // The two long captions of MensagemDialogo are 100 wide and push the buttons to their right along.
    void botoesParaTodosAlargados() {
        MessageBoxForm box("x", MsgKind::Confirmation, BtnYes | BtnNo | BtnNoToAll | BtnYesToAll,
                           MsgVocabulary::Dialogo);
        box.show();
        // The widths and positions are read only after the window is exposed, so that the layout
        // has placed the buttons.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QPushButton* yes = box.button(BtnYes);
        QPushButton* noToAll = box.button(BtnNoToAll);
        QPushButton* yesToAll = box.button(BtnYesToAll);
        QVERIFY(noToAll->width() >= 100);
        QVERIFY(yesToAll->width() >= 100);
        QVERIFY(yes->width() < noToAll->width());
        QVERIFY(yesToAll->x() >= noToAll->x() + noToAll->width());
        QVERIFY(box.width() > yesToAll->x() + yesToAll->width());
    }

    // Only the "&Sim" caption gives true; "&Não", the Escape key and closing the window all give
    // false.
    void confirma_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("sim") << "&Sim" << true;
        QTest::newRow("nao") << "&Não" << false;
        QTest::newRow("esc") << "esc" << false;
        QTest::newRow("fechada") << "close" << false;
    }
    void confirma() {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        QtOperatorDialogs dialogs;
        QString title;
        bool onTop = false;
        // The title and flags are taken while the box is open. The title must be the Dialogo
        // confirmation title and the box must stay on top.
        whenModal([&](QWidget* box) {
            title = box->windowTitle();
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            if (how == "esc")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (how == "close")
                box->close();
            else
                buttonCaptioned(box, how)->click();
        });
        QCOMPARE(dialogs.confirma("Confirma a exclusão?"), expected);
        QCOMPARE(title, QStringLiteral("Confirmação"));
        QVERIFY(onTop);
    }

    void caixaPadraoDevolveOBotao_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<MsgButton>("expected");
        QTest::newRow("sim") << "&Sim" << BtnYes;
        QTest::newRow("nao") << "&Não" << BtnNo;
        QTest::newRow("cancelar") << "Cancelar" << BtnCancel;
    }
    // The captions clicked here are the Standard ones ("Cancelar" with no '&'), so messageBox
    // shows the Standard vocabulary. The returned button must match the caption clicked, and the
    // label lblMensagem must hold the text passed in.
    void caixaPadraoDevolveOBotao() {
        QFETCH(QString, caption);
        QFETCH(MsgButton, expected);
        QtOperatorDialogs dialogs;
        QString text;
        whenModal([&](QWidget* box) {
            text = box->findChild<QLabel*>("lblMensagem")->text();
            buttonCaptioned(box, caption)->click();
        });
        QCOMPARE(dialogs.messageBox("Deseja salvar?", MsgKind::Confirmation, BtnYes | BtnNo | BtnCancel),
                 expected);
        QCOMPARE(text, QStringLiteral("Deseja salvar?"));
    }

    void caixaDeEntrada_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("answered");
        QTest::newRow("ok") << "OK" << true;
        QTest::newRow("cancelar") << "Cancelar" << false;
    }
    // The edit starts with the default passed to inputBox and is then overwritten. OK returns the
    // new text. Cancelar returns an empty optional even though the text was changed.
    void caixaDeEntrada() {
        QFETCH(QString, caption);
        QFETCH(bool, answered);
        QtOperatorDialogs dialogs;
        QString initial;
        whenModal([&](QWidget* box) {
            auto* edit = box->findChild<QLineEdit*>("edtValor");
            initial = edit->text();
            edit->setText("ABC1234");
            buttonCaptioned(box, caption)->click();
        });
        const auto result = dialogs.inputBox("Pesquisar", "Placa:", "XYZ");
        QCOMPARE(initial, QStringLiteral("XYZ"));
        QCOMPARE(result.has_value(), answered);
        if (answered) QCOMPARE(*result, QStringLiteral("ABC1234"));
    }
};

QTEST_MAIN(TestMensagens)
#include "test_mensagens.moc"
