// The vehicle registry driven through its own widgets on the fixture company's tables: the checks of a
// save, the duplicate plate, the type rules, the fixed tare, the three opening modes and a missing table.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "registry/tfrmcadveiculo.h"
#include "search/configurapesquisas.h"
#include "tests/support/empresateste.h"
#include "workflow/auditoria.h"
#include "xbase/table.hpp"

namespace {

// The heading of the pending-fields message. Each missing item follows it as "* name\r".
const QString kPendencias = QStringLiteral("Pendência(s) e campo(s) obrigatório(s):\r");

// Checks that the button is enabled before clicking, because a click on a disabled button would
// otherwise be ignored without any notice.
void clica(TfrmCadVeiculo& f, TeDBNavegadorCX::Botao b) {
    QVERIFY(f.navegador()->botao(b)->isEnabled());
    QTest::mouseClick(f.navegador()->botao(b), Qt::LeftButton);
}

// Replaces the content with real key events (select all, backspace, then each character), so masks
// and length limits apply as they do for a user. An empty text leaves the field cleared.
void digita(QLineEdit* e, const QString& texto) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
}

// setCurrentIndex does not emit activated, so the signal the form listens to is sent by hand. A
// value that is not in the list gives index -1.
void escolhe(QComboBox* c, const QString& valor) {
    const int i = c->findData(valor);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Counts the records not marked deleted through a separate handle on the file, so the number
// reflects the disk and not the form's cursor.
int veiculos(EmpresaTeste& e) {
    auto t = xbase::Table::open(QDir(e.dados).filePath("VEICULO.dbf").toStdString());
    int n = 0;
    t->setShowDeleted(false);
    for (t->goTop(); !t->eof(); t->skip()) ++n;
    return n;
}

}  // namespace

class TestTfrmCadVeiculo : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh company with one more vehicle, 00004 "AAA-1111" of type F. The inner
    // scope releases that handle before abre opens the tables. TaraFixa starts on, so the tare
    // field is shown.
    void init() {
        m_e = std::make_unique<EmpresaTeste>();
        {
            auto t = xbase::Table::open(QDir(m_e->dados).filePath("VEICULO.dbf").toStdString());
            t->append();
            t->putText("CODIGO", "00004");
            t->putText("PLACA", "AAA-1111");
            t->putText("PLACA_UF", "MG");
            t->putText("TIPO", "F");
            t->post();
        }
        QVERIFY(m_e->abre());
        m_e->dm->TaraFixa = true;
    }
    void cleanup() { m_e.reset(); }

    void checagens_data();
    void checagens();
    void alterarSemMudarPlacaGrava();
    void regrasDoTipo();
    void taraFixaEscondida();
    void taraNaTrilhaDeAuditoria();
    void modoAlteraPlaca();
    void modoIncluiPlaca();
    void tabelaAusente();

private:
    std::unique_ptr<EmpresaTeste> m_e;
};

void TestTfrmCadVeiculo::checagens_data() {
    QTest::addColumn<QString>("placa");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("carga");
    QTest::addColumn<QString>("mensagem");  // "" when the vehicle is saved
    // Each row gives the plate, state, type and load to fill, plus the exact message expected.
    QTest::newRow("sem placa") << ""
                               << "MG"
                               << "A"
                               << "" << kPendencias + "* Placa\r";
    // Type C with a zero load and no state gives both pending items in a single message.
    QTest::newRow("tipo C sem carga e sem UF")
        << "BBB-2222"
        << ""
        << "C"
        << "0" << kPendencias + "* UF Placa\r* Valor estimado do carregamento deve ser maior que 0 (zero)!";
    QTest::newRow("tipo F sem carga grava") << "BBB-2222"
                                            << "SP"
                                            << "F"
                                            << "0"
                                            << "";
    QTest::newRow("placa duplicada") << "AAA-1111"
                                     << "MG"
                                     << "A"
                                     << ""
                                     << "Veículo já cadastrado!";
    QTest::newRow("placa incompleta") << "BB-22"
                                      << "MG"
                                      << "A"
                                      << ""
                                      << "Placa inválida: use três letras, um hífen e quatro números.";
}

