/*
 * Spells whole numbers in Portuguese by splitting them into classes of thousands, from trillions
 * down. Each class is spelled recursively and the classes are joined by the "e" rule, with centena
 * spelling 1..999 from three word tables. pesoPorExtenso splits a weight into whole kilos and
 * hundredths, spells each part and adds the units.
 */
#include "scale/extenso.h"

#include <QStringList>
#include <cmath>

namespace qx {
namespace {

// Indexed by the number itself. Index 0 is never read, because centena skips a zero remainder;
// kDezenas is only read from index 2.
const char* const kUnidades[] = {
    "",    "um",   "dois", "três",  "quatro",   "cinco",  "seis",      "sete",      "oito",    "nove",
    "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kDezenas[] = {"",          "",         "vinte",   "trinta",  "quarenta",
                                "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kCentenas[] = {"",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
                                 "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// 1..999 in words.
QString centena(int n) {
    // Exactly 100 is "cem", while 101..199 take "cento", so 115 gives "cento e quinze".
    if (n == 100) return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100) partes << QString::fromUtf8(kCentenas[n / 100]);
    const int resto = n % 100;
    // Every part is joined by "e": 27 gives "vinte e sete", 20 just "vinte", and 340 "trezentos e
    // quarenta".
    if (resto >= 20) {
        partes << QString::fromUtf8(kDezenas[resto / 10]);
        if (resto % 10) partes << QString::fromUtf8(kUnidades[resto % 10]);
    } else if (resto > 0) {
        partes << QString::fromUtf8(kUnidades[resto]);
    }
    return partes.join(QStringLiteral(" e "));
}

struct Escala {
    qint64 valor;
    const char* singular;
    const char* plural;
};
// Largest first, so the loop divides from trillions down; what is left below 1000 goes to centena.
const Escala kEscalas[] = {{1000000000000LL, "trilhão", "trilhões"},
                           {1000000000LL, "bilhão", "bilhões"},
                           {1000000LL, "milhão", "milhões"},
                           {1000LL, "mil", "mil"}};

}  // namespace

QString inteiroPorExtenso(qint64 valor) {
    if (valor == 0) return QStringLiteral("zero");
    if (valor < 0) return QStringLiteral("menos ") + inteiroPorExtenso(-valor);
    struct Grupo {
        QString texto;
        int numero;
    };
    QList<Grupo> grupos;
    qint64 resto = valor;
    for (const Escala& e : kEscalas) {
        const qint64 q = resto / e.valor;
        if (q == 0) continue;
        resto %= e.valor;
        QString t;
        // One thousand is "mil", not "um mil". Other counts are spelled recursively, so 2000000
        // gives "dois milhões".
        if (e.valor == 1000 && q == 1)
            t = QStringLiteral("mil");
        else
            t = inteiroPorExtenso(q) + QLatin1Char(' ') + QString::fromUtf8(q == 1 ? e.singular : e.plural);
        grupos.append({t, int(q % 1000)});
    }
    if (resto > 0) grupos.append({centena(int(resto)), int(resto)});
    // For 27800, the mil class gives "vinte e sete mil" (27) and the remainder gives "oitocentos"
    // (800). Because 800 is a round hundred, the result is "vinte e sete mil e oitocentos".
    QString out = grupos.first().texto;
    for (int i = 1; i < grupos.size(); ++i) {
        // Classes are joined without "e", except the last one that is not zero
        // when it is below one hundred or a round hundred: "mil e cem",
        // "dois milhões e quinhentos mil", "um milhão duzentos e cinquenta mil".
        const bool ultimo = i == grupos.size() - 1;
        const int n = grupos[i].numero;
        const bool comE = ultimo && (n < 100 || n % 100 == 0);
        out += (comE ? QStringLiteral(" e ") : QStringLiteral(" ")) + grupos[i].texto;
    }
    return out;
}

QString pesoPorExtenso(double valor) {
    if (!std::isfinite(valor)) return {};
    const bool negativo = valor < 0;
    const double absoluto = std::fabs(valor);
    qint64 inteiro = qint64(std::floor(absoluto));
    // The fraction is rounded to hundredths. For 0.999 this gives 100, which carries into the
    // whole part and reads "um kilo".
    int centavos = int(std::llround((absoluto - double(inteiro)) * 100));
    if (centavos == 100) {
        ++inteiro;
        centavos = 0;
    }
    QString out;
    // The whole part is spelled when it is nonzero or when there is no fraction, so 0 reads "zero
    // kilos" and 0.5 only "cinquenta Centavos".
    if (inteiro > 0 || centavos == 0) {
        out = inteiroPorExtenso(inteiro);
        // "um milhão de kilos": exact millions and above take "de".
        if (inteiro >= 1000000 && inteiro % 1000000 == 0) out += QStringLiteral(" de");
        out += inteiro == 1 ? QStringLiteral(" kilo") : QStringLiteral(" kilos");
    }
    if (centavos > 0) {
        if (!out.isEmpty()) out += QStringLiteral(" e ");
        out += inteiroPorExtenso(centavos) +
               (centavos == 1 ? QStringLiteral(" Centavo") : QStringLiteral(" Centavos"));
    }
    return negativo ? QStringLiteral("menos ") + out : out;
}

}  // namespace qx
