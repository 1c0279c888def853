/*
 * Turns an index tag's key expression into a plan of leading segments tied to columns, and turns a
 * SQL value into the key bytes that bound a scan of that tag. planForTag squeezes and upper-cases
 * the expression, splits it at top-level '+' signs and maps terms to columns through segmentOf
 * until one fails. boundKey then builds one bound for one segment, according to the segment's
 * kind. Both are pure and keep no state.
 */
#include "keyplan.hpp"

#include <cctype>

#include "xbase/keys.hpp"
#include "xbase/value.hpp"

namespace sqlbridge {

namespace {

// Drops every whitespace character and upper-cases the rest, so "dtos( Day )" becomes "DTOS(DAY)"
// and matches the literal prefix that segmentOf checks for.
std::string squeezeUpper(const std::string& s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Splits a key expression at its top-level '+' signs.
std::vector<std::string> topLevelTerms(const std::string& expr) {
    std::vector<std::string> terms;
    std::string cur;
    int depth = 0;
    char quote = 0;
    // A '+' inside parentheses or quotes does not split. For example, "DTOS(DAY)+CUST" gives
    // ["DTOS(DAY)", "CUST"], while "LEFT(A+B,3)+C" gives ["LEFT(A+B,3)", "C"].
    for (char c : expr) {
        if (quote) {
            cur += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == '+' && depth == 0) {
            terms.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    terms.push_back(cur);
    return terms;
}

// whole is true only when the term is the entire key; bare numeric and date fields yield segments
// only then, because their key is a fixed 8-byte form rather than a prefix.
std::optional<Segment> segmentOf(const std::string& term, const xbase::RecordLayout& layout, bool whole) {
    std::string name = term;
    bool dtos = false;
    if (term.rfind("DTOS(", 0) == 0 && term.back() == ')') {
        name = term.substr(5, term.size() - 6);
        dtos = true;
    }
    // An alias qualifier such as "X->NAME" is dropped, so only the field name is looked up.
    size_t arrow = name.find("->");
    if (arrow != std::string::npos) name = name.substr(arrow + 2);
    int col = layout.find(name);
    if (col < 0) return std::nullopt;
    const xbase::FieldDef& f = layout.fields[col];
    Segment s;
    s.column = col;
    if (dtos) {
        if (f.type != 'D') return std::nullopt;
        s.kind = SegmentKind::Dtos;
        s.width = 8;
    } else if (f.type == 'C') {
        s.kind = SegmentKind::Character;
        s.width = f.length;
    } else if (whole && (f.type == 'N' || f.type == 'F')) {
        s.kind = SegmentKind::Number;
        s.width = 8;
    } else if (whole && f.type == 'D') {
        s.kind = SegmentKind::DateKey;
        s.width = 8;
    } else {
        return std::nullopt;
    }
    return s;
}

bool isoToDtos(const std::string& text, std::string& out) {
    xbase::Date d;
    if (!xbase::Date::fromIso(text, d)) return false;
    out = d.dtos();
    return true;
}

}  // namespace

// Tags with a FOR clause, UNIQUE or DESCENDING get no plan.
std::optional<TagPlan> planForTag(const xbase::TagInfo& tag, const xbase::RecordLayout& layout) {
    if (!tag.forExpr.empty() || tag.unique || tag.descending) return std::nullopt;
    std::vector<std::string> terms = topLevelTerms(squeezeUpper(tag.keyExpr));
    TagPlan plan;
    plan.tag = tag.name;
    for (size_t i = 0; i < terms.size(); ++i) {
        auto seg = segmentOf(terms[i], layout, terms.size() == 1);
        // Mapping stops at the first term that is not a plain column or DTOS of a date; later
        // terms are ignored even if they would map. For example, "CUST+UPPER(NAME)" yields one
        // Character segment with wholeKey false.
        if (!seg) break;
        plan.segments.push_back(*seg);
    }
    if (plan.segments.empty()) return std::nullopt;
    plan.wholeKey = plan.segments.size() == terms.size();
    return plan;
}

std::optional<std::string> boundKey(const Segment& seg, const SqlValue& value, BoundUse use,
                                    xbase::CodePage cp, bool& impossible) {
    impossible = false;
    if (value.kind == SqlValue::Null) {
        // Nothing compares equal to NULL, and NULL bounds select nothing.
        impossible = true;
        return std::nullopt;
    }
    switch (seg.kind) {
        case SegmentKind::Character: {
            // Integers bound a character column by their decimal digits; reals cannot bound it.
            std::string text = value.kind == SqlValue::Text      ? value.text
                               : value.kind == SqlValue::Integer ? std::to_string(value.i)
                                                                 : std::string();
            if (value.kind == SqlValue::Real) return std::nullopt;
            std::string raw = xbase::fromUtf8(text, cp);
            // Trailing blanks do not count toward the width check. With width 5, "ABCDEFG" as
            // Equal is impossible, as Lower it becomes "ABCDE", and as Upper it leaves that side
            // open.
            size_t len = raw.find_last_not_of(' ');
            len = len == std::string::npos ? 0 : len + 1;
            if (len > seg.width) {
                if (use == BoundUse::Equal) impossible = true;
                // a longer bound still orders correctly by its first bytes
                return use == BoundUse::Lower ? std::optional<std::string>(raw.substr(0, seg.width))
                                              : std::nullopt;
            }
            // Padding, or cutting trailing blanks, to the field width gives the stored form, so
            // "AB" with width 5 becomes "AB   ".
            raw.resize(seg.width, ' ');
            return raw;
        }
        case SegmentKind::Dtos: {
            if (value.kind != SqlValue::Text) return std::nullopt;
            std::string key;
            if (isoToDtos(value.text, key)) return key;
            return std::nullopt;  // not a date: let the statement compare it
        }
        case SegmentKind::Number: {
            double d;
            // An integer or a real alike is turned into the 8-byte numeric key; text does not
            // narrow the scan.
            if (value.kind == SqlValue::Integer)
                d = static_cast<double>(value.i);
            else if (value.kind == SqlValue::Real)
                d = value.r;
            else
                return std::nullopt;
            return xbase::numberKey(d);
        }
        case SegmentKind::DateKey: {
            xbase::Date d;
            if (value.kind != SqlValue::Text || !xbase::Date::fromIso(value.text, d)) return std::nullopt;
            return xbase::dateKey(d);
        }
    }
    return std::nullopt;
}

}  // namespace sqlbridge
