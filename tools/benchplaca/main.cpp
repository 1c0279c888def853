// qxbenchplaca: the time the ticket window's plate exit takes (vehicle look-up, form fill, queue check,
// client, carrier and price-table look-ups) on a company of demo size: 100,000 vehicles with their plate
// tag, 1,000,000 tickets with their three tag files, a queue of 20 trucks.
//
//   qxbenchplaca [DIRETORIO] [--veiculos N] [--tickets N] [--vezes N]
//
// The company is written into DIRETORIO (default: a folder in the system's temporary folder) the first
// time and reused afterwards. Prints the first exit and the median, 95th percentile and maximum of the
// following ones, for registered plates and for plates waiting in the queue.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/seams/clock.h"
#include "data/sql/layouts.hpp"
#include "data/tdm.h"
#include "workflow/entradaplaca.h"
#include "xbase/table.hpp"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "data/seams/scripteddialogs.h"
#pragma GCC diagnostic pop

namespace {

// Vehicle i's plate: three letters and four digits ("AAA-0000" ...).
std::string placa(int i) {
    std::string s = "AAA-0000";
    // i / 10000 becomes three base-26 letters and i % 10000 becomes four digits, so i = 123456
    // gives "AAM-3456". Plates stay distinct for i below 26^3 * 10000 = 175,760,000; above that
    // the letters wrap around.
    int n = i / 10000;
    for (int k = 2; k >= 0; --k, n /= 26) s[size_t(k)] = char('A' + n % 26);
    const int d = i % 10000;
    for (int k = 7, m = d; k >= 4; --k, m /= 10) s[size_t(k)] = char('0' + m % 10);
    return s;
}

// Left-pads n's digits with com up to largura characters and leaves longer numbers whole. For
// example, alinhado(7, 5, '0') is "00007", and alinhado(123456, 5, ' ') stays "123456".
std::string alinhado(int n, int largura, char com) {
    std::string s = std::to_string(n);
    return std::string(size_t(std::max(0, largura - int(s.size()))), com) + s;
}

// Creates an empty DBF named after the table in dir, with the field list qx::sql::fieldsOf gives
// for that table.
std::unique_ptr<xbase::Table> cria(const QDir& dir, const char* tabela) {
    return xbase::Table::create(dir.filePath(QLatin1String(tabela) + QStringLiteral(".dbf")).toStdString(),
                                qx::sql::fieldsOf(tabela));
}

// Appends one record and sets only the listed fields before posting it.
void linha(xbase::Table& t, std::initializer_list<std::pair<const char*, std::string>> valores) {
    t.append();
    for (const auto& [campo, valor] : valores) t.putText(campo, valor);
    t.post();
}

// With bagPropria the tag is given its own nome.cdx path in dir; otherwise the path is left empty.
void tag(xbase::Table& t, const QDir& dir, const char* nome, const char* chave, bool bagPropria) {
    t.createTag({nome, chave, "", false, false,
                 bagPropria ? dir.filePath(QLatin1String(nome) + QStringLiteral(".cdx")).toStdString() : ""});
}

void escreveEmpresa(const QDir& dir, int veiculos, int tickets) {
    // Only these seven tables get rows below; every other layout table is created empty.
    const std::vector<std::string> proprias = {"CLIENTES", "SIESTTRA", "ITEM",   "SIESTTP",
                                               "VEICULO",  "FILA",     "PESAGEM"};
    for (const qx::sql::TableLayout& l : qx::sql::tableLayouts())
        if (std::find(proprias.begin(), proprias.end(), std::string(l.table)) == proprias.end())
            cria(dir, std::string(l.table).c_str());
    {
        auto t = cria(dir, "CLIENTES");
        for (int c = 1; c <= 500; ++c)
            linha(*t, {{"CODIGO_CLI", alinhado(c, 5, ' ')},
                       {"NOME_CLI", "CLIENTE " + std::to_string(c)},
                       {"STATUS_CLI", "A"},
                       {"CODTAB_CLI", alinhado(c % 10 + 1, 5, ' ')}});
        tag(*t, dir, "INDCODCL", "CODIGO_CLI", false);
    }
    {
        auto t = cria(dir, "SIESTTRA");
        // Carrier codes are zero-padded ("00001") to match the vehicles' TRANSP and the queue's
        // CODTRANS.
        for (int c = 1; c <= 50; ++c)
            linha(*t, {{"CODIGO_TRA", alinhado(c, 5, '0')},
                       {"NOME_TRA", "TRANSP " + std::to_string(c)},
                       {"PESOB_VEI", "45000"}});
        tag(*t, dir, "SICODTRA", "CODIGO_TRA", false);
    }
    {
        auto item = cria(dir, "ITEM");
        auto tp = cria(dir, "SIESTTP");
        for (int c = 1; c <= 200; ++c) {
            linha(*item, {{"CODITEM", alinhado(c, 5, ' ')},
                          {"DESCRICAO", "ITEM " + std::to_string(c)},
                          {"STATUS_ITM", "A"}});
            linha(*tp, {{"CODITEM", alinhado(c, 5, ' ')},
                        {"CODCAD_TP", alinhado(c % 10 + 1, 5, ' ')},
                        {"STATUS", "S"}});
        }
        tag(*item, dir, "CODITEM", "CODITEM", false);
    }
    {
        auto t = cria(dir, "VEICULO");
        const char* tipos[] = {"C", "A", "F"};
        // Vehicle i belongs to client i % 500 + 1 and carrier i % 50 + 1, both codes created
        // above, and its plate is placa(i).
        for (int i = 0; i < veiculos; ++i)
            linha(*t, {{"CODIGO", alinhado(i % 100000, 5, '0')},
                       {"PLACA", placa(i)},
                       {"PLACA_UF", "MG"},
                       {"TIPO", tipos[i % 3]},
                       {"COD_CLI", alinhado(i % 500 + 1, 5, ' ')},
                       {"COD_FOR", ""},
                       {"TARA", std::to_string(10000 + i % 5000)},
                       {"TRANSP", alinhado(i % 50 + 1, 5, '0')},
                       {"NOME_MOT", "MOTORISTA " + std::to_string(i)},
                       {"CARGA_EST", "30000"}});
        tag(*t, dir, "veCodVei", "CODIGO", true);
        tag(*t, dir, "vePlaVei", "PLACA", true);
    }
    {
        auto t = cria(dir, "FILA");
        // Queued truck k is vehicle k * (veiculos / 20), so every queued plate is also registered;
        // with 100,000 vehicles these are 0, 5000, ..., 95000. mede uses the same indexes.
        for (int k = 0; k < 20; ++k)
            linha(*t, {{"CODIGO", std::to_string(k + 1)},
                       {"PLACA", placa(k * (veiculos / 20))},
                       {"PESO", "12000"},
                       {"CODCLIENTE", alinhado(k + 1, 5, ' ')},
                       {"CODTRANS", "00001"},
                       {"TIPOCARGA", "0"}});
    }
    {
        auto t = cria(dir, "PESAGEM");
        for (int i = 1; i <= tickets; ++i) {
            // Spreads the tickets evenly over days 0 to 1094 after the start date. With 1,000,000
            // tickets, ticket 1 lands on day 0 and ticket 1,000,000 on day 1,095,000,000 /
            // 1,000,001 = 1094.
            const int dia = i * 1095 / (tickets + 1);
            const QDate d = QDate(2023, 1, 1).addDays(dia);
            // Plates cycle through the vehicles with i % veiculos, giving each vehicle about
            // tickets / veiculos tickets (10 at the defaults).
            linha(*t, {{"CODIGO", alinhado(i % 1000000, 6, '0')},
                       {"DATA", d.toString(Qt::ISODate).toStdString()},
                       {"PLACA", placa(i % veiculos)},
                       {"PESO_BRUTO", "40000"},
                       {"TARA", "15000"},
                       {"PESO_LIQUI", "25000"},
                       {"STATUS", "A"}});
        }
        tag(*t, dir, "PECODPES", "CODIGO", true);
        tag(*t, dir, "PEDATPES", "DTOS(DATA)+CODIGO", true);
        tag(*t, dir, "PEPLAPES", "PLACA+CODIGO+DTOS(DATA)", true);
    }
}

struct Figuras {
    double primeira = 0;
    std::vector<double> resto;
};

// f is taken by value, so the sort leaves the caller's copy alone. resto must not be empty. With
// 200 runs, n = 199: the median is element 99 and p95 is element min(198, 189) = 189. The printed
// count adds the first exit back in.
void imprime(const char* nome, Figuras f) {
    std::sort(f.resto.begin(), f.resto.end());
    const size_t n = f.resto.size();
    std::printf("%-22s primeira %7.2f ms  mediana %6.2f ms  p95 %6.2f ms  máx %6.2f ms  (%zu saídas)\n", nome,
                f.primeira, f.resto[n / 2], f.resto[std::min(n - 1, n * 95 / 100)], f.resto.back(), n + 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString pasta = QDir::temp().filePath(QStringLiteral("qxbenchplaca"));
    int veiculos = 100000, tickets = 1000000, vezes = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // Reads the next argument as a number and consumes it. A missing or non-numeric value
        // gives 0, which the range check below rejects for each of the three options.
        auto valor = [&] { return i + 1 < args.size() ? args[++i].toInt() : 0; };
        // Any argument that is not one of the three options is taken as the folder, and the last
        // such argument wins.
        if (args[i] == u"--veiculos")
            veiculos = valor();
        else if (args[i] == u"--tickets")
            tickets = valor();
        else if (args[i] == u"--vezes")
            vezes = valor();
        else
            pasta = args[i];
    }
    // At least 20 vehicles keep veiculos / 20 at 1 or more, so the 20 queued plates differ. At
    // least two runs leave one timing for the statistics after the first.
    if (veiculos < 20 || tickets < 1 || vezes < 2) {
        std::fprintf(stderr,
                     "uso: qxbenchplaca [DIRETORIO] [--veiculos N>=20] [--tickets N] [--vezes N>=2]\n");
        return 2;
    }
    QDir dir(pasta);
    // The marker's name carries both counts, so changing either count forces the company to be
    // written again.
    const QString marca = dir.filePath(QStringLiteral("empresa-%1-%2.ok").arg(veiculos).arg(tickets));
    if (!QFileInfo::exists(marca)) {
        // Without a matching marker the whole folder is removed, whatever it holds, before the
        // company is written.
        dir.removeRecursively();
        QDir().mkpath(pasta);
        QElapsedTimer t;
        t.start();
        escreveEmpresa(dir, veiculos, tickets);
        // The marker is created only after escreveEmpresa returns, so a write that was cut short
        // is redone on the next start.
        QFile(marca).open(QIODevice::WriteOnly);
        std::printf("empresa escrita em %s (%.1f s)\n", qPrintable(pasta), double(t.elapsed()) / 1000);
    }

    qx::ScriptedDialogs dialogs;
    qx::Clock relogio;
    qx::TDM dm(dialogs, relogio);
    dm.DiretorioDados = pasta;
    dm.Tabela = QStringLiteral("S");
    // If the data module cannot be pointed at the folder, the run ends with code 1.
    if (auto r = dm.apontaDiretorioDados(); !r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.erro()));
        return 1;
    }
    qx::EntradaPlaca entrada(dm);
    auto mede = [&](bool naFila) {
        Figuras f;
        for (int k = 0; k < vezes; ++k) {
            qx::ContextoPlaca ctx;
            const int passo = veiculos / 20;
            // Queue runs cycle through the 20 queued indexes. Registered runs step by 7919 modulo
            // veiculos, computed in 64 bits so that k * 7919 cannot overflow; k = 0 gives 13 and k
            // = 1 gives 7932.
            int i = naFila ? (k % 20) * passo : int((uint64_t(k) * 7919u + 13u) % uint64_t(veiculos));
            if (!naFila && i % passo == 0 && i / passo < 20) ++i;  // not one of the queued plates
            ctx.placa = QString::fromStdString(placa(i));
            // Both cases set the same three flags, so only the plate differs between them.
            ctx.gravarHabilitado = ctx.taraFixaPermitida = ctx.vindoDaFila = true;
            // Only saidaPlaca is timed; building the context and the plate text stays outside the
            // measurement.
            QElapsedTimer t;
            t.start();
            const qx::ResultadoPlaca r = entrada.saidaPlaca(ctx);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            // A plate that does not fill the form, or whose queue answer is not the expected one,
            // stops that case and returns the timings gathered so far.
            if (r.acao != qx::AcaoPlaca::Preenche || r.naFila != naFila) {
                std::fprintf(stderr, "placa %s: resultado inesperado\n", placa(i).c_str());
                return f;
            }
            (k == 0 ? f.primeira : f.resto.emplace_back()) = ms;
        }
        return f;
    };
    std::printf("%d veículos, %d tickets, %d saídas por caso\n", veiculos, tickets, vezes);
    const Figuras cadastradas = mede(false);
    const Figuras naFila = mede(true);
    // imprime needs at least one timing after the first, so a case that stops at its first exit
    // makes the run fail.
    if (cadastradas.resto.empty() || naFila.resto.empty()) return 1;
    imprime("placa cadastrada", cadastradas);
    imprime("placa na fila", naFila);
    return 0;
}
