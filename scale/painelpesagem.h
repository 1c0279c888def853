#pragma once
// What the weight roads act on in the ticket window: the live-weight field,
// the tare, gross and net editors, the "Fixa" box, the weighing-form selector
// and the "Terminal Consulta (F9)" tab. The window implements these; tests
// use a plain double. Nothing here raises events back: the road logic
// (BalancaPesagem) runs the change handler itself when it changes the text.

#include <QList>
#include <QString>
#include <QStringList>

namespace qx {

// Items of the selector "Forma de Pesagem:".
enum FormaSeletor { SelDesconectado = 0, SelAutomatica = 1, SelManual = 2, SelSocket = 3 };

class PainelPesagem {
public:
    virtual ~PainelPesagem() = default;

    // edtEdBPeso
    virtual QString pesoAtual() const = 0;
    virtual void escrevePesoAtual(const QString& texto) = 0;
    virtual void repintaPeso() {}

    // EvNumEdTara, EvNumEdPBruto, EvNumEdPLiq (0 when empty or unreadable)
    virtual double valorTara() const = 0;
    virtual void setValorTara(double v) = 0;
    virtual double valorBruto() const = 0;
    virtual void setValorBruto(double v) = 0;
    virtual void setTextoBruto(const QString& texto) = 0;  // the automatic gross copy
    virtual void setValorLiquido(double v) = 0;
    virtual bool brutoTemFoco() const = 0;
    // Read-only is the editor's own flag; enabled is separate (as on the form).
    virtual void setTaraEditavel(bool editavel) = 0;
    virtual void setTaraHabilitada(bool habilitada) = 0;
    virtual void setBrutoEditavel(bool editavel) = 0;
    virtual void setBrutoHabilitado(bool habilitado) = 0;

    virtual bool gravarHabilitado() const = 0;  // a ticket is being edited
    virtual bool taraFixaMarcada() const = 0;   // chkBitCheckBTaraFixa

    // cbbComboBPesagem
    virtual int seletor() const = 0;
    virtual void setSeletor(int item) = 0;
    virtual void statusConexao(bool /*conectado*/) {}

    // The "Terminal Consulta (F9)" tab.
    virtual bool terminalAtivo() const = 0;
    virtual QStringList linhasFila() const = 0;
    virtual void setLinhasFila(const QStringList& linhas) = 0;
    virtual void selecionaLinhaFila(int linha) = 0;
    virtual QString linhaFilaSelecionada() const = 0;
    virtual void setTerminalPesoAtual(const QString& texto) = 0;
    virtual void setTipoCarga(const QString& texto) = 0;
    virtual double terminalTara() const = 0;
    virtual void setTerminalTara(double v) = 0;
    virtual double terminalBruto() const = 0;
    virtual void setTerminalBruto(double v) = 0;
    virtual void setTerminalLiquido(double v) = 0;
    virtual void setTerminalTaraHabilitada(bool on) = 0;
    virtual void setTerminalBrutoHabilitado(bool on) = 0;
    virtual void mostraExtenso(bool visivel, const QString& texto) = 0;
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
