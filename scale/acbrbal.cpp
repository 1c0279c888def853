/*
 * Reads weights from a serial scale. TACBrBAL holds the model, the DispositivoSerial line and a
 * driver made for that model, and it drives opening, closing, weight requests and a polling timer.
 * A request opens the scale if needed and has the driver clear the input, send the single 0x05
 * byte, optionally pause and read one packet. The component then emits lePeso with the weight text
 * and the raw reply, and closes the scale again if it opened it. Each driver's LerResposta turns
 * the packet into m_pesoLido, with -9 for no reply on Toledo and Digitron. The timer polls only
 * while monitoring is on, the scale is open and the interval is positive.
 */
#include "scale/acbrbal.h"

#include <QDeadlineTimer>
#include <QThread>

#include "scale/protocolos.h"

namespace qx {
namespace {
constexpr qint64 kPacoteMaximo = 4096;  // one response never needs more
}

// ---- DispositivoSerial ------------------------------------------------------

DispositivoSerial::DispositivoSerial() {
    m_porta.setReadBufferSize(kPacoteMaximo);
    m_linha.porta = QStringLiteral("COM1");
}

QString DispositivoSerial::caminho() const {
    // The name is trimmed and upper-cased only for the lookup; a name not found in m_portasCom is
    // used exactly as stored.
    auto it = m_portasCom.constFind(m_linha.porta.trimmed().toUpper());
    return it != m_portasCom.constEnd() ? it.value() : m_linha.porta;
}

Sucesso DispositivoSerial::setBaud(qint32 baud) {
    Sucesso r = validaBaud(baud);
    if (r) m_linha.baud = baud;
    return r;
}

Sucesso DispositivoSerial::setDataBits(int bits) {
    Sucesso r = validaDataBits(bits);
    if (r) m_linha.dataBits = bits;
    return r;
}

void DispositivoSerial::setHandshake(QSerialPort::FlowControl f, bool dtr, bool rts) {
    m_linha.fluxo = f;
    m_linha.dtr = dtr;
    m_linha.rts = rts;
}

void DispositivoSerial::linhaPadrao() {
    const QString porta = m_linha.porta;
    // Assigning a default-built LinhaSerial drops baud, bits and handshake but keeps the port
    // name.
    m_linha = LinhaSerial{};
    m_linha.porta = porta;
}

Sucesso DispositivoSerial::abre() {
    if (m_linha.porta.isEmpty()) return Falha(kErroPortaNaoDefinida);
    // Warnings from an earlier open are dropped first, so a failed open leaves none behind.
    m_avisos.clear();
    auto aberta = abrePortaSerial(m_porta, caminho(), m_linha);
    if (!aberta) return aberta.falha();
    m_avisos = std::move(*aberta);
    // Anything buffered before or during the open is discarded, so the first read sees only
    // replies to later requests.
    m_porta.clear();
    return {};
}

void DispositivoSerial::fecha() {
    if (m_porta.isOpen()) m_porta.close();
}

qint64 DispositivoSerial::bytesRecebidos() {
    if (!m_porta.isOpen()) return 0;
    m_porta.waitForReadyRead(0);  // pick up what the system holds without waiting
    return m_porta.bytesAvailable();
}

void DispositivoSerial::limpaEntrada() {
    if (!m_porta.isOpen()) return;
    // clear drops the system's input buffer and readAll empties Qt's own, so part of an old reply
    // cannot begin the next packet.
    m_porta.clear(QSerialPort::Input);
    m_porta.readAll();
}

bool DispositivoSerial::envia(const QByteArray& dados) {
    if (!m_porta.isOpen()) return false;
    if (m_porta.write(dados) != dados.size()) return false;
    return m_porta.waitForBytesWritten(3000);  // the device's dead-lock time-out
}

std::optional<QByteArray> DispositivoSerial::lePacote(int timeoutMs) {
    if (!m_porta.isOpen()) return std::nullopt;
    // Data already buffered skips the wait; otherwise the first byte must arrive within timeoutMs,
    // and a negative time-out counts as 0.
    if (m_porta.bytesAvailable() == 0 && !m_porta.waitForReadyRead(std::max(0, timeoutMs)))
        return std::nullopt;
    // It then keeps taking whatever is ready without waiting, up to 4096 bytes, so a reply that
    // arrived in parts is read as one packet when all the parts are already there.
    while (m_porta.waitForReadyRead(0)) {
        if (m_porta.bytesAvailable() >= kPacoteMaximo) break;
    }
    // At most kPacoteMaximo bytes are taken; anything beyond that stays for the next read.
    QByteArray p = m_porta.read(kPacoteMaximo);
    if (p.isEmpty()) return std::nullopt;
    return p;
}

// ---- Drivers ---------------------------------------------------------------

TACBrBALClass::TACBrBALClass(TACBrBAL& dono) : m_dono(dono) {}

Sucesso TACBrBALClass::AbrirBalanca() {
    // An empty port name means there is no device: the driver still counts as open and reports
    // weight 0.
    if (!m_dono.Device().porta().isEmpty()) {
        if (Sucesso r = m_dono.Device().abre(); !r) return r;
    }
    m_aberta = true;
    m_respostaLida.clear();
    m_pesoLido = QStringLiteral("0");
    return {};
}

void TACBrBALClass::FecharBalanca() {
    if (!m_dono.Device().porta().isEmpty()) m_dono.Device().fecha();
    m_aberta = false;
}

QString TACBrBALClass::SolicitarPeso(int timeoutMs) {
    m_pesoLido = QStringLiteral("0");
    m_respostaLida.clear();
    // Input is cleared before the request byte goes out, so the packet read next is the answer to
    // this request.
    m_dono.Device().limpaEntrada();
    m_dono.Device().envia(QByteArray(1, '\x05'));
    // esperaMs gives the scale time to answer before reading starts; zero or less skips the pause.
    if (m_dono.esperaMs() > 0) QThread::msleep(ulong(m_dono.esperaMs()));
    LerResposta(timeoutMs);
    return m_pesoLido;
}

void TACBrBALClass::mostraNoLog() {
    if (TextLog* log = m_dono.MemoTesteCom()) {
        log->limpa();
        log->adiciona(bytesComoTexto(m_respostaLida));
        log->repinta();
    }
}

void TACBrBALClass::LerResposta(int timeoutMs) {
    m_pesoLido = QStringLiteral("0");
    m_respostaLida.clear();
    const TACBrBALModelo modelo = m_dono.Modelo();
    // The base driver reads only Saturno and Jundiai; for every other model the weight stays 0.
    if (modelo != balSaturno && modelo != balJundiai) return;  // nothing is read
    const auto pacote = m_dono.Device().lePacote(timeoutMs);
    if (!pacote) {
        m_pesoLido = bytesComoTexto(m_respostaLida);  // empty after a failed read
        mostraNoLog();
        return;
    }
    // With a weighing form the packet is parsed into a weight; without one the weight stays 0 and
    // the reply goes to the test log instead.
    const bool paraJanela = m_dono.FormPesagem() != nullptr;
    if (modelo == balSaturno) {
        m_respostaLida = *pacote;
        if (paraJanela) m_pesoLido = pesoSaturno(*pacote);
    } else {
        m_respostaLida = respostaJundiai(*pacote).toLatin1();
        if (paraJanela) m_pesoLido = pesoJundiai(*pacote);
    }
    if (!paraJanela) mostraNoLog();
}

void TACBrBALToledo::LerResposta(int timeoutMs) {
    m_pesoLido = QStringLiteral("0");
    m_respostaLida.clear();
    const auto pacote = m_dono.Device().lePacote(timeoutMs);
    if (!pacote) {
        // -9 marks that no reply came within the time-out, which keeps it apart from a real zero
        // weight.
        m_pesoLido = QStringLiteral("-9");
        return;
    }
    m_respostaLida = *pacote;
    m_pesoLido = pesoToledo(*pacote);
}

void TACBrBALDigitron::LerResposta(int timeoutMs) {
    m_pesoLido = QStringLiteral("0");
    m_respostaLida.clear();
    const auto pacote = m_dono.Device().lePacote(timeoutMs);
    if (!pacote) {
        m_pesoLido = QStringLiteral("-9");
        return;
    }
    // Only the first 10 bytes are kept as the raw reply, while the weight is parsed from the whole
    // packet using the component's locale.
    m_respostaLida = pacote->left(10);
    m_pesoLido = pesoDigitron(*pacote, m_dono.locale());
}

// ---- Component --------------------------------------------------------------

TACBrBAL::TACBrBAL(QObject* parent) : QObject(parent) {
    m_monitor.setSingleShot(false);
    connect(&m_monitor, &QTimer::timeout, this, &TACBrBAL::monitorTick);
    // Every branch of criaDriver assigns a driver, and it runs here and on each model change, so
    // m_driver is never null in the calls below.
    criaDriver();
}

TACBrBAL::~TACBrBAL() {
    FecharBalanca();
    m_monitor.stop();
}

void TACBrBAL::criaDriver() {
    switch (m_modelo) {
        case balToledo:
            m_driver = std::make_unique<TACBrBALToledo>(*this);
            break;
        case balDigitron:
            m_driver = std::make_unique<TACBrBALDigitron>(*this);
            break;
        // The models the system never selects run on the base driver, which reads nothing for them.
        default:
            m_driver = std::make_unique<TACBrBALClass>(*this);
            break;
    }
    // Every model change resets the line to its defaults while keeping the port, so baud, bits and
    // handshake must be set after the model.
    m_device.linhaPadrao();
}

Sucesso TACBrBAL::setModelo(TACBrBALModelo m) {
    // Choosing the same model again builds no new driver and keeps the line settings.
    if (m == m_modelo) return {};
    // Changing the model while the scale is open fails and leaves the current driver in place.
    if (m_aberta) return Falha(kErroModeloAtivo);
    m_modelo = m;
    criaDriver();
    return {};
}

Sucesso TACBrBAL::setPorta(const QString& p) {
    if (m_device.ativo()) return Falha(kErroPortaAtiva);
    const QString upper = p.toUpper();
    // Names starting with COM or LPT in any case are stored upper-cased, so com3 becomes COM3;
    // other names keep their case.
    const bool legado = upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT"));
    m_device.setPortaInterna(legado ? upper : p);
    return {};
}

void TACBrBAL::setIntervalo(int ms) {
    m_intervalo = ms;
    aplicaIntervalo();
}

void TACBrBAL::setMonitorarBalanca(bool on) {
    m_monitorar = on;
    aplicaIntervalo();
}

void TACBrBAL::aplicaIntervalo() {
    // Polling runs only while all three conditions hold; each setter, open and close re-checks
    // them, and a zero or negative interval stops the timer.
    if (m_monitorar && m_aberta && m_intervalo > 0) {
        m_monitor.start(m_intervalo);
    } else {
        m_monitor.stop();
    }
}

Sucesso TACBrBAL::AbrirBalanca() {
    // Opening twice does nothing, so the driver's open and the timer start happen only once.
    if (m_aberta) return {};
    if (Sucesso r = m_driver->AbrirBalanca(); !r) return r;
    m_aberta = true;
    aplicaIntervalo();
    return {};
}

void TACBrBAL::FecharBalanca() {
    if (!m_aberta) return;
    m_monitor.stop();
    m_driver->FecharBalanca();
    m_aberta = false;
}

Sucesso TACBrBAL::SolicitarPeso(int timeoutMs) {
    // A request on a closed scale opens it for this one read and closes it afterwards, so the
    // scale is left in the state it was found in.
    const bool estavaAberta = m_aberta;
    if (!m_aberta) {
        if (Sucesso r = AbrirBalanca(); !r) return r;
    }
    m_driver->SolicitarPeso(timeoutMs);
    // lePeso is emitted after every request, even when the driver read nothing, carrying whatever
    // failure text that driver set.
    emit lePeso(m_driver->PesoLido(), m_driver->RespostaLida());
    if (!estavaAberta) FecharBalanca();
    return {};
}

void TACBrBAL::monitorTick() {
    // The timer is stopped during the read, because LerResposta can block for up to 500 ms, so no
    // tick fires in the middle of a read.
    m_monitor.stop();
    // Nothing is read unless bytes have already arrived, so an idle scale costs no waiting.
    if (m_device.ativo() && m_device.bytesRecebidos() > 0) {
        m_driver->LerResposta(500);
        emit lePeso(m_driver->PesoLido(), m_driver->RespostaLida());
    }
    // The handler may have closed the component meanwhile.
    aplicaIntervalo();
}

// Maps the system's scale setting to a driver model; both Saturno settings share one model, and
// any unlisted value gives no model.
std::optional<TACBrBALModelo> modeloDriver(ModeloBalanca m) {
    switch (m) {
        case ModeloBalanca::Toledo:
            return balToledo;
        case ModeloBalanca::AlfaDigital:
            return balAlphaDigital;
        case ModeloBalanca::Digitron:
            return balDigitron;
        case ModeloBalanca::SemBalanca:
            return balNenhum;
        case ModeloBalanca::Jundiai:
            return balJundiai;
        case ModeloBalanca::Saturno:
        case ModeloBalanca::SaturnoDll:
            return balSaturno;
        default:
            return std::nullopt;
    }
}

}  // namespace qx
