/*
 * Drives screenless weighing stations through the save workflow and measures them. Posto wires a
 * fixed clock, the scripted operator DialogosEstacao and the data module into a GravacaoPesagem
 * with its save journal. abre must run first; callers then set the queue and silo flags before
 * deriving the save config. rodaEstacao sends a stream of trucks through caminhao and reports
 * tickets, empty-silo notices and unexpected messages. rodaBench fills PESAGEM, then times only
 * the second weighing of each truck and counts the fdatasync calls it makes.
 */
#include "tools/stations/estacao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "tools/stations/resumo.h"
#include "workflow/acoespesagem.h"
#include "workflow/diariogravacao.h"
#include "workflow/fila.h"
#include "workflow/gravacao.h"
#include "xbase/file.hpp"

namespace stations {

namespace {

// The operator of a station without a screen: no to every question (no printing), wait again for a
// table held by another station; every message that is not the expected queue notice is an error.
class DialogosEstacao : public qx::OperatorDialogs {
public:
    QStringList erros;
    int semSaldo = 0;
    qx::MsgButton messageBox(const QString& t, qx::MsgKind, qx::MsgButtons b) override {
        // Any other message ends a wait streak, so the limit counts only consecutive timed waits.
        esperas = 0;
        return nota(t, b);
    }
    qx::MsgButton mensagemDialogo(const QString& t, qx::MsgKind, qx::MsgButtons b) override {
        return nota(t, b);
    }
    // A table held by another station: wait again, a bounded number of times.
    qx::MsgButton mensagemTempo(int, const QString& t, const QString&, bool) override {
        // The window's timed message waits up to 5 s; a short pause per try, up to about 20 s in all.
        QThread::msleep(10);
        // 2000 tries of 10 ms give the roughly 20 s; past them the text becomes an error and the
        // wait is cancelled.
        if (++esperas <= 2000) return qx::BtnOk;
        erros << t;
        esperas = 0;
        return qx::BtnCancel;
    }
    // Consecutive timed waits; reset by messageBox and when the limit is reached.
    int esperas = 0;
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    void mostraAguarde(const QString&) override {}

private:
    qx::MsgButton nota(const QString& t, qx::MsgButtons b) {
        // Empty-silo notices are only counted, and the queue notice and the two printing questions
        // are expected; anything else is recorded as an error.
        if (t == qx::msg::siloSemSaldo)
            ++semSaldo;
        else if (t != qx::msg::enviadoFila && t != qx::msg::imprimeTicket && t != qx::msg::imprimeTicketNF)
            erros << t;
        // Answers No whenever No is offered, which declines printing, and OK otherwise.
        return (b & qx::BtnNo) ? qx::BtnNo : qx::BtnOk;
    }
};

struct Lote {
    QString codigo;
    QList<int> silos;
};

// Picks the highest lot code in text order, which matches numeric order for equal-width codes such
// as 000041 and 000042. It then collects the silos of that lot's balance rows; with no lot rows
// the code stays empty.
Lote loteAtual(qx::TDM& dm) {
    Lote l;
    qx::DbfTable& b = dm.tbLoteBal;
    if (b.open() && b.first())
        for (; !b.eof(); (void)b.next())
            l.codigo = std::max(l.codigo, b.text(QStringLiteral("CODIGO_LOT")).trimmed());
    qx::DbfTable& s = dm.tbLotSal;
    if (s.open() && s.first())
        for (; !s.eof(); (void)s.next())
            if (s.text(QStringLiteral("LOTE")).trimmed() == l.codigo)
                l.silos << int(s.number(QStringLiteral("SILO")));
    return l;
}

QString primeiroCodigo(qx::DbfTable& t, const char* campo) {
    // Empty when the table cannot open or holds no rows.
    if (!t.open() || !t.first() || t.eof()) return {};
    return t.text(QLatin1String(campo)).trimmed();
}

struct Posto {
    // relogio and dialogos are declared before dm, which is built with them, so they exist first.
    // Likewise diario precedes g, which keeps a raw pointer to it and is destroyed before it.
    qx::FixedClock relogio{QDateTime::currentDateTime()};
    DialogosEstacao dialogos;
    qx::TDM dm{dialogos, relogio};
    qx::AcoesPesagem acoes;
    std::unique_ptr<qx::DiarioGravacao> diario;
    std::unique_ptr<qx::GravacaoPesagem> g;
    Lote lote;
    QString cliente, fornecedor, produto;

    bool abre(const QString& dados, const QString& arquivoDiario) {
        dm.DiretorioDados = dados;
        // Nothing else is set up when the data directory cannot be used.
        if (!dm.apontaDiretorioDados()) return false;
        dm.setUsuarioLogado(QStringLiteral("ESTACAO"));
        diario = std::make_unique<qx::DiarioGravacao>(arquivoDiario);
        g = std::make_unique<qx::GravacaoPesagem>(dm, acoes, diario.get());
        lote = loteAtual(dm);
        cliente = primeiroCodigo(dm.tbCliente, "CODIGO_CLI");
        fornecedor = primeiroCodigo(dm.tbFornecedor, "CODIGO_FOR");
        produto = primeiroCodigo(dm.tbProduto, "CODITEM");
        return true;
    }

