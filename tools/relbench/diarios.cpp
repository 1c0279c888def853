// qxbench-reldia: times the day-by-day reports on the reports' bench company (qxbench-rel-gera), through
// their windows, from the preview button to the preview painted: the daily movements (outgoing, every
// client) and the ticket listing (every plate) for the last whole month, then one more run of each in its
// stages (read, layout, preview). Peak memory (VmHWM) at the end.
//
//   qxbench-reldia DIR [--vezes N]
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

#include "data/seams/clock.h"
#include "data/seams/scripteddialogs.h"
#include "data/tdm.h"
#include "reports/relatoriosdiarios.h"
#include "reports/ui/tfrmmovimentacoes.h"
#include "reports/ui/tfrmpesagempdata.h"
#include "tools/relbench/medida.h"
#include "ui/tconfiguraeditdata.h"
#include "ui_tfrmmovimentacoes.h"
#include "ui_tfrmpesagempdata.h"
#include "workflow/periodo.h"

using bench::mede;
using bench::mediana;

namespace {

// The preview button pressed vezes times after one run that warms the file cache.
template <class Botao>
std::vector<double> corre(Botao* botao, int vezes) {
    std::vector<double> ms;
    for (int i = 0; i <= vezes; ++i) {
        const double t = mede([&] { botao->click(); });
        if (i > 0) ms.push_back(t);
    }
    return ms;
}

// One more run in its stages, each timed: the read, the layout, the preview.
template <class Le, class Monta>
void etapas(bench::VisualizacaoMedida& saida, Le le, Monta monta) {
    decltype(le()) linhas;
    const double leitura = mede([&] { linhas = le(); });
    qx::rel::Relatorio rel;
    const double layout = mede([&] { rel = monta(linhas); });
    const double previa = mede([&] { saida.visualiza(rel); });
    std::printf("  etapas: leitura %.0f ms (%lld linhas), layout %.0f ms, prévia %.0f ms\n", leitura,
                static_cast<long long>(linhas.size()), layout, previa);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qx::ScriptedDialogs dialogs;
    qx::Clock relogio;
    qx::TDM dm(dialogs, relogio);
    int vezes = 3;
    if (!bench::abreEmpresa(app.arguments(), "qxbench-reldia", dm, vezes)) return 2;
    bench::VisualizacaoMedida saida;
    const QDate hoje = QDate::currentDate();
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    const qx::Periodo mes{inicio, qx::fimDoMes(inicio)};

    {
        TfrmMovimentacoes frm(dm, dialogs, &saida);
        frm.ui().cbbTipo->setCurrentIndex(1);
        frm.periodo().definePeriodo(mes);
        const auto ms = corre(frm.ui().btnVisualizar, vezes);
        std::printf(
            "movimentações diárias, saída, %s a %s (%d páginas): mediana de %d %.0f ms (meta < 1000 ms)\n",
            qPrintable(qx::textoData(mes.inicio)), qPrintable(qx::textoData(mes.fim)), saida.paginas, vezes,
            mediana(ms));
        const auto sel = frm.selecao();
        etapas(
            saida, [&] { return qx::leMovimentacoes(dm, sel).valorOu({}); },
            [&](const auto& linhas) {
                return qx::rel::layoutMovimentacoes(linhas, sel, {dm.EmpresaNome, hoje});
            });
        frm.reject();
    }
    {
        TfrmpesagemPData frm(dm, dialogs, &saida);
        frm.ui().edtDataIni->setText(qx::textoData(mes.inicio));
        frm.ui().edtDataFim->setText(qx::textoData(mes.fim));
        const auto ms = corre(frm.ui().btnVisualizar, vezes);
        std::printf("ticket de pesagem, %s a %s (%d páginas): mediana de %d %.0f ms (meta < 1000 ms)\n",
                    qPrintable(qx::textoData(mes.inicio)), qPrintable(qx::textoData(mes.fim)), saida.paginas,
                    vezes, mediana(ms));
        const auto sel = frm.selecao();
        etapas(
            saida, [&] { return qx::leListagem(dm, sel).valorOu({}); },
            [&](const auto& linhas) {
                return qx::rel::layoutListagem(linhas, sel, {dm.EmpresaNome, hoje});
            });
        frm.reject();
    }
    for (const auto& s : dialogs.shown) std::printf("mensagem: %s\n", qPrintable(s.text));
    std::printf("pico de memória (VmHWM): %.1f MiB (meta < 200 MiB)\n", double(bench::picoKb()) / 1024.0);
    return 0;
}
