/*
 * Turns the stored text settings into a LinhaSerial for the two roads, and opens a port with one.
 * The raw port's reading is lenient: an unlisted value keeps the LinhaSerial default. The driver's
 * reading checks the baud, then the data bits, and stops at the first rejected value, reporting it
 * in LinhaDriver::aceita. abrePortaSerial opens on a fixed base line and then applies each
 * setting, turning each refusal into a warning rather than a failure.
 */
#include "scale/linhaserial.h"

#include <array>

namespace qx {
namespace {

// Any unlisted name, empty included, gives no parity.
QSerialPort::Parity paridade(const QString& v) {
    if (v == QLatin1String("pSpace")) return QSerialPort::SpaceParity;
    if (v == QLatin1String("pMark")) return QSerialPort::MarkParity;
    if (v == QLatin1String("pEven")) return QSerialPort::EvenParity;
    if (v == QLatin1String("pOdd")) return QSerialPort::OddParity;
    return QSerialPort::NoParity;
}

QSerialPort::StopBits stopBits(const QString& v) {
    if (v == QLatin1String("S2")) return QSerialPort::TwoStop;
    if (v == QLatin1String("S1eMeio")) return QSerialPort::OneAndHalfStop;
    return QSerialPort::OneStop;
}

// Exact text match against the list. With com110 false, "110" goes unmatched, so the driver road
// gets nullopt for it like any unlisted rate.
std::optional<qint32> baudDaLista(const QString& v, bool com110) {
    static const std::array<const char*, 14> kTaxas = {"256000", "128000", "57600", "56000", "38400",
                                                       "19200",  "14400",  "9600",  "4800",  "2400",
                                                       "1200",   "600",    "300",   "110"};
    for (const char* t : kTaxas) {
        if (!com110 && qstrcmp(t, "110") == 0) continue;
        if (v == QLatin1String(t)) return QByteArray(t).toInt();
    }
    return std::nullopt;
}

// Only 5 to 8 bits are listed; anything else gives nullopt.
std::optional<int> bitsDaLista(const QString& v) {
    for (const char* b : {"8", "7", "6", "5"})
        if (v == QLatin1String(b)) return QByteArray(b).toInt();
    return std::nullopt;
}

}  // namespace

LinhaSerial linhaPortaBruta(const ScaleSettings& s) {
    LinhaSerial l;
    // An empty port becomes COM1. Any other text is kept as written and mapped through the COM map
    // only at open.
    l.porta = s.Porta.isEmpty() ? QStringLiteral("COM1") : s.Porta;
    if (auto b = baudDaLista(s.BaudRate, true)) l.baud = *b;
    if (auto d = bitsDaLista(s.DataBits)) l.dataBits = *d;
    l.paridade = paridade(s.Parity);
    l.stopBits = stopBits(s.StopBits);
    // The raw port's names are shifted: "fcRTS_CTS" selects XON/XOFF.
    if (s.FlowControl == QLatin1String("fcDSR_DTR"))
        l.fluxo = QSerialPort::HardwareControl;
    else if (s.FlowControl == QLatin1String("fcRTS_CTS"))
        l.fluxo = QSerialPort::SoftwareControl;
    return l;
}

Sucesso validaBaud(qint32 baud) {
    // This range check is what rejects the 0 that an unlisted or "110" baud turns into.
    if (baud < 50 || baud > 4000000) return Falha(kErroBaud);
    return {};
}
Sucesso validaDataBits(int bits) {
    if (bits < 5 || bits > 8) return Falha(kErroDataBits);
    return {};
}

LinhaDriver linhaPortaDriver(const ScaleSettings& s) {
    LinhaDriver r;
    LinhaSerial& l = r.linha;
    // A device path is kept: on this platform ports are paths, and the old
    // rule would turn every one of them into COM1.
    static const std::array<const char*, 7> kPortas = {"COM8", "COM7", "COM6", "COM5",
                                                       "COM4", "COM3", "COM2"};
    // COM2..COM8 by exact text and any absolute path are kept. Anything else, "COM9" or "com3"
    // included, falls back to COM1.
    l.porta = QStringLiteral("COM1");
    if (s.Porta.startsWith(QLatin1Char('/'))) l.porta = s.Porta;
    for (const char* p : kPortas)
        if (s.Porta == QLatin1String(p)) l.porta = QString::fromLatin1(p);

    const qint32 baud = baudDaLista(s.BaudRate, false).value_or(0);
    // On a rejected baud the result returns with only the port set; every later value keeps its
    // default.
    if (r.aceita = validaBaud(baud); !r.aceita) return r;
    l.baud = baud;
    // Unlisted data bits become 4, which validaDataBits refuses.
    const int bits = bitsDaLista(s.DataBits).value_or(4);
    if (r.aceita = validaDataBits(bits); !r.aceita) return r;
    l.dataBits = bits;
    l.paridade = paridade(s.Parity);
    l.stopBits = stopBits(s.StopBits);
    // fcDSR_DTR raises DTR without flow control. fcRTS_CTS uses hardware flow and raises RTS.
    // fcXON_XOFF uses software flow, and any other name leaves the default.
    if (s.FlowControl == QLatin1String("fcDSR_DTR")) {
        l.dtr = true;
    } else if (s.FlowControl == QLatin1String("fcRTS_CTS")) {
        l.fluxo = QSerialPort::HardwareControl;
        l.rts = true;
    } else if (s.FlowControl == QLatin1String("fcXON_XOFF")) {
        l.fluxo = QSerialPort::SoftwareControl;
    }
    return r;
}

namespace {

QString nomeParidade(QSerialPort::Parity p) {
    switch (p) {
        case QSerialPort::EvenParity:
            return QStringLiteral("par");
        case QSerialPort::OddParity:
            return QStringLiteral("ímpar");
        case QSerialPort::MarkParity:
            return QStringLiteral("marca");
        case QSerialPort::SpaceParity:
            return QStringLiteral("espaço");
        default:
            return QStringLiteral("nenhuma");
    }
}

}  // namespace

Resultado<QStringList> abrePortaSerial(QSerialPort& porta, const QString& caminho, const LinhaSerial& linha) {
    // Closing first makes a reopen start from the base line below.
    if (porta.isOpen()) porta.close();
    // Open on the plainest line, then ask for each setting on its own, so one
    // refused setting neither fails the open nor hides the others.
    porta.setPortName(caminho);
    porta.setBaudRate(9600);
    porta.setDataBits(QSerialPort::Data8);
    porta.setParity(QSerialPort::NoParity);
    porta.setStopBits(QSerialPort::OneStop);
    porta.setFlowControl(QSerialPort::NoFlowControl);
    if (!porta.open(QIODevice::ReadWrite))
        return Falha(QStringLiteral("Erro ao abrir a porta %1: %2").arg(caminho, porta.errorString()));
    QStringList avisos;
    // Records the port's error text and then clears it, so the next failing setter does not report
    // a stale error.
    auto recusa = [&](const QString& oque) {
        avisos << QStringLiteral("A porta %1 recusou %2: %3").arg(caminho, oque, porta.errorString());
        porta.clearError();
    };
    if (!porta.setBaudRate(linha.baud)) recusa(QStringLiteral("a velocidade %1").arg(linha.baud));
    if (!porta.setDataBits(QSerialPort::DataBits(linha.dataBits)))
        recusa(QStringLiteral("%1 bits de dados").arg(linha.dataBits));
    if (!porta.setParity(linha.paridade))
        recusa(QStringLiteral("a paridade %1").arg(nomeParidade(linha.paridade)));
    if (!porta.setStopBits(linha.stopBits))
        recusa(linha.stopBits == QSerialPort::OneAndHalfStop ? QStringLiteral("1,5 bit de parada")
                                                             : QStringLiteral("2 bits de parada"));
    if (!porta.setFlowControl(linha.fluxo)) recusa(QStringLiteral("o controle de fluxo"));
    if (linha.dtr && !porta.setDataTerminalReady(true)) recusa(QStringLiteral("o sinal DTR"));
    // RTS is not requested under hardware flow control, because QSerialPort refuses a manual RTS
    // change in that mode.
    if (linha.rts && linha.fluxo != QSerialPort::HardwareControl && !porta.setRequestToSend(true))
        recusa(QStringLiteral("o sinal RTS"));
    // An empty list means every requested setting was accepted.
    return avisos;
}

}  // namespace qx
