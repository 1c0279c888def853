// The day-by-day report windows on the fixture company: their defaults, the party range following "Tipo:",
// the listing's date rules and plate list, the client-per-silo dates, and the preview reached through the
// output double with the window's own selection.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "reports/ui/janelarelatorio.h"
#include "reports/ui/tfrmclientesilo.h"
#include "reports/ui/tfrmmovimentacoes.h"
#include "reports/ui/tfrmpesagempdata.h"
#include "reports/ui/tfrmrelmovdata.h"
#include "search/configurapesquisas.h"
#include "tests/reports/apoio.h"
#include "tests/support/empresateste.h"
#include "ui/tconfiguraeditdata.h"
#include "ui_tfrmclientesilo.h"
#include "ui_tfrmmovimentacoes.h"
#include "ui_tfrmpesagempdata.h"
#include "ui_tfrmrelmovdata.h"

namespace {

struct Empresa : EmpresaTeste {
    teste::SaidaTeste saida;
    Empresa() {
        // The result of abre() is not checked here. A fixture that fails to open shows up in the
        // assertions that follow.
        abre();
        dm->EmpresaNome = QStringLiteral("CAL DO VALE LTDA");
    }
    // The texts of the only report shown.
    QString textoMostrado() const {
        // Empty unless exactly one report reached the output, so a test that expects text also
        // fails on zero or several previews.
        return saida.visualizados.size() == 1 ? saida.visualizados.first().textos().join('\n') : QString();
    }
};

// A report window whose runs the test starts itself.
struct JanelaQueExecuta : JanelaRelatorio {
    using JanelaRelatorio::executa;
    using JanelaRelatorio::JanelaRelatorio;
};

}  // namespace

class TestJanelasDiarias : public QObject {
    Q_OBJECT

private slots:
    void padroes() {
        Empresa e;
        TfrmRelMovData data(*e.dm, e.dialogs, &e.saida);
        QCOMPARE(data.windowTitle(), QString("Relatório de Movimentação por Data"));
        QCOMPARE(data.ui().cbbTipo->currentText(), QString("Análitico"));
        QCOMPARE(data.ui().cbbImpressao->currentText(), QString("Laser/Jato de Tinta"));
        QCOMPARE(data.ui().cbbFiltro->currentText(), QString("Cliente"));
        QCOMPARE(data.ui().cbbPlaca->currentText(), QString());
        // The fixture has three vehicles, and this combo adds a blank entry that stands for every
        // plate.
        QCOMPARE(data.ui().cbbPlaca->count(), 4);  // the blank entry and the three vehicles
        // The fixed clock says 15/03/2024: the pair's month, that of 14/02/2024.
        QCOMPARE(data.ui().edtDataIni->text(), QString("01/02/2024"));
        QCOMPARE(data.ui().edtDataFim->text(), QString("29/02/2024"));
        // Enter in the window triggers the preview.
        QVERIFY(data.ui().btnVisualizar->isDefault());

        TfrmMovimentacoes mov(*e.dm, e.dialogs, &e.saida);
        QCOMPARE(mov.windowTitle(), QString("Relatório de Movimentações"));
        QCOMPARE(mov.ui().cbbTipo->currentText(), QString("Entrada"));
        QCOMPARE(mov.ui().cbbImpressora->currentText(), QString("Laser/Tinta"));
        QCOMPARE(mov.ui().lblParteIni->text(), QString("Fornecedor Inicial (F8):"));
        QCOMPARE(mov.pesquisaParte()->definicao().tabela, QString("FORNECED"));

        TfrmClienteSilo silo(*e.dm, e.dialogs, &e.saida);
        QCOMPARE(silo.windowTitle(), QString("Cliente/Silo"));
        // Here the period runs from 14/02/2024 to the clock's own day, instead of a whole month.
        QCOMPARE(silo.ui().edtDataIni->text(), QString("14/02/2024"));
        QCOMPARE(silo.ui().edtDataFim->text(), QString("15/03/2024"));
        QCOMPARE(silo.ui().cbbAgrupar->currentText(), QString("Cliente"));

        TfrmpesagemPData lista(*e.dm, e.dialogs, &e.saida);
        QCOMPARE(lista.windowTitle(), QString("Relatório de Ticket de Pesagem "));
        QCOMPARE(lista.ui().edtDataIni->text(), QString("01/03/2024"));
        QCOMPARE(lista.ui().edtDataFim->text(), QString("31/03/2024"));
        // The ticket listing's plate combo has no blank entry: no item is selected, and its count
        // is just the three vehicles.
        QCOMPARE(lista.ui().cbbPlaca->currentIndex(), -1);
        QCOMPARE(lista.ui().cbbPlaca->count(), 3);
        // Opening the four windows shows no message.
        QVERIFY(e.dialogs.shown.empty());
    }

