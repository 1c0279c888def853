// The record navigator bar as a widget: its sixteen buttons (captions, hints, widths), the states of
// the buttons and tabs after the operations, the close guard of its window and the export hand-off.
#include <QDialog>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "data/dbftable.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "data/seams/scripteddialogs.h"
#pragma GCC diagnostic pop
#include "ui/tedbnavegadorcx.h"
#include "xbase/table.hpp"

namespace {

// The fixture is a temporary T.DBF with one record (CODIGO "00041") and a shown dialog holding the
// navigator above two tabs, with the grid on the Consulta page. Members are destroyed in reverse
// order, so janela and the navigator go before the dialogs object they were given and before the
// directory.
struct Janela {
    QTemporaryDir dir;
    qx::ScriptedDialogs dialogs;
    qx::DbfTable tabela{QStringLiteral("T.DBF")};
    QDialog janela;
    TeDBNavegadorCX* nav;
    QTabWidget* paginas;
    QWidget *cadastro, *consulta;
    QTableView* grid;

    Janela() {
        {
            auto t = xbase::Table::create(dir.filePath("T.DBF").toStdString(),
                                          {{"CODIGO", 'C', 5, 0}, {"NOME", 'C', 20, 0}});
            t->append();
            t->putText("CODIGO", "00041");
            t->post();
        }
        tabela.setDirectory(dir.path());
        auto* v = new QVBoxLayout(&janela);
        nav = new TeDBNavegadorCX(dialogs, &janela);
        paginas = new QTabWidget(&janela);
        cadastro = new QWidget;
        consulta = new QWidget;
        grid = new QTableView(consulta);
        paginas->addTab(cadastro, "Cadastro");
        paginas->addTab(consulta, "Consulta");
        v->addWidget(nav);
        v->addWidget(paginas);
        nav->setDataSource(&tabela);
        // There is no edit widget for the code, only the field name. The strzero type makes
        // Incluir write the next zero-padded code, so "00041" becomes "00042".
        nav->setNDbEditCodigo(nullptr, "CODIGO");
        nav->setNDbCodigoTipo(qx::TeDBTipoCampo::nDbStrzero);
        nav->setNDbGridConsulta(grid);
        nav->setNTabSheetCadastro(cadastro);
        nav->setNTabSheetConsulta(consulta);
        nav->setNPageControl(paginas);
        // The width only has to leave the sixteen buttons room. Their sizes come from the bar's
        // own width divided by 17.
        janela.resize(1700, 400);
        janela.show();
    }
};

}  // namespace

class TestTeDBNavegadorCX : public QObject {
    Q_OBJECT

private slots:
    void botoes() {
        Janela j;
        const QStringList legendas = {"&Incluir",  "&Alterar",   "&Gravar",   "&Excluir",
                                      "Ca&ncelar", "P&rimeiro",  "Anteri&or", "&Próximo",
                                      "&Último",   "A&tualizar", "Código",    "Nome",
                                      "Exportar",  "Genérica",   "Avançado",  "&Fechar"};
        // The buttons start at x 3 and each one begins where the last ends. If the bar were 1700
        // wide, base would be 100, Incluir 112, Código 96 and Primeiro 100.
        int x = 3;
        const int base = j.nav->width() / 17;
        for (int i = 0; i < TeDBNavegadorCX::kBotoes; ++i) {
            TeBitBtn2* b = j.nav->botao(TeDBNavegadorCX::Botao(i));
            QCOMPARE(b->text(), legendas[i]);
            QCOMPARE(b->x(), x);
            x += b->width();
        }
        QCOMPARE(j.nav->botao(TeDBNavegadorCX::bIncluir)->width(), base + 12);
        QCOMPARE(j.nav->botao(TeDBNavegadorCX::bCodigo)->width(), base - 4);
        QCOMPARE(j.nav->botao(TeDBNavegadorCX::bPrimeiro)->width(), base);
        // The trailing space is part of the expected text. The navigator sets its own hint, not
        // the eGravar kind's "Grava o registro atual.".
        QCOMPARE(j.nav->botao(TeDBNavegadorCX::bGravar)->toolTip(), QStringLiteral("Grava o registro "));
        QCOMPARE(j.nav->height(), 50);
        QVERIFY(!j.nav->botao(TeDBNavegadorCX::bGenerica)->isEnabled());  // no generic search set
        QVERIFY(j.nav->botao(TeDBNavegadorCX::bExportar)->isEnabled());
        // The original tab texts "Cadastro" and "Consulta" come back with mnemonics added once the
        // pages are handed to the navigator.
        QCOMPARE(j.paginas->tabText(0), QStringLiteral("Ca&dastro"));
        QCOMPARE(j.paginas->tabText(1), QStringLiteral("Consu&lta"));
    }

    void estadosEFechamento() {
        Janela j;
        // Incluir enters editing. The Consulta tab and the grid are disabled and Gravar is on
        // while Incluir is off, until Gravar ends the edit.
        QTest::mouseClick(j.nav->botao(TeDBNavegadorCX::bIncluir), Qt::LeftButton);
        QCOMPARE(j.tabela.text("CODIGO"), QStringLiteral("00042"));
        QVERIFY(!j.paginas->isTabEnabled(1));
        QVERIFY(!j.grid->isEnabled());
        QVERIFY(j.nav->botao(TeDBNavegadorCX::bGravar)->isEnabled());
        QVERIFY(!j.nav->botao(TeDBNavegadorCX::bIncluir)->isEnabled());
        // The one scripted answer is No to the close question, so the close is refused and the
        // edit stays open.
        j.dialogs.answers = {qx::BtnNo};
        QVERIFY(!j.janela.close());  // "Deseja sair, sem gravar as informações" answered No
        QVERIFY(j.janela.isVisible());
        QVERIFY(j.nav->editando());
        QTest::mouseClick(j.nav->botao(TeDBNavegadorCX::bGravar), Qt::LeftButton);
        QVERIFY(j.paginas->isTabEnabled(1));
        QVERIFY(j.grid->isEnabled());
        // After Gravar the window closes with no answer queued.
        QVERIFY(j.janela.close());
    }

    void exportar_data() {
        QTest::addColumn<QString>("escolhido");
        QTest::addColumn<QString>("escrito");
        QTest::newRow("txt") << "DadosGrid.txt"
                             << "DadosGrid.txt";
        QTest::newRow("html") << "DadosGrid.html"
                              << "DadosGrid.html";
        // Choosing an .xls name makes the navigator write the file under the .xlsx name.
        QTest::newRow("xls") << "DadosGrid.xls"
                             << "DadosGrid.xlsx";
    }
    void exportar() {
        QFETCH(QString, escolhido);
        QFETCH(QString, escrito);
        Janela j;
        QString exportado, aberto;
        // These three hooks replace the file chooser, the exporter and the file opener, so no real
        // dialog, file write or external program runs.
        j.nav->escolheArquivo = [&] { return j.dir.filePath(escolhido); };
        j.nav->exportador = [&](const QString& f) {
            exportado = f;
            return qx::Sucesso();
        };
        j.nav->abreArquivo = [&](const QString& f) { aberto = f; };
        QTest::mouseClick(j.nav->botao(TeDBNavegadorCX::bExportar), Qt::LeftButton);
        QCOMPARE(exportado, j.dir.filePath(escrito));
        // The file opened afterwards is the one exported, with the corrected extension.
        QCOMPARE(aberto, exportado);
    }
};

QTEST_MAIN(TestTeDBNavegadorCX)
#include "test_tedbnavegadorcx.moc"
