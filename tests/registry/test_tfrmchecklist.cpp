// The loading checklist through its own widgets: the ticket link and its refusals, the opening for a
// ticket that already has a checklist, the "other" answers and the checks of a save.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "registry/tfrmchecklist.h"
#include "search/configurapesquisas.h"
#include "tests/support/empresateste.h"

namespace {

// Checks that the button is enabled before clicking, so a disabled button fails the test instead
// of the click being ignored.
void clica(TfrmCheckList& f, TeDBNavegadorCX::Botao b) {
    QVERIFY(f.navegador()->botao(b)->isEnabled());
    QTest::mouseClick(f.navegador()->botao(b), Qt::LeftButton);
}

// setText does not emit editingFinished, and the form looks the ticket up on that signal, so the
// signal is sent by hand.
void digitaTicket(TfrmCheckList& f, const QString& t) {
    f.edtTicket->setText(t);
    emit f.edtTicket->editingFinished();
}

}  // namespace

class TestTfrmCheckList : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_e = std::make_unique<EmpresaTeste>();
        QVERIFY(m_e->abre());
    }
    void cleanup() { m_e.reset(); }

    // Ticket 2 has no checklist yet, ticket 1 already has one, and ticket 999 does not exist.
    void vinculoDoTicket_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("ticket 2 sem check-list") << "2"
                                                 << "";
        QTest::newRow("ticket já verificado") << "1"
                                              << "Já foi feito um Check-List deste Ticket!";
        QTest::newRow("ticket inexistente") << "999"
                                            << "Ticket não encontrado!";
    }
    // A new checklist gets code 3 and the fixture clock's date and time, and "vehicle approved"
    // starts as S. A refused ticket raises only its message and empties the field, so the save
    // then asks for the ticket and stays in edit mode. An accepted ticket is padded to six digits
    // and fills the driver and product, and the saved record takes the ticket's plate.
    void vinculoDoTicket() {
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        TfrmCheckList f(*m_e->dm);
        f.show();
        clica(f, TeDBNavegadorCX::bIncluir);
        QCOMPARE(f.edtCodigo->text(), QStringLiteral("3"));
        QCOMPARE(f.edtData->text(), QStringLiteral("15/03/2024"));
        QCOMPARE(f.edtHora->text(), QStringLiteral("10:00"));
        QCOMPARE(f.cbbVeiAprov->currentData().toString(), QStringLiteral("S"));
        digitaTicket(f, digitado);
        if (!mensagem.isEmpty()) {
            QCOMPARE(m_e->dialogs.texts(), QStringList{mensagem});
            QVERIFY(f.edtTicket->text().isEmpty());
            clica(f, TeDBNavegadorCX::bGravar);
            QCOMPARE(m_e->dialogs.texts().last(), QStringLiteral("Preencha o Número do Ticket!"));
            QVERIFY(f.navegador()->editando());
            return;
        }
        QVERIFY2(m_e->dialogs.shown.empty(), qPrintable(m_e->dialogs.texts().join('|')));
        QCOMPARE(f.edtTicket->text(), QStringLiteral("000002"));
        QCOMPARE(f.edtMotorista->text(), QStringLiteral("PEDRO"));
        QCOMPARE(f.edtProduto->text(), QStringLiteral("   10"));
        clica(f, TeDBNavegadorCX::bGravar);
        QVERIFY2(m_e->dialogs.shown.empty(), qPrintable(m_e->dialogs.texts().join('|')));
        QCOMPARE(m_e->dm->ibdCheckList.text("NO_TICKET"), QStringLiteral("000002"));
        QCOMPARE(m_e->dm->ibdCheckList.text("PLACA"), QStringLiteral("XYZ9A01"));
        QCOMPARE(m_e->dm->ibdCheckList.text("CODIGO"), QStringLiteral("3"));
    }

    // Opened for ticket 3, which already has checklist 2, the form edits that checklist with the
    // ticket and plate locked.
    void abertoPeloTicketQueJaTemCheckList() {
        TfrmCheckList f(*m_e->dm, nullptr, "3");
        f.show();
        QCOMPARE(f.navegador()->navegador().estado(), qx::NavegadorTabela::Estado::Alterando);
        QCOMPARE(f.edtCodigo->text(), QStringLiteral("2"));
        QVERIFY(!f.edtTicket->isEnabled());
        QVERIFY(!f.edtPlaca->isEnabled());
    }

    // Opened for ticket 2, which has no checklist, the form starts an include with the ticket's
    // data filled in.
    void abertoPeloTicketSemCheckList() {
        TfrmCheckList f(*m_e->dm, nullptr, "2");
        f.show();
        QCOMPARE(f.navegador()->navegador().estado(), qx::NavegadorTabela::Estado::Incluindo);
        QCOMPARE(f.edtTicket->text(), QStringLiteral("000002"));
        QCOMPARE(f.edtMotorista->text(), QStringLiteral("PEDRO"));
    }

    // Choosing the item at index 14 enables the free-text species field. Going back to index 0
    // clears it and disables it again.
    void outraEspecie() {
        TfrmCheckList f(*m_e->dm);
        f.show();
        clica(f, TeDBNavegadorCX::bIncluir);
        f.cbbEspPro->setCurrentIndex(14);
        emit f.cbbEspPro->activated(14);
        QVERIFY(f.edtEspProOu->isEnabled());
        f.edtEspProOu->setText("SACO 30 KG");
        f.cbbEspPro->setCurrentIndex(0);
        emit f.cbbEspPro->activated(0);
        QVERIFY(!f.edtEspProOu->isEnabled());
        QVERIFY(f.edtEspProOu->text().isEmpty());
    }

private:
    std::unique_ptr<EmpresaTeste> m_e;
};

QTEST_MAIN(TestTfrmCheckList)
#include "test_tfrmchecklist.moc"
