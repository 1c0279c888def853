// The progress box of long runs: it appears only once a run lasts, keeps the window answering, and its
// "Cancelar" button stops the run at the next step.
#include <QPushButton>
#include <QtTest>

#include "ui/progressocancelavel.h"

class TestProgressoCancelavel : public QObject {
    Q_OBJECT

private slots:
    void curtaNaoMostra() {
        QWidget janela;
        qx::ProgressoCancelavel p(&janela);
        for (int i = 0; i < 100; ++i) QVERIFY(p.avanca(i, 100));
        QVERIFY(!p.caixa());  // a run of a few microseconds shows nothing
    }

    void cancelarPara() {
        QWidget janela;
        janela.show();
        qx::ProgressoCancelavel p(&janela, QStringLiteral("Movimentação Geral"));
        p.etapa(QStringLiteral("Lendo as pesagens..."));
        QElapsedTimer limite;
        limite.start();
        qint64 feitos = 0;
        while (!p.caixa() && limite.elapsed() < 5000) QVERIFY(p.avanca(++feitos, -1));
        QVERIFY(p.caixa());
        QCOMPARE(p.caixa()->windowTitle(), QStringLiteral("Movimentação Geral"));
        QCOMPARE(p.caixa()->labelText(), QStringLiteral("Lendo as pesagens..."));
        auto* cancelar = p.caixa()->findChild<QPushButton*>();
        QVERIFY(cancelar);
        QCOMPARE(cancelar->text(), QStringLiteral("Cancelar"));
        cancelar->click();
        QVERIFY(p.cancelado());
        QVERIFY(!p.avanca(++feitos, -1));
    }
};

QTEST_MAIN(TestProgressoCancelavel)
#include "test_progressocancelavel.moc"
