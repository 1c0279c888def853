#pragma once
// Index key encoding shared by CDX and NSX: memcmp order equals value order.

#include <cstdint>
#include <string>
#include <string_view>

#include "value.hpp"

namespace xbase {

enum class KeyType : uint8_t { Character, Numeric, Date, Logical };

// 8 bytes: IEEE double big-endian, sign bit flipped for >= 0, all bits
// inverted for < 0; -0 becomes +0.
void encodeNumberKey(double value, char out[8]);
double decodeNumberKey(const char in[8]);
std::string numberKey(double value);
std::string dateKey(Date d);     // JDN as a number key; empty date = JDN 0
std::string logicalKey(bool b);  // "T" or "F"

// Encodes a value of the key's type; character values are cut or padded with
// blanks to keyLength. Throws Error(InvalidKey) when the type does not match.
std::string encodeKey(const Value& v, KeyType type, uint16_t keyLength);
// The pad byte used by compressed pages: blank for character keys, 0 otherwise.
inline char keyPadByte(KeyType t) { return t == KeyType::Character ? ' ' : '\0'; }
// Shows a stored key as text the way the reference dumps do: character keys as
// stored, numbers as numbers, dates as YYYYMMDD (blanks when empty), T/F.
std::string keyToText(std::string_view key, KeyType type);

}  // namespace xbase
