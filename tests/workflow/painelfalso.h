/*
 * Test doubles for the weighing window's two views and the queue source. PainelFalso keeps every
 * value the road reads or writes in plain public fields, so a test sets fields, calls the road,
 * then reads the fields back. Reads go through caixaPesos and telaTerminal, which copy fields into
 * fresh structs. Writes go through aplicaPesos and aplicaTerminal, which touch only the fields
 * whose optional member is set. Counters and histories (copiasBruto, historicoSeletor, repinturas,
 * luz) show how often and in what order the road acted. FilaFalsa returns whatever lists the test
 * stored.
 */
#pragma once
// A ticket window stand-in for the road tests: plain fields.

#include <QLocale>

#include "workflow/painelpesagem.h"

class PainelFalso : public qx::VisaoPesos, public qx::VisaoTerminal {
public:
    QString peso = QStringLiteral("000000");
    double tara = 0, bruto = 0, liquido = 0;
    QString textoBruto;  // last text copied by the gross copy
    int copiasBruto = 0;
    bool focoBruto = false, gravar = false, fixa = false;
    bool taraEditavel = false, taraHabilitada = false, brutoEditavel = false, brutoHabilitado = false;
    // Selector index, starting at SelDesconectado. Each value set through aplicaPesos is also
    // appended to historicoSeletor, so a test can see a value that was set and later replaced.
    int item = qx::SelDesconectado;
    QList<int> historicoSeletor;
    int repinturas = 0;
    int luz = 0;     // connection light: 0 never painted, 1 green, -1 red
    QString estado;  // the label beside the live weight; empty: hidden
    // terminal
    bool terminal = false;
    QStringList fila;
    int selecionada = -1;
    // The terminal has its own copies of the live weight, load label and weights, kept apart from
    // the ticket fields above.
    QString tPeso = QStringLiteral("0"), tipoCarga = QStringLiteral("Tipo de Pesagem:");
    double tTara = 0, tBruto = 0, tLiquido = 0;
    bool tTaraHab = true, tBrutoHab = true, extensoVisivel = false;
    QString extenso;

    qx::CaixaPesos caixaPesos() const override {
        qx::CaixaPesos c;
        c.pesoAtual = peso;
        c.tara = tara;
        c.bruto = bruto;
        c.brutoTemFoco = focoBruto;
        c.gravarHabilitado = gravar;
        c.taraFixa = fixa;
        c.seletor = item;
        return c;
    }
    void aplicaPesos(const qx::MudancaPesos& m) override {
        if (m.pesoAtual) peso = *m.pesoAtual;
        if (m.tara) tara = *m.tara;
        if (m.bruto) bruto = *m.bruto;
        // A copied gross text also sets bruto, parsed with the Brazilian Portuguese locale. So
        // "30000" gives 30000.0, a comma decimal such as "15230,5" gives 15230.5, and unparsable
        // text gives 0.
        if (m.textoBruto) {
            textoBruto = *m.textoBruto;
            ++copiasBruto;
            bruto = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(textoBruto);
        }
        if (m.liquido) liquido = *m.liquido;
        if (m.taraEditavel) taraEditavel = *m.taraEditavel;
        if (m.taraHabilitada) taraHabilitada = *m.taraHabilitada;
        if (m.brutoEditavel) brutoEditavel = *m.brutoEditavel;
        if (m.brutoHabilitado) brutoHabilitado = *m.brutoHabilitado;
        if (m.estadoPeso) estado = qx::textoEstadoPeso(*m.estadoPeso);
        if (m.seletor) {
            item = *m.seletor;
            historicoSeletor << item;
        }
    }
    void repintaPeso() override { ++repinturas; }
    // luz stays 0 until the first call, so tests can tell a light never painted from a red one.
    void statusConexao(bool conectado) override { luz = conectado ? 1 : -1; }

    qx::TelaTerminal telaTerminal() const override {
        qx::TelaTerminal t;
        t.ativo = terminal;
        t.linhas = fila;
        // An out-of-range selecionada, including the initial -1, gives an empty selected line
        // instead of indexing fila.
        t.linhaSelecionada = selecionada >= 0 && selecionada < fila.size() ? fila[selecionada] : QString();
        t.tara = tTara;
        t.bruto = tBruto;
        return t;
    }
    void aplicaTerminal(const qx::MudancaTerminal& m) override {
        if (m.linhas) fila = *m.linhas;
        if (m.selecionada) selecionada = *m.selecionada;
        if (m.pesoAtual) tPeso = *m.pesoAtual;
        if (m.tipoCarga) tipoCarga = *m.tipoCarga;
        if (m.tara) tTara = *m.tara;
        if (m.bruto) tBruto = *m.bruto;
        if (m.liquido) tLiquido = *m.liquido;
        if (m.taraHabilitada) tTaraHab = *m.taraHabilitada;
        if (m.brutoHabilitado) tBrutoHab = *m.brutoHabilitado;
        if (m.extenso) {
            extensoVisivel = m.extenso->visivel;
            extenso = m.extenso->texto;
        }
    }
};

class FilaFalsa : public qx::FonteFila {
public:
    QList<qx::LinhaFilaTerminal> linhas;
    QList<qx::VeiculoTerminal> carros;
    QList<qx::LinhaFilaTerminal> fila() override { return linhas; }
    QList<qx::VeiculoTerminal> veiculos() override { return carros; }
};
