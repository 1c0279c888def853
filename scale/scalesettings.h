#pragma once
// The station settings the weight roads act on, named after their keys in
// Balanca.ini. The data module fills one of these at start-up and whenever
// the settings window saves; the roads only read it.

#include <QMap>
#include <QString>

namespace qx {

// Balanca.Modelo: the position in the settings window's model list. Any other integer drives the scale
// component with its design-time model; "9" does too, and is never reconnected by itself.
enum class ModeloBalanca {
    Toledo = 0,
    AlfaDigital = 1,
    Digitron = 2,
    SemBalanca = 3,
    Jundiai = 4,
    Saturno = 5,
    SaturnoDll = 6,
    Toledo9091 = 7,
    SemReconexao = 9,
    Outro = -1,
};
// The setting's text, read once ("7", " 7 "); anything that is not one of the values above is Outro.
ModeloBalanca modeloBalancaDe(const QString& texto);

// "Forma de Pesagem": the selector's items in order; Balanca.PesagemAut gives one of the last three.
enum class FormaPesagem { Desconectado = 0, Automatica = 1, Manual = 2, Socket = 3 };
// Balanca.PesagemAut: "A" automatic, "S" socket, anything else manual (as written, no folding).
FormaPesagem formaPesagemDe(const QString& codigo);

// How the live weight reaches the ticket window for a model.
enum class EstradaPeso {
    PortaBruta,  // Toledo 9091 frames on the raw serial port
    Biblioteca,  // the scale library, polled by a timer
    Driver,      // the scale component's model driver and its reading event
};

// What the roads do differently per model, decided here and nowhere else.
struct PerfilModelo {
    EstradaPeso estrada = EstradaPeso::Driver;
    bool reconecta = true;         // connected again by the window's activation; the port-lost message
    bool descartaMenosUm = false;  // a reading "-1" is dropped (driver event and weight service)
    bool zeraAoLimpar = true;      // clearing the ticket form puts "0" in the live weight
    // Taking a queue entry up: with "Manual" the tare and gross become editable and the focus follows the
    // weighing type, instead of the weighing-type click and the first editable weight.
    bool tomadaManual = false;
};
PerfilModelo perfilModelo(ModeloBalanca modelo);

struct ScaleSettings {
    // [Balanca]
    ModeloBalanca Modelo = ModeloBalanca::Toledo;
    FormaPesagem PesagemAut = FormaPesagem::Manual;
    int TempoIntervalo = 4000;  // ms: driver monitor and library poll
    bool FilaPesagem = true;    // the weighing queue is in use: no automatic gross copy
    // "Gravar" waits for the indicator to report a stable weight, up to EsperaPesoEstavel seconds.
    bool ExigirPesoEstavel = false;
    int EsperaPesoEstavel = 5;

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
    PerfilModelo perfil() const { return perfilModelo(Modelo); }

    QString devicePath(const QString& name) const {
        const QString upper = name.trimmed().toUpper();
        auto it = PortasCOM.constFind(upper);
        return it != PortasCOM.constEnd() ? it.value() : name;
    }
};

}  // namespace qx
