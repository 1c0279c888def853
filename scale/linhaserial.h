#pragma once
// Serial line settings: the two vocabularies of Balanca.ini ([Comunicacao])
// turned into line settings, and their application to a QSerialPort.

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include "data/resultado.h"
#include "scale/scalesettings.h"

namespace qx {

struct LinhaSerial {
    QString porta = QStringLiteral("COM1");
    qint32 baud = 9600;
    int dataBits = 8;
    QSerialPort::Parity paridade = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl fluxo = QSerialPort::NoFlowControl;
    bool dtr = false;  // raised on open
    bool rts = false;  // raised on open

    bool operator==(const LinhaSerial&) const = default;
};

// The raw port's column (Modelo "7"): unknown values keep the design-time settings.
LinhaSerial linhaPortaBruta(const ScaleSettings& s);

// The scale component's port (every other model). Keys are applied in table
// order; a value the device rejects stops there, so later keys keep their
// defaults, and the rejection is kept in aceita.
struct LinhaDriver {
    LinhaSerial linha;
    Sucesso aceita;  // success when every key was accepted, else the device's rejection
};
LinhaDriver linhaPortaDriver(const ScaleSettings& s);
// The rejections of the component's device (also used when set directly).
Sucesso validaBaud(qint32 baud);
Sucesso validaDataBits(int bits);
inline const QString kErroBaud = QStringLiteral(
    "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600");
inline const QString kErroDataBits = QStringLiteral(
    "Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8");

// Opens the port at its device path and applies the line. A line setting the
// port refuses (a pseudo-terminal refuses 7 data bits and parity) does not
// fail the open: it is one of the notices returned (none when every setting
// was taken), and the port keeps what it had. Fails, naming the port, when the
// port itself cannot be opened.
Resultado<QStringList> abrePortaSerial(QSerialPort& porta, const QString& caminho, const LinhaSerial& linha);

}  // namespace qx
