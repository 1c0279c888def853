#pragma once
// Field layout of a table and decoding/encoding of single fields in the raw
// record buffer (byte 0 of a record is the deletion flag).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "value.hpp"

namespace xbase {

struct FieldDef {
    std::string name;  // upper case as stored
    char type = 'C';   // C N F D L M I Y T B G P W
    uint16_t length = 0;
    uint8_t decimals = 0;
    uint8_t flags = 0;
    uint32_t offset = 0;  // within the record, counting the deletion flag
};

struct RecordLayout {
    std::vector<FieldDef> fields;
    uint16_t recordLength = 1;
    // Case-insensitive lookup; -1 when absent.
    int find(std::string_view name) const;
};

// Something that can read memo text by block number (raw code-page bytes).
class MemoSource {
public:
    virtual ~MemoSource() = default;
    virtual std::string readMemo(uint32_t block) = 0;
};

// A read-only view of one record, the context of key and filter expressions.
struct RecordRef {
    const RecordLayout* layout = nullptr;
    const uint8_t* data = nullptr;  // recordLength bytes
    uint32_t recno = 0;
    MemoSource* memo = nullptr;  // may be null: memo fields then read empty

    bool deleted() const { return data[0] == '*'; }
    std::string_view raw(int field) const {
        const FieldDef& f = layout->fields[field];
        return {reinterpret_cast<const char*>(data) + f.offset, f.length};
    }
    Value value(int field) const;
};

// Field codecs. Numbers parse like other xBase readers: blanks read as 0.
double parseNumeric(std::string_view raw);
Date parseDateField(std::string_view raw);
bool parseLogical(std::string_view raw);
// A T field's day and milliseconds; blanks or an impossible day give the
// empty value.
DateTime parseDateTimeField(std::string_view raw);
uint32_t memoBlock(const FieldDef& f, std::string_view raw);
Value decodeField(const FieldDef& f, std::string_view raw, MemoSource* memo);

// Writes a value into the field's bytes (dest has f.length bytes). A nil
// value stores the field's empty value (blanks, zeros, the empty date). A T
// field takes a date or ISO date-time text (DateTime::fromIso). Numeric
// values that do not fit throw Error(DataWidth); character values longer than
// the width throw Error(DataWidth) as well, so nothing is silently cut.
// Memo fields are not handled here (the table writes the block number).
void encodeField(const FieldDef& f, const Value& v, char* dest);
// Formats a number right-aligned with exactly `decimals` decimals in `width`
// characters; returns false when it does not fit.
bool formatNumber(double value, int width, int decimals, std::string& out);
void writeMemoBlock(const FieldDef& f, uint32_t block, char* dest);

}  // namespace xbase
