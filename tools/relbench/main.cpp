// qxbench-rel: times the movement reports on the reports' bench company (qxbench-rel-gera), through their
// windows, from the preview button to the preview painted: the monthly movement by client for the window's
// default month (analytic and synthetic), and the vehicle report for one plate over a year. Peak memory
// (VmHWM) at the end.
//
//   qxbench-rel DIR [--vezes N]
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "data/seams/clock.h"
#include "data/seams/scripteddialogs.h"
#include "data/tdm.h"
#include "reports/relmovimento.h"
#include "reports/ui/previarelatorio.h"
#include "reports/ui/tfrmmovmensal.h"
#include "reports/ui/tfrmmovmensalveiculo.h"
#include "tools/relbench/medida.h"
#include "tools/ticketbench/geracao.hpp"
#include "ui_tfrmmovmensal.h"
#include "ui_tfrmmovmensalveiculo.h"

namespace {

// Returns 0 when the window has no work table and -1 when its rows cannot be read; otherwise the
// row count, which the report line prints after the timed runs.
int linhasTabela(const TfrmMovMensal& frm) {
    if (!frm.tabela()) return 0;
    const auto l = frm.tabela()->leLinhas();
    return l ? int(l->size()) : -1;
}

}  // namespace

using bench::mede;
using bench::mediana;
using bench::picoKb;
using bench::VisualizacaoMedida;

int main(int argc, char** argv) {
    // Unless the caller picked a platform, offscreen lets the windows show and paint without a
    // display, which the preview's wait for exposure needs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qx::ScriptedDialogs dialogs;
    qx::Clock relogio;
    qx::TDM dm(dialogs, relogio);
    int vezes = 3;
    // Reads DIR and --vezes, requires DIR/READY and points the data module at DIR; on any failure
    // it has already printed why, and the program exits with 2.
    if (!bench::abreEmpresa(app.arguments(), "qxbench-rel", dm, vezes)) return 2;
    VisualizacaoMedida saida;

    // Index 0 of the type box is the analytic report and 1 the synthetic one, as the printed label
    // assumes.
    for (int tipo = 0; tipo < 2; ++tipo) {
        TfrmMovMensal frm(dm, dialogs, &saida);
        frm.ui().cbbTipo->setCurrentIndex(tipo);
        std::vector<double> ms;
        // Runs vezes + 1 clicks and keeps all but the first; with vezes 3 the three kept times are
        // sorted and the median is the middle one.
        for (int i = 0; i <= vezes; ++i) {
            const double t = mede([&] { frm.ui().btnVisualizar->click(); });
            if (i > 0) ms.push_back(t);  // the first run warms the file cache
        }
        // The dates printed are the window's own defaults, and the page count comes from the last
        // click's preview.
        std::printf(
            "movimentação geral por cliente, %s, %s a %s (%d linhas na tabela de trabalho, %d páginas): "
            "mediana de %d %.0f ms (meta < 2000 ms)\n",
            tipo == 0 ? "analítico" : "sintético", qPrintable(frm.ui().edtDataIni->text()),
            qPrintable(frm.ui().edtDataFim->text()), linhasTabela(frm), saida.paginas, vezes, mediana(ms));
        frm.reject();
    }

    {
        TfrmMovMensalVeiculo frm(dm, dialogs, &saida);
        const QDate hoje = QDate::currentDate();
        // Index 4321 is below the 20,000 vehicles qxbench-rel-gera writes, so the plate belongs to
        // the bench company.
        frm.ui().edtDataIni->setText(qx::textoData(hoje.addYears(-1)));
        frm.ui().edtDataFim->setText(qx::textoData(hoje));
        const QString placa = QString::fromStdString(bench::placa(4321));
        frm.ui().cbbPlaca->setCurrentText(placa);
        std::vector<double> ms;
        for (int i = 0; i <= vezes; ++i) {
            const double t = mede([&] { frm.ui().btnVisualizar->click(); });
            if (i > 0) ms.push_back(t);
        }
        std::printf(
            "movimentação mensal/veículo, placa %s, um ano (%d páginas): mediana de %d %.0f ms "
            "(meta < 300 ms)\n",
            qPrintable(placa), saida.paginas, vezes, mediana(ms));
        frm.reject();
    }
    {  // The monthly analytic run in its stages.
        // A fresh window gives its default selection, and each stage is timed alone: the query
        // with its work table, then the layout, then the preview.
        TfrmMovMensal frm(dm, dialogs, &saida);
        const auto sel = frm.selecao();
        qx::SemProgresso p;
        std::optional<qx::Resultado<qx::relatorios::ExecucaoMovMensal>> r;
        const double consulta = mede([&] { r.emplace(qx::relatorios::executaMovMensal(dm, sel, p)); });
        qx::rel::Relatorio rel;
        const double layout = mede([&] {
            rel = qx::rel::relatorioMovMensal((*r)->linhas, sel.tipo, sel.por, (*r)->variaveis,
                                              QDate::currentDate());
        });
        // The preview also sets saida.paginas, as in the clicked runs.
        const double previa = mede([&] { saida.visualiza(rel); });
        std::printf(
            "  etapas (analítico): consulta e tabela de trabalho %.0f ms, layout %.0f ms, prévia %.0f ms\n",
            consulta, layout, previa);
        frm.reject();
    }
    for (const auto& s : dialogs.shown) std::printf("mensagem: %s\n", qPrintable(s.text));
    // VmHWM is read in kB from /proc/self/status, so dividing by 1024 gives MiB; 0 means it could
    // not be read.
    std::printf("pico de memória (VmHWM): %.1f MiB (meta < 200 MiB)\n", double(picoKb()) / 1024.0);
    return 0;
}
