/*
 * Drives the consultation tab. It builds list lines from the loading queue and the registered
 * vehicles, maps a selected line back to its queue row, and pushes weights and the net in words to
 * the screen as MudancaTerminal changes. lstFilaClick puts the live weight on whichever side the
 * queued row has not yet weighed. It then reads the screen back, so the net uses the values the
 * screen actually holds. pesoMudou reselects the first line and repeats that work.
 */
#include "workflow/terminalconsulta.h"

#include "scale/extenso.h"
#include "scale/protocolos.h"

namespace qx {

QStringList linhasTerminal(const QList<LinhaFilaTerminal>& fila, const QList<VeiculoTerminal>& veiculos) {
    QStringList out;
    for (const auto& f : fila) {
        // Only rows with tipoCarga 0 are listed. The first vehicle whose plate matches (trimmed,
        // ignoring case) gives the line and ends the inner loop, so duplicate vehicles add
        // nothing.
        if (f.tipoCarga != 0) continue;
        for (const auto& v : veiculos) {
            if (v.placa.trimmed().compare(f.placa.trimmed(), Qt::CaseInsensitive) != 0) continue;
            // The plate is padded or cut to 8, so the state always starts at index 11, where
            // linhaFilaDe reads it. For example, "ABC1234" with "SP" gives "ABC1234  - SP".
            out << v.placa.leftJustified(8, QLatin1Char(' '), true) + QStringLiteral(" - ") + v.placaUf;
            break;
        }
    }
    return out;
}

int linhaFilaDe(const QString& linhaLista, const QList<LinhaFilaTerminal>& fila) {
    const QString placa = linhaLista.left(8).trimmed();
    const QString uf = linhaLista.mid(11, 2);
    for (int i = 0; i < fila.size(); ++i) {
        if (fila[i].placa.trimmed().compare(placa, Qt::CaseInsensitive) == 0 &&
            fila[i].ufPlaca.trimmed().compare(uf, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {
MudancaTerminal extenso(bool visivel, const QString& texto) {
    MudancaTerminal m;
    m.extenso = ExtensoTerminal{visivel, texto};
    return m;
}
}  // namespace

void TerminalConsulta::tsConsultaPesoAtualShow() {
    MudancaTerminal m;
    m.pesoAtual = m_pesos.pesoAtual();
    m.linhas = m_fonte ? linhasTerminal(m_fonte->fila(), m_fonte->veiculos()) : QStringList{};
    m_tela.aplicaTerminal(m);
}

void TerminalConsulta::pesoMudou() {
    const TelaTerminal t = m_tela.telaTerminal();
    if (!t.ativo || t.linhas.isEmpty()) return;
    MudancaTerminal m;
    m.selecionada = 0;
    m_tela.aplicaTerminal(m);
    lstFilaClick();
}

void TerminalConsulta::lstFilaClick() {
    const QList<LinhaFilaTerminal> fila = m_fonte ? m_fonte->fila() : QList<LinhaFilaTerminal>{};
    const int i = linhaFilaDe(m_tela.telaTerminal().linhaSelecionada, fila);
    const QString vivo = m_pesos.pesoAtual();
    MudancaTerminal m;
    m.pesoAtual = vivo;
    if (i < 0) {  // the terminal keeps its previous figures
        m_tela.aplicaTerminal(m);
        return;
    }
    // A live weight that does not parse counts as 0.
    const double pesoVivo = double(textoParaInteiro(vivo).value_or(0));
    const LinhaFilaTerminal& f = fila[i];
    const bool descarga = f.tipoCarga != 0;
    m.tipoCarga =
        descarga ? QStringLiteral("Tipo de Pesagem : DESCARGA") : QStringLiteral("Tipo de Pesagem : CARGA");
    // When unloading, the queued weight is the gross and the live weight the tare; when loading it
    // is the reverse. Only the side filled from the live weight stays editable.
    m.tara = descarga ? pesoVivo : f.peso;
    m.bruto = descarga ? f.peso : pesoVivo;
    m.taraHabilitada = descarga;
    m.brutoHabilitado = !descarga;
    m_tela.aplicaTerminal(m);
    // The screen is read back after the change is applied, so the net uses the figures as the
    // screen now holds them.
    const TelaTerminal t = m_tela.telaTerminal();
    const double liquido = t.bruto - t.tara;
    // The words are shown only for a positive net. For example, gross 12000 and tare 8000 spell
    // out 4000.
    MudancaTerminal resultado = extenso(liquido > 0, liquido > 0 ? pesoPorExtenso(liquido) : QString());
    resultado.liquido = liquido;
    m_tela.aplicaTerminal(resultado);
}

void TerminalConsulta::editorExit() {
    const TelaTerminal t = m_tela.telaTerminal();
    // Here the words are shown whenever both weights are non-negative, even for a zero or negative
    // net.
    if (t.bruto >= 0 && t.tara >= 0) {
        const double liquido = t.bruto - t.tara;
        MudancaTerminal m = extenso(true, pesoPorExtenso(liquido));
        m.liquido = liquido;
        m_tela.aplicaTerminal(m);
    } else {
        m_tela.aplicaTerminal(extenso(false, QString()));
    }
}

}  // namespace qx
