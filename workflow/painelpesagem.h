#pragma once
// What the weight roads act on in the ticket window, one view per part of the form: the weights box (the
// live-weight field, the tare, gross and net editors, the "Fixa" box and the weighing-form selector) and the
// "Terminal Consulta (F9)" tab. Each view hands over its part as one value (CaixaPesos, TelaTerminal) and
// takes a change as one value whose unset members leave the widget as it is; the changes are applied in
// the order the members are declared. The window implements these; tests use a plain double. Nothing here
// raises events back: the road logic (BalancaPesagem) runs the change handler itself when it changes the
// text.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "scale/protocolos.h"

namespace qx {

// Items of the selector "Forma de Pesagem:".
enum FormaSeletor { SelDesconectado = 0, SelAutomatica = 1, SelManual = 2, SelSocket = 3 };

// The weights box as the operator sees it.
struct CaixaPesos {
    QString pesoAtual;              // edtEdBPeso
    double tara = 0;                // EvNumEdTara (0 when empty or unreadable)
    double bruto = 0;               // EvNumEdPBruto
    bool brutoTemFoco = false;      // the gross editor has the focus
    bool gravarHabilitado = false;  // a ticket is being edited
    bool taraFixa = false;          // chkBitCheckBTaraFixa
    int seletor = SelDesconectado;  // cbbComboBPesagem
};

// A change of the weights box. Read-only is the editor's own flag; enabled is separate (as on the form).
struct MudancaPesos {
    std::optional<QString> pesoAtual;
    std::optional<double> tara, bruto;
    std::optional<QString> textoBruto;  // the automatic gross copy, as the live weight reads
    std::optional<double> liquido;
    std::optional<bool> taraEditavel, taraHabilitada, brutoEditavel, brutoHabilitado;
    std::optional<int> seletor;
    std::optional<EstadoPeso> estadoPeso;  // the label beside the live weight (hidden when unknown)
};

// Both editors of the weights box made editable and enabled (or neither).
// The text beside the live weight; empty (no label) when the state is unknown.
inline QString textoEstadoPeso(EstadoPeso e) {
    switch (e) {
        case EstadoPeso::Estavel:
            return QStringLiteral("Estável");
        case EstadoPeso::EmMovimento:
            return QStringLiteral("Em movimento");
        case EstadoPeso::Desconhecido:
            break;
    }
    return {};
}

inline MudancaPesos editoresPesos(bool on) {
    MudancaPesos m;
    m.taraEditavel = m.taraHabilitada = m.brutoEditavel = m.brutoHabilitado = on;
    return m;
}

class VisaoPesos {
public:
    virtual ~VisaoPesos() = default;
    virtual CaixaPesos caixaPesos() const = 0;
    virtual void aplicaPesos(const MudancaPesos& m) = 0;
    virtual void repintaPeso() {}
    virtual void statusConexao(bool /*conectado*/) {}

    // Shorthands over the two calls above.
    QString pesoAtual() const { return caixaPesos().pesoAtual; }
    int seletor() const { return caixaPesos().seletor; }
    void setSeletor(int item) {
        MudancaPesos m;
        m.seletor = item;
        aplicaPesos(m);
    }
};

// The "Terminal Consulta (F9)" tab as the operator sees it.
struct TelaTerminal {
    bool ativo = false;  // the tab is the current one
    QStringList linhas;  // lstFila
    QString linhaSelecionada;
    double tara = 0, bruto = 0;  // EdtTara, edtPesoBruto
};

struct ExtensoTerminal {
    bool visivel = false;
    QString texto;
};

// A change of the terminal tab.
struct MudancaTerminal {
    std::optional<QStringList> linhas;
    std::optional<int> selecionada;
    std::optional<QString> pesoAtual;  // edtPesoAtual
    std::optional<QString> tipoCarga;  // lblTipoCarga
    std::optional<double> tara, bruto, liquido;
    std::optional<bool> taraHabilitada, brutoHabilitado;
    std::optional<ExtensoTerminal> extenso;
};

class VisaoTerminal {
public:
    virtual ~VisaoTerminal() = default;
    virtual TelaTerminal telaTerminal() const = 0;
    virtual void aplicaTerminal(const MudancaTerminal& m) = 0;
};

// Queue and vehicle rows the terminal reads (FILA.DBF, VEICULO.DBF), in the
// order the table engine returns them. The data module supplies them.
struct LinhaFilaTerminal {
    QString placa;
    QString ufPlaca;
    int tipoCarga = 0;  // 0 load, 1 unload
    double peso = 0;    // the first weighing
};
struct VeiculoTerminal {
    QString placa;
    QString placaUf;
};

class FonteFila {
public:
    virtual ~FonteFila() = default;
    virtual QList<LinhaFilaTerminal> fila() = 0;
    virtual QList<VeiculoTerminal> veiculos() = 0;
};

}  // namespace qx