    qx::FormularioGravacao formulario(int tipo, const QString& placa, int silo) {
        qx::FormularioGravacao f;
        f.tipo = tipo;
        f.forma = qx::FormaPesagem::Manual;
        f.data = relogio.now().date();
        f.placa = placa;
        f.ufPlaca = QStringLiteral("SP");
        f.produto = produto;
        f.cliente = cliente;
        if (tipo == 1) f.fornecedor = fornecedor;  // an unloading truck brings a supplier's goods
        f.motorista = QStringLiteral("MOTORISTA DE TESTE");
        f.qtdEspecie = QStringLiteral("1");
        f.silo = silo ? QString::number(silo) : QString();
        f.siloVisivel = silo != 0;
        // Due thirty days after the weighing date; a receivable is enabled only for type 4.
        f.vencimento = f.data.addDays(30);
        f.receberHabilitado = tipo == 4;
        f.valorUnitario = 80;
        f.quantidade = 1;
        return f;
    }

    // One truck: first weighing to the queue (queue on), then the second weighing completes the ticket.
    // True when a ticket was stored.
    bool caminhao(int tipo, const QString& placa, int silo, double tara, double liquido, bool comFila) {
        // The fixed clock moves to the current time for each truck, so tickets carry real times.
        relogio.set(QDateTime::currentDateTime());
        dm.BalancaNF = tipo == 4;
        // The config copy must follow the data module's flag, since the config was derived once in
        // advance.
        g->config.balancaNF = dm.BalancaNF;
        const bool descarga = tipo == 1;
        if (comFila && tipo != 4) {  // a manual "Ticket" weighing takes both weights at once
            // The first weighing stores one weight only: the gross for an unloading truck (type
            // 1), the tare otherwise. Its outcome is not checked.
            qx::FormularioGravacao p = formulario(tipo, placa, silo);
            (descarga ? p.bruto : p.tara) = descarga ? tara + liquido : tara;
            (void)g->btnGravarClick(p);
        }
        qx::FormularioGravacao f = formulario(tipo, placa, silo);
        // The six-digit U_PESAG counter supplies the ticket number, up to 999999.
        f.numeroTicket = dm.incrementaSICHAVES(QStringLiteral("U_PESAG"), true, 6, 999999);
        f.tara = tara;
        f.bruto = tara + liquido;
        // Value per tonne: a net of 750 kg at 80 gives 60.
        f.valorTitulo = liquido / 1000 * f.valorUnitario;
        return !g->btnGravarClick(f).ticket.isEmpty();
    }
};

}  // namespace

bool preparaEmpresa(const QString& dados) {
    Posto p;
    // Opened without a journal file, only to create any missing tables.
    if (!p.abre(dados, {})) return false;
    p.dm.criaTabelasFaltantes();
    return true;
}

Contagem rodaEstacao(const Opcoes& o) {
    Contagem c;
    Posto p;
    // Each station writes its own journal, named by its index.
    const QString diario = o.dados + QStringLiteral("/.qxstations-%1.diario").arg(o.indice);
    if (!p.abre(o.dados, diario)) {
        c.erros = 1;
        c.mensagensErro << QStringLiteral("não foi possível abrir %1").arg(o.dados);
        return c;
    }
    p.dm.FilaPesagem = o.fila;
    // Silo control applies only when asked for and when the current lot has silos, since silo
    // choices are drawn from them.
    p.dm.ControleSilo = o.silo && !p.lote.silos.isEmpty();
    // Derived after the flags above are set, for the lot found by abre.
    p.g->config = qx::GravacaoPesagem::configDe(p.dm, p.lote.codigo);
    // Seeds differ per station: semente 1 gives 7919 for index 0 and 7920 for index 1.
    std::mt19937 gerador(o.semente * 7919u + quint32(o.indice));
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < o.tickets; ++i) {
        const int tipo = o.tipos[i % o.tipos.size()];
        // Two letters come from the station index and the truck number fills four digits: index
        // 27, i = 5 gives QBB-0005. Plates repeat after 10,000 trucks.
        const QString placa = QStringLiteral("Q%1%2-%3")
                                  .arg(QChar('A' + o.indice / 26 % 26))
                                  .arg(QChar('A' + o.indice % 26))
                                  .arg(i % 10000, 4, 10, QLatin1Char('0'));
        const int silo =
            tipo == 0 && p.dm.ControleSilo ? p.lote.silos[int(gerador() % p.lote.silos.size())] : 0;
        // Tare is 12000..15999 and net 200..1199.
        const double tara = 12000 + gerador() % 4000;
        const double liquido = 200 + gerador() % 1000;
        if (p.caminhao(tipo, placa, silo, tara, liquido, o.fila)) ++c.tickets;
    }
    c.segundos = relogio.nsecsElapsed() / 1e9;
    c.semSaldo = p.dialogos.semSaldo;
    c.erros = int(p.dialogos.erros.size());
    c.mensagensErro = p.dialogos.erros;
    return c;
}

