/*
 * Finds the (lot, silo) row of the data module's lot-balance table by a linear scan and changes
 * its SALDO_ATU relative to the value read while the row is held for edit. baixaSaldoSilo and
 * devolveSaldoSilo both run localiza and then muda: the decrease passes a check that refuses when
 * the net exceeds the balance and runs the caller's hook before the write, while the give-back
 * accepts any balance. saldoSilo only reads. Each call leaves the matching row current on the
 * shared table.
 */
#include "workflow/gravacaosilo.h"

#include <QDeadlineTimer>
#include <QThread>

#include "data/tdm.h"

namespace qx {

namespace {

// The lot's row of the silo becomes current; false when there is none.
Resultado<bool> localiza(DbfTable& t, const QString& lote, int silo) {
    if (auto r = t.open(); !r) return r.falha();
    if (auto r = t.first(); !r) return r.falha();
    // The lot is compared trimmed on both sides, and the silo number is truncated to int before
    // comparing.
    const QString alvo = lote.trimmed();
    for (; !t.eof(); (void)t.next())
        if (t.text(QStringLiteral("LOTE")).trimmed() == alvo && int(t.number(QStringLiteral("SILO"))) == silo)
            return true;
    // False means no matching row, which is distinct from a failure result of open or first.
    return false;
}

// edit() of the current row, waiting a bounded time while another station holds it.
Sucesso editaComEspera(DbfTable& t) {
    // Waits up to 10000 ms and retries every 5 ms. A failure of editaRegistro ends at once; a
    // false result, meaning the row is held elsewhere, is the only case that retries.
    QDeadlineTimer prazo(10000);
    for (;;) {
        auto r = t.editaRegistro();
        if (!r) return r.falha();
        if (*r) return {};
        if (prazo.hasExpired())
            return Falha::em(t.fileName(), QStringLiteral("saldo do silo em uso por outra estação"));
        QThread::msleep(5);
    }
}

// Adds delta to the balance of the current row under its lock; check decides on the balance read.
Resultado<BaixaSilo> muda(DbfTable& t, double delta,
                          const std::function<Resultado<BaixaSilo>(double)>& check) {
    if (auto r = editaComEspera(t); !r) return r.falha();
    // Read only after the row is held, so the check and the write see the same balance.
    const double saldo = t.number(QStringLiteral("SALDO_ATU"));
    auto decisao = check(saldo);
    // A failure or any decision other than Feita cancels the edit and is returned as it is, so
    // SemSaldo reaches the caller as a value, not as a failure.
    if (!decisao || *decisao != BaixaSilo::Feita) {
        (void)t.cancel();
        return decisao;
    }
    // The delta is added to the balance read here: a balance of 5000 with delta -1200 writes 3800.
    Sucesso s = t.setNumber(QStringLiteral("SALDO_ATU"), saldo + delta);
    if (s) s = t.post();
    if (!s) {
        (void)t.cancel();
        return s.falha();
    }
    return BaixaSilo::Feita;
}

}  // namespace

Resultado<BaixaSilo> baixaSaldoSilo(TDM& dm, const QString& lote, int silo, double liquido,
                                    const std::function<Sucesso(double)>& antes) {
    // The negated comparison also rejects zero and NaN.
    if (!(liquido > 0)) return Falha(QStringLiteral("O Peso Líquido deve ser maior que zero!"));
    DbfTable& t = dm.tbLotSal;
    auto achou = localiza(t, lote, silo);
    if (!achou) return achou.falha();
    if (!*achou) return BaixaSilo::SiloAusente;
    // A net equal to the balance passes: 5000 against 5000 leaves 0. A failing antes returns
    // before the write, and muda then cancels the edit.
    return muda(t, -liquido, [&](double saldo) -> Resultado<BaixaSilo> {
        if (liquido > saldo) return BaixaSilo::SemSaldo;
        if (antes)
            if (auto r = antes(saldo); !r) return r.falha();
        return BaixaSilo::Feita;
    });
}

Sucesso devolveSaldoSilo(TDM& dm, const QString& lote, int silo, double liquido) {
    DbfTable& t = dm.tbLotSal;
    auto achou = localiza(t, lote, silo);
    if (!achou) return achou.falha();
    // A missing row is a failure here, whereas baixaSaldoSilo reports it as SiloAusente.
    if (!*achou)
        return Falha::em(t.fileName(),
                         QStringLiteral("silo %1 do lote %2 não encontrado").arg(silo).arg(lote));
    auto r = muda(t, liquido, [](double) -> Resultado<BaixaSilo> { return BaixaSilo::Feita; });
    if (!r) return r.falha();
    return {};
}

Resultado<std::optional<double>> saldoSilo(TDM& dm, const QString& lote, int silo) {
    DbfTable& t = dm.tbLotSal;
    auto achou = localiza(t, lote, silo);
    if (!achou) return achou.falha();
    if (!*achou) return std::optional<double>();
    // Read without holding the row, so the value can change right after.
    return std::optional<double>(t.number(QStringLiteral("SALDO_ATU")));
}

}  // namespace qx
