/*
 * Loads the scale library lazily and once per name, resolving AbreCom1..4, FechaCom1..4 and
 * LePeso1..4 into a three-by-four table. Each public call goes through chama, which picks the
 * table row and the port column. chama returns a fixed fallback when the port is outside 1 to 4,
 * the load failed or the export is null. A new name in setBiblioteca unloads and clears
 * everything, so the next call loads again.
 */
#include "scale/sconexaosaturno.h"

#include <QLoggingCategory>

namespace qx {

Q_LOGGING_CATEGORY(lcSaturno, "qx.scale.saturno")

void SConexaoSaturno::setBiblioteca(const QString& nome) {
    // The same name keeps the loaded library and its resolved table.
    if (nome == m_nome) return;
    if (m_lib.isLoaded()) m_lib.unload();
    m_nome = nome;
    m_tentou = false;
    m_carregada = false;
    m_carga = {};
    m_funcoes = {};
}

bool SConexaoSaturno::carrega() {
    // A failed load is never retried. m_carga keeps that failure for disponivel.
    if (m_tentou) return m_carregada;
    m_tentou = true;
    m_lib.setFileName(m_nome);
    if (!m_lib.load()) {
        m_carga = Falha::em(m_nome, m_lib.errorString());
        qCWarning(lcSaturno) << "biblioteca da balança não carregada:" << m_carga.erro();
        return false;
    }
    static const char* const kPrefixos[] = {"AbreCom", "FechaCom", "LePeso"};
    for (int t = 0; t < 3; ++t)
        for (int p = 0; p < 4; ++p) {
            const QByteArray nome = QByteArray(kPrefixos[t]) + QByteArray::number(p + 1);
            m_funcoes[t][p] = reinterpret_cast<Funcao>(m_lib.resolve(nome.constData()));
            // A missing export only logs a warning: its slot stays null, and chama returns the
            // fallback for that port.
            if (!m_funcoes[t][p]) qCWarning(lcSaturno) << "exportação ausente:" << nome;
        }
    m_carregada = true;
    return true;
}

double SConexaoSaturno::chama(int tabela, int porta, double seFalhar) {
    if (porta < 1 || porta > 4 || !carrega()) return seFalhar;
    Funcao f = m_funcoes[tabela][porta - 1];
    return f ? f() : seFalhar;
}

// Only an exact 1.0 from the library counts as success.
bool SConexaoSaturno::AbreComSaturno(int porta) { return chama(0, porta, 0.0) == 1.0; }

bool SConexaoSaturno::FechaComSaturno(int porta) { return chama(1, porta, 0.0) == 1.0; }

double SConexaoSaturno::LePesoSaturno(int porta) {
    const double w = chama(2, porta, -1.0);
    // These three returns are folded into -1, the same answer as a failed call.
    if (w == -9999.0 || w == -9997.0 || w == -9996.0) return -1.0;
    return w;
}

int portaSaturnoDe(const QString& portaComponente) {
    // Only the single fourth character is read, so "COM3" gives 3, "COMX" gives 0 and "COM12"
    // gives 1.
    if (portaComponente.size() < 4) return 0;
    const QChar c = portaComponente.at(3);
    return c.isDigit() ? c.digitValue() : 0;
}

}  // namespace qx