int rodaBench(const QString& dados, qint64 tickets, int repeticoes) {
    if (!preparaEmpresa(dados)) return 1;
    // Ticket numbers have six digits: the table is filled so that the saves of the run still find free ones.
    const qint64 alvo = std::min<qint64>(tickets, 999000) - repeticoes;
    std::fprintf(stderr, "preparando PESAGEM com %lld tickets...\n", alvo);
    // A negative count means PESAGEM was not found.
    if (preencheTickets(dados, alvo) < 0) {
        std::fprintf(stderr, "qxstations: PESAGEM não encontrada em %s\n", qPrintable(dados));
        return 1;
    }
    Posto p;
    if (!p.abre(dados, dados + QStringLiteral("/.qxstations-bench.diario"))) return 1;
    p.dm.FilaPesagem = true;
    p.dm.ControleSilo = !p.lote.silos.isEmpty();
    p.g->config = qx::GravacaoPesagem::configDe(p.dm, p.lote.codigo);
    const int tiposBench[] = {0, 1, 4};
    std::vector<double> ms, porTipo[3];
    // fdatasync calls of the timed part: the table engine's and the save journal's marks.
    uint64_t syncsTabelas = 0, syncsDiario = 0;
    std::mt19937 gerador(4711);
    for (int r = 0; r < repeticoes; ++r) {
        const int tipo = tiposBench[r % 3];
        const QString placa = QStringLiteral("QBA-%1").arg(r % 10000, 4, 10, QLatin1Char('0'));
        // Silos are taken in turn by save number rather than drawn.
        const int silo = tipo == 0 && p.dm.ControleSilo ? p.lote.silos[r % p.lote.silos.size()] : 0;
        const double tara = 12000 + gerador() % 4000, liquido = 200 + gerador() % 1000;
        p.dm.BalancaNF = tipo == 4;
        p.g->config.balancaNF = p.dm.BalancaNF;
        // The untimed first weighing puts the truck in the queue, as in caminhao; type 4 has none.
        if (tipo != 4) {
            qx::FormularioGravacao primeira = p.formulario(tipo, placa, silo);
            (tipo == 1 ? primeira.bruto : primeira.tara) = tipo == 1 ? tara + liquido : tara;
            (void)p.g->btnGravarClick(primeira);
        }
        // Counters are read before and after the timed part, and only their differences are kept.
        const uint64_t tabelasAntes = xbase::syncCount();
        const quint64 diarioAntes = qx::DiarioGravacao::sincronizacoes();
        QElapsedTimer t;
        t.start();
        // The take-up: the plate's entry read back into the form, the ticket number taken, the save.
        qx::FilaPesagem fila(p.dm);
        qx::FormularioGravacao f = p.formulario(tipo, placa, silo);
        // The entry's weights fill the form only when the plate is known to be queued; an empty
        // answer counts as not queued.
        if (auto na = fila.placaNaFila(placa); na && *na) {
            const qx::EntradaFila e = fila.entradaAtual();
            f.tara = e.tara;
            f.bruto = e.pesoBruto;
        }
        (tipo == 1 ? f.tara : f.bruto) = tipo == 1 ? tara : tara + liquido;
        if (tipo == 4) f.tara = tara;
        f.valorTitulo = liquido / 1000 * f.valorUnitario;
        f.numeroTicket = p.dm.incrementaSICHAVES(QStringLiteral("U_PESAG"), true, 6, 999999);
        const bool gravado = !p.g->btnGravarClick(f).ticket.isEmpty();
        const double d = t.nsecsElapsed() / 1e6;
        syncsTabelas += xbase::syncCount() - tabelasAntes;
        syncsDiario += qx::DiarioGravacao::sincronizacoes() - diarioAntes;
        // The first save that stores no ticket ends the run with the recorded messages.
        if (!gravado) {
            std::fprintf(stderr, "qxstations: save %d not stored: %s\n", r,
                         qPrintable(p.dialogos.erros.join('|')));
            return 1;
        }
        ms.push_back(d);
        // r % 3 follows tiposBench, so the three lists hold loading, unloading and ticket saves in
        // that order.
        porTipo[r % 3].push_back(d);
    }
    auto media = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return v.empty() ? 0.0 : s / double(v.size());
    };
    std::vector<double> ord = ms;
    std::sort(ord.begin(), ord.end());
    const size_t n = ord.size();
    // Median and p95 index the sorted times: with 300 saves, positions 150 and 285.
    std::printf(
        "bench: tickets_in_table=%u saves=%zu mean_ms=%.2f median_ms=%.2f p95_ms=%.2f max_ms=%.2f "
        "carga_ms=%.2f descarga_ms=%.2f ticket_ms=%.2f table_syncs_per_save=%.2f "
        "journal_syncs_per_save=%.2f\n",
        marca(dados).pesagens, n, media(ms), n ? ord[n / 2] : 0.0, n ? ord[n * 95 / 100] : 0.0,
        n ? ord.back() : 0.0, media(porTipo[0]), media(porTipo[1]), media(porTipo[2]),
        n ? double(syncsTabelas) / double(n) : 0.0, n ? double(syncsDiario) / double(n) : 0.0);
    return 0;
}

}  // namespace stations
