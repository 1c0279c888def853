#pragma once
// The terminal tab's rows ("Terminal Consulta (F9)"): the queue table FILA and, for its plates, the vehicle
// rows of VEICULO found through the plate tag (only the queued vehicles are read, whatever the fleet).

#include "workflow/painelpesagem.h"

namespace qx {

class TDM;

class FonteFilaDm : public FonteFila {
public:
    explicit FonteFilaDm(TDM& dm) : m_dm(dm) {}
    QList<LinhaFilaTerminal> fila() override;
    QList<VeiculoTerminal> veiculos() override;

private:
    TDM& m_dm;
};

}  // namespace qx
