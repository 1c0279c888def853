/*
 * Feeds the "Terminal Consulta (F9)" tab. linhasTerminal builds list lines from the queue's load
 * entries matched to vehicles, and linhaFilaDe maps a selected line back to its queue entry by
 * plate and UF. TerminalConsulta reads the queue from m_fonte again on each show and click, then
 * fills tare and gross from the entry and the live weight. It writes the net and its words through
 * the panel, and editorExit recomputes them after the editors change.
 */
#include "scale/terminalconsulta.h"

#include "scale/extenso.h"
#include "scale/protocolos.h"

namespace qx {

QStringList linhasTerminal(const QList<LinhaFilaTerminal>& fila, const QList<VeiculoTerminal>& veiculos) {
    QStringList out;
    for (const auto& f : fila) {
        // Only load entries (tipoCarga 0) are listed, each with the first vehicle whose plate
        // matches in any case.
        if (f.tipoCarga != 0) continue;
        for (const auto& v : veiculos) {
            if (v.placa.trimmed().compare(f.placa.trimmed(), Qt::CaseInsensitive) != 0) continue;
            // The plate is padded or cut to 8 characters, so "ABC1234" with "SP" gives "ABC1234  -
            // SP", and the UF starts at index 11.
            out << v.placa.leftJustified(8, QLatin1Char(' '), true) + QStringLiteral(" - ") + v.placaUf;
            break;
        }
    }
    return out;
}

int linhaFilaDe(const QString& linhaLista, const QList<LinhaFilaTerminal>& fila) {
    const QString placa = linhaLista.left(8).trimmed();
    // Index 11 comes from the 8 plate characters plus " - ". The first queue entry that matches
    // both plate and UF wins.
    const QString uf = linhaLista.mid(11, 2);
    for (int i = 0; i < fila.size(); ++i) {
        if (fila[i].placa.trimmed().compare(placa, Qt::CaseInsensitive) == 0 &&
            fila[i].ufPlaca.trimmed().compare(uf, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TerminalConsulta::tsConsultaPesoAtualShow() {
    m_painel.setTerminalPesoAtual(m_painel.pesoAtual());
    // Without a source, the list is cleared, but the live weight is still copied.
    if (!m_fonte) {
        m_painel.setLinhasFila({});
        return;
    }
    m_painel.setLinhasFila(linhasTerminal(m_fonte->fila(), m_fonte->veiculos()));
}

void TerminalConsulta::lstFilaClick() {
    // The queue is read again here, so i indexes this same list.
    const QList<LinhaFilaTerminal> fila = m_fonte ? m_fonte->fila() : QList<LinhaFilaTerminal>{};
    const int i = linhaFilaDe(m_painel.linhaFilaSelecionada(), fila);
    const QString vivo = m_painel.pesoAtual();
    m_painel.setTerminalPesoAtual(vivo);
    if (i < 0) return;  // the terminal keeps its previous figures
    // A live weight that is not an integer counts as 0.
    const double pesoVivo = double(textoParaInteiro(vivo).value_or(0));
    const LinhaFilaTerminal& f = fila[i];
    // For an unload, the first weighing is the gross and the live weight the tare. A load reverses
    // them.
    if (f.tipoCarga != 0) {
        m_painel.setTipoCarga(QStringLiteral("Tipo de Pesagem : DESCARGA"));
        m_painel.setTerminalBruto(f.peso);
        m_painel.setTerminalTara(pesoVivo);
        m_painel.setTerminalTaraHabilitada(true);
        m_painel.setTerminalBrutoHabilitado(false);
    } else {
        m_painel.setTipoCarga(QStringLiteral("Tipo de Pesagem : CARGA"));
        m_painel.setTerminalTara(f.peso);
        m_painel.setTerminalBruto(pesoVivo);
        m_painel.setTerminalTaraHabilitada(false);
        m_painel.setTerminalBrutoHabilitado(true);
    }
    // The net is read back from the editors. For a load with tare 14000 and a live weight of
    // 32000, it is 18000 and its words are shown; a net of 0 or less hides them.
    const double liquido = m_painel.terminalBruto() - m_painel.terminalTara();
    m_painel.setTerminalLiquido(liquido);
    m_painel.mostraExtenso(liquido > 0, liquido > 0 ? pesoPorExtenso(liquido) : QString());
}

void TerminalConsulta::editorExit() {
    const double bruto = m_painel.terminalBruto();
    const double tara = m_painel.terminalTara();
    // A negative value in either editor hides the words and leaves the shown net as it was.
    // Otherwise the words are shown even when the net is zero.
    if (bruto >= 0 && tara >= 0) {
        const double liquido = bruto - tara;
        m_painel.setTerminalLiquido(liquido);
        m_painel.mostraExtenso(true, pesoPorExtenso(liquido));
    } else {
        m_painel.mostraExtenso(false, QString());
    }
}

}  // namespace qx