    // The daily movements window opens the client, supplier, item and company tables with it and closes,
    // when it goes, those it opened; a table already open stays open.
    void movimentacoesAbreAsTabelas() {
        Empresa e;
        // Product table opened beforehand, to check that a table the window did not open is left
        // open.
        QVERIFY(e.dm->tbProduto.open());
        const auto abertas = [&e] {
            return QList<bool>{e.dm->tbCliente.isOpen(), e.dm->tbFornecedor.isOpen(),
                               e.dm->tbProduto.isOpen(), e.dm->tbEmpresa.isOpen()};
        };
        QCOMPARE(abertas(), (QList<bool>{false, false, true, false}));
        {
            TfrmMovimentacoes frm(*e.dm, e.dialogs, &e.saida);
            QCOMPARE(abertas(), (QList<bool>{true, true, true, true}));
            // Each in the order it takes on opening.
            QCOMPARE(e.dm->tbCliente.order(),
                     e.dm->OrdPesagem == "A" ? QString("INDNOMCL") : QString("INDCODCL"));
            frm.periodo().definePeriodo({QDate(2024, 3, 1), QDate(2024, 3, 31)});
            frm.btnVisualizarClick();
            QCOMPARE(e.saida.visualizados.size(), 1);
            // Closing the dialog closes the three tables it opened; the product table stays open.
            frm.reject();
            QCOMPARE(abertas(), (QList<bool>{false, false, true, false}));
        }
        QCOMPARE(abertas(), (QList<bool>{false, false, true, false}));
        {  // freed without being closed first
            TfrmMovimentacoes frm(*e.dm, e.dialogs, &e.saida);
        }
        // Destroying the window without reject() closes its tables too.
        QCOMPARE(abertas(), (QList<bool>{false, false, true, false}));
        QVERIFY(e.dialogs.shown.empty());
    }

    // The preview pressed again while a run lets the events through does not start a second run inside
    // the first; once the first is over, the next press runs.
    void segundaExecucaoIgnorada() {
        Empresa e;
        JanelaQueExecuta frm(*e.dm, e.dialogs, &e.saida, nullptr);
        QStringList passos;
        // A run that starts another run from inside itself. The inner call must be ignored, not
        // nested.
        frm.executa([&](qx::Progresso&) {
            passos << "primeira";
            frm.executa([&](qx::Progresso&) { passos << "dentro da primeira"; });
            passos << "fim da primeira";
        });
        // Once the first run has finished, a new call runs normally.
        frm.executa([&](qx::Progresso&) { passos << "depois"; });
        QCOMPARE(passos, (QStringList{"primeira", "fim da primeira", "depois"}));
        // No override cursor is left behind after the runs.
        QVERIFY(!QApplication::overrideCursor());
    }

    void tipoTrocaAFaixa() {
        Empresa e;
        TfrmMovimentacoes frm(*e.dm, e.dialogs, &e.saida);
        // Values padded to field width, which the type change must clear.
        frm.ui().edtParteIni->setText("    7");
        frm.ui().edtParteFim->setText("   21");
        // Switching to Saída clears both range fields and moves labels and search from supplier to
        // client.
        frm.ui().cbbTipo->setCurrentText("Saída");
        QCOMPARE(frm.ui().edtParteIni->text(), QString());
        QCOMPARE(frm.ui().edtParteFim->text(), QString());
        QCOMPARE(frm.ui().lblParteIni->text(), QString("Cliente Inicial (F8):"));
        QCOMPARE(frm.ui().lblParteFim->text(), QString("Cliente Final(F8):"));
        QCOMPARE(frm.pesquisaParte()->definicao().tabela, QString("CLIENTES"));
    }

    void visualizaComASelecaoDaJanela() {
        Empresa e;
        TfrmRelMovData frm(*e.dm, e.dialogs, &e.saida);
        frm.periodo().definePeriodo({QDate(2024, 3, 1), QDate(2024, 3, 31)});
        frm.ui().cbbFiltro->setCurrentText("Fornecedor");
        // Supplier filter with tonnes; the report must end with the grand total line following the
        // last figure.
        frm.ui().chkToneladas->setChecked(true);
        frm.btnVisualizarClick();
        QVERIFY(e.dialogs.shown.empty());
        QVERIFY2(e.textoMostrado().contains("44\nTotal Geral.................:"),
                 qPrintable(e.textoMostrado()));

        TfrmMovimentacoes mov(*e.dm, e.dialogs, &e.saida);
        // A month with no movements: the only effect is the message.
        mov.periodo().definePeriodo({QDate(2023, 1, 1), QDate(2023, 1, 31)});
        mov.btnVisualizarClick();
        QCOMPARE(e.dialogs.texts(), QStringList{"Nenhum registro encontrado!"});
    }

