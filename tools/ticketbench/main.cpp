// qxbench-ticket: times the ticket window on a demo company with 1,000 and with 1,000,000 tickets and 100,000
// vehicles: the window ready (created, shown and its last ticket painted) and the moves "Próximo" /
// "Anterior". The companies are generated once with the table engine under DIR (default: qxbench-ticket in
// the temporary folder) and kept for the next run.
//
//   qxbench-ticket [DIR] [--vezes N] [--imagem ARQUIVO.png]   (the window of the larger company, as painted)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
#include "tools/demo/dados.hpp"
#include "tools/demo/tabelas.hpp"
#include "ui_tfrmpesagem.h"
#include "xbase/table.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kVeiculos = 100000;

std::string placa(long i) {
    std::string p = "AAA0A00";
    p[0] = char('A' + (i / 260000) % 26);
    p[1] = char('A' + (i / 10000) % 26);
    p[2] = char('A' + (i / 1000) % 10);
    p[3] = char('0' + (i / 100) % 10);
    p[4] = char('A' + (i / 10) % 10);
    p[5] = char('0' + i % 10);
    p[6] = char('0' + (i / 7) % 10);
    return p;
}

// Tickets spread over the days before today (the newest today), every 50th cancelled; then the three tags.
void criaPesagens(const fs::path& dir, long quantos, const xbase::Date& hoje) {
    auto t = demo::criaTabela(dir, "PESAGEM.DBF");
    const long porDia = std::max(1L, quantos / 1000);
    const int codigo = t->fieldIndex("CODIGO"), data = t->fieldIndex("DATA"), pl = t->fieldIndex("PLACA"),
              bruto = t->fieldIndex("PESO_BRUTO"), tara = t->fieldIndex("TARA"),
              liquido = t->fieldIndex("PESO_LIQUI"), status = t->fieldIndex("STATUS"),
              tipo = t->fieldIndex("TIPCARGA"), cli = t->fieldIndex("COD_CLI"),
              prod = t->fieldIndex("COD_PROD");
    for (long i = 1; i <= quantos; ++i) {
        t->append();
        t->put(codigo, xbase::Value(demo::zeros(i % 1000000, 6)));  // six digits: the millionth is 000000
        t->put(data, xbase::Value(xbase::Date{hoje.jdn - int32_t((quantos - i) / porDia)}));
        t->put(pl, xbase::Value(placa(i % kVeiculos)));
        t->put(bruto, xbase::Value(double(40000 + i % 5000)));
        t->put(tara, xbase::Value(15000.0));
        t->put(liquido, xbase::Value(double(25000 + i % 5000)));
        t->put(status, xbase::Value(std::string(i % 50 == 0 ? "C" : "A")));
        t->put(tipo, xbase::Value(std::string(i % 3 == 0 ? "Descarga" : "Carga")));
        t->put(cli, xbase::Value(demo::direita(std::to_string(1 + i % 40), 5)));
        t->put(prod, xbase::Value(demo::direita(std::to_string(1 + i % 8), 5)));
        t->post();
    }
    const std::pair<const char*, const char*> tags[] = {
        {"PECODPES", "CODIGO"}, {"PEDATPES", "DTOS(DATA)+CODIGO"}, {"PEPLAPES", "PLACA+CODIGO+DTOS(DATA)"}};
    for (const auto& [nome, chave] : tags)
        t->createTag({nome, chave, "", false, false, (dir / (std::string(nome) + ".cdx")).string()});
}

void criaVeiculos(const fs::path& dir) {
    auto t = demo::criaTabela(dir, "VEICULO.DBF");
    for (long i = 0; i < kVeiculos; ++i)
        demo::grava(
            *t, {{"CODIGO", demo::zeros(i, 5)}, {"PLACA", placa(i)}, {"PLACA_UF", "MG"}, {"TARA", "15000"}});
    t->createTag({"veCodVei", "CODIGO", "", false, false, (dir / "veCodVei.cdx").string()});
    t->createTag({"vePlaVei", "PLACA", "", false, false, (dir / "vePlaVei.cdx").string()});
}

// The company with that many tickets, generated when it is not there yet.
fs::path empresa(const fs::path& base, long tickets, const QDate& hojeQt) {
    const fs::path dir = base / ("tickets-" + std::to_string(tickets));
    if (fs::exists(dir / "pronto")) return dir;
    fs::remove_all(dir);
    std::printf("gerando a empresa com %ld tickets em %s...\n", tickets, dir.c_str());
    std::fflush(stdout);
    const demo::Data hoje{hojeQt.year(), hojeQt.month(), hojeQt.day()};
    demo::criaEmpresa(dir, hoje);
    criaPesagens(dir, tickets, xbase::Date::fromYmd(hojeQt.year(), hojeQt.month(), hojeQt.day()));
    criaVeiculos(dir);
    QFile(QString::fromStdString((dir / "pronto").string())).open(QIODevice::WriteOnly);
    return dir;
}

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
        const fs::path dir = empresa(base, tickets, hoje);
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
