/*
 * Converts text between the single-byte code pages 850, 1252 and 437 and UTF-8, using tables built
 * once through iconv. For each code page, build makes two maps: one from each byte to its UTF-8
 * text, and one from each code point back to its byte. The function named table builds all three
 * code pages the first time it is called. toUtf8 and fromUtf8 then only look bytes and code points
 * up in those maps. The header's code-page mark maps to these code pages, with 850 as the default.
 */
#include "codepage.hpp"

#include <iconv.h>

#include <array>
#include <unordered_map>

namespace xbase {

namespace {

struct Table {
    std::array<std::string, 256> toUtf;
    std::unordered_map<uint32_t, uint8_t> fromCode;
};

// Decodes one UTF-8 sequence at s[i]; advances i. Invalid bytes give U+FFFD.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<uint8_t>(s[i++]);
    if (b < 0x80) return b;
    // The mask 0x3F >> extra keeps the lead byte's payload bits: 5 bits for two-byte sequences, 4
    // for three and 3 for four. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A bare
    // continuation byte gives extra = -1.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
    }
    return cp;
}

Table build(const char* name) {
    Table t;
    iconv_t cd = iconv_open("UTF-8", name);
    for (int c = 0; c < 256; ++c) {
        // When iconv_open fails, every high byte maps to itself as one raw byte, and only ASCII
        // gets a reverse entry, so fromUtf8 then turns every non-ASCII character into '?'.
        if (c < 0x80 || cd == reinterpret_cast<iconv_t>(-1)) {
            t.toUtf[c] = std::string(1, static_cast<char>(c));
            if (c < 0x80) t.fromCode[static_cast<uint32_t>(c)] = static_cast<uint8_t>(c);
            continue;
        }
        char in = static_cast<char>(c);
        char out[8];
        char* ip = &in;
        char* op = out;
        size_t il = 1, ol = sizeof out;
        // Resets the converter's state before each single-byte conversion, so no earlier byte
        // affects the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
            // A byte that the code page does not define shows as U+FFFD and gets no reverse entry.
            t.toUtf[c] = "\xEF\xBF\xBD";
            continue;
        }
        t.toUtf[c] = std::string(out, op);
        size_t k = 0;
        uint32_t cp = nextCodePoint(t.toUtf[c], k);
        // emplace keeps the first byte, so if two bytes give the same code point, the lower byte
        // wins.
        t.fromCode.emplace(cp, static_cast<uint8_t>(c));
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return t;
}

const Table& table(CodePage cp) {
    // Function-local statics are built once, on first use, and C++ makes that start-up
    // thread-safe; an unknown CodePage value uses the 850 table.
    static const Table t850 = build("CP850");
    static const Table t1252 = build("CP1252");
    static const Table t437 = build("CP437");
    switch (cp) {
        case CodePage::Cp1252:
            return t1252;
        case CodePage::Cp437:
            return t437;
        default:
            return t850;
    }
}

}  // namespace

uint8_t codePageMark(CodePage cp) {
    switch (cp) {
        case CodePage::Cp437:
            return 0x01;
        case CodePage::Cp1252:
            return 0x03;
        default:
            return 0x02;
    }
}

CodePage codePageFromMark(uint8_t mark, CodePage fallback) {
    switch (mark) {
        case 0x01:
            return CodePage::Cp437;
        case 0x02:
            return CodePage::Cp850;
        case 0x03:
            return CodePage::Cp1252;
        default:
            return fallback;
    }
}

std::string toUtf8(std::string_view raw, CodePage cp) {
    const Table& t = table(cp);
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        auto b = static_cast<uint8_t>(c);
        if (b < 0x80)
            out += c;
        else
            out += t.toUtf[b];
    }
    return out;
}

std::string fromUtf8(std::string_view utf8, CodePage cp) {
    const Table& t = table(cp);
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t code = nextCodePoint(utf8, i);
        if (code < 0x80) {
            out += static_cast<char>(code);
            continue;
        }
        auto it = t.fromCode.find(code);
        out += it == t.fromCode.end() ? '?' : static_cast<char>(it->second);
    }
    return out;
}

size_t utf8Length(std::string_view utf8) {
    size_t n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx); example: "é" is two bytes and
    // counts as one character.
    for (char c : utf8)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace xbase
