#pragma once
// Text conversion between a table's single-byte code page and UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

enum class CodePage : uint16_t { Cp850 = 850, Cp1252 = 1252, Cp437 = 437 };

// Header byte 29 of a table ("language driver") for a code page, and back.
uint8_t codePageMark(CodePage cp);
// 0 or an unknown mark gives fallback.
CodePage codePageFromMark(uint8_t mark, CodePage fallback);

std::string toUtf8(std::string_view raw, CodePage cp);
// Characters that the code page cannot hold become '?'.
std::string fromUtf8(std::string_view utf8, CodePage cp);
// Number of characters of a UTF-8 text (what a field width counts after conversion).
size_t utf8Length(std::string_view utf8);

}  // namespace xbase
