// The species registry through its own widgets: the generated code, the user stamp, no delete.
#include <QLineEdit>
#include <QtTest>

#include "registry/tfrmcadespecie.h"
#include "tests/support/empresateste.h"

class TestTfrmCadEspecie : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a login with the stamp expected at 15/03 14:32: day and month, the login in
    // three characters, then hour and minute. "ADMIN" keeps "ADM", and "AB" is padded on the left
    // to " AB".
    void carimbo_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("usuario");
        QTest::newRow("ADMIN") << "ADMIN"
                               << "1503ADM1432";
        QTest::newRow("duas letras") << "AB"
                                     << "1503 AB1432";
    }

    void carimbo() {
        QFETCH(QString, login);
        QFETCH(QString, usuario);
        EmpresaTeste e;
        // Freezes the clock so the date and time inside the stamp are known.
        e.clock.set(QDateTime(QDate(2024, 3, 15), QTime(14, 32)));
        QVERIFY(e.abre());
        e.dm->setUsuarioLogado(login);
        TfrmCadEspecie f(*e.dm);
        f.show();
        QVERIFY(!f.navegador()->botao(TeDBNavegadorCX::bExcluir)->isVisible());
        QTest::mouseClick(f.navegador()->botao(TeDBNavegadorCX::bIncluir), Qt::LeftButton);
        QCOMPARE(f.edtCodigo->text(), QStringLiteral("17"));  // after 15 and 16
        QCOMPARE(f.focusWidget(), f.edtDescricao);
        // The text is typed key by key, so the field's own length limit applies.
        QTest::keyClicks(f.edtDescricao, "PALETE PBR MADEIRA REFORCADO");  // cut at 20 characters
        QTest::mouseClick(f.navegador()->botao(TeDBNavegadorCX::bGravar), Qt::LeftButton);
        QVERIFY2(e.dialogs.shown.empty(), qPrintable(e.dialogs.texts().join('|')));
        qx::DbfTable& t = e.dm->ibdSespecie;
        QCOMPARE(t.text("CODIGO_ESP"), QStringLiteral("17"));
        QCOMPARE(t.text("NOME_ESP"), QStringLiteral("PALETE PBR MADEIRA R"));
        // Cuts the expected stamp to the field's width, so the check holds whatever the width of
        // USUARIO is.
        QCOMPARE(t.text("USUARIO"), usuario.left(t.fieldWidth("USUARIO")));
    }
};

QTEST_MAIN(TestTfrmCadEspecie)
#include "test_tfrmcadespecie.moc"