    void listagem() {
        Empresa e;
        TfrmpesagemPData frm(*e.dm, e.dialogs, &e.saida);
        // Only the ticket with this plate (000007) is listed, and 000003 is not.
        frm.ui().cbbPlaca->setCurrentText("XYZ9A01");
        frm.btnVisualizarClick();
        const QString texto = e.textoMostrado();
        QVERIFY2(texto.contains("000007") && !texto.contains("000003"), qPrintable(texto));
        // Backspace in the list returns to every plate.
        frm.ui().cbbPlaca->setFocus();
        // Backspace clears the selection to index -1, and the window's selection then has an empty
        // plate, meaning every plate.
        QTest::keyClick(frm.ui().cbbPlaca, Qt::Key_Backspace);
        QCOMPARE(frm.ui().cbbPlaca->currentIndex(), -1);
        QCOMPARE(frm.selecao().placa, QString());
    }

    void listagemDatas_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<bool>("sai");
        QTest::addColumn<QString>("fimDepois");
        QTest::addColumn<QStringList>("mensagens");
        // An empty end date is accepted and filled with the last day of the start date's month:
        // 10/03/2024 gives 31/03/2024.
        QTest::newRow("fim vazio: último dia do mês") << "10/03/2024"
                                                      << "" << true << "31/03/2024" << QStringList{};
        // An end before the start is refused with a message and the typed end is left as is.
        QTest::newRow("fim antes do início")
            << "10/03/2024"
            << "01/03/2024" << false << "01/03/2024" << QStringList{"Data inicial maior que data final!"};
        QTest::newRow("certo") << "01/03/2024"
                               << "05/03/2024" << true << "05/03/2024" << QStringList{};
    }
    void listagemDatas() {
        QFETCH(QString, ini);
        QFETCH(QString, fim);
        QFETCH(bool, sai);
        QFETCH(QString, fimDepois);
        QFETCH(QStringList, mensagens);
        Empresa e;
        TfrmpesagemPData frm(*e.dm, e.dialogs, &e.saida);
        frm.ui().edtDataIni->setText(ini);
        frm.ui().edtDataFim->setText(fim);
        // saiuDataFim returns whether focus may leave the end field.
        QCOMPARE(frm.saiuDataFim(), sai);
        QCOMPARE(frm.ui().edtDataFim->text(), fimDepois);
        QCOMPARE(e.dialogs.texts(), mensagens);
        // In every row, clearing the start date and leaving the field fills it with 01/03/2024.
        frm.ui().edtDataIni->setText("");
        QVERIFY(frm.saiuDataIni());
        QCOMPARE(frm.ui().edtDataIni->text(), QString("01/03/2024"));
    }

    void clienteSilo() {
        Empresa e;
        TfrmClienteSilo frm(*e.dm, e.dialogs, &e.saida);
        frm.ui().edtDataIni->setText("01/03/2024");
        // Leaving the start date fills the end with the last day of that month.
        frm.saiuDataIni();
        QCOMPARE(frm.ui().edtDataFim->text(), QString("31/03/2024"));
        frm.ui().edtDataFim->setText("");
        frm.btnVisualizarClick();
        // With no client typed the preview is refused with this message and nothing is shown.
        QCOMPARE(e.dialogs.texts(), QStringList{"Favor, digite um filtro."});
        frm.ui().edtCliente->setText("12");
        frm.ui().edtDataIni->setText("");
        // With client 12 the preview runs even with both dates blank, and no second message is
        // added.
        frm.btnVisualizarClick();
        QCOMPARE(e.dialogs.texts().size(), 1);
        // The client line ends with the name and is immediately followed by "UF : SP", with no
        // space between them in the joined text.
        QVERIFY2(e.textoMostrado().contains("Cliente : 12 - ACME CALCÁRIO LTDAUF : SP"),
                 qPrintable(e.textoMostrado()));
    }
};

QTEST_MAIN(TestJanelasDiarias)
#include "test_janelasdiarias.moc"
