/*
 * Turns values into index keys whose byte order under memcmp follows value order, and turns stored
 * keys back into text. Numbers and dates both go through the 8-byte number encoding, dates as
 * their JDN; character keys are padded, and logical keys are one letter. keyToText reverses the
 * number encoding and formats the result.
 */
#include "keys.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "error.hpp"

namespace xbase {

void encodeNumberKey(double value, char out[8]) {
    // Comparing equal to 0.0 is also true for -0.0, so both zeros are stored as +0 and get one
    // key.
    if (value == 0.0) value = 0.0;  // -0 → +0
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    // Negative numbers have all bits inverted so that larger magnitudes sort lower; the others
    // only gain the sign bit, so they sort above every negative. Example: 1.0 (3FF0000000000000)
    // becomes BFF0000000000000, and -1.0 (BFF0000000000000) becomes 400FFFFFFFFFFFFF, so -1 sorts
    // first.
    if (std::signbit(value))
        bits = ~bits;
    else
        bits ^= 0x8000000000000000ULL;
    // Most significant byte first, so memcmp compares the high bits first.
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((bits >> (56 - 8 * i)) & 0xFF);
}

double decodeNumberKey(const char in[8]) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<uint8_t>(in[i]);
    // Undoes the encoding: a set top bit marks a non-negative value, whose sign bit was only
    // flipped.
    if (bits & 0x8000000000000000ULL)
        bits ^= 0x8000000000000000ULL;
    else
        bits = ~bits;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

std::string numberKey(double value) {
    std::string s(8, '\0');
    encodeNumberKey(value, s.data());
    return s;
}

std::string dateKey(Date d) { return numberKey(static_cast<double>(d.jdn)); }

std::string logicalKey(bool b) { return b ? "T" : "F"; }

std::string encodeKey(const Value& v, KeyType type, uint16_t keyLength) {
    switch (type) {
        case KeyType::Character:
            if (v.type() == ValueType::Character) {
                std::string s = v.str();
                s.resize(keyLength, ' ');
                return s;
            }
            break;
        case KeyType::Numeric:
            if (v.type() == ValueType::Numeric) return numberKey(v.num());
            break;
        case KeyType::Date:
            if (v.type() == ValueType::Date) return dateKey(v.date());
            break;
        case KeyType::Logical:
            if (v.type() == ValueType::Logical) return logicalKey(v.logical());
            break;
    }
    // Reached only when the value's type does not match the key type, because every matching case
    // returns above.
    fail(ErrorCode::InvalidKey, "key value does not match the key type");
}

static std::string formatDouble(double v) {
    char buf[64];
    // Whole numbers below 1e15 in magnitude print without a fraction or exponent, e.g. 42.0 as
    // "42".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // Shortest text that reads back as the same double.
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, v);
        // Stops at the first precision whose text reads back equal; 0.1 stops at precision 1 as
        // "0.1".
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

std::string keyToText(std::string_view key, KeyType type) {
    switch (type) {
        case KeyType::Character:
            return std::string(key);
        case KeyType::Numeric:
            if (key.size() == 8) return formatDouble(decodeNumberKey(key.data()));
            break;
        case KeyType::Date:
            if (key.size() == 8) {
                double jdn = decodeNumberKey(key.data());
                // The decoded JDN is cut to an integer before the date is formatted.
                return Date{static_cast<int32_t>(jdn)}.dtos();
            }
            break;
        case KeyType::Logical:
            return std::string(key);
    }
    return std::string(key);
}

}  // namespace xbase
