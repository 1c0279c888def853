// Reads the reference tables written by another xBase program: every record
// in natural order against expected/records.jsonl, and every index tag's
// order against expected/<TAG>.tsv.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "xbase/error.hpp"
#include "xbase/table.hpp"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

// Compares this library's reading of reference tables with the expected files kept beside them,
// once for each fixture folder. Each test works on a temporary copy of the folder and is skipped
// when sample.dbf is absent. The first test opens sample.dbf without its structural index and
// walks the records in natural order. For each record it compares the record number, the deleted
// flag and all eight fields with one line of expected/records.jsonl, parsed by the small
// flat-object JSON reader. The second test opens the table with every other .cdx or .nsx file in
// the folder and walks each order named by expected/<TAG>.tsv, deleted records included, comparing
// record numbers.
const char* const kFolders[] = {"cdx_struct_fox_flex", "cdx_struct_vfp_std", "cdx_separate_fox_std",
                                "nsx_struct_fox_std", "nsx_separate_fox_std"};

fs::path fixtureDir(const std::string& folder) {
    // QX_SHARED_DIR must be defined as a macro when this file compiles; the fixture folders sit
    // under fixtures/xbase inside it.
    return fs::path(QX_SHARED_DIR) / "fixtures" / "xbase" / folder;
}

