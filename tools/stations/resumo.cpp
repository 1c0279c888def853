/*
 * Reads the company's tables directly with the table engine, outside the program's own save code.
 * marca records the row counts of PESAGEM and SIRBMOV and the current silo lot with its summed
 * balance. resume must get that mark: it visits only the record numbers after it, counts distinct
 * ticket and receivable numbers, compares the lot's balance drop with the net weight of the new
 * silo tickets, and counts test trucks still in FILA. A table that is not found adds nothing to
 * the figures. preencheTickets grows PESAGEM for the bench and keeps the key counter ahead of the
 * stored numbers.
 */
#include "tools/stations/resumo.h"

#include <QDir>
#include <QSet>
#include <cstdio>
#include <memory>

#include "data/caminhos.h"
#include "xbase/table.hpp"

namespace stations {

namespace {

// Returns null when the file is not found, so every caller tests the result. Only writable modes
// open the structural index; an index bag that is not found is simply not attached. Deleted rows
// are hidden from goTop/skip walks.
std::unique_ptr<xbase::Table> abre(const QString& dados, const QString& nome,
                                   xbase::OpenMode modo = xbase::OpenMode::ReadOnly,
                                   const QStringList& indices = {}) {
    const QString caminho = qx::caminhos::procuraArquivo(dados, nome);
    if (caminho.isEmpty()) return nullptr;
    xbase::OpenOptions o;
    o.mode = modo;
    o.openStructural = modo != xbase::OpenMode::ReadOnly;
    for (const QString& i : indices) {
        const QString bag = qx::caminhos::procuraArquivo(dados, i);
        if (!bag.isEmpty()) o.indexes.push_back(bag.toStdString());
    }
    auto t = xbase::Table::open(caminho.toStdString(), o);
    t->setShowDeleted(false);
    return t;
}

// The current lot is the largest trimmed CODIGO_LOT by string comparison, so "0012" beats "0007";
// it is empty when the table is missing or has no rows.
QString loteAtual(const QString& dados) {
    QString lote;
    if (auto t = abre(dados, QStringLiteral("SILOTBAL.DBF")))
        for (bool ok = t->goTop(); ok && !t->eof(); ok = t->skip())
            lote = std::max(lote, QString::fromStdString(t->getText("CODIGO_LOT")).trimmed());
    return lote;
}

// A lot can have several balance rows, so SALDO_ATU is summed over every row of that lot.
double saldoLote(const QString& dados, const QString& lote) {
    double soma = 0;
    if (auto t = abre(dados, QStringLiteral("SILOTSAL.DBF")))
        for (bool ok = t->goTop(); ok && !t->eof(); ok = t->skip())
            if (QString::fromStdString(t->getText("LOTE")).trimmed() == lote)
                soma += t->get("SALDO_ATU").num();
    return soma;
}

}  // namespace

Marca marca(const QString& dados) {
    Marca m;
    if (auto t = abre(dados, QStringLiteral("PESAGEM.DBF"))) m.pesagens = t->recordCount();
    if (auto t = abre(dados, QStringLiteral("SIRBMOV.DBF"))) m.titulos = t->recordCount();
    m.lote = loteAtual(dados);
    m.saldo = saldoLote(dados, m.lote);
    return m;
}

Resumo resume(const QString& dados, const Marca& antes) {
    Resumo r;
    QSet<QString> codigos;
    if (auto t = abre(dados, QStringLiteral("PESAGEM.DBF"))) {
        // Record numbers start at 1, and rows 1..antes.pesagens existed before the mark; goTo by
        // number reaches each appended row whatever the order, and deleted rows are not counted.
        for (uint32_t n = antes.pesagens + 1; n <= t->recordCount(); ++n) {
            if (!t->goTo(n) || t->deleted()) continue;
            ++r.tickets;
            codigos.insert(QString::fromStdString(t->getText("CODIGO")));
            // Only tickets with a positive COD_SILO add their net weight, since only those took
            // from the silo.
            if (t->get("COD_SILO").num() > 0) r.liquidoSilo += t->get("PESO_LIQUI").num();
        }
    }
    // With no repeated number this equals the ticket count; for example, 200 tickets with one
    // number stored twice give 199.
    r.distintos = codigos.size();
    codigos.clear();
    if (auto t = abre(dados, QStringLiteral("SIRBMOV.DBF"))) {
        for (uint32_t n = antes.titulos + 1; n <= t->recordCount(); ++n) {
            if (!t->goTo(n) || t->deleted()) continue;
            ++r.titulos;
            codigos.insert(QString::fromStdString(t->getText("CODIGO_RB")));
        }
    }
    r.titulosDistintos = codigos.size();
    // The same lot as at the mark is read again, so a lot opened during the run is not followed.
    r.siloBaixado = antes.saldo - saldoLote(dados, antes.lote);
    if (auto t = abre(dados, QStringLiteral("FILA.DBF")))
        for (bool ok = t->goTop(); ok && !t->eof(); ok = t->skip())
            if (t->getText("PLACA").rfind('Q', 0) == 0 && t->getText("PLACA").size() == 8 &&
                t->getText("PLACA")[3] == '-')
                ++r.filaRestante;
    return r;
}

// Returns -1 when PESAGEM is not found. The exclusive open attaches the three ticket bags so that
// every appended row enters them. The PECODPES order puts the highest number at the bottom, and
// the "0" prefix makes a blank code read as 0.
qint64 preencheTickets(const QString& dados, qint64 total) {
    auto t = abre(
        dados, QStringLiteral("PESAGEM.DBF"), xbase::OpenMode::Exclusive,
        {QStringLiteral("PECODPES.cdx"), QStringLiteral("PEDATPES.cdx"), QStringLiteral("PEPLAPES.cdx")});
    if (!t) return -1;
    t->setOrder("PECODPES");
    qint64 maior = 0;
    if (t->goBottom() && !t->eof()) maior = std::stoll("0" + t->getText("CODIGO"));
    qint64 linhas = t->recordCount();
    const xbase::Date inicio = xbase::Date::fromYmd(2023, 1, 1);
    // Stops at total rows or at number 999999, the six-digit limit; a table of 10 rows with top
    // number 000010 and total 1000 gets 990 rows numbered 000011 to 001000.
    for (; linhas < total && maior < 999999; ++linhas) {
        ++maior;
        char codigo[24], placa[32];
        std::snprintf(codigo, sizeof codigo, "%06lld", maior);
        std::snprintf(placa, sizeof placa, "BNC-%04lld", maior % 5000);
        t->append();
        t->putText("CODIGO", codigo);
        // Dates cycle over 700 days from a fixed start.
        t->put("DATA", xbase::Value(xbase::Date{inicio.jdn + int32_t(maior % 700)}));
        t->putText("PLACA", placa);
        t->putText("TARA", std::to_string(12000 + maior % 4000));
        t->putText("PESO_BRUTO", std::to_string(40000 + maior % 9000));
        // The net is gross minus tare: for number 10000, the tare is 14000, the gross is 41000 and
        // the net is 27000.
        t->putText("PESO_LIQUI", std::to_string(28000 + maior % 9000 - maior % 4000));
        t->putText("STATUS", "A");
        t->putText("TIPCARGA", "Carga");
        t->putText("COD_PROD", "    1");
        t->post();
        if (linhas % 100000 == 0) std::fprintf(stderr, "  %lld tickets\n", linhas);
    }
    t->commit();
    // The key counter follows, so the next ticket numbers are free.
    if (auto k = abre(dados, QStringLiteral("SICHAVES.DBF"), xbase::OpenMode::Exclusive)) {
        // The counter is only ever raised, never lowered, so numbers already handed out stay used.
        if (k->goTop() && !k->eof() && std::stoll("0" + k->getText("U_PESAG")) < maior) {
            char codigo[24];
            std::snprintf(codigo, sizeof codigo, "%06lld", maior);
            k->edit();
            k->putText("U_PESAG", codigo);
            k->post();
            k->commit();
        }
    }
    // The highest number in the table even when no row was appended, and 0 for an empty table.
    return maior;
}

}  // namespace stations