void TestTfrmCadVeiculo::checagens() {
    QFETCH(QString, placa);
    QFETCH(QString, uf);
    QFETCH(QString, tipo);
    QFETCH(QString, carga);
    QFETCH(QString, mensagem);
    const int antes = veiculos(*m_e);
    TfrmCadVeiculo f(*m_e->dm);
    f.show();
    clica(f, TeDBNavegadorCX::bIncluir);
    // The code comes after the fixture's 00004, and the state starts as MG.
    QCOMPARE(f.edtCodigo->text(), QStringLiteral("00005"));
    QCOMPARE(f.cbbUF->currentText(), QStringLiteral("MG"));
    digita(f.edtPlaca, placa);
    // An empty state means no item selected at all.
    if (uf.isEmpty())
        f.cbbUF->setCurrentIndex(-1);
    else
        f.cbbUF->setCurrentIndex(f.cbbUF->findData(uf));
    escolhe(f.cbbTipo, tipo);
    digita(f.edtCargaEst, carga);
    clica(f, TeDBNavegadorCX::bGravar);
    // A save must raise no message, leave edit mode, add exactly one record and store the plate
    // and type typed. A refusal must raise only its message, stay in edit mode and leave the count
    // unchanged.
    if (mensagem.isEmpty()) {
        QVERIFY2(m_e->dialogs.shown.empty(), qPrintable(m_e->dialogs.texts().join('|')));
        QVERIFY(!f.navegador()->editando());
        QCOMPARE(veiculos(*m_e), antes + 1);
        QCOMPARE(f.dm().tbVeiculo.text("PLACA"), placa);
        QCOMPARE(f.dm().tbVeiculo.text("TIPO"), tipo);
    } else {
        QCOMPARE(m_e->dialogs.texts(), QStringList{mensagem});
        QVERIFY(f.navegador()->editando());
        QCOMPARE(veiculos(*m_e), antes);
    }
}

// Three saves on existing vehicles: a name change with the plate untouched, a plate that does not
// fit the mask kept as stored, and a plate of another vehicle refused.
void TestTfrmCadVeiculo::alterarSemMudarPlacaGrava() {
    TfrmCadVeiculo f(*m_e->dm);
    f.show();
    QCOMPARE(f.edtPlaca->text(), QStringLiteral("AAA-1111"));  // opened on the last vehicle
    clica(f, TeDBNavegadorCX::bAlterar);
    digita(f.edtNome, "CARRETA");
    clica(f, TeDBNavegadorCX::bGravar);
    QVERIFY2(m_e->dialogs.shown.empty(), qPrintable(m_e->dialogs.texts().join('|')));
    QCOMPARE(f.dm().tbVeiculo.text("NOME"), QStringLiteral("CARRETA"));
    // The first vehicle's plate cannot be shown by the mask: saving another field keeps it as stored.
    clica(f, TeDBNavegadorCX::bPrimeiro);
    clica(f, TeDBNavegadorCX::bAlterar);
    digita(f.edtMarca, "SCANIA");
    f.cbbUF->setCurrentIndex(f.cbbUF->findData("SP"));  // this vehicle had no state
    clica(f, TeDBNavegadorCX::bGravar);
    QVERIFY2(m_e->dialogs.shown.empty(), qPrintable(m_e->dialogs.texts().join('|')));
    QCOMPARE(f.dm().tbVeiculo.text("PLACA"), QStringLiteral("ABC1D23"));
    QCOMPARE(f.dm().tbVeiculo.text("MARCA"), QStringLiteral("SCANIA"));
    // Another vehicle's plate is refused.
    clica(f, TeDBNavegadorCX::bAlterar);
    digita(f.edtPlaca, "AAA-1111");
    clica(f, TeDBNavegadorCX::bGravar);
    QCOMPARE(m_e->dialogs.texts(), QStringList{"Veículo já cadastrado!"});
    QVERIFY(f.navegador()->editando());
}

// While browsing, the type and client fields are disabled but still show their values. In edit
// mode, type A enables the client. C clears and disables the supplier, and F clears and disables
// the client while enabling the supplier.
void TestTfrmCadVeiculo::regrasDoTipo() {
    TfrmCadVeiculo f(*m_e->dm);
    f.show();
    clica(f, TeDBNavegadorCX::bPrimeiro);  // 00001: client 12, type blank (treated like F)
    QVERIFY(!f.cbbTipo->isEnabled());
    QVERIFY(!f.edtCliente->isEnabled());
    QCOMPARE(f.edtCliente->text(), QStringLiteral("   12"));  // browsing only greys it
    clica(f, TeDBNavegadorCX::bAlterar);
    QVERIFY(f.cbbTipo->isEnabled());
    escolhe(f.cbbTipo, "A");
    QVERIFY(f.edtCliente->isEnabled());
    // Puts a supplier in through the field's own setter, so that switching to C has something to
    // clear.
    f.edtFornecedor->gravaValor("   34");
    escolhe(f.cbbTipo, "C");
    QVERIFY(f.edtFornecedor->text().isEmpty());
    QVERIFY(!f.edtFornecedor->isEnabled());
    escolhe(f.cbbTipo, "F");
    QVERIFY(f.edtCliente->text().isEmpty());
    QVERIFY(!f.edtCliente->isEnabled());
    QVERIFY(f.edtFornecedor->isEnabled());
}

// With TaraFixa off, both the tare field and its label stay hidden.
void TestTfrmCadVeiculo::taraFixaEscondida() {
    m_e->dm->TaraFixa = false;
    TfrmCadVeiculo f(*m_e->dm);
    f.show();
    QVERIFY(!f.edtTara->isVisible());
    QVERIFY(!f.lblTara->isVisible());
}

