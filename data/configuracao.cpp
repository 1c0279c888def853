/*
 * Holds the Balanca.ini key table with defaults and missing rules, fills in missing keys on an
 * IniFile in table order, and scrambles passwords. Scrambling adds, per character, a key character
 * chosen by posicaoChave to the ANSI code modulo 256, and unscrambling subtracts it. The protected
 * form puts kMarcaSenhaEmbaralhada in front, so older clear-text values can still be told apart
 * and rewritten.
 */
#include "data/configuracao.h"

#include "data/ansi.h"
#include "data/inifile.h"

namespace qx {

namespace {

// Key codes 110..126: a printable password (codes 32..126) never wraps, so
// its scrambled form holds no control character that could break the line.
constexpr char kChave[] = "quoxtrzunqvwsnpy~tor|wquxzn{sv}yqpotruzwnxsq~vyupr";
// posicaoChave's wrap depends on the key having exactly kTamanhoChave characters.
static_assert(sizeof(kChave) - 1 == kTamanhoChave);

// The order of this table is the order gravaChavesFaltantes writes in.
constexpr ChaveIni kChaves[] = {
    {"Outros", "OrdPesagem", RegraFalta::Texto, "A"},
    {"Outros", "EnviarEmailTicketFornecedor", RegraFalta::Texto, "N"},
    {"Outros", "ExibirAbaTerminalConsulta", RegraFalta::Texto, "N"},
    {"Apollo", "Indice", RegraFalta::Texto, "nsx"},
    {"Comunicacao", "Porta", RegraFalta::Serial, ""},
    {"Comunicacao", "BaudRate", RegraFalta::Serial, ""},
    {"Comunicacao", "DataBits", RegraFalta::Serial, ""},
    {"Comunicacao", "Parity", RegraFalta::Serial, ""},
    {"Comunicacao", "StopBits", RegraFalta::Serial, ""},
    {"Comunicacao", "FlowControl", RegraFalta::Serial, ""},
    {"Impressao", "Gerador", RegraFalta::Texto, "FORTES"},
    {"Balanca", "Modelo", RegraFalta::Texto, "0"},
    {"Balanca", "ESTILO", RegraFalta::Texto, "0"},
    {"Balanca", "Assistente", RegraFalta::Texto, "N"},
    {"Balanca", "Reindexa", RegraFalta::Texto, "N"},
    {"Registro", "Tabela", RegraFalta::Texto, "s"},
    {"Balanca", "TaraFixa", RegraFalta::Texto, "N"},
    {"Balanca", "TipoVeiculo", RegraFalta::Texto, "N"},
    {"Balanca", "ControleSilo", RegraFalta::Texto, "N"},
    {"Balanca", "ControleLote", RegraFalta::Texto, "N"},
    {"Balanca", "OrdemCarregamento", RegraFalta::Texto, "N"},
    {"Balanca", "FilaPesagem", RegraFalta::Texto, "S"},
    {"Balanca", "PesagemAut", RegraFalta::Texto, "M"},
    {"Balanca", "TempoIntervalo", RegraFalta::Inteiro, "4000"},
    {"Balanca", "TipoImp", RegraFalta::Texto, "Matricial"},
    {"Balanca", "BalancaNF", RegraFalta::Texto, "N"},
    {"UserControl", "IP", RegraFalta::Texto, "localhost"},
    {"UserControl", "diretorio", RegraFalta::Texto, "d:\\sis"},
    {"UserControl", "dll", RegraFalta::Texto, "fbclient.dll"},
    {"UserControl", "usuario", RegraFalta::Texto, "SYSDBA"},
    {"UserControl", "senha", RegraFalta::SenhaEmbaralhada, "pondwhale"},
    {"CONFIGMAIL", "SMTP", RegraFalta::TextoExato, ""},
    {"CONFIGMAIL", "PORTA", RegraFalta::TextoExato, "25"},
    {"CONFIGMAIL", "LOGIN", RegraFalta::TextoExato, ""},
    {"CONFIGMAIL", "SENHA", RegraFalta::TextoExato, ""},
    {"CONFIGMAIL", "TIMEOUT", RegraFalta::Inteiro, "60"},
    {"CONFIGMAIL", "SSL", RegraFalta::TextoExato, ""},
    {"CONFIGMAIL", "TLS", RegraFalta::TextoExato, ""},
    {"CONFIGMAIL", "DIRZIP", RegraFalta::TextoExato, "C:\\"},
    {"CONFIGMAIL", "EMAILPADRAO", RegraFalta::Inteiro, "0"},
};

QString padraoSerial(const QString& chave, const PadroesSerial& s) {
    if (chave == QLatin1String("Porta")) return s.porta;
    if (chave == QLatin1String("BaudRate")) return s.baudRate;
    if (chave == QLatin1String("DataBits")) return s.dataBits;
    if (chave == QLatin1String("Parity")) return s.parity;
    if (chave == QLatin1String("StopBits")) return s.stopBits;
    // Only the six Serial keys reach this function, so the last one left is FlowControl.
    return s.flowControl;
}

bool falta(const IniFile& ini, const ChaveIni& c) {
    const QString sec = QLatin1String(c.secao), key = QLatin1String(c.chave);
    const QString v = ini.readString(sec, key);
    switch (c.regra) {
        case RegraFalta::Inteiro:
            // A stored 0 counts as missing, just like an absent or non-numeric value.
            return ini.readInteger(sec, key, 0) == 0;
        case RegraFalta::TextoExato:
            return v.isEmpty();
        default:
            return v.trimmed().isEmpty();
    }
}

}  // namespace

std::span<const ChaveIni> chavesIni() { return kChaves; }

int gravaChavesFaltantes(IniFile& ini, const PadroesSerial& serial) {
    int escritas = 0;
    for (const ChaveIni& c : kChaves) {
        const QString sec = QLatin1String(c.secao), key = QLatin1String(c.chave);
        if (c.regra == RegraFalta::SenhaEmbaralhada) {
            const QString atual = ini.readString(sec, key);
            const bool vazia = atual.trimmed().isEmpty();
            // A value already carrying the mark is left as it is.
            if (!vazia && atual.startsWith(QLatin1String(kMarcaSenhaEmbaralhada))) continue;
            // Missing: the default; a clear-text password: the same, scrambled.
            const QString senha = vazia ? QString::fromUtf8(c.padrao) : atual;
            // A key counts toward the returned number only when writeString reports success.
            if (ini.writeString(sec, key, gravaSenhaProtegida(senha))) ++escritas;
            continue;
        }
        if (!falta(ini, c)) continue;
        // Serial keys take the driver setting passed in; their padrao is not used.
        const QString valor =
            c.regra == RegraFalta::Serial ? padraoSerial(key, serial) : QString::fromUtf8(c.padrao);
        if (ini.writeString(sec, key, valor)) ++escritas;
    }
    return escritas;
}

// Worked: n = 50 gives 50, n = 51 gives 2 + 49 % 49 = 2, n = 99 gives 50 and n = 100 gives 2;
// position 1 serves only the first character.
int posicaoChave(int n) { return n <= kTamanhoChave ? n : 2 + (n - 2) % (kTamanhoChave - 1); }

QString embaralhaSenha(const QString& texto) {
    QString out;
    out.reserve(texto.size());
    for (int i = 0; i < texto.size(); ++i) {
        // Codes add modulo 256: a character code 200 with key code 110 gives 310, stored as 54.
        const int soma = codigoAnsi(texto[i]) + static_cast<unsigned char>(kChave[posicaoChave(i + 1) - 1]);
        out += caractereAnsi(soma >= 256 ? soma - 256 : soma);
    }
    return out;
}

QString desembaralhaSenha(const QString& texto) {
    QString out;
    out.reserve(texto.size());
    for (int i = 0; i < texto.size(); ++i) {
        // The inverse of embaralhaSenha: 54 − 110 = −56, and −56 + 256 gives 200 back.
        const int dif = codigoAnsi(texto[i]) - static_cast<unsigned char>(kChave[posicaoChave(i + 1) - 1]);
        out += caractereAnsi(dif < 0 ? dif + 256 : dif);
    }
    return out;
}

QString leSenhaProtegida(const QString& valorArquivo) {
    const QString marca = QLatin1String(kMarcaSenhaEmbaralhada);
    // A value without the mark is an older clear-text password and is returned unchanged.
    if (!valorArquivo.startsWith(marca)) return valorArquivo;
    return desembaralhaSenha(valorArquivo.mid(marca.size()));
}

QString gravaSenhaProtegida(const QString& senha) {
    return QLatin1String(kMarcaSenhaEmbaralhada) + embaralhaSenha(senha);
}

}  // namespace qx
