// qxstations: the load test of a shared company directory. N station processes complete M tickets each
// through the ticket save (first weighing to the queue, second weighing to a stored ticket with the silo
// balance, the receivable of "Ticket" weighings and the queue deletion) on one data directory, then the
// files are read back: every ticket and receivable number distinct, the silo balance taken equal to the
// net of the tickets that took it, no test truck left in the queue.
//
//   qxstations DATADIR --stations N --tickets M [--queue on|off] [--silo on|off]
//              [--types carga,descarga,ticket] [--seed S]
//   qxstations DATADIR --bench [--records 1000000] [--saves 200]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <iostream>

#include "tools/stations/estacao.h"
#include "tools/stations/resumo.h"
#include "workflow/auditoria.h"

namespace {

// Prints the usage to stderr and returns 2, which main returns as the exit code; 2 is kept apart
// from 1, the code for a run whose read-back check failed, and the coordinator counts a child's
// exit 2 as an error.
int uso() {
    std::fprintf(stderr,
                 "uso: qxstations DATADIR --stations N --tickets M [--queue on|off] [--silo on|off]\n"
                 "                [--types carga,descarga,ticket] [--seed S]\n"
                 "     qxstations DATADIR --bench [--records N] [--saves N]\n");
    return 2;
}

// Only the exact words "on" and "off" are taken; anything else leaves out as it was and returns
// false, so main prints the usage.
bool liga(const QString& v, bool& out) {
    if (v == QLatin1String("on"))
        out = true;
    else if (v == QLatin1String("off"))
        out = false;
    else
        return false;
    return true;
}

// Maps the names to the type codes 0, 1 and 4, the same codes as the default in Opcoes; empty
// pieces are skipped, so "carga,,ticket" gives {0, 4}, while "," gives an empty list and fails, as
// does any unknown name.
bool tipos(const QString& v, QList<int>& out) {
    out.clear();
    for (const QString& t : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (t == QLatin1String("carga"))
            out << 0;
        else if (t == QLatin1String("descarga"))
            out << 1;
        else if (t == QLatin1String("ticket"))
            out << 4;
        else
            return false;
    }
    return !out.isEmpty();
}

// std::endl flushes every line as it is written.
void imprime(const QString& linha) { std::cout << linha.toStdString() << std::endl; }

// The child-process path: newlines inside each error message become spaces so each message stays
// one line, because the coordinator splits a child's output on '\n' and parses the "station=" line
// for its " errors=" field; the exit code is 1 when any ticket failed, 0 otherwise.
int estacao(const stations::Opcoes& o) {
    const stations::Contagem c = stations::rodaEstacao(o);
    for (const QString& e : c.mensagensErro)
        imprime(QStringLiteral("erro: ") + QString(e).replace('\n', ' '));
    imprime(QStringLiteral("station=%1 tickets=%2 no_balance=%3 errors=%4 seconds=%5 tickets_per_second=%6")
                .arg(o.indice)
                .arg(c.tickets)
                .arg(c.semSaldo)
                .arg(c.erros)
                .arg(c.segundos, 0, 'f', 2)
                .arg(c.segundos > 0 ? c.tickets / c.segundos : 0, 0, 'f', 1));
    return c.erros ? 1 : 0;
}

// The company tables are created here once, before any child starts, and the mark is taken before
// the children run; every child then runs concurrently on the same directory. Errors are the sum
// of the children's reported errors plus one for each abnormal exit. The result is 0 only when all
// numbers are distinct, the silo matches, there are no errors and the audit chain is intact.
int coordena(const stations::Opcoes& o, const QStringList& argumentos) {
    if (!stations::preparaEmpresa(o.dados)) {
        std::fprintf(stderr, "qxstations: não foi possível abrir %s\n", qPrintable(o.dados));
        return 1;
    }
    // The mark holds the row counts and the silo lot's balance from before the run, so the
    // read-back counts only rows appended after it.
    const stations::Marca antes = stations::marca(o.dados);
    QList<QProcess*> filhos;
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < o.estacoes; ++i) {
        auto* p = new QProcess;
        // The child's stderr goes straight to this process's stderr; its stdout is captured and
        // read after it finishes.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 argumentos + QStringList{"--station", QString::number(i)});
        filhos << p;
    }
    int erros = 0;
    for (QProcess* p : filhos) {
        // -1 waits with no timeout, so one hung child blocks the whole run.
        p->waitForFinished(-1);
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        for (const QString& l : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            imprime(l);
            // For "station=3 tickets=100 no_balance=0 errors=2 seconds=…", at points at the space
            // before "errors="; at + 8 skips the 8 characters of " errors=", and the section up to
            // the next space gives 2.
            const int at = l.indexOf(QLatin1String(" errors="));
            if (l.startsWith(QLatin1String("station=")) && at > 0)
                erros += l.mid(at + 8).section(' ', 0, 0).toInt();
        }
        // Exit 1 is already counted through the errors= field, so only a crash or another exit
        // code, such as 2 from the usage, adds one more error.
        if (p->exitStatus() != QProcess::NormalExit || (p->exitCode() != 0 && p->exitCode() != 1)) ++erros;
        delete p;
    }
    // Wall time from the first spawn to the last wait, not the sum of the stations' own times.
    const double segundos = relogio.nsecsElapsed() / 1e9;
    const stations::Resumo r = stations::resume(o.dados, antes);
    imprime(QStringLiteral("all stations: tickets=%1 seconds=%2 tickets_per_second=%3")
                .arg(r.tickets)
                .arg(segundos, 0, 'f', 2)
                .arg(segundos > 0 ? r.tickets / segundos : 0, 0, 'f', 1));
    // The audit trail the stations wrote: one hash chain over every station's saves.
    const auto trilha = qx::Auditoria(o.dados).verifica();
    const bool trilhaIntegra = trilha && trilha->integra;
    imprime(QStringLiteral("audit_records=%1 audit_chain=%2")
                .arg(trilha ? trilha->registros : 0)
                .arg(trilhaIntegra ? QStringLiteral("intact") : QStringLiteral("broken")));
    imprime(
        QStringLiteral("tickets=%1 distinct_tickets=%2 receivables=%3 distinct_receivables=%4 silo_taken=%5 "
                       "net_on_silo_tickets=%6 queue_left=%7 errors=%8")
            .arg(r.tickets)
            .arg(r.distintos)
            .arg(r.titulos)
            .arg(r.titulosDistintos)
            .arg(r.siloBaixado, 0, 'f', 0)
            .arg(r.liquidoSilo, 0, 'f', 0)
            .arg(r.filaRestante)
            .arg(erros));
    // The 0.005 tolerance absorbs the rounding of the summed balances; any one failed condition
    // makes the run fail.
    const bool exato = r.tickets == r.distintos && r.titulos == r.titulosDistintos &&
                       qAbs(r.siloBaixado - r.liquidoSilo) < 0.005 && erros == 0 && trilhaIntegra;
    return exato ? 0 : 1;
}

}  // namespace

