#pragma once
// ComPort1: the raw serial port of the Toledo 9091 road. It owns its
// QSerialPort and hands each receive event's bytes (at most 32) onwards.

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include "scale/linhaserial.h"

namespace qx {

class ComPortBruta : public QObject {
    Q_OBJECT
public:
    explicit ComPortBruta(QObject* parent = nullptr);

    // Line and device-path map used at the next open.
    void configura(const LinhaSerial& linha, const QMap<QString, QString>& portasCom);
    const LinhaSerial& linha() const { return m_linha; }
    QString caminho() const;

    // Opens with the configured line; fails with the port layer's text.
    // Line settings the port refuses are kept in avisos() and do not fail it.
    Sucesso abre();
    void fecha();
    bool estaAberta() const { return m_porta.isOpen(); }
    const QStringList& avisos() const { return m_avisos; }

    // Settle time before a receive event reads (lets a whole frame arrive).
    void setEspera(int ms) { m_espera.setInterval(ms); }
    QSerialPort& porta() { return m_porta; }

signals:
    // One receive event: the bytes read (at most 32). ComPort1RxChar's input.
    void rxChar(const QByteArray& lido);

private:
    void aoChegar();
    void aoEsperar();

    QSerialPort m_porta;
    QTimer m_espera;
    LinhaSerial m_linha;
    QMap<QString, QString> m_portasCom;
    QStringList m_avisos;
};

}  // namespace qx
