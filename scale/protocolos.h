#pragma once
// Pure parsers of what the indicators send, tested with byte literals.
// Each byte of a response is one character (Latin-1), as an 8-bit line reads it.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <optional>

namespace qx {

// The characters "0" to "9" of a text, in order; everything else dropped.
QString SomenteDigitos(const QString& texto);

// Latin-1 view of raw bytes: one character per byte, control bytes kept.
QString bytesComoTexto(const QByteArray& bytes);

// Delphi-style StrToInt: optional blanks, optional sign, digits, nothing more.
std::optional<qint64> textoParaInteiro(const QString& texto);

// ---- Toledo 9091 continuous frames -----------------------------------------
inline constexpr char kStx = '\x02';
inline constexpr int kTamanhoQuadro9091 = 16;  // STX, 3 status, 6 weight, 6 tare
inline constexpr int kLeituraMaxima9091 = 32;  // bytes taken per receive event

struct Quadro9091 {
    QByteArray quadro;  // 16 bytes from the first STX (from the start when there is none)
    bool temStx = false;
    bool completo() const { return temStx && quadro.size() == kTamanhoQuadro9091; }
};
// Cuts the frame out of one read (at most 32 bytes are looked at).
Quadro9091 recortaQuadro9091(const QByteArray& lido);
// The weight a complete frame shows, as the digit string handed to MostraPeso;
// nullopt when the frame is incomplete or its weight digits are not a number.
std::optional<QString> pesoQuadro9091(const Quadro9091& q);

// Whether the indicator reports the weight as settled.
enum class EstadoPeso { Desconhecido, Estavel, EmMovimento };

// Status word B, the second of the three status bytes: bit 1 negative, bit 2
// over range, bit 3 in motion.
struct Status9091 {
    bool negativo = false;
    bool foraDeFaixa = false;
    bool movimento = false;
};
// nullopt when the frame is incomplete.
std::optional<Status9091> status9091(const Quadro9091& q);
// In motion or over range is not stable; an incomplete frame says nothing.
EstadoPeso estado9091(const Quadro9091& q);

// ---- Request/response protocols of the scale component ---------------------
// Saturno: the 7 characters before the first "E" (or else "O") standing after
// position 7, with high-bit digits folded to ASCII. Empty when there is none.
QString campoSaturno(const QByteArray& resposta);
// PesoLido of a Saturno reading delivered to the ticket window.
QString pesoSaturno(const QByteArray& resposta);
// The letter that closes the Saturno weight field: "E" stable, "O" oscillating
// (either case); Desconhecido when there is no field.
EstadoPeso estadoSaturno(const QByteArray& resposta);

// Jundiaí: the response trimmed (RespostaLida) and the weight field before the
// 4 characters that precede the first "/".
QString respostaJundiai(const QByteArray& pacote);
QString campoJundiai(const QString& respostaAparada);
QString pesoJundiai(const QByteArray& pacote);

// Codes of an indicator field that is not a number ("I", "N", "S").
QString codigoNaoNumerico(const QString& campo);

// Toledo: characters 2 to 7 of the cleaned characters 3 to 9.
QString pesoToledo(const QByteArray& pacote);
// Digitron: characters 2 to 8 of the first 10 bytes, hundredths unless the
// indicator sent its own separator.
QString pesoDigitron(const QByteArray& pacote, const QLocale& locale);

// A number written in the locale's format without thousands separators and
// without trailing zeros after the decimal separator (FloatToStr).
QString numeroLocal(double valor, const QLocale& locale);

// ---- Weight socket ----------------------------------------------------------
struct MensagemSocket {
    bool descarta = false;        // neither shown nor echoed
    std::optional<QString> peso;  // live weight text to show, when shown
};
// What one message does: seletorSocket is whether the ticket window's
// selector shows "Socket" (false when there is no ticket window);
// descartaMenosUm: the model drops a reading "-1" (PerfilModelo).
MensagemSocket interpretaMensagemSocket(const QByteArray& mensagem, bool seletorSocket, bool descartaMenosUm);

// ---- MostraPeso: the net of the ticket --------------------------------------
struct Liquido {
    double tara = 0;
    double bruto = 0;
    double liquido = 0;
    bool zeraTara = false;  // the tare editor needed the live weight and it was not an integer
    bool zeraBruto = false;
};
Liquido calculaLiquido(double taraEditor, double brutoEditor, const QString& pesoAtual);

}  // namespace qx