// A copy of one fixture folder in a fresh temporary directory (the shared
// folder may be read-only), removed at the end of the test.
class TempCopy {
public:
    explicit TempCopy(const fs::path& from) {
        std::string tmpl = (fs::temp_directory_path() / "qx_fixture_XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place and creates the directory, so tmpl then
        // holds its real name.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        m_dir = tmpl;
        for (const auto& e : fs::directory_iterator(from)) {
            // Only regular files are copied; subfolders such as expected stay behind, and the
            // tests read them from the source folder.
            if (!e.is_regular_file()) continue;
            fs::path to = m_dir / e.path().filename();
            fs::copy_file(e.path(), to);
            // The copies get owner read and write, so the table can be opened even when the source
            // files were read-only.
            fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    ~TempCopy() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(m_dir, ec);
    }
    const fs::path& dir() const { return m_dir; }

private:
    fs::path m_dir;
};

// ---- a tiny JSON reader for flat objects ------------------------------------

struct JsonValue {
    // Only scalar values are modelled; kind tells which of b, num or str holds the value, and Null
    // uses none of them.
    enum Kind { Null, Bool, Number, String } kind = Null;
    bool b = false;
    double num = 0;
    std::string str;
};

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Parses one line that holds a flat JSON object; a nested object or array is rejected, because
// value() tries to read it as a number and strtod fails on it.
class JsonLine {
public:
    // Keeps only a reference to text, so that string must outlive the parser, as line does in
    // readRecords.
    explicit JsonLine(const std::string& text) : s(text) {}

    std::map<std::string, JsonValue> object() {
        std::map<std::string, JsonValue> out;
        expect('{');
        ws();
        // {} gives an empty map.
        if (peek() == '}') return out;
        for (;;) {
            ws();
            std::string key = string();
            ws();
            expect(':');
            ws();
            // A repeated key keeps its last value.
            out[key] = value();
            ws();
            if (peek() == ',') {
                ++i;
                continue;
            }
            expect('}');
            return out;
        }
    }

private:
    const std::string& s;
    size_t i = 0;

    // Returns '\0' past the end, so expect reports a cut-off line instead of reading out of range.
    char peek() const { return i < s.size() ? s[i] : '\0'; }
    // Only spaces and tabs are skipped; getline has already removed the newline.
    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    void expect(char c) {
        if (peek() != c)
            throw std::runtime_error(std::string("JSON: expected ") + c + " at " + std::to_string(i));
        ++i;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            // Escapes not listed below, such as \" or \\, add the escaped character itself.
            char e = s[i++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u':
                    appendUtf8(out, static_cast<uint32_t>(std::stoul(s.substr(i, 4), nullptr, 16)));
                    i += 4;
                    break;
                default:
                    out += e;
                    break;
            }
        }
        expect('"');
        return out;
    }
    JsonValue value() {
        JsonValue v;
        if (peek() == '"') {
            v.kind = JsonValue::String;
            v.str = string();
        } else if (s.compare(i, 4, "null") == 0) {
            // null leaves kind as Null.
            i += 4;
        } else if (s.compare(i, 4, "true") == 0) {
            v.kind = JsonValue::Bool;
            v.b = true;
            i += 4;
        } else if (s.compare(i, 5, "false") == 0) {
            v.kind = JsonValue::Bool;
            i += 5;
        } else {
            v.kind = JsonValue::Number;
            char* end = nullptr;
            // Anything else must parse as a number; strtod stops at the first character that is
            // not part of one, and i moves there.
            v.num = std::strtod(s.c_str() + i, &end);
            if (end == s.c_str() + i) throw std::runtime_error("JSON: bad value at " + std::to_string(i));
            i = static_cast<size_t>(end - s.c_str());
        }
        return v;
    }
};

// One object per non-empty line, in file order, so entry n belongs to the (n+1)-th record in
// natural order.
std::vector<std::map<std::string, JsonValue>> readRecords(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::map<std::string, JsonValue>> out;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(JsonLine(line).object());
    return out;
}

std::vector<uint32_t> readTagOrder(const fs::path& file) {
    std::ifstream in(file);
    std::vector<uint32_t> out;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(static_cast<uint32_t>(std::stoul(line.substr(0, line.find('\t')))));
    return out;
}

// Renders an expected value for failure messages, with strings in quotes.
std::string describe(const JsonValue& v) {
    switch (v.kind) {
        case JsonValue::Null:
            return "null";
        case JsonValue::Bool:
            return v.b ? "true" : "false";
        case JsonValue::Number:
            return std::to_string(v.num);
        default:
            return "\"" + v.str + "\"";
    }
}

// Compares one field of the current record with its expected JSON value;
// returns an empty string when they agree.
std::string compareField(Table& t, int field, const JsonValue& want) {
    const FieldDef& f = t.fields()[field];
    Value got = t.get(field);
    switch (f.type) {
        case 'C': {
            std::string text = t.getText(field);
            // A null expected value stands for an empty field.
            std::string expect = want.kind == JsonValue::Null ? std::string() : want.str;
            return text == expect ? "" : "\"" + text + "\" != " + describe(want);
        }
        case 'M': {
            std::string text = t.getText(field);
            std::string expect = want.kind == JsonValue::Null ? std::string() : want.str;
            return text == expect ? "" : "memo \"" + text + "\" != " + describe(want);
        }
        case 'D': {
            // Dates are compared as ISO text, so a blank date has to give an empty string to match
            // a null.
            std::string iso = got.date().iso();
            std::string expect = want.kind == JsonValue::Null ? std::string() : want.str;
            return iso == expect ? "" : "date " + iso + " != " + describe(want);
        }
        case 'L':
            // A logical field must be expected as a JSON bool; any other kind counts as a
            // mismatch.
            return want.kind == JsonValue::Bool && got.logical() == want.b ? ""
                                                                           : "logical != " + describe(want);
        case 'N':
        case 'F':
        case 'I':
        case 'Y':
        case 'B':
            // All five numeric types are compared exactly, with no tolerance.
            return want.kind == JsonValue::Number && got.num() == want.num
                       ? ""
                       : "number " + std::to_string(got.num()) + " != " + describe(want);
        default:
            return "unexpected field type";
    }
}

class FixtureFolder : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        src = fixtureDir(GetParam());
        // GTEST_SKIP in SetUp skips the test body too, so copy is left null only for skipped
        // tests.
        if (!fs::exists(src / "sample.dbf")) GTEST_SKIP() << "fixture folder absent: " << src;
        copy = std::make_unique<TempCopy>(src);
    }
    fs::path src;
    std::unique_ptr<TempCopy> copy;
};

