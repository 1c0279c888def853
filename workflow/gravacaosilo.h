#pragma once
// The silo balance of a lot (SILOTSAL.DBF): the check and the decrease are one step under the row's lock,
// so two stations can never take more than the balance; the give-back of an undone save is the same
// relative change the other way.

#include <QString>
#include <functional>

#include "data/resultado.h"

namespace qx {

class TDM;

enum class BaixaSilo { Feita, SiloAusente, SemSaldo };

// Decreases SALDO_ATU of (lote, silo) by liquido when the balance, read under the row's lock, covers it.
// antes (may be empty) runs under the lock with the balance read, before the write; a failure of it
// leaves the balance untouched.
Resultado<BaixaSilo> baixaSaldoSilo(TDM& dm, const QString& lote, int silo, double liquido,
                                    const std::function<Sucesso(double saldoAntes)>& antes = {});
// Adds liquido back to the balance (an undone save).
Sucesso devolveSaldoSilo(TDM& dm, const QString& lote, int silo, double liquido);
// The current balance; nullopt when the lot has no such silo.
Resultado<std::optional<double>> saldoSilo(TDM& dm, const QString& lote, int silo);

}  // namespace qx