// A changed fixed tare goes to the audit trail with the plate, the old and the new tare; a save that
// leaves the tare as it was adds nothing.
void TestTfrmCadVeiculo::taraNaTrilhaDeAuditoria() {
    // Three saves: the tare goes from 0 to 14500, then only the name changes, then the tare goes
    // from 14500 to 14200. So exactly two entries are expected, each stamped with the ADMIN login.
    // The trail must also pass its own integrity check.
    m_e->dm->setUsuarioLogado(QStringLiteral("ADMIN"));
    TfrmCadVeiculo f(*m_e->dm);
    f.show();
    QCOMPARE(f.edtPlaca->text(), QStringLiteral("AAA-1111"));
    clica(f, TeDBNavegadorCX::bAlterar);
    digita(f.edtTara, "14500");
    clica(f, TeDBNavegadorCX::bGravar);
    QVERIFY2(m_e->dialogs.shown.empty(), qPrintable(m_e->dialogs.texts().join('|')));
    clica(f, TeDBNavegadorCX::bAlterar);
    digita(f.edtNome, "CARRETA");
    clica(f, TeDBNavegadorCX::bGravar);
    clica(f, TeDBNavegadorCX::bAlterar);
    digita(f.edtTara, "14200");
    clica(f, TeDBNavegadorCX::bGravar);
    qx::Auditoria trilha(m_e->dados);
    const auto lidos = trilha.le();
    QVERIFY2(lidos, qPrintable(lidos.erro()));
    QCOMPARE(lidos->size(), 2);
    for (const qx::RegistroAuditoria& r : *lidos) {
        QCOMPARE(r.evento, QStringLiteral("TARA"));
        QCOMPARE(r.placa, QStringLiteral("AAA-1111"));
        QCOMPARE(r.usuario, QStringLiteral("ADMIN"));
        QVERIFY(r.ticket.isEmpty());
    }
    QCOMPARE(lidos->at(0).antes, QStringLiteral("TARA=0"));
    QCOMPARE(lidos->at(0).depois, QStringLiteral("TARA=14500"));
    QCOMPARE(lidos->at(1).antes, QStringLiteral("TARA=14500"));
    QCOMPARE(lidos->at(1).depois, QStringLiteral("TARA=14200"));
    QVERIFY(trilha.verifica()->integra);
}

// Opening in AlteraPlaca mode with a plate starts editing the vehicle that carries it, here code
// 00002. Cancelling closes the window without a save.
void TestTfrmCadVeiculo::modoAlteraPlaca() {
    TfrmCadVeiculo f(*m_e->dm, nullptr, TfrmCadVeiculo::Modo::AlteraPlaca, "XYZ9A01");
    f.show();
    QVERIFY(f.navegador()->editando());
    QCOMPARE(f.edtCodigo->text(), QStringLiteral("00002"));
    clica(f, TeDBNavegadorCX::bCancelar);
    QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 5000);
    QVERIFY(!f.gravou());
}

// The next code is already known before show. The window opens in include mode with the plate
// filled and the type enabled. The save closes it as Accepted and leaves 5 vehicles on disk.
void TestTfrmCadVeiculo::modoIncluiPlaca() {
    TfrmCadVeiculo f(*m_e->dm, nullptr, TfrmCadVeiculo::Modo::IncluiPlaca, "CCC-3333");
    QCOMPARE(f.proximoCodigo(), QStringLiteral("00005"));
    f.show();
    QVERIFY(f.navegador()->editando());
    QCOMPARE(f.edtCodigo->text(), QStringLiteral("00005"));
    QCOMPARE(f.edtPlaca->text(), QStringLiteral("CCC-3333"));
    QVERIFY(f.cbbTipo->isEnabled());
    clica(f, TeDBNavegadorCX::bGravar);
    QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 5000);
    QVERIFY(f.gravou());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(veiculos(*m_e), 5);
}

// The form's handle is closed first so the file can be removed. The form must then report the
// missing table once and disable include and alter.
void TestTfrmCadVeiculo::tabelaAusente() {
    m_e->dm->tbVeiculo.close();
    QVERIFY(QFile::remove(QDir(m_e->dados).filePath("VEICULO.dbf")));
    TfrmCadVeiculo f(*m_e->dm);
    f.show();
    QCOMPARE(m_e->dialogs.shown.size(), size_t(1));
    QVERIFY(m_e->dialogs.shown[0].text.startsWith("Não foi possível abrir a tabela VEICULO.DBF."));
    QVERIFY(!f.navegador()->botao(TeDBNavegadorCX::bIncluir)->isEnabled());
    QVERIFY(!f.navegador()->botao(TeDBNavegadorCX::bAlterar)->isEnabled());
}

QTEST_MAIN(TestTfrmCadVeiculo)
#include "test_tfrmcadveiculo.moc"
