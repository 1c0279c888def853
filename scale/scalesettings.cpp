/*
 * Turns the Balanca.ini texts into the model and weighing-form values, and derives each model's
 * behaviour from the model alone. perfilModelo starts from PerfilModelo's defaults and changes
 * only the fields in which a model differs.
 */
#include "scale/scalesettings.h"

namespace qx {

ModeloBalanca modeloBalancaDe(const QString& texto) {
    const QString t = texto.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    // The round-trip check turns "07" or "+7" into Outro, because QString::number(7) writes "7".
    if (!ok || t != QString::number(n)) return ModeloBalanca::Outro;  // written as the window writes it
    // 8, 10 and negative values are Outro, while 9 maps to SemReconexao.
    if ((n >= 0 && n <= 7) || n == 9) return ModeloBalanca(n);
    return ModeloBalanca::Outro;
}

FormaPesagem formaPesagemDe(const QString& codigo) {
    if (codigo == QLatin1String("A")) return FormaPesagem::Automatica;
    if (codigo == QLatin1String("S")) return FormaPesagem::Socket;
    return FormaPesagem::Manual;
}

PerfilModelo perfilModelo(ModeloBalanca modelo) {
    PerfilModelo p;
    switch (modelo) {
        case ModeloBalanca::Toledo9091:
            p.estrada = EstradaPeso::PortaBruta;
            break;
        case ModeloBalanca::SaturnoDll:
            p.estrada = EstradaPeso::Biblioteca;
            break;
        case ModeloBalanca::Saturno:
            p.descartaMenosUm = true;
            break;
        case ModeloBalanca::Jundiai:
            p.zeraAoLimpar = false;
            p.tomadaManual = true;
            break;
        case ModeloBalanca::SemReconexao:
            p.reconecta = false;
            break;
        // Models without a case, Outro included, keep every default: the driver road, reconnection
        // and no "-1" drop.
        default:
            break;
    }
    return p;
}

}  // namespace qx
