// Figures of ticket printing on the fixture company: the ticket preview from the command until the preview
// window has painted its pages, and the ticket PDF from the command until the file is written. Prints the
// median and the worst of each; run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/tests/reports/reports_bench_impressao [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "reports/ui/saidajanelas.h"
#include "tests/reports/apoio.h"
#include "tests/support/empresateste.h"

namespace {

// The real preview, shown without its modal loop: the run ends when the pages have been painted.
struct VisualizacaoMedida : qx::rel::SaidaJanelas {
    bool pintou = false;
    void visualiza(const qx::rel::Relatorio& r) override {
        QPrintPreviewDialog* dlg = criaVisualizacao(r, nullptr);
        pintou = false;
        QObject::connect(
            dlg, &QPrintPreviewDialog::paintRequested, dlg, [this] { pintou = true; }, Qt::QueuedConnection);
        dlg->show();
        QElapsedTimer limite;
        limite.start();
        while (!pintou && limite.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        delete dlg;
    }
};

void imprime(const char* nome, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s median %7.1f ms   worst %7.1f ms   (%zu runs)\n", nome, ms[ms.size() / 2], ms.back(),
                ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int vezes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    EmpresaTeste e;
    if (!e.abre() || !e.dm->leEmpresa()) return 1;
    e.dm->TipoImp = QStringLiteral("Laser");
    e.dm->DiretorioPDF = e.base.filePath(QStringLiteral("PDF_TICKET"));
    VisualizacaoMedida saida;
    qx::rel::ImpressaoTicket imp(*e.dm, saida);
    const qx::rel::ContextoTicket ctx = teste::formulario();

    std::vector<double> previa, pdf;
    for (int i = 0; i < vezes + 1; ++i) {  // the first run warms fonts and caches and is not counted
        QElapsedTimer t;
        t.start();
        imp.btnVisualizarClick(ctx);
        if (!saida.pintou) return 2;
        if (i > 0) previa.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        if (!imp.exportaPdf(ctx)) return 3;
        if (i > 0) pdf.push_back(t.nsecsElapsed() / 1e6);
    }
    imprime("ticket preview shown (Page1)", previa);
    imprime("ticket PDF written (Page1)", pdf);
    return 0;
}