// The first argument must be the data directory, not an option; every option takes a value except
// --bench.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments().mid(1);
    if (a.isEmpty() || a.first().startsWith(QLatin1String("--"))) return uso();
    stations::Opcoes o;
    o.dados = a.first();
    bool bench = false, filho = false;
    qint64 registros = 1000000;
    int saves = 200;
    for (int i = 1; i < a.size(); ++i) {
        const QString& k = a[i];
        if (k == QLatin1String("--bench")) {
            bench = true;
            continue;
        }
        // A value option given last, with no value after it, is a usage error.
        if (i + 1 >= a.size()) return uso();
        const QString v = a[++i];
        bool ok = true;
        if (k == QLatin1String("--stations"))
            o.estacoes = v.toInt(&ok);
        else if (k == QLatin1String("--tickets"))
            o.tickets = v.toInt(&ok);
        else if (k == QLatin1String("--queue"))
            ok = liga(v, o.fila);
        else if (k == QLatin1String("--silo"))
            ok = liga(v, o.silo);
        else if (k == QLatin1String("--types"))
            ok = tipos(v, o.tipos);
        else if (k == QLatin1String("--seed"))
            o.semente = v.toUInt(&ok);
        else if (k == QLatin1String("--records"))
            registros = v.toLongLong(&ok);
        else if (k == QLatin1String("--saves"))
            saves = v.toInt(&ok);
        else if (k == QLatin1String("--station")) {
            o.indice = v.toInt(&ok);
            filho = true;
        } else
            ok = false;
        if (!ok) return uso();
    }
    // The station count must lie between 1 and 676, and the ticket count must not be negative;
    // these checks also run before --bench.
    if (o.estacoes < 1 || o.tickets < 0 || o.estacoes > 676) return uso();
    // --bench wins over both the child and the coordinator path, and it uses only the directory,
    // --records and --saves.
    if (bench) return stations::rodaBench(o.dados, registros, saves);
    if (filho) return estacao(o);
    return coordena(o, app.arguments().mid(1));
}
