#pragma once
// The settings window's decisions without widgets: its choice lists, how each choice maps to Balanca.ini,
// the ticket layout key by the company's tax id, the e-mail presets, the usual serial line of each scale
// model, and the keys a save writes, in the order it writes them.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qx {

// The choice lists, in the order the window shows them.
namespace escolhas {
QStringList portas();
QStringList baudRates();
QStringList dataBits();
QStringList paridades();
QStringList stopBits();
QStringList fluxos();
QStringList indices();
QStringList tiposImpressora();
QStringList tabelas();
QStringList geradores();
QStringList simNao();
QStringList pesagens();
QStringList modelos();
QStringList tempos();
QStringList ordenacoes();
QStringList ssl();
QStringList tls();
QStringList emailsPadrao();
}  // namespace escolhas

// "Gerador de Impressão:" positions.
enum class Gerador { Fast = 0, Cal = 1, Matricial = 2 };

// The layout key the running program takes on saving (the tax id picks the company's own layouts).
QString geradorAoGravar(Gerador g, const QString& cnpj);
// The key written to Impressao.Gerador (the next start uses it).
QString geradorNoArquivo(Gerador g, const QString& cnpj);
// The key taken at once when a layout is chosen, before saving.
QString geradorAoEscolher(Gerador g, const QString& cnpj);
// The choice shown for a running layout key.
Gerador geradorDaChave(const QString& chave);

// Model positions with a usual line; nullopt for the others.
struct LinhaModelo {
    QString baud, dataBits, paridade, stopBits, fluxo;  // texts of the choice lists
};
std::optional<LinhaModelo> linhaDoModelo(int modelo);

// "&Configuração Padrão" by the "E-mail Padrão:" position.
struct PresetEmail {
    QString servidor;
    int porta;
    int ssl;
    std::optional<int> tls;  // nullopt: unchanged
};
PresetEmail presetEmail(int emailPadrao);

// The serial line as the window shows it, and as one of the two vocabularies writes it.
struct LinhaTela {
    QString porta, baud, dataBits, paridade, stopBits, fluxo;  // texts of the choice lists
};
struct LinhaArquivo {
    QString Porta, BaudRate, DataBits, Parity, StopBits, FlowControl;  // [Comunicacao]
};
LinhaTela linhaParaTela(const LinhaArquivo& arquivo);
// Modelo "7" writes the raw port's vocabulary, every other model the scale driver's; a baud rate or data
// bits the device does not take leave the current value.
LinhaArquivo linhaParaArquivo(const LinhaTela& tela, bool portaBruta, const LinhaArquivo& atual);

// TempoIntervalo in milliseconds <-> the position of "Tempo :".
int tempoDaPosicao(int posicao);
int posicaoDoTempo(int ms);

// Everything the window edits, as it will be stored.
struct ValoresConfiguracao {
    QString diretorio;
    LinhaArquivo linha;
    QString portaLinux, caminhoLinux;  // [Linux] COMn = device path; empty: not written
    QString ordPesagem;                // "C" / "A"
    bool enviarEmailFornecedor = false, exibirAbaTerminal = false, balancaNF = false;
    bool laser = true;
    QString geradorArquivo;
    QString tabela;  // "s" / "n"
    QString indice;  // "nsx" / "cdx"
    QString modelo;  // "0".."7"
    bool controleSilo = false, ordemCarregamento = false, filaPesagem = true, controleLote = false;
    QString pesagemAut;  // "A" / "M" / "S"
    int tempoIntervalo = 4000;
    bool taraFixa = false;
    QString smtp, login, senha;
    int portaSmtp = 25, ssl = 0, tls = 0, timeout = 10, emailPadrao = 0;
};

struct Gravacao {
    QString secao, chave, valor;
};
// The keys of one save, in writing order; the SMTP password scrambled.
std::vector<Gravacao> gravacoes(const ValoresConfiguracao& v);

}  // namespace qx
