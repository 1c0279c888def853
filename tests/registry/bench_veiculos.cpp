// Figures of the vehicle registry over 100,000 vehicles (run by hand; offscreen):
//   registry_bench_veiculos [--registros N]   (N below 99,999: the code has five digits)
// prints the time from creating the window to its first list rows painted, a name-filter keystroke
// over every vehicle, the bar's plate search, and one include + save through the bar's buttons.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>
#include <cstdio>

#include "registry/tfrmcadveiculo.h"
#include "tests/support/empresateste.h"
#include "xbase/table.hpp"

namespace {

// Empties VEICULO.dbf and refills it with n vehicles, so it must run before the company opens the
// table, since it opens the file exclusively. The codes are zero-padded to five digits (7 becomes
// "00007"), the brands cycle through the five names, and the tare runs from 12000 to 16999 by i %
// 5000.
void geraVeiculos(const QString& dir, int n) {
    xbase::OpenOptions o;
    o.mode = xbase::OpenMode::Exclusive;
    auto t = xbase::Table::open(QDir(dir).filePath("VEICULO.dbf").toStdString(), o);
    t->zap();
    const char* marcas[] = {"SCANIA", "VOLVO", "MERCEDES", "IVECO", "DAF"};
    for (int i = 1; i <= n; ++i) {
        t->append();
        t->putText("CODIGO", QString::number(i).rightJustified(5, '0').toStdString());
        // Example: i = 27 gives the letters 'B' (27 % 26), 'B' ((27 / 26) % 26) and 'A' ((27 /
        // 676) % 26), plus the digits "0027", so the plate is "BBA-0027". The letters repeat every
        // 17,576 vehicles and the digits every 10,000, so no two plates are equal below 21,970,000
        // vehicles.
        const QString placa = QStringLiteral("%1%2%3-%4")
                                  .arg(QChar('A' + i % 26))
                                  .arg(QChar('A' + (i / 26) % 26))
                                  .arg(QChar('A' + (i / 676) % 26))
                                  .arg(i % 10000, 4, 10, QChar('0'));
        t->putText("PLACA", placa.toStdString());
        t->putText("PLACA_UF", "MG");
        t->putText("TIPO", "A");
        // Example: i = 7 gives "MERCEDES 7".
        t->putText("NOME", QStringLiteral("%1 %2").arg(marcas[i % 5]).arg(i).toStdString());
        t->putText("MARCA", marcas[i % 5]);
        t->putText("TARA", std::to_string(12000 + i % 5000));
        t->post();
    }
    t->flush();
}

// Converts the nanoseconds elapsed to fractional milliseconds.
double ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int n = 99998;  // five-digit codes: the include then takes 99999
    const QStringList a = app.arguments();
    // The option is accepted only after the program name and only with a value after it. A value
    // that is not a number turns into 0 vehicles.
    if (const int i = int(a.indexOf("--registros")); i > 0 && i + 1 < a.size()) n = a[i + 1].toInt();
    EmpresaTeste e;
    geraVeiculos(e.dados, n);
    if (!e.abre()) return 1;
    // The vehicle tags the program builds at start-up (code and plate), then the connection again.
    e.dm->reconstroiIndices();
    (void)e.dm->apontaDiretorioDados();
    std::printf("vehicles: %d\n", n);

    // This measure covers building the form, showing it, switching to the list tab and running the
    // pending events. Grabbing the viewport then forces the rows to paint.
    QElapsedTimer t;
    t.start();
    auto* f = new TfrmCadVeiculo(*e.dm);
    f->show();
    f->paginas()->setCurrentWidget(f->abaConsulta());
    QApplication::processEvents();
    f->grid()->viewport()->grab();
    std::printf("open to first rows painted: %.1f ms (rows read %d)\n", ms(t),
                f->grid()->modelo()->linhasLidas());

    // Empties the captured messages so the count printed after the save covers only include +
    // save.
    e.dialogs.shown.clear();
    t.restart();
    QTest::mouseClick(f->navegador()->botao(TeDBNavegadorCX::bIncluir), Qt::LeftButton);
    const double inclui = ms(t);
    // QLineEdit::setText clears the modified flag, so the flag is set again to make the plate
    // count as typed.
    f->edtPlaca->setText(QStringLiteral("QXB-2026"));
    f->edtPlaca->setModified(true);
    t.restart();
    QTest::mouseClick(f->navegador()->botao(TeDBNavegadorCX::bGravar), Qt::LeftButton);
    std::printf("include + save: %.1f ms + %.1f ms (code %s, messages %lld)\n", inclui, ms(t),
                qPrintable(e.dm->tbVeiculo.text("CODIGO")), qlonglong(e.dialogs.shown.size()));
    t.restart();
    f->recarregaLista();
    std::printf("  of which the list read again: %.1f ms\n", ms(t));
    // Switches to complete loading and reads every row before timing, so both keystrokes filter
    // the whole table and not one page.
    f->grid()->modelo()->setCarga(qx::ModeloLista::Carga::Completa);
    f->grid()->modelo()->carregaTudo();
    t.restart();
    f->grid()->modelo()->setFiltro(4, QStringLiteral("S"));
    f->grid()->viewport()->grab();
    const double um = ms(t);
    t.restart();
    // The second keystroke narrows the same filter, which shows how much a longer text costs after
    // the first.
    f->grid()->modelo()->setFiltro(4, QStringLiteral("SC"));
    f->grid()->viewport()->grab();
    std::printf("name filter keystroke over %d rows: %.1f ms, %.1f ms (%d rows shown)\n",
                f->grid()->modelo()->linhasLidas(), um, ms(t), f->grid()->modelo()->rowCount());
    // Clears the filter and goes back to the registry tab before the bar's search.
    f->grid()->modelo()->setFiltro(4, QString());
    f->paginas()->setCurrentWidget(f->abaCadastro());

    // The queued answer that the search dialog will read as the plate typed.
    e.dialogs.inputs = {QStringLiteral("ZZZ")};
    t.restart();
    f->navegador()->navegador().perguntaNome();
    std::printf("bar plate search, not found (whole table): %.1f ms\n", ms(t));

    // Lists every message the run raised, so a failed step shows up next to the figures.
    for (const QString& m : e.dialogs.texts()) std::printf("message: %s\n", qPrintable(m));
    delete f;
    return 0;
}
