/*
 * Checks, statement building and row reading for the day-by-day reports. Each read goes through
 * leLinhas, which binds the selection's period as ISO dates plus the window's own values, runs the
 * statement through relatorios::executa on the main connection and converts each row with a
 * per-report lambda that reads columns by position, so each lambda depends on the column order its
 * sql builder produces. Values the built statement does not name stay in the map unbound, since
 * executa binds only the statement's own parameters.
 */
#include "workflow/relatoriodiario.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "data/tdm.h"
#include "sqlbridge/bridge.hpp"
#include "workflow/relatorios.h"

namespace qx {

namespace {

QString iso(const QString& digitada) {
    const DataDigitada d = leData(digitada);
    // An empty or impossible date becomes an empty string, not an error.
    return d.estado == DataDigitada::Valida ? d.data.toString(Qt::ISODate) : QString();
}

using relatorios::executa;
using Valores = QHash<QString, QVariant>;

// The statement's parameters: the selection's period (ISO dates) and the others given.
template <class Selecao>
Valores parametros(const Selecao& s, Valores outros) {
    outros.insert(QStringLiteral("DATAINI"), iso(s.dataIni));
    outros.insert(QStringLiteral("DATAFIM"), iso(s.dataFim));
    return outros;
}

QString txt(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }
QDate data(const QSqlQuery& q, int i) { return QDate::fromString(q.value(i).toString(), Qt::ISODate); }

// Runs the statement and turns each row into a line, watching progresso while the statement works before
// its first row (a sort, a grouping) and between rows. Stopped by progresso: no line. A row that cannot be
// read fails the whole read rather than giving a shorter list.
template <class Linha, class Converte>
Resultado<QList<Linha>> leLinhas(TDM& dm, const sql::BuiltStatement& st, const Valores& valores,
                                 Progresso& progresso, Converte converte) {
    progresso.etapa(QStringLiteral("Lendo as pesagens..."));
    qint64 n = 0;
    // The watch is given the database while the statement runs; n is captured by reference, so
    // before the first row the callback reports 0 rows and afterwards the count the loop has
    // reached.
    const sqlbridge::ProgressWatch vigia(dm.bridge() ? dm.bridge()->db() : nullptr,
                                         [&] { return progresso.avanca(n, -1); });
    QSqlQuery q(dm.AdsConnection1());
    const auto ok = executa(dm, q, st, valores);
    // The stop is checked before the statement's own result, so an execution the stop interrupted
    // reads as a stop, an empty list returned as success rather than a failure.
    if (vigia.stopped()) return QList<Linha>{};
    if (!ok) return ok.falha();
    QList<Linha> linhas;
    while (q.next()) {
        linhas.append(converte(q));
        // Rows already converted are dropped when the operator stops.
        if (!progresso.avanca(++n, -1)) return QList<Linha>{};
    }
    if (vigia.stopped()) return QList<Linha>{};
    // An error met while stepping through the rows fails the read even after some rows were
    // converted.
    if (q.lastError().isValid()) return Falha::em(QStringLiteral("PESAGEM"), q.lastError().text());
    return linhas;
}

}  // namespace

Sucesso conferePeriodo(const QString& inicio, const QString& fim) {
    const auto p = relatorios::periodoDigitado(inicio, fim);
    if (!p) return p.falha();
    return {};
}

// ---- Movement by date -----------------------------------------------------------

Sucesso confereMovData(const SelecaoMovData& s) { return conferePeriodo(s.dataIni, s.dataFim); }

Resultado<QList<LinhaMovData>> leMovData(TDM& dm, const SelecaoMovData& s, Progresso& progresso) {
    const QString placa = s.placa.trimmed().toUpper();
    const auto st = sql::montaMovData(s.porPlaca, s.filtro, s.toneladas, !placa.isEmpty());
    // In the per-plate form column 0 is the plate and the rest shift one place: porPlaca reads
    // plate, date, weight; otherwise date, weight.
    const int base = s.porPlaca ? 1 : 0;
    return leLinhas<LinhaMovData>(dm, st, parametros(s, {{QStringLiteral("PLACA"), placa}}), progresso,
                                  [&](const QSqlQuery& q) {
                                      LinhaMovData l;
                                      if (s.porPlaca) l.placa = txt(q, 0);
                                      l.data = data(q, base);
                                      l.peso = q.value(base + 1).toDouble();
                                      return l;
                                  });
}

// ---- Daily movements --------------------------------------------------------------

QString nomeParte(sql::TipoMovimento tipo) {
    return tipo == sql::TipoMovimento::Entrada ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente");
}

Sucesso confereMovimentacoes(const SelecaoMovimentacoes& s) { return conferePeriodo(s.dataIni, s.dataFim); }

Resultado<QList<LinhaMovimentacao>> leMovimentacoes(TDM& dm, const SelecaoMovimentacoes& s,
                                                    Progresso& progresso) {
    // Only the start code decides whether the statement filters on the party range; both ends go
    // through fimDeFaixa.
    const bool faixa = !s.parteIni.trimmed().isEmpty();
    const auto st = sql::montaMovimentacoes(s.tipo, faixa);
    // An empty end with a start given is an empty range, as the window always had it.
    const Valores valores = parametros(s, {{QStringLiteral("PARTEINI"), relatorios::fimDeFaixa(s.parteIni)},
                                           {QStringLiteral("PARTEFIM"), relatorios::fimDeFaixa(s.parteFim)}});
    // Columns: code, name, item code, description, weight, date, plate.
    return leLinhas<LinhaMovimentacao>(dm, st, valores, progresso, [](const QSqlQuery& q) {
        LinhaMovimentacao l;
        l.codigo = txt(q, 0);
        l.nome = txt(q, 1);
        l.codItem = txt(q, 2);
        l.descricao = txt(q, 3);
        l.peso = q.value(4).toDouble();
        l.data = data(q, 5);
        l.placa = txt(q, 6);
        return l;
    });
}

// ---- Client per silo --------------------------------------------------------------

namespace {
bool comPeriodo(const SelecaoClienteSilo& s) {
    return !s.dataIni.trimmed().isEmpty() && !s.dataFim.trimmed().isEmpty();
}
}  // namespace

Sucesso confereClienteSilo(const SelecaoClienteSilo& s) {
    const bool cliente = !s.cliente.trimmed().isEmpty(), silo = !s.silo.trimmed().isEmpty();
    // At least one filter is required: a full period, a client or a silo. A single date is neither
    // a period nor a filter, so with nothing else it gets the filter message.
    if (!comPeriodo(s) && !cliente && !silo) return Falha(msgrel::kFiltro);
    // The dates are only checked when both are filled.
    if (comPeriodo(s)) {
        if (const Sucesso p = conferePeriodo(s.dataIni, s.dataFim); !p) return p;
    }
    bool ok = true;
    // ok starts true and each toInt runs only for a filled value, so an empty client leaves it
    // true; a typed "12a" fails with that text in the message.
    if (cliente) (void)s.cliente.trimmed().toInt(&ok);
    if (!ok) return Falha(QStringLiteral("'%1' não é um número inteiro válido.").arg(s.cliente.trimmed()));
    if (silo) (void)s.silo.trimmed().toInt(&ok);
    if (!ok) return Falha(QStringLiteral("'%1' não é um número inteiro válido.").arg(s.silo.trimmed()));
    return {};
}

QString periodoClienteSilo(const SelecaoClienteSilo& s) {
    // The dates are shown as typed, trimmed; nothing here checks them.
    return comPeriodo(s) ? QStringLiteral("Período : ") + s.dataIni.trimmed() + QStringLiteral(" a ") +
                               s.dataFim.trimmed()
                         : QString();
}

Resultado<QList<LinhaClienteSilo>> leClienteSilo(TDM& dm, const SelecaoClienteSilo& s, Progresso& progresso) {
    const bool cliente = !s.cliente.trimmed().isEmpty(), silo = !s.silo.trimmed().isEmpty();
    const auto st = sql::montaClienteSilo(s.agrupa, comPeriodo(s), cliente, silo);
    // An empty client or silo binds 0, but the statement names those parameters only when the
    // value was typed.
    const Valores valores = parametros(s, {{QStringLiteral("CLIENTE"), s.cliente.trimmed().toInt()},
                                           {QStringLiteral("SILO"), s.silo.trimmed().toInt()}});
    // Columns 0 to 17 follow the statement's order, from the weighing code to the company.
    return leLinhas<LinhaClienteSilo>(dm, st, valores, progresso, [](const QSqlQuery& q) {
        LinhaClienteSilo l;
        l.codPesagem = txt(q, 0);
        l.tara = q.value(1).toDouble();
        l.bruto = q.value(2).toDouble();
        l.liquido = q.value(3).toDouble();
        l.noSilo = q.value(4).toInt();
        l.placa = txt(q, 5);
        l.tipoPesagem = txt(q, 6);
        l.data = data(q, 7);
        l.codForno = q.value(8).toInt();
        l.nomeForno = txt(q, 9);
        l.descSilo = txt(q, 10);
        l.especie = q.value(11).toString();
        l.qtdEspecie = txt(q, 12);
        l.cliente = txt(q, 13);
        l.produto = txt(q, 14);
        l.transportadora = txt(q, 15);
        l.cidade = txt(q, 16);
        l.empresa = txt(q, 17);
        return l;
    });
}

// ---- Ticket listing ---------------------------------------------------------------

Sucesso confereListagem(const SelecaoListagem& s) {
    // Both dates must read as real dates; their order is not checked here.
    const bool datas =
        leData(s.dataIni).estado == DataDigitada::Valida && leData(s.dataFim).estado == DataDigitada::Valida;
    if (!datas) return Falha(msgrel::kDataInvalida);
    return {};
}

namespace {
// The seconds since midnight of "HH:MM:SS" (two digits each, a real time of day), or -1.
int segundosDoDia(QStringView t) {
    // Requires exactly eight characters with colons at positions 2 and 5: "07:05:30" gives
    // (7*60+5)*60+30 = 25530, while "24:00:00" or "7:05:30" give -1.
    if (t.size() != 8 || t[2] != u':' || t[5] != u':') return -1;
    const auto dois = [t](int i) {
        const char16_t a = t[i].unicode(), b = t[i + 1].unicode();
        // A non-digit in either place makes the pair -1, which the range test below refuses.
        return a >= u'0' && a <= u'9' && b >= u'0' && b <= u'9' ? (a - u'0') * 10 + (b - u'0') : -1;
    };
    const int h = dois(0), m = dois(3), s = dois(6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return (h * 60 + m) * 60 + s;
}
}  // namespace

QString tempoPermanencia(const QString& horaIni, const QString& horaFim) {
    // Called once per listed ticket: parsed by hand, a format-driven parse costs more than the whole row.
    const int i = segundosDoDia(QStringView(horaIni).trimmed()),
              f = segundosDoDia(QStringView(horaFim).trimmed());
    if (i < 0 || f < 0) return {};
    int segundos = f - i;
    // A stay past midnight wraps: start 23:50:00 and end 00:10:00 give 600 - 85800 = -85200, plus
    // 86400 = 1200 seconds, shown as "00:20:00". Equal times give "00:00:00".
    if (segundos < 0) segundos += 24 * 3600;
    return QString::asprintf("%02d:%02d:%02d", segundos / 3600, segundos / 60 % 60, segundos % 60);
}

Resultado<QList<LinhaListagem>> leListagem(TDM& dm, const SelecaoListagem& s, Progresso& progresso) {
    const QString placa = s.placa.trimmed();
    // The plate is trimmed but not upper-cased here, unlike in leMovData.
    const auto st = sql::montaTicketsPeriodo(!placa.isEmpty());
    return leLinhas<LinhaListagem>(dm, st, parametros(s, {{QStringLiteral("PLACA"), placa}}), progresso,
                                   [](const QSqlQuery& q) {
                                       LinhaListagem l;
                                       l.codigo = txt(q, 0);
                                       l.data = data(q, 1);
                                       l.codCli = q.value(2).toString();
                                       l.nomeCli = txt(q, 3);
                                       l.toneladas = q.value(4).toDouble();
                                       l.horaIni = txt(q, 5);
                                       l.horaFim = txt(q, 6);
                                       l.placa = txt(q, 7);
                                       // The stay is derived from the hour columns already trimmed
                                       // by txt.
                                       l.tempo = tempoPermanencia(l.horaIni, l.horaFim);
                                       return l;
                                   });
}

}  // namespace qx
