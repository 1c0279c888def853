/*
 * Implements each PainelPesagem override over public fields: reads return a field, writes store
 * into one, and some calls also count or log, namely repaints, gross text copies, selector changes
 * and the connection light, so a test can drive the scale code and then inspect what the panel was
 * told. The terminal fields serve the terminal half of the same interface. FilaFalsa likewise
 * hands back whatever the test put in linhas and carros.
 */
#pragma once
// A ticket window stand-in for the road tests: plain fields.

#include <QLocale>

#include "scale/painelpesagem.h"

class PainelFalso : public qx::PainelPesagem {
public:
    QString peso = QStringLiteral("000000");
    double tara = 0, bruto = 0, liquido = 0;
    QString textoBruto;  // last text copied by the gross copy
    int copiasBruto = 0;
    bool focoBruto = false, gravar = false, fixa = false;
    bool taraEditavel = false, taraHabilitada = false, brutoEditavel = false, brutoHabilitado = false;
    // Starts at qx::SelDesconectado; historicoSeletor records nothing until setSeletor is called.
    int item = qx::SelDesconectado;
    QList<int> historicoSeletor;
    int repinturas = 0;
    int luz = 0;  // connection light: 0 never painted, 1 green, -1 red
    // terminal
    bool terminal = false;
    QStringList fila;
    int selecionada = -1;
    QString tPeso = QStringLiteral("0"), tipoCarga = QStringLiteral("Tipo de Pesagem:");
    double tTara = 0, tBruto = 0, tLiquido = 0;
    // Both terminal weight fields start enabled, unlike the main panel's.
    bool tTaraHab = true, tBrutoHab = true, extensoVisivel = false;
    QString extenso;

    QString pesoAtual() const override { return peso; }
    void escrevePesoAtual(const QString& t) override { peso = t; }
    void repintaPeso() override { ++repinturas; }
    double valorTara() const override { return tara; }
    void setValorTara(double v) override { tara = v; }
    double valorBruto() const override { return bruto; }
    void setValorBruto(double v) override { bruto = v; }
    // Besides storing and counting the copy, parses the text with a decimal comma and a thousands
    // dot, so "44.000,50" sets bruto to 44000.5; text that does not parse sets 0.
    void setTextoBruto(const QString& t) override {
        textoBruto = t;
        ++copiasBruto;
        bruto = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(t);
    }
    void setValorLiquido(double v) override { liquido = v; }
    bool brutoTemFoco() const override { return focoBruto; }
    void setTaraEditavel(bool e) override { taraEditavel = e; }
    void setTaraHabilitada(bool h) override { taraHabilitada = h; }
    void setBrutoEditavel(bool e) override { brutoEditavel = e; }
    void setBrutoHabilitado(bool h) override { brutoHabilitado = h; }
    bool gravarHabilitado() const override { return gravar; }
    bool taraFixaMarcada() const override { return fixa; }
    int seletor() const override { return item; }
    void setSeletor(int i) override {
        item = i;
        // Logs every value in call order, repeats included.
        historicoSeletor << i;
    }
    void statusConexao(bool conectado) override { luz = conectado ? 1 : -1; }
    bool terminalAtivo() const override { return terminal; }
    QStringList linhasFila() const override { return fila; }
    void setLinhasFila(const QStringList& l) override { fila = l; }
    void selecionaLinhaFila(int l) override { selecionada = l; }
    QString linhaFilaSelecionada() const override {
        // Empty when no row is selected (-1) or the index is past the end of fila, for example
        // after setLinhasFila with a shorter list.
        return selecionada >= 0 && selecionada < fila.size() ? fila[selecionada] : QString();
    }
    void setTerminalPesoAtual(const QString& t) override { tPeso = t; }
    void setTipoCarga(const QString& t) override { tipoCarga = t; }
    double terminalTara() const override { return tTara; }
    void setTerminalTara(double v) override { tTara = v; }
    double terminalBruto() const override { return tBruto; }
    void setTerminalBruto(double v) override { tBruto = v; }
    void setTerminalLiquido(double v) override { tLiquido = v; }
    void setTerminalTaraHabilitada(bool on) override { tTaraHab = on; }
    void setTerminalBrutoHabilitado(bool on) override { tBrutoHab = on; }
    void mostraExtenso(bool v, const QString& t) override {
        extensoVisivel = v;
        extenso = t;
    }
};

class FilaFalsa : public qx::FonteFila {
public:
    QList<qx::LinhaFilaTerminal> linhas;
    QList<qx::VeiculoTerminal> carros;
    // Each call returns the list as it stands at that moment.
    QList<qx::LinhaFilaTerminal> fila() override { return linhas; }
    QList<qx::VeiculoTerminal> veiculos() override { return carros; }
};
