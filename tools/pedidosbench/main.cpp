// qxbench-pedidos: times the ticket query and the orders tab on the large company of the benchmarks
// (1,000,000 tickets over 1,000 days, tools/ticketbench/geracao.hpp) with 20,000 sales orders, 1,000
// of them open for one client: a 30-day search by plate, by client and by supplier up to its first rows,
// a ticket-number search, and the open order lines of that client.
//
//   qxbench-pedidos [DIR] [--vezes N]     (DIR default /work/bench-pedidos)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "data/dbftable.h"
#include "data/seams/clock.h"
#include "data/seams/scripteddialogs.h"
#include "data/tdm.h"
#include "tools/demo/tabelas.hpp"
#include "tools/ticketbench/geracao.hpp"
#include "workflow/consultapesagem.h"
#include "workflow/pedidos.h"
#include "xbase/table.hpp"

namespace fs = std::filesystem;

namespace {

constexpr long kTickets = 1000000;
constexpr int kPedidos = 20000;
const std::string kClientePedidos = "   77";

// Every 20th order is the client's; each has two slots with a balance and a third without.
void criaPedidos(const fs::path& dir) {
    if (fs::exists(dir / "pedidos-pronto")) return;
    std::printf("gravando %d pedidos...\n", kPedidos);
    std::fflush(stdout);
    auto t = xbase::Table::open((dir / "SIESTORC.DBF").string());
    for (int i = 1; i <= kPedidos; ++i) {
        const std::string cliente =
            i % 20 == 0 ? kClientePedidos : demo::direita(std::to_string(1 + i % 60), 5);
        demo::grava(*t, {{"CODIGO_ORC", demo::zeros(100 + i, 6)},
                         {"DATA", "2024-03-01"},
                         {"PEDIDO", "PB-" + std::to_string(i)},
                         {"CLIENTE", cliente},
                         {"TIPO_ORC", "C"},
                         {"PROD_01", demo::direita(std::to_string(1 + i % 8), 5)},
                         {"VALOR_01", "150.5"},
                         {"SALDO_01", "20"},
                         {"PROD_02", demo::direita(std::to_string(1 + (i + 3) % 8), 5)},
                         {"VALOR_02", "98.75"},
                         {"SALDO_02", "5.5"},
                         {"PROD_03", demo::direita(std::to_string(1 + (i + 5) % 8), 5)},
                         {"SALDO_03", "0"}});
    }
    t->commit();
    QFile(QString::fromStdString((dir / "pedidos-pronto").string())).open(QIODevice::WriteOnly);
}

struct Medida {
    double mediana = 0, pior = 0;
    long linhas = 0;
};

Medida mede(int vezes, const std::function<long()>& passo) {
    std::vector<double> ms;
    long linhas = 0;
    for (int i = 0; i <= vezes; ++i) {  // the first run (file caches) is not counted
        QElapsedTimer t;
        t.start();
        linhas = passo();
        if (i > 0) ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back(), linhas};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    fs::path base = "/work/bench-pedidos";
    int vezes = 9;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--vezes") && i + 1 < args.size())
            vezes = std::max(1, args[++i].toInt());
        else
            base = args[i].toStdString();
    }
    const QDate hoje = QDate::currentDate();
    bench::Massa massa;
    massa.tickets = kTickets;
    massa.fornecedores = 30;
    const fs::path dir =
        bench::empresaGerada(base, massa, xbase::Date::fromYmd(hoje.year(), hoje.month(), hoje.day()));
    criaPedidos(dir);

    qx::ScriptedDialogs dialogs;
    qx::Clock relogio;
    qx::TDM dm(dialogs, relogio);
    dm.DiretorioDados = QString::fromStdString(dir.string());
    if (!dm.apontaDiretorioDados()) return 1;
    qx::DbfTable& pesagem = dm.tbPesagem;

    const QString ini = hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // A vehicle of the last days, a client and a supplier of the generator, a ticket of a year ago.
    const long recente = kTickets - 5, descarga = kTickets - kTickets % 3;  // every third ticket unloads
    const QString placa = QString::fromStdString(bench::placa(recente % massa.veiculos));
    const QString cliente = QString::fromStdString(bench::clienteDoTicket(recente, massa)).trimmed();
    const QString fornecedor = QString::fromStdString(bench::fornecedorDoTicket(descarga, massa)).trimmed();

    auto pesquisa = [&](const QString& i, const QString& f, qx::FiltroPesquisa filtro, const QString& valor) {
        return [&, i, f, filtro, valor]() -> long {
            const auto c = qx::criterioPesquisa({i, f, filtro, valor});
            if (!c || !qx::aplicaPesquisa(pesagem, *c)) return -1;
            return long(qx::linhasConsulta(pesagem, 0, 100).size());  // the grid's first block
        };
    };
    struct Caso {
        const char* nome;
        std::function<long()> passo;
        double meta;
    };
    const Caso casos[] = {
        {"30 dias por placa", pesquisa(ini, fim, qx::FiltroPesquisa::Placa, placa), 200},
        {"30 dias por cliente", pesquisa(ini, fim, qx::FiltroPesquisa::Cliente, cliente), 200},
        {"30 dias por fornecedor", pesquisa(ini, fim, qx::FiltroPesquisa::Fornecedor, fornecedor), 200},
        {"30 dias sem valor", pesquisa(ini, fim, qx::FiltroPesquisa::Placa, {}), 200},
        {"número do ticket", pesquisa(ini, fim, qx::FiltroPesquisa::Ticket, QStringLiteral("654321")), 20},
        {"pedidos de um cliente",
         [&]() -> long {
             const auto r = qx::pedidosAbertos(dm, QString::fromStdString(kClientePedidos));
             return r ? long(r->size()) : -1;
         },
         100},
    };
    std::printf("%ld tickets, %d pedidos (%s), %d medidas por caso:\n", kTickets, kPedidos, dir.c_str(),
                vezes);
    bool ok = true;
    for (const Caso& c : casos) {
        const Medida m = mede(vezes, c.passo);
        const bool dentro = m.mediana < c.meta && m.linhas > 0;
        ok = ok && dentro;
        std::printf("  %-24s mediana %8.2f ms  pior %8.2f ms  linhas %5ld  (meta < %.0f ms)%s\n", c.nome,
                    m.mediana, m.pior, m.linhas, c.meta, dentro ? "" : "  <-- fora");
    }
    std::printf("mensagens ao operador: %zu\n", dialogs.shown.size());
    return ok ? 0 : 2;
}
