// Figures of ticket printing on the fixture company: the ticket preview from the command until the preview
// window has painted its pages, and the ticket PDF from the command until the file is written. Prints the
// median and the worst of each; run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/tests/reports/reports_bench_impressao [runs] [folder]
// With a folder it also writes there a PDF of every ticket layout, of both loading-order pages and of the
// checklist, to look at them.
#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "reports/checklistimpressa.h"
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

// Keeps the previews as PDF files in a folder.
struct SaidaAmostras : qx::rel::SaidaCups {
    QString pasta, nome;
    void visualiza(const qx::rel::Relatorio& r) override {
        (void)r.pdf(pasta + QLatin1Char('/') + nome + ".pdf");
    }
};

void amostras(EmpresaTeste& e, const QString& pasta) {
    SaidaAmostras saida;
    saida.pasta = pasta;
    qx::rel::ImpressaoTicket imp(*e.dm, saida);
    qx::rel::ContextoTicket ctx = teste::formulario();
    const struct {
        const char* nome;
        const char* cnpj;
        bool nf;
        qx::TipoPesagem tipo;
        const char* tipoImp;
    } casos[] = {{"Page1", "11.111.111/0001-11", false, qx::TipoPesagem::Carga, "Laser"},
                 {"Page2", qx::rel::kCnpjLayoutVeiculo, false, qx::TipoPesagem::Carga, "Laser"},
                 {"Page3", qx::rel::kCnpjLayoutTresVias, false, qx::TipoPesagem::Carga, "Laser"},
                 {"Page4", "11.111.111/0001-11", true, qx::TipoPesagem::Carga, "Laser"},
                 {"Page5", "11.111.111/0001-11", true, qx::TipoPesagem::Ticket, "Laser"},
                 {"Matricial", "11.111.111/0001-11", false, qx::TipoPesagem::Carga, "Matricial"}};
    for (const auto& c : casos) {
        saida.nome = QLatin1String(c.nome);
        e.dm->EmpresaCNPJ = QLatin1String(c.cnpj);
        e.dm->BalancaNF = c.nf;
        e.dm->TipoImp = QLatin1String(c.tipoImp);
        ctx.tipo = c.tipo;
        e.dialogs.answers.push_back(qx::BtnYes);
        ctx.chaveLayout = QStringLiteral("PELTRAK");
        imp.btnVisualizarClick(ctx);
    }
    e.dm->TipoImp = QStringLiteral("Laser");
    ctx.codigoFila = QStringLiteral("1");
    for (const char* chave : {"PADRAO", "PELTRAK"}) {
        saida.nome = QStringLiteral("Ordem-") + QLatin1String(chave);
        ctx.chaveLayout = QLatin1String(chave);
        imp.ordem().imprime(ctx);
    }
    saida.nome = QStringLiteral("CheckList");
    qx::rel::imprimeChecklist(*e.dm, saida, QStringLiteral("1"));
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
    if (argc > 2) amostras(e, QString::fromLocal8Bit(argv[2]));
    return 0;
}
