// The result type of the data layer: a value or a message, carried up
// unchanged through results of other value types.
#include <QtTest>

#include "data/resultado.h"

using namespace qx;

namespace {

// Checks that a Resultado holds either a value or a failure message. metade fails on odd input,
// giving a place and a text. descreve passes that failure up into a Resultado<QString>, and
// confere turns it into a Sucesso. The rows expect the message as "place: text", and a failure
// with an empty place gives just the text.
Resultado<int> metade(int n) {
    if (n % 2 != 0) return Falha::em(QStringLiteral("PESAGEM.DBF registro 7"), QStringLiteral("valor ímpar"));
    return n / 2;
}

Resultado<QString> descreve(int n) {
    auto r = metade(n);
    // Only the failure is returned, so the same message reaches a result of another value type;
    // both paths expect identical text.
    if (!r) return r.falha();
    return QString::number(*r);
}

Sucesso confere(int n) { return Resultado<void>::de(metade(n)); }

}  // namespace

class TestResultado : public QObject {
    Q_OBJECT
private slots:
    void valorEFalha_data() {
        QTest::addColumn<int>("entrada");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("erro");
        QTest::newRow("par") << 8 << true << "4"
                             << "";
        QTest::newRow("ímpar") << 7 << false << ""
                               << "PESAGEM.DBF registro 7: valor ímpar";
    }
    void valorEFalha() {
        QFETCH(int, entrada);
        QFETCH(bool, ok);
        QFETCH(QString, texto);
        QFETCH(QString, erro);
        const auto r = descreve(entrada);
        QCOMPARE(r.ok(), ok);
        QCOMPARE(r.erro(), erro);
        // valorOu yields the empty fallback when the result failed, so the odd row expects empty
        // text.
        QCOMPARE(r.valorOu(QString()), texto);
        const Sucesso s = confere(entrada);
        QCOMPARE(bool(s), ok);
        QCOMPARE(s.erro(), erro);
    }
    void falhaSemOnde() {
        const Sucesso s = Falha::em(QString(), QStringLiteral("sem lugar"));
        QVERIFY(!s);
        QCOMPARE(s.erro(), QStringLiteral("sem lugar"));
        QVERIFY(Sucesso().ok());
    }
};

QTEST_GUILESS_MAIN(TestResultado)
#include "tst_resultado.moc"
