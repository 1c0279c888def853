/*
 * Converts between Unicode characters and code page 1252 codes using one 32-entry table for
 * 0x80..0x9F. Every other code maps to the Unicode character of the same number, so strings and
 * byte arrays convert one character per byte.
 */
#include "data/ansi.h"

namespace qx {

namespace {

// Code page 1252 from 0x80 to 0x9F; 0 marks the five undefined codes.
constexpr char16_t kAlto[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

int codigoAnsi(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i) {
        if (kAlto[i] == u) return 0x80 + i;
        // An undefined slot (table value 0) is answered only by the control character of its own
        // number, so that character round-trips through caractereAnsi.
        if (kAlto[i] == 0 && u == 0x80 + i) return u;
    }
    return 0;
}

QChar caractereAnsi(int code) {
    // Only the low byte counts: 0x1E9 is read as 0xE9.
    code &= 0xFF;
    if (code >= 0x80 && code < 0xA0 && kAlto[code - 0x80] != 0) return QChar(kAlto[code - 0x80]);
    return QChar(char16_t(code));
}

QString deAnsi(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) out += caractereAnsi(static_cast<unsigned char>(b));
    return out;
}

QByteArray paraAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        int code = codigoAnsi(c);
        // A real U+0000 keeps code 0; only other characters without a code become '?'.
        out += (code == 0 && c.unicode() != 0) ? '?' : static_cast<char>(code);
    }
    return out;
}

}  // namespace qx
