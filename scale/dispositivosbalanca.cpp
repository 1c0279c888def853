/*
 * Connects the data module's devices and routes their readings. Both configuration paths call
 * setSettings first, so the library name and COM map are current before any port value is set.
 * Start-up configures one road, chosen by the profile's estrada. The three handlers turn raw 9091
 * frames, the component's lePeso and socket messages into MostraPeso and estadoPeso calls on the
 * ticket window, or into the test log while the communication test is on.
 */
#include "scale/dispositivosbalanca.h"

#include "scale/protocolos.h"

namespace qx {

DispositivosBalanca::DispositivosBalanca(QObject* parent) : QObject(parent) {
    // ACBrBAL1 as designed in the data module: Jundiaí, monitor interval 0.
    (void)m_acbrBal1.setModelo(balJundiai);
    m_acbrBal1.setIntervalo(0);
    connect(&m_comPort1, &ComPortBruta::rxChar, this, &DispositivosBalanca::ComPort1RxChar);
    connect(&m_acbrBal1, &TACBrBAL::lePeso, this, &DispositivosBalanca::ACBrBAL1LePeso);
    connect(&m_server, &ServidorPeso::mensagem, this, &DispositivosBalanca::S_ServerClientRead);
    // Pushes the default settings' library name and COM map into the parts before any
    // configuration.
    setSettings(m_settings);
}

DispositivosBalanca::~DispositivosBalanca() {
    // Clears the component's log pointer and closes the service while every member still exists.
    m_acbrBal1.setMemoTesteCom(nullptr);
    m_server.fecha();
}

void DispositivosBalanca::setSettings(const ScaleSettings& s) {
    m_settings = s;
    m_saturno.setBiblioteca(s.BibliotecaSaturno);
    m_acbrBal1.Device().setPortasCom(s.PortasCOM);
    // Only the map changes here: the raw port keeps its current line until ConfiguraComportIni
    // gives it one.
    m_comPort1.configura(m_comPort1.linha(), s.PortasCOM);
}

void DispositivosBalanca::ConfiguraComportIni(const ScaleSettings& s) {
    setSettings(s);
    m_comPort1.configura(linhaPortaBruta(s), s.PortasCOM);
}

Sucesso DispositivosBalanca::ConfiguraACBRIni(const ScaleSettings& s) {
    setSettings(s);
    // A Modelo with no driver model leaves the component's model as it is. A refused setModelo or
    // setPorta is returned before any line value is touched.
    if (auto m = modeloDriver(s.Modelo)) {
        if (Sucesso r = m_acbrBal1.setModelo(*m); !r) return r;
    }
    const LinhaDriver d = linhaPortaDriver(s);
    if (Sucesso r = m_acbrBal1.setPorta(d.linha.porta); !r) return r;
    DispositivoSerial& dev = m_acbrBal1.Device();
    // In the table's order: a rejected value stops here, later keys keep their defaults.
    if (!d.aceita && d.aceita.erro() == kErroBaud) return dev.setBaud(0);
    (void)dev.setBaud(d.linha.baud);
    // Reached failing only for the data bits, which are checked after the baud. The
    // already-accepted baud has been applied; the setter gets the same rejected 4, and its result
    // is returned.
    if (!d.aceita) return dev.setDataBits(4);
    (void)dev.setDataBits(d.linha.dataBits);
    dev.setParidade(d.linha.paridade);
    dev.setStopBits(d.linha.stopBits);
    dev.setHandshake(d.linha.fluxo, d.linha.dtr, d.linha.rts);
    return {};
}

Sucesso DispositivosBalanca::configuraDispositivo(const ScaleSettings& s) {
    if (s.perfil().estrada == EstradaPeso::PortaBruta) {
        ConfiguraComportIni(s);
        return {};
    }
    return ConfiguraACBRIni(s);
}

Sucesso DispositivosBalanca::abreLinha() {
    return linhaBruta() ? m_comPort1.abre() : m_acbrBal1.AbrirBalanca();
}

void DispositivosBalanca::fechaLinha() {
    if (linhaBruta())
        m_comPort1.fecha();
    else
        m_acbrBal1.FecharBalanca();  // nothing when it is closed
}

QStringList DispositivosBalanca::avisosLinha() {
    return linhaBruta() ? m_comPort1.avisos() : m_acbrBal1.Device().avisos();
}

void DispositivosBalanca::setTesteCom(bool ativo, TextLog* log) {
    m_testeComAtivo = ativo;
    m_logTeste = ativo ? log : nullptr;
}

void DispositivosBalanca::ComPort1RxChar(const QByteArray& lido) {
    const Quadro9091 q = recortaQuadro9091(lido);
    // In test mode every frame goes to the log and nothing reaches the window; a test with no log
    // drops it.
    if (m_testeComAtivo) {
        if (m_logTeste) m_logTeste->adiciona(bytesComoTexto(q.quadro));
        return;
    }
    const auto peso = pesoQuadro9091(q);
    // A frame with no readable weight, or no ticket window, drops the reading.
    if (!peso) return;
    if (DestinoPeso* j = janelaPesagem()) {
        j->MostraPeso(*peso);
        j->estadoPeso(estado9091(q));
    }
}

void DispositivosBalanca::ACBrBAL1LePeso(const QString& peso, const QByteArray& resposta) {
    if (m_testeComAtivo) return;
    // The "-1" reading is dropped only when the profile asks; otherwise it goes through
    // SomenteDigitos like any weight.
    if (peso == QLatin1String("-1") && m_settings.perfil().descartaMenosUm) return;
    if (DestinoPeso* j = janelaPesagem()) {
        j->MostraPeso(SomenteDigitos(peso));
        // Only the Saturno reply carries the stability letter.
        j->estadoPeso(m_acbrBal1.Modelo() == balSaturno ? estadoSaturno(resposta) : EstadoPeso::Desconhecido);
    }
}

void DispositivosBalanca::S_ServerClientRead(const QByteArray& mensagem) {
    DestinoPeso* j = janelaPesagem();
    // Without a ticket window nothing is shown; the message is still echoed.
    const MensagemSocket m =
        interpretaMensagemSocket(mensagem, j && j->seletorSocket(), m_settings.perfil().descartaMenosUm);
    // A discarded message is neither shown nor echoed. With no window the selector counts as off.
    if (m.descarta) return;
    if (m.peso && j) {
        j->MostraPeso(*m.peso);
        j->estadoPeso(EstadoPeso::Desconhecido);
    }
    // Every message that is not discarded goes back to all clients, whether or not it carried a
    // weight.
    m_server.enviaATodos(mensagem);
}

}  // namespace qx
