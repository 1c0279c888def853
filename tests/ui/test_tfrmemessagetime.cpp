/*
 * Checks the timed message box. counterLine writes elapsed and limit seconds with at least two
 * digits each. A 1000 ms timer counts seconds, and the tick after the limit closes the box as
 * accepted with answer BtnOk. Through QtOperatorDialogs::mensagemTempo, a timeout or Confirma
 * gives BtnOk and Cancelar gives BtnCancel. A false last argument leaves only Confirma, moved to
 * another spot. setTimedMessageTick sets the tick length, so tests either run fast or never fire.
 */
#include <QLabel>
#include <QTest>

#include "tests/support/modalhelper.h"
#include "ui/qtoperatordialogs.h"
#include "ui/tebitbtn2.h"
#include "ui/tfrmemessagetime.h"

using namespace qx;

class TestTfrmeMessageTime : public QObject {
    Q_OBJECT

private slots:
    void linhaDoContador_data() {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inicio") << 0 << 60 << "00 (60) segundos";
        QTest::newRow("tres de cinco") << 3 << 5 << "03 (05) segundos";
        QTest::newRow("passou") << 6 << 5 << "06 (05) segundos";
        // Values are padded to two digits but never cut, so 120 keeps its three digits.
        QTest::newRow("tres digitos") << 120 << 90 << "120 (90) segundos";
    }
    void linhaDoContador() {
        QFETCH(int, elapsed);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(TfrmeMessageTime::counterLine(elapsed, limit), expected);
    }

    void janelaComoDesenhada() {
        TfrmeMessageTime frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("Atenção"));
        QVERIFY(!frm.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(frm.elapsed(), 0);
        QCOMPARE(frm.limit(), 60);
        QVERIFY(frm.timer().isActive());
        QCOMPARE(frm.timer().interval(), 1000);
        QCOMPARE(frm.confirmButton()->text(), QStringLiteral("&Confirma"));
        QCOMPARE(frm.confirmButton()->toolTip(), QStringLiteral("Confirma a seleção."));
        QCOMPARE(frm.confirmButton()->kindPersonalizado(), TeBitBtn2::eConfirmar);
        QCOMPARE(frm.cancelButton()->text(), QStringLiteral("   &Cancelar"));
        QCOMPARE(frm.cancelButton()->toolTip(),
                 QStringLiteral("Cancela o registro atual. Abandona as Mudanças"));
        // Before configura, the line shows only the elapsed count, without the "(limit)" part.
        QCOMPARE(frm.counterText(), QStringLiteral("00 segundos"));
    }

    // Ticks driven by hand: five seconds keep the window open, the sixth closes it as if confirmed.
    void fechaSozinhoAposOSextoTique() {
        TfrmeMessageTime frm;
        // The real timer is stopped so that only the hand-driven ticks below advance the count.
        frm.timer().stop();
        frm.configura(5, "Tabela de chaves bloqueada.", "Aguardando liberação", true);
        frm.show();
        for (int i = 1; i <= 5; ++i) {
            frm.tmrTempoTimer();
            QVERIFY(frm.isVisible());
        }
        QCOMPARE(frm.counterText(), QStringLiteral("05 (05) segundos"));
        // The sixth tick makes elapsed 6, past the limit of 5, and closes the box as if Confirma
        // were pressed.
        frm.tmrTempoTimer();
        QVERIFY(!frm.isVisible());
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(frm.answer(), BtnOk);
    }

    // Through the operator dialogs with a short tick: nobody answers and the box answers ok itself.
    void mensagemTempoSemResposta() {
        QtOperatorDialogs dialogs;
        // A 5 ms tick lets the countdown run out fast. lastElapsed 6 matches the hand-driven case,
        // where the box closes on the sixth tick.
        dialogs.setTimedMessageTick(5);
        TfrmeMessageTime* seen = nullptr;
        int lastElapsed = 0;
        whenModal([&](QWidget* w) {
            seen = qobject_cast<TfrmeMessageTime*>(w);
            // The box is the connection's context, so the lambda is disconnected when the box is
            // destroyed.
            connect(&seen->timer(), &QTimer::timeout, w, [&] { lastElapsed = seen->elapsed(); });
        });
        QCOMPARE(dialogs.mensagemTempo(5, "Registro bloqueado.", "Clique em cancelar", true), BtnOk);
        QVERIFY(seen != nullptr);
        QCOMPARE(lastElapsed, 6);
    }

    void cancelarDevolveCancel_data() {
        QTest::addColumn<int>("ticksBefore");
        QTest::newRow("logo") << 0;
        // "no limite" shows that Cancel still wins with elapsed already at the limit, before the
        // closing tick.
        QTest::newRow("no limite") << 5;
    }
    void cancelarDevolveCancel() {
        QFETCH(int, ticksBefore);
        QtOperatorDialogs dialogs;
        // A 60000 ms tick keeps the timer from firing while the callback clicks.
        dialogs.setTimedMessageTick(60000);
        whenModal([&](QWidget* w) {
            auto* frm = qobject_cast<TfrmeMessageTime*>(w);
            for (int i = 0; i < ticksBefore; ++i) frm->tmrTempoTimer();
            buttonCaptioned(w, "   &Cancelar")->click();
        });
        QCOMPARE(dialogs.mensagemTempo(5, "Registro bloqueado.", "", true), BtnCancel);
    }

    void confirmarDevolveOk() {
        QtOperatorDialogs dialogs;
        dialogs.setTimedMessageTick(60000);
        whenModal([&](QWidget* w) { buttonCaptioned(w, "&Confirma")->click(); });
        QCOMPARE(dialogs.mensagemTempo(5, "Registro bloqueado.", "", true), BtnOk);
    }

    void semCancelarSoOBotaoDeConfirmar() {
        QtOperatorDialogs dialogs;
        dialogs.setTimedMessageTick(60000);
        QStringList captions;
        QPoint position;
        QString message, second;
        whenModal([&](QWidget* w) {
            for (QPushButton* b : visibleButtons(w)) captions << b->text();
            auto* frm = qobject_cast<TfrmeMessageTime*>(w);
            position = frm->confirmButton()->pos();
            message = w->findChild<QLabel*>("lblMensagem")->text();
            second = w->findChild<QLabel*>("lblSegundoTexto")->text();
            // With no Cancel button, Esc must not close the box. Confirma then has to be clicked
            // to end the modal loop.
            QTest::keyClick(w, Qt::Key_Escape);  // no Cancel: Esc does nothing
            frm->confirmButton()->click();
        });
        QCOMPARE(dialogs.mensagemTempo(5, "Chaves em uso.", "Tentando novamente", false), BtnOk);
        QCOMPARE(captions, QStringList{"&Confirma"});
        // When Cancel is hidden, Confirma sits at (176, 18).
        QCOMPARE(position, QPoint(176, 18));
        QCOMPARE(message, QStringLiteral("Chaves em uso."));
        QCOMPARE(second, QStringLiteral("Tentando novamente"));
    }
};

QTEST_MAIN(TestTfrmeMessageTime)
#include "test_tfrmemessagetime.moc"
