#pragma once
// Which index tags can answer a condition on a column, and how a SQL value
// becomes the key bytes that bound a scan of such a tag. Pure functions.

#include <optional>
#include <string>
#include <vector>

#include "xbase/codepage.hpp"
#include "xbase/index.hpp"
#include "xbase/record.hpp"

namespace sqlbridge {

// How the leading part of a key is made from its column.
enum class SegmentKind {
    Character,  // the field itself, blank-padded to its width
    Dtos,       // DTOS(date field): YYYYMMDD, blanks when empty
    Number,     // a bare numeric field: the whole 8-byte key
    DateKey,    // a bare date field: the whole 8-byte key
};

struct Segment {
    int column = -1;
    SegmentKind kind = SegmentKind::Character;
    uint16_t width = 0;
};

struct TagPlan {
    std::string tag;
    std::string bag;                // file of the bag holding it
    std::vector<Segment> segments;  // leading segments that map to columns
    bool wholeKey = false;          // the segments make up the whole key
};

// The plan of a tag, or nullopt when no condition can use it (FOR clause,
// UNIQUE, DESCENDING, or a key that does not start with a plain column).
std::optional<TagPlan> planForTag(const xbase::TagInfo& tag, const xbase::RecordLayout& layout);

// A SQL value as the caller passes it to the bridge.
struct SqlValue {
    enum Kind { Null, Integer, Real, Text } kind = Null;
    long long i = 0;
    double r = 0;
    std::string text;  // UTF-8
};

enum class BoundUse { Equal, Lower, Upper };

// Key bytes bounding a scan of the segment's tag for value, compared as a
// prefix. nullopt: the value cannot narrow the scan (scan that side whole).
// For Equal, sets impossible when no record can match.
std::optional<std::string> boundKey(const Segment& seg, const SqlValue& value, BoundUse use,
                                    xbase::CodePage cp, bool& impossible);

}  // namespace sqlbridge
