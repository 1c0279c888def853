#pragma once
// The station settings the weight roads act on, named after their keys in
// Balanca.ini. The data module fills one of these at start-up and whenever
// the settings window saves; the roads only read it.

#include <QMap>
#include <QString>

namespace qx {

struct ScaleSettings {
    // [Balanca]
    QString Modelo = QStringLiteral("0");      // indicator model, "0" to "7" (and "9", never reconnected)
    QString PesagemAut = QStringLiteral("M");  // "A" automatic, "M" manual, "S" socket
    int TempoIntervalo = 4000;                 // ms: driver monitor and library poll
    bool FilaPesagem = true;                   // the weighing queue is in use: no automatic gross copy

    // [Comunicacao], in the vocabulary of whichever port wrote them.
    QString Porta = QStringLiteral("COM1");
    QString BaudRate = QStringLiteral("9600");
    QString DataBits = QStringLiteral("8");
    QString Parity = QStringLiteral("pNone");
    QString StopBits = QStringLiteral("S1");
    QString FlowControl = QStringLiteral("fcNone");

    // [Outros]
    QString ExibirAbaTerminalConsulta = QStringLiteral("N");

    // Linux additions. The old port names COM1..COM8 stand for device paths;
    // a name not in the map (a path such as /dev/ttyUSB0) is opened as written.
    QMap<QString, QString> PortasCOM = defaultComPaths();
    // The scale library of model "6", loaded by name at run time.
    QString BibliotecaSaturno = QStringLiteral("libPesoSaturno_v11.so");
    // TCP port of the weight service.
    quint16 PortaSocket = 666;

    static QMap<QString, QString> defaultComPaths() {
        QMap<QString, QString> m;
        for (int i = 1; i <= 8; ++i)
            m.insert(QStringLiteral("COM%1").arg(i), QStringLiteral("/dev/ttyS%1").arg(i - 1));
        return m;
    }

    // The device path a port name stands for: COMn (any case) through the
    // map, anything else unchanged.
    QString devicePath(const QString& name) const {
        const QString upper = name.trimmed().toUpper();
        auto it = PortasCOM.constFind(upper);
        return it != PortasCOM.constEnd() ? it.value() : name;
    }
};

}  // namespace qx
