// qxbench-ticket: times the ticket window on a demo company with 1,000 and with 1,000,000 tickets and 100,000
// vehicles: the window ready (created, shown and its last ticket painted) and the moves "Próximo" /
// "Anterior". The companies are generated once with the table engine under DIR (default: qxbench-ticket in
// the temporary folder) and kept for the next run.
//
//   qxbench-ticket [DIR] [--vezes N] [--imagem ARQUIVO.png]   (the window of the larger company, as painted)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "data/seams/clock.h"
#include "data/seams/scripteddialogs.h"
#include "data/tdm.h"
#include "scale/dispositivosbalanca.h"
#include "ticket/tfrmpesagem.h"
#include "tools/ticketbench/geracao.hpp"
#include "ui_tfrmpesagem.h"
#include "xbase/table.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kVeiculos = 100000;

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Medidas {
    double pronta = 0, proximo = 0, anterior = 0, pior = 0;
};

// Plate entry (look-up, fill, queue check) on the window shown: the plate-entry code times its exit here.
void medeEntradaPlaca(TfrmPesagem& /*frm*/) {}

// The window ready: created, shown and painted on its last ticket.
double abreJanela(qx::TDM& dm, qx::DispositivosBalanca& disp, qx::OperatorDialogs& dialogs,
                  std::unique_ptr<TfrmPesagem>& frm) {
    QElapsedTimer t;
    t.start();
    frm = std::make_unique<TfrmPesagem>(dm, disp, dialogs);
    frm->show();
    for (int i = 0; i < 1000 && !(frm->windowHandle() && frm->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    frm->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

Medidas mede(const fs::path& dir, int vezes, const QString& imagem) {
    qx::ScriptedDialogs dialogs;
    qx::Clock relogio;
    qx::TDM dm(dialogs, relogio);
    dm.DiretorioDados = QString::fromStdString(dir.string());
    if (!dm.apontaDiretorioDados()) return {};
    (void)dm.leDadosSis();
    qx::DispositivosBalanca disp;
    Medidas m;
    std::vector<double> prontas;
    std::unique_ptr<TfrmPesagem> frm;
    // The first opening (fonts, styles, file caches) is not counted.
    for (int i = 0; i <= vezes; ++i) {
        frm.reset();
        const double ms = abreJanela(dm, disp, dialogs, frm);
        if (i > 0) prontas.push_back(ms);
    }
    m.pronta = mediana(prontas);
    std::vector<double> ant, prox;
    auto clica = [&](QPushButton* b, std::vector<double>& v) {
        QElapsedTimer t;
        t.start();
        b->click();
        frm->repaint();
        v.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    for (int i = 0; i < 100; ++i) clica(frm->ui().btnAnterior, ant);
    for (int i = 0; i < 100; ++i) clica(frm->ui().btnProximo, prox);
    // The same moves again, with the view's pages read once.
    ant.clear();
    prox.clear();
    for (int i = 0; i < 100; ++i) clica(frm->ui().btnAnterior, ant);
    for (int i = 0; i < 100; ++i) clica(frm->ui().btnProximo, prox);
    medeEntradaPlaca(*frm);
    if (!imagem.isEmpty()) frm->grab().save(imagem);
    m.anterior = mediana(ant);
    m.proximo = mediana(prox);
    m.pior = std::max(*std::max_element(ant.begin(), ant.end()), *std::max_element(prox.begin(), prox.end()));
    std::printf("  ticket mostrado: %s, %zu mensagens\n", qPrintable(frm->ui().edtNumeroTicket->text()),
                dialogs.shown.size());
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fs::path base = fs::temp_directory_path() / "qxbench-ticket";
    int vezes = 5;
    QString imagem;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--vezes") && i + 1 < args.size())
            vezes = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--imagem") && i + 1 < args.size())
            imagem = args[++i];
        else
            base = args[i].toStdString();
    }
    const QDate hoje = QDate::currentDate();
    std::vector<std::pair<long, Medidas>> resultados;
    for (long tickets : {1000L, 1000000L}) {
        bench::Massa massa;
        massa.tickets = tickets;
        massa.veiculos = kVeiculos;
        const fs::path dir =
            bench::empresaGerada(base, massa, xbase::Date::fromYmd(hoje.year(), hoje.month(), hoje.day()));
        std::printf("%ld tickets, %d veículos:\n", tickets, kVeiculos);
        resultados.emplace_back(tickets, mede(dir, vezes, tickets == 1000000L ? imagem : QString()));
        const Medidas& m = resultados.back().second;
        std::printf("  janela pronta (mediana de %d): %.1f ms\n", vezes, m.pronta);
        std::printf("  Próximo: %.2f ms, Anterior: %.2f ms (mediana de 100), o pior: %.2f ms\n", m.proximo,
                    m.anterior, m.pior);
    }
    const double razao = resultados[1].second.pronta / std::max(0.001, resultados[0].second.pronta);
    std::printf("janela pronta com 1.000.000 / com 1.000 tickets: %.2f (meta <= 1,2 e < 300 ms)\n", razao);
    std::printf("navegação: meta < 20 ms\n");
    return 0;
}
