/*
 * Checks the wait window that QtOperatorDialogs::mostraAguarde shows. Later calls reuse the one
 * window and update its text, an empty message closes it and makes aguarde() null, and a second
 * empty call does nothing. The window is frameless, 627 by 184 and centred on the primary screen.
 * A 3000 ms timer drives a progress value that reaches 90 after nine ticks and wraps to 0 on the
 * tenth.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ui/qtoperatordialogs.h"
#include "ui/tfrmaguarde.h"

using namespace qx;

namespace {
// All top-level widgets are scanned, so a second wait window would be counted even if aguarde()
// pointed only at one.
QList<TfrmAguarde*> waitWindows() {
    QList<TfrmAguarde*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frm = qobject_cast<TfrmAguarde*>(w)) out << frm;
    return out;
}
}  // namespace

class TestTfrmAguarde : public QObject {
    Q_OBJECT

private slots:
    void duasChamadasUmaJanela_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("inicio e e-mail") << "Iniciando Sistema..."
                                         << "Enviando E-mail";
        QTest::newRow("mesmo texto") << "Aguarde . . . "
                                     << "Aguarde . . . ";
    }
    void duasChamadasUmaJanela() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QtOperatorDialogs dialogs;
        dialogs.mostraAguarde(first);
        TfrmAguarde* frm = dialogs.aguarde();
        QVERIFY(frm != nullptr);
        QVERIFY(frm->isVisible());
        QCOMPARE(frm->message(), first);
        dialogs.mostraAguarde(second);
        QCOMPARE(dialogs.aguarde(), frm);
        QCOMPARE(waitWindows().size(), 1);
        QCOMPARE(frm->message(), second);
        // An empty message is the way to close the window. aguarde() then returns null.
        dialogs.mostraAguarde(QString());
        QVERIFY(dialogs.aguarde() == nullptr);
        QVERIFY(waitWindows().isEmpty());
        dialogs.mostraAguarde(QString());  // nothing to close
        QVERIFY(waitWindows().isEmpty());
    }

    void janelaSemBordaCentralizada() {
        QtOperatorDialogs dialogs;
        dialogs.mostraAguarde("Iniciando Sistema...");
        TfrmAguarde* frm = dialogs.aguarde();
        QCOMPARE(frm->size(), QSize(627, 184));
        QVERIFY(frm->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(frm->windowTitle(), QStringLiteral("Aguarde"));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of slack allows for rounding when an even size is centred.
        QVERIFY(qAbs(frm->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(frm->geometry().center().y() - screen.center().y()) <= 1);
        const auto* picture = frm->findChild<QLabel*>("imgFundo");
        QVERIFY(!picture->pixmap().isNull());
        QVERIFY(!frm->findChild<QLabel*>("lblVersao")->isVisible());
        QCOMPARE(frm->findChild<QLabel*>("lblMensagem")->width(), 400);
        QCOMPARE(frm->timer().interval(), 3000);
        QVERIFY(frm->timer().isActive());
    }

    void tiqueAvancaOProgresso() {
        TfrmAguarde frm;
        frm.mostra("Enviando E-mail");
        // The timer slot is called by hand, so the count does not depend on real time. Nine ticks
        // reach 90 and the tenth goes back to 0, not to 100, while the timer keeps running.
        for (int i = 1; i <= 9; ++i) frm.tmrAguardeTimer();
        QCOMPARE(frm.progress(), 90);
        frm.tmrAguardeTimer();
        QCOMPARE(frm.progress(), 0);
        QVERIFY(frm.timer().isActive());
    }
};

QTEST_MAIN(TestTfrmAguarde)
#include "test_tfrmaguarde.moc"
