#pragma once
// The "Terminal Consulta (F9)" tab: the live weight beside the first weighing
// of a queued vehicle, and the net spelled out in words.

#include <QStringList>

#include "workflow/painelpesagem.h"

namespace qx {

// The list lines: one per loading queue row whose plate is a registered
// vehicle, "PLACA    - UF" (plate padded to 8).
QStringList linhasTerminal(const QList<LinhaFilaTerminal>& fila, const QList<VeiculoTerminal>& veiculos);

// The queue row a list line stands for (plate and state, ignoring case); -1 when none.
int linhaFilaDe(const QString& linhaLista, const QList<LinhaFilaTerminal>& fila);

class TerminalConsulta {
public:
    TerminalConsulta(VisaoPesos& pesos, VisaoTerminal& tela) : m_pesos(pesos), m_tela(tela) {}
    void setFonte(FonteFila* fonte) { m_fonte = fonte; }

    void tsConsultaPesoAtualShow();
    void lstFilaClick();
    // Leaving EdtTara or edtPesoBruto.
    void editorExit();
    // The live weight changed: with the tab showing, its first vehicle is taken again.
    void pesoMudou();

private:
    VisaoPesos& m_pesos;
    VisaoTerminal& m_tela;
    FonteFila* m_fonte = nullptr;
};

}  // namespace qx
