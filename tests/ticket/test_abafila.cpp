// The queue tab and "Gravar" of the ticket window, driven offscreen: the grid's columns and keys, the
// filter row, and a truck weighed in, queued, taken up from the grid and stored as a ticket.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "scale/dispositivosbalanca.h"
#include "tests/support/empresateste.h"
#include "tests/support/linhastabela.h"
#include "ticket/abafila.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"
#include "xbase/table.hpp"

using namespace qx;

namespace {

// Returns the first grid row whose column 1 (the "Placa" column, by the header order checked
// below) holds exactly this plate, or -1 when no row does. The match is case-sensitive and does
// not trim.
int linhaDaPlaca(AbaFila& aba, const QString& placa) {
    for (int r = 0; r < aba.grade()->model()->rowCount(); ++r)
        if (aba.grade()->model()->index(r, 1).data().toString() == placa) return r;
    return -1;
}

}  // namespace

class TestAbaFila : public QObject {
    Q_OBJECT

private slots:
    // Works on the fixture company's queue as it opens: the titles of the twelve columns in order,
    // two entries, and no way to edit a cell, either by trigger or by item flag.
    void gradeFiltroEExclusao() {
        DispositivosBalanca disp;
        ScriptedDialogs dialogs;
        EmpresaTeste e;
        QVERIFY(e.abre());
        TfrmPesagem frm(*e.dm, disp, dialogs);
        AbaFila& aba = *frm.abaFila();
        QAbstractItemModel* m = aba.grade()->model();
        QStringList titulos;
        for (int c = 0; c < m->columnCount(); ++c) titulos << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titulos,
                 (QStringList{"Fila", "Placa", "Data", "Hora", "Peso", "Cliente/Destino", "Forn/Destino",
                              "Produto", "Qtde Estipulada", "Peso Estipulado", "Silo", "Motorista"}));
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(aba.grade()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
        // The filter row: hidden until "Habilita pesquisa", then case-insensitive.
        QVERIFY(aba.filtro(1)->isHidden());
        frm.ui().chkHabilitaPesquisa->setChecked(true);
        QVERIFY(!aba.filtro(1)->isHidden());
        QCOMPARE(aba.filtro(1)->placeholderText(), QStringLiteral("Click aqui para definir um filtro"));
        // Lowercase "xyz" keeps only the XYZ9A01 entry, so the filter ignores case and matches a
        // part of the plate.
        aba.filtro(1)->setText(QStringLiteral("xyz"));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("XYZ9A01"));
        // Delete asks; Yes deletes the entry from the table.
        aba.grade()->setCurrentIndex(m->index(0, 0));
        // The answer is queued before the key is pressed, so the confirmation raised by Delete
        // finds Yes waiting. The check then reads the FILA table back from disk: that plate is
        // gone and one row is left.
        dialogs.answers = {BtnYes};
        QTest::keyClick(aba.grade(), Qt::Key_Delete);
        QCOMPARE(dialogs.texts(), QStringList{"Deseja realmente EXCLUIR este registro?"});
        QVERIFY(linhasCom(e.dados, "FILA", "PLACA", "XYZ9A01").empty());
        QCOMPARE(linhasTabela(e.dados, "FILA").size(), size_t(1));
    }

    // A load with queuing on. The first save, with only the tare typed, sends the truck to FILA
    // instead of storing a ticket. The entry is then taken up from the grid and the gross is
    // typed. The second save stores a PESAGEM row with net = gross − tare and status "A", and
    // removes the entry from the table and from the grid.
    void pesadoEnfileiradoTomadoEGravado() {
        DispositivosBalanca disp;
        ScriptedDialogs dialogs;
        EmpresaTeste e;
        QVERIFY(e.abre());
        e.dm->FilaPesagem = true;
        TfrmPesagem frm(*e.dm, disp, dialogs);
        Ui::TfrmPesagem& u = frm.ui();
        frm.btnIncluirClick();
        const QString ticket = u.edtNumeroTicket->text();
        QVERIFY(!ticket.isEmpty());
        frm.setSeletor(SelManual);
        // The load type is set both as the combo's current item and as its valorTipo property.
        u.cbbComboBTPCarga->setCurrentIndex(u.cbbComboBTPCarga->findData(int(TipoPesagem::Carga)));
        u.cbbComboBTPCarga->setProperty("valorTipo", int(TipoPesagem::Carga));
        u.edtPlaca->setText(QStringLiteral("KLM-4567"));
        u.edtProduto->setText(QStringLiteral("    1"));
        u.edtCliente->setText(QStringLiteral("   12"));
        u.EvNumEdTara->setText(QStringLiteral("15000"));
        u.EvNumEdPBruto->setText(QStringLiteral("0"));
        QTest::mouseClick(u.btnGravar, Qt::LeftButton);
        // The queue message arrives through e.dialogs, the double of the data module. The window's
        // own double, dialogs, holds the Yes answers used further down.
        QCOMPARE(e.dialogs.texts(), QStringList{"Veículo enviado para fila de pesagem!"});
        QCOMPARE(linhasCom(e.dados, "FILA", "PLACA", "KLM-4567").size(), size_t(1));
        // Once the truck is queued, Gravar stays off until an entry is taken up again.
        QVERIFY(!u.btnGravar->isEnabled());

        // Taken up from the queue tab with a double click and completed with the gross.
        AbaFila& aba = *frm.abaFila();
        const int linha = linhaDaPlaca(aba, QStringLiteral("KLM-4567"));
        QVERIFY(linha >= 0);
        aba.grade()->setCurrentIndex(aba.grade()->model()->index(linha, 0));
        dialogs.answers = {BtnYes};
        // Stands in for a double click on the grid. The Yes queued just before answers "Deseja
        // continuar a Pesagem?".
        frm.PesquisaGridConsulta(true);
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Deseja continuar a Pesagem?"));
        QCOMPARE(u.pgcPesagem->currentWidget(), u.tsPesagem);
        QCOMPARE(u.EvNumEdTara->text(), QStringLiteral("15000"));
        // The parties come back with their names, as plate entry reads a queue entry.
        QCOMPARE(u.edtCliente->text(), QStringLiteral("   12"));
        QCOMPARE(u.edtNomeCliente->text(), QStringLiteral("ACME CALCÁRIO LTDA"));
        QVERIFY(u.btnGravar->isEnabled());
        frm.setSeletor(SelManual);
        u.EvNumEdPBruto->setText(QStringLiteral("42000"));
        // Clears the record of e.dialogs, so the next comparison sees only the print question
        // raised by the second save.
        e.dialogs.shown.clear();
        QTest::mouseClick(u.btnGravar, Qt::LeftButton);
        QCOMPARE(e.dialogs.texts(), QStringList{"Deseja  Imprimir o Ticket de Pesagem?"});
        const auto gravados = linhasCom(e.dados, "PESAGEM", "PLACA", "KLM-4567");
        QCOMPARE(gravados.size(), size_t(1));
        auto l = gravados.front();
        // 42000 gross − 15000 tare = 27000.
        QCOMPARE(std::stod(l["PESO_LIQUI"]), 27000.0);
        QCOMPARE(l["STATUS"], std::string("A"));
        // After the save, the entry is gone from FILA and from the grid, Gravar is off, and
        // CodigoFilaAtual no longer names a taken entry.
        QVERIFY(linhasCom(e.dados, "FILA", "PLACA", "KLM-4567").empty());
        QCOMPARE(linhaDaPlaca(aba, QStringLiteral("KLM-4567")), -1);
        QVERIFY(!u.btnGravar->isEnabled());
        QVERIFY(frm.CodigoFilaAtual.isEmpty());
    }

    // Taking a queue entry up with the form "Manual": model "4" makes tare and gross editable and puts the
    // focus by the type (gross for a load, tare for an unload); the other models run the weighing-type
    // click and go to the first editable weight. Then the form's exit leaves the gross editable and the
    // tare editable unless it is fixed.
    void tomadaSegueOModelo_data() {
        // Each row gives the scale model code, the type of the entry (0 load, 1 unload) and the
        // objectName of the widget expected to get the focus.
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("foco");
        QTest::newRow("Jundiaí, carga") << "4" << 0 << "EvNumEdPBruto";
        QTest::newRow("Jundiaí, descarga") << "4" << 1 << "EvNumEdTara";
        QTest::newRow("Toledo, carga") << "0" << 0 << "EvNumEdTara";
        QTest::newRow("Toledo, descarga") << "0" << 1 << "EvNumEdTara";
    }
    void tomadaSegueOModelo() {
        QFETCH(QString, modelo);
        QFETCH(int, tipo);
        QFETCH(QString, foco);
        EmpresaTeste e;
        // Entry 7 is appended to FILA before e.abre(), so the module opens with it. For a load the
        // 15000 is the tare; for an unload it is the gross. The other weight is 0.
        company::appendRows(e.dados.toStdString(), "FILA",
                            {company::Row{{{"CODIGO", "7"},
                                           {"PLACA", "TOM-0001"},
                                           {"PESO", "15000"},
                                           {"TIPPESAGEM", "2"},
                                           {"TIPOCARGA", std::to_string(tipo)},
                                           {"CODCLIENTE", "   12"},
                                           {"TARA", tipo == 0 ? "15000" : "0"},
                                           {"PESO_BRUTO", tipo == 1 ? "15000" : "0"}}}});
        QVERIFY(e.abre());
        e.dm->FilaPesagem = true;
        DispositivosBalanca disp;
        ScaleSettings s;
        s.Modelo = modeloBalancaDe(modelo);
        disp.setSettings(s);
        ScriptedDialogs dialogs;
        TfrmPesagem frm(*e.dm, disp, dialogs);
        // Shown and active, because the check reads QApplication::focusWidget, which stays empty
        // for a window that is not active.
        frm.show();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        Ui::TfrmPesagem& u = frm.ui();
        AbaFila& aba = *frm.abaFila();
        const int linha = linhaDaPlaca(aba, QStringLiteral("TOM-0001"));
        QVERIFY(linha >= 0);
        aba.grade()->setCurrentIndex(aba.grade()->model()->index(linha, 0));
        dialogs.answers = {BtnYes};
        frm.PesquisaGridConsulta(true);
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Deseja continuar a Pesagem?"));
        // Whatever the model, taking up the entry puts the selector at Manual.
        QCOMPARE(frm.seletor(), int(SelManual));
        // Retried, because the focus can move on later events. An empty name stands for no focus.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     foco);
        QVERIFY(!u.EvNumEdPBruto->isReadOnly());
        QVERIFY(u.EvNumEdPBruto->isEnabled());
        QVERIFY(!u.EvNumEdTara->isReadOnly());
        // The Yes lets the window close, since a ticket is still being edited.
        dialogs.answers = {BtnYes};  // close while editing
        frm.close();
    }
};

QTEST_MAIN(TestAbaFila)
#include "test_abafila.moc"