TEST_P(FixtureFolder, EveryRecordMatchesTheIndependentReading) {
    auto expected = readRecords(src / "expected" / "records.jsonl");
    ASSERT_FALSE(expected.empty());
    OpenOptions o;
    o.mode = OpenMode::ReadOnly;
    // With openStructural false the structural index stays closed, which the bags().empty() check
    // confirms.
    o.openStructural = false;
    auto t = Table::open((copy->dir() / "sample.dbf").string(), o);
    EXPECT_TRUE(t->bags().empty());
    ASSERT_EQ(t->recordCount(), expected.size());
    ASSERT_EQ(t->fields().size(), 8u);

    int mismatches = 0;
    uint32_t n = 0;
    for (bool ok = t->goTop(); ok; ok = t->skip(1)) {
        const auto& rec = expected.at(n++);
        // The record number must equal the expected line's _recno, so no record is skipped or
        // repeated compared with the expected file.
        ASSERT_EQ(t->recno(), static_cast<uint32_t>(rec.at("_recno").num));
        EXPECT_EQ(t->deleted(), rec.at("_deleted").b) << "record " << t->recno();
        for (size_t f = 0; f < t->fields().size(); ++f) {
            const std::string& name = t->fields()[f].name;
            auto it = rec.find(name);
            ASSERT_NE(it, rec.end()) << "no expected value for " << name;
            std::string diff = compareField(*t, static_cast<int>(f), it->second);
            // Every mismatch is counted but only the first 20 are reported, which keeps the output
            // short when a table is read badly.
            if (!diff.empty() && ++mismatches <= 20)
                ADD_FAILURE() << "record " << t->recno() << " " << name << ": " << diff;
        }
    }
    EXPECT_EQ(n, expected.size());
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(mismatches, 0);
}

TEST_P(FixtureFolder, EveryTagWalksInTheExpectedOrder) {
    OpenOptions o;
    o.mode = OpenMode::ReadOnly;
    for (const auto& e : fs::directory_iterator(copy->dir())) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        // Extensions are lowercased first so .CDX matches as well; index files whose stem is
        // sample are kept out of the explicit list.
        if ((ext == ".cdx" || ext == ".nsx") && e.path().stem() != "sample")
            o.indexes.push_back(e.path().string());
    }
    std::unique_ptr<Table> t;
    try {
        t = Table::open((copy->dir() / "sample.dbf").string(), o);
    } catch (const Error& e) {
        // FAIL returns from the test, so t is never used unopened.
        FAIL() << "opening with the indexes: " << e.what();
    }
    std::vector<std::string> tagFiles;
    for (const auto& e : fs::directory_iterator(src / "expected"))
        if (e.path().extension() == ".tsv") tagFiles.push_back(e.path().stem().string());
    std::sort(tagFiles.begin(), tagFiles.end());
    ASSERT_FALSE(tagFiles.empty());
    auto names = t->orderNames();
    // The table must offer exactly as many orders as there are expected tag files.
    EXPECT_EQ(names.size(), tagFiles.size());

    // Deleted records are shown, so each walk must visit every entry listed in the expected order.
    t->setShowDeleted(true);
    for (const std::string& tag : tagFiles) {
        SCOPED_TRACE("tag " + tag);
        auto want = readTagOrder(src / "expected" / (tag + ".tsv"));
        try {
            t->setOrder(tag);
            std::vector<uint32_t> got;
            // The walk stops one entry past the expected length, so a walk that runs on still
            // ends, and the size check then fails.
            for (bool ok = t->goTop(); ok && got.size() <= want.size(); ok = t->skip(1))
                got.push_back(t->recno());
            EXPECT_TRUE(t->eof());
            ASSERT_EQ(got.size(), want.size());
            size_t firstDiff = 0;
            while (firstDiff < got.size() && got[firstDiff] == want[firstDiff]) ++firstDiff;
            EXPECT_EQ(firstDiff, got.size()) << "first difference at position " << firstDiff + 1;
            // keyCount must agree with the length of the walk.
            EXPECT_EQ(t->keyCount(), want.size());
        } catch (const Error& e) {
            // An error in one tag is reported, and the loop goes on with the next tag.
            ADD_FAILURE() << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureFolder, ::testing::ValuesIn(kFolders),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
