#include "scale/comportbruta.h"

#include "scale/protocolos.h"

namespace qx {
namespace {
// Memory bound of the port's own buffer, and the backlog past which stale
// frames are skipped so the weight shown stays the latest one.
constexpr qint64 kBufferPorta = 4096;
constexpr qint64 kAtrasoMaximo = 256;
}  // namespace

ComPortBruta::ComPortBruta(QObject* parent) : QObject(parent) {
    m_espera.setSingleShot(true);
    m_espera.setInterval(200);
    m_porta.setReadBufferSize(kBufferPorta);
    connect(&m_porta, &QSerialPort::readyRead, this, &ComPortBruta::aoChegar);
    connect(&m_espera, &QTimer::timeout, this, &ComPortBruta::aoEsperar);
    connect(&m_porta, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // A vanished device (unplugged adapter, closed pseudo-terminal) closes the port.
        if (e == QSerialPort::ResourceError && m_porta.isOpen()) fecha();
    });
}

void ComPortBruta::configura(const LinhaSerial& linha, const QMap<QString, QString>& portasCom) {
    m_linha = linha;
    m_portasCom = portasCom;
}

QString ComPortBruta::caminho() const {
    const QString upper = m_linha.porta.trimmed().toUpper();
    auto it = m_portasCom.constFind(upper);
    return it != m_portasCom.constEnd() ? it.value() : m_linha.porta;
}

Sucesso ComPortBruta::abre() {
    m_avisos.clear();
    m_espera.stop();
    auto aberta = abrePortaSerial(m_porta, caminho(), m_linha);
    if (!aberta) return aberta.falha();
    m_avisos = std::move(*aberta);
    return {};
}

void ComPortBruta::fecha() {
    m_espera.stop();
    if (m_porta.isOpen()) m_porta.close();
}

void ComPortBruta::aoChegar() {
    // The wait of 200 ms is a timer, not a sleep: the window stays responsive.
    if (!m_espera.isActive()) m_espera.start();
}

void ComPortBruta::aoEsperar() {
    if (!m_porta.isOpen()) return;
    if (m_porta.bytesAvailable() > kAtrasoMaximo) {
        // Frames came faster than they are consumed: jump to the last frame start
        // that still has a whole frame after it, dropping the stale backlog.
        const QByteArray tudo = m_porta.readAll();
        qsizetype inicio = tudo.lastIndexOf(kStx, tudo.size() - kTamanhoQuadro9091);
        if (inicio < 0) inicio = std::max<qsizetype>(0, tudo.size() - kLeituraMaxima9091);
        emit rxChar(tudo.mid(inicio, kLeituraMaxima9091));
        return;
    }
    const QByteArray lido = m_porta.read(kLeituraMaxima9091);
    if (!lido.isEmpty()) emit rxChar(lido);
}

}  // namespace qx
