/*
 * Builds the terminal tab's queue rows and vehicle rows. Each table is opened as a fresh read-only
 * DbfTable in the local data directory, and only the file name is taken from the data module's
 * table object. veiculos reads the queue first and then looks up each distinct plate in the
 * vehicle table, by the plate tag when it can be set and by a full scan otherwise.
 */
#include "workflow/janelapesagemterminal.h"

#include "data/caminhos.h"
#include "data/catalogotabelas.h"
#include "data/dbftable.h"
#include "data/tdm.h"

namespace qx {

QList<LinhaFilaTerminal> FonteFilaDm::fila() {
    QList<LinhaFilaTerminal> out;
    DbfTable t(m_dm.tbFila.fileName());
    t.setDirectory(caminhos::diretorioLocal(m_dm.DiretorioDados));
    t.setReadOnly(true);
    // A failed open gives an empty list, not an error.
    if (!t.open()) return out;
    for ((void)t.first(); !t.eof(); (void)t.next())
        out.append({t.text(QStringLiteral("PLACA")).trimmed(), t.text(QStringLiteral("UF_PLACA")).trimmed(),
                    int(t.number(QStringLiteral("TIPOCARGA"))), t.number(QStringLiteral("PESO"))});
    return out;
}

QList<VeiculoTerminal> FonteFilaDm::veiculos() {
    QList<VeiculoTerminal> out;
    const QList<LinhaFilaTerminal> filas = fila();
    // With an empty queue, the vehicle table is never opened.
    if (filas.isEmpty()) return out;
    DbfTable t(m_dm.tbVeiculo.fileName());
    t.setDirectory(caminhos::diretorioLocal(m_dm.DiretorioDados));
    t.setIndexFiles(arquivosIndiceVeiculo());
    t.setReadOnly(true);
    if (!t.open()) return out;
    // If the plate tag cannot be set, the scan path below is used instead of failing.
    const bool porTag = bool(t.setOrder(QStringLiteral("vePlaVei")));
    QStringList vistas;
    for (const LinhaFilaTerminal& f : filas) {
        const QString placa = f.placa.toUpper();
        // Plates are compared upper-cased, so a plate queued twice, in any case, is looked up only
        // once.
        if (placa.isEmpty() || vistas.contains(placa)) continue;
        vistas << placa;
        if (porTag) {
            // The plate is padded with spaces to eight characters, so "ABC1234" becomes "ABC1234
            // ". A seek error or a miss adds nothing.
            const Resultado<bool> achou = t.seek(f.placa.leftJustified(8, QLatin1Char(' ')));
            if (achou && *achou)
                out.append({t.text(QStringLiteral("PLACA")).trimmed(),
                            t.text(QStringLiteral("PLACA_UF")).trimmed()});
            continue;
        }
        // Without the plate tag: one pass over the table.
        for ((void)t.first(); !t.eof(); (void)t.next())
            if (t.text(QStringLiteral("PLACA")).trimmed().compare(f.placa, Qt::CaseInsensitive) == 0) {
                out.append({t.text(QStringLiteral("PLACA")).trimmed(),
                            t.text(QStringLiteral("PLACA_UF")).trimmed()});
                break;
            }
    }
    return out;
}

}  // namespace qx
