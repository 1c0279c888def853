/*
 * Checks the application-wide keyboard navigation installed by qx::installKeyboardNavigation.
 * Return, keypad Enter and the up and down arrows move focus between fields without clicking the
 * default button, changing a combo item or stepping a spin box. A grid and a multi-line box keep
 * those keys. The focused field gets a cream base colour, the filter can be turned off, and
 * auto-skip moves on once a field reaches its maxLength. One filter serves every test, so tests
 * that change its settings restore them.
 */
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "ui/tmrenter.h"

namespace {

// A window like the system's forms: three fields, a list, a multi-line box and a default button.
struct Janela {
    QDialog dlg;
    // The focus moves expected below follow this order: edt1, cbb, edt2, spn, grd, mmo.
    QLineEdit* edt1 = new QLineEdit(&dlg);
    QComboBox* cbb = new QComboBox(&dlg);
    QLineEdit* edt2 = new QLineEdit(&dlg);
    QSpinBox* spn = new QSpinBox(&dlg);
    QTableView* grd = new QTableView(&dlg);
    QPlainTextEdit* mmo = new QPlainTextEdit(&dlg);
    QPushButton* btnGravar = new QPushButton("&Gravar", &dlg);
    // Three rows let Down in the grid move from row 0 to row 1.
    QStandardItemModel model{3, 2};

