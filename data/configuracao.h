#pragma once
// Balanca.ini: the station's keys, their defaults, the rule by which each one
// counts as missing, and the scrambling of the passwords kept in it.

#include <QString>
#include <span>

namespace qx {

class IniFile;

// How a key counts as missing at start-up.
enum class RegraFalta {
    Texto,             // empty after trimming
    Inteiro,           // reads as 0 (or is not a number)
    TextoExato,        // empty without trimming (CONFIGMAIL text keys)
    Serial,            // empty after trimming; default from the scale driver
    SenhaEmbaralhada,  // empty after trimming; stored scrambled
};

struct ChaveIni {
    const char* secao;
    const char* chave;
    RegraFalta regra;
    const char* padrao;  // Serial: ignored, see PadroesSerial
};

// The scale driver's line settings at the moment start-up runs (as shipped).
struct PadroesSerial {
    QString porta = QStringLiteral("COM1");
    QString baudRate = QStringLiteral("9600");
    QString dataBits = QStringLiteral("8");
    QString parity = QStringLiteral("pNone");
    QString stopBits = QStringLiteral("S1");
    QString flowControl = QStringLiteral("fcNone");
};

// Every key start-up writes when missing, in writing order.
std::span<const ChaveIni> chavesIni();

// Writes each missing key with its default into ini (in memory); returns the
// number of keys written.
int gravaChavesFaltantes(IniFile& ini, const PadroesSerial& serial = {});

// The SMTP password scrambling with the program's 50-character key: key
// positions run 1..50 and then 2..50 again.
QString embaralhaSenha(const QString& texto);
QString desembaralhaSenha(const QString& texto);
// 1-based key position used for the n-th (1-based) character of a text.
int posicaoChave(int n);
constexpr int kTamanhoChave = 50;

// UserControl.senha is kept scrambled behind this mark; a value without it is
// an older clear-text password, read as it is and rewritten scrambled.
inline constexpr const char* kMarcaSenhaEmbaralhada = "*QX1*";
QString leSenhaProtegida(const QString& valorArquivo);
QString gravaSenhaProtegida(const QString& senha);

}  // namespace qx
