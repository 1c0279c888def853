#include <QIcon>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "app/tfrmprincipal.h"

class TestTfrmPrincipal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(qxbalanca); }

    void tituloDaJanela() {
        TfrmPrincipal frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("Q.X. Balança"));
    }

    void barraDeStatus() {
        TfrmPrincipal frm;
        const auto* lbl = frm.statusBar()->findChild<QLabel*>(QStringLiteral("lblStatus"));
        QVERIFY(lbl != nullptr);
        QCOMPARE(lbl->text(), QStringLiteral("Formulário Principal"));
    }

    // Fails when the resource is missing or Qt's SVG image plugin is not installed.
    void iconeDoPrograma() {
        const QIcon icone(QStringLiteral(":/icones/qxbalanca.svg"));
        QVERIFY(!icone.pixmap(64, 64).isNull());
    }
};

QTEST_MAIN(TestTfrmPrincipal)
#include "test_tfrmprincipal.moc"