    Janela() {
        auto* layout = new QVBoxLayout(&dlg);
        cbb->addItems({"GRANEL", "BIG BAG", "PALLET"});
        grd->setModel(&model);
        for (QWidget* w :
             {static_cast<QWidget*>(edt1), static_cast<QWidget*>(cbb), static_cast<QWidget*>(edt2),
              static_cast<QWidget*>(spn), static_cast<QWidget*>(grd), static_cast<QWidget*>(mmo),
              static_cast<QWidget*>(btnGravar)})
            layout->addWidget(w);
        // Because btnGravar is the default button, an Enter that reached the dialog would click
        // it, and enterVaiAoProximoCampo checks that it does not.
        btnGravar->setDefault(true);
    }
    // It waits until the window is active, so key events go to the focused widget.
    bool abre() {
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        return QTest::qWaitForWindowActive(&dlg);
    }
};

// Processing events lets the focus change and its colour update finish before anything is checked.
void foca(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

}  // namespace

class TestTMREnter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_navegacao = qx::installKeyboardNavigation(*qApp); }
    void cleanupTestCase() { delete m_navegacao; }

    void enterVaiAoProximoCampo_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("enter do teclado numerico") << int(Qt::Key_Enter);
    }
    void enterVaiAoProximoCampo() {
        QFETCH(int, key);
        Janela j;
        QVERIFY(j.abre());
        QSignalSpy gravar(j.btnGravar, &QPushButton::clicked);
        foca(j.edt1);
        // Keypad Enter is sent with KeypadModifier, as a real numeric keypad reports it.
        QTest::keyClick(j.edt1, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(j.cbb));
        QCOMPARE(gravar.count(), 0);
        QVERIFY(j.dlg.isVisible());
    }

    void setasEntreCampos_data() {
        QTest::addColumn<int>("from");  // 0 edt1, 1 cbb, 2 edt2
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("baixo no texto") << 0 << int(Qt::Key_Down) << 1;
        QTest::newRow("cima no texto") << 2 << int(Qt::Key_Up) << 1;
        QTest::newRow("baixo na combo") << 1 << int(Qt::Key_Down) << 2;
        // Up or Down in the combo moves focus rather than the selection, as the currentIndex check
        // of 0 confirms.
        QTest::newRow("cima na combo") << 1 << int(Qt::Key_Up) << 0;
    }
    void setasEntreCampos() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        Janela j;
        QVERIFY(j.abre());
        QWidget* fields[] = {j.edt1, j.cbb, j.edt2};
        foca(fields[from]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), fields[to]);
        QCOMPARE(j.cbb->currentIndex(), 0);  // the combo's selection did not change
    }

    void enterNoCampoNumerico_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("baixo") << int(Qt::Key_Down);
    }
    void enterNoCampoNumerico() {
        QFETCH(int, key);
        Janela j;
        QVERIFY(j.abre());
        j.spn->setValue(5);
        foca(j.spn);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Both keys leave the spin box for the grid and keep its value at 5, so Down did not step
        // it.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(j.grd));
        QCOMPARE(j.spn->value(), 5);
    }

    void setasEntreCaixasDeTexto() {
        QDialog dlg;
        auto* layout = new QVBoxLayout(&dlg);
        auto* a = new QLineEdit(&dlg);
        auto* b = new QLineEdit(&dlg);
        auto* c = new QLineEdit(&dlg);
        layout->addWidget(a);
        layout->addWidget(b);
        layout->addWidget(c);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        foca(a);
        QTest::keyClick(a, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b));
        QTest::keyClick(b, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c));
        QTest::keyClick(c, Qt::Key_Up);
        QTest::keyClick(b, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(a));
    }

    void campoComFocoCreme() {
        Janela j;
        QVERIFY(j.abre());
        foca(j.edt1);
        // The focused field turns cream (255, 254, 236) and goes back to white when focus moves
        // on.
        QCOMPARE(j.edt1->palette().color(QPalette::Base), QColor(255, 254, 236));
        QTest::keyClick(j.edt1, Qt::Key_Return);
        QCOMPARE(j.edt1->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(j.cbb->palette().color(QPalette::Base), QColor(255, 254, 236));
        foca(j.spn);
        QCOMPARE(j.spn->palette().color(QPalette::Base), QColor(255, 254, 236));
        QCOMPARE(j.cbb->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void corDoFocoEmBGR() {
        const int bgr = 15531775;
        // The number is read as packed BGR, with red in the low byte. 15531775 is 0xECFEFF, giving
        // red 255, green 254 and blue 236, the cream checked above.
        QCOMPARE(TMREnter::defaultFocusColor(), QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    }

    void gradeEMemoGuardamSuasTeclas() {
        Janela j;
        QVERIFY(j.abre());
        j.grd->setCurrentIndex(j.model.index(0, 0));
        foca(j.grd);
        // Inside the grid, Down moves the current row and keeps focus.
        QTest::keyClick(j.grd, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(j.grd));
        QCOMPARE(j.grd->currentIndex().row(), 1);
        foca(j.mmo);
        QTest::keyClicks(j.mmo, "a");
        // Return in the memo inserts a line break instead of moving on, giving "a\nb".
        QTest::keyClick(j.mmo, Qt::Key_Return);
        QTest::keyClicks(j.mmo, "b");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(j.mmo));
        QCOMPARE(j.mmo->toPlainText(), QStringLiteral("a\nb"));
    }

    void backspaceApagaNormalmente() {
        Janela j;
        QVERIFY(j.abre());
        foca(j.edt1);
        QTest::keyClicks(j.edt1, "ABC");
        QTest::keyClick(j.edt1, Qt::Key_Backspace);
        QCOMPARE(j.edt1->text(), QStringLiteral("AB"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(j.edt1));
    }

    void desligadoNaoTraduz() {
        Janela j;
        QVERIFY(j.abre());
        // It is re-enabled before the check, so a failure does not leave the shared filter off for
        // the tests that follow.
        m_navegacao->setEnabled(false);
        foca(j.edt1);
        QTest::keyClick(j.edt1, Qt::Key_Down);
        m_navegacao->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(j.edt1));
    }

    void autoSkipNoUltimoCaractere() {
        Janela j;
        QVERIFY(j.abre());
        m_navegacao->setAutoSkip(true);
        j.edt1->setMaxLength(3);
        foca(j.edt1);
        // With maxLength 3, two characters keep focus and the third moves it to cbb.
        QTest::keyClicks(j.edt1, "AB");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(j.edt1));
        QTest::keyClicks(j.edt1, "C");
        QApplication::processEvents();
        // Auto-skip is switched off before the checks for the same reason: the filter is shared.
        m_navegacao->setAutoSkip(false);
        QCOMPARE(j.edt1->text(), QStringLiteral("ABC"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(j.cbb));
    }

private:
    // Created in initTestCase and deleted in cleanupTestCase. Each test uses this one instance.
    TMREnter* m_navegacao = nullptr;
};

QTEST_MAIN(TestTMREnter)
#include "test_tmrenter.moc"
