// Index bags and tags of a table: opening, creating, rebuilding; pack and zap.
#include <algorithm>
#include <cstring>

#include "error.hpp"
#include "table.hpp"

namespace xbase {

namespace {

std::string upperAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Compares case-insensitively: "DATA.NSX" ends with ".nsx".
bool endsWithNoCase(const std::string& s, const std::string& ext) {
    return s.size() >= ext.size() && upperAscii(s.substr(s.size() - ext.size())) == upperAscii(ext);
}

// Any other value type cannot form a key and fails with InvalidKey.
KeyType keyTypeOf(ValueType t, const std::string& where) {
    switch (t) {
        case ValueType::Character:
            return KeyType::Character;
        case ValueType::Numeric:
            return KeyType::Numeric;
        case ValueType::Date:
            return KeyType::Date;
        case ValueType::Logical:
            return KeyType::Logical;
        default:
            fail(ErrorCode::InvalidKey, where + ": key expression has no usable type");
    }
}

// Entries of a tag being built, sorted by key, then recno. The first eight
// key bytes are held as an integer beside the entry, so most comparisons
// never touch the rest, which is stored apart (memory stays small for large
// tables). Record numbers are kept only when a FOR clause skips records.
class SortedEntries : public EntrySource {
public:
    // m_rest is the part of the key beyond eight bytes: a 10-byte key keeps 2 tail bytes, and a
    // 4-byte key keeps none. expected is the record count, an upper bound on the entries.
    SortedEntries(uint16_t keyLength, bool unique, bool sparse, size_t expected)
        : m_len(keyLength), m_rest(keyLength > 8 ? keyLength - 8u : 0u), m_unique(unique), m_sparse(sparse) {
        m_items.reserve(expected);
        m_tail.reserve(expected * m_rest);
        if (sparse) m_recnos.reserve(expected);
        m_key.resize(keyLength);
    }
    void add(const std::string& key, uint32_t recno) {
        const auto* k = reinterpret_cast<const unsigned char*>(key.data());
        uint64_t v = 0;
        // Packs the first eight bytes big-endian and zero-fills short keys, so integer order
        // matches byte order. For a 2-byte key "AB", v is 0x4142000000000000. The index is the
        // insertion position.
        for (unsigned b = 0; b < 8; ++b) v = (v << 8) | (b < m_len ? k[b] : 0u);
        m_items.push_back({v, static_cast<uint32_t>(m_items.size())});
        if (m_rest) m_tail.insert(m_tail.end(), key.begin() + 8, key.end());
        if (m_sparse) m_recnos.push_back(recno);
    }
    void sort() {
        std::sort(m_items.begin(), m_items.end(), [this](const Item& a, const Item& b) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            if (m_rest) {
                int c =
                    std::memcmp(&m_tail[size_t(a.index) * m_rest], &m_tail[size_t(b.index) * m_rest], m_rest);
                if (c != 0) return c < 0;
            }
            // Records are added in rising record number, so index order breaks ties by record
            // number.
            return a.index < b.index;  // index order is record order
        });
    }
    // For a unique tag, entries equal to the item just before are skipped, which keeps the lowest
    // record number of each key. The key is rebuilt into m_key, so the returned pointer is valid
    // only until the next call. Without a FOR clause every record was added, so the record number
    // is index + 1.
    bool next(const char*& key, uint32_t& recno) override {
        while (m_pos < m_items.size()) {
            const Item& it = m_items[m_pos++];
            if (m_unique && m_pos > 1 && sameKey(m_items[m_pos - 2], it)) continue;
            for (unsigned b = 0; b < 8 && b < m_len; ++b)
                m_key[b] = static_cast<char>(it.prefix >> (56 - 8 * b));
            if (m_rest) std::memcpy(&m_key[8], &m_tail[size_t(it.index) * m_rest], m_rest);
            key = m_key.data();
            recno = m_sparse ? m_recnos[it.index] : it.index + 1;
            return true;
        }
        return false;
    }

private:
    // Packed to 12 bytes instead of 16, which trims memory per entry on large tables.
    struct __attribute__((packed)) Item {
        uint64_t prefix;
        uint32_t index;
    };
    bool sameKey(const Item& a, const Item& b) const {
        return a.prefix == b.prefix &&
               (!m_rest || std::memcmp(&m_tail[size_t(a.index) * m_rest], &m_tail[size_t(b.index) * m_rest],
                                       m_rest) == 0);
    }
    uint16_t m_len;
    unsigned m_rest;
    bool m_unique;
    bool m_sparse;
    std::vector<Item> m_items;
    std::vector<char> m_tail;
    std::vector<uint32_t> m_recnos;
    std::string m_key;
    size_t m_pos = 0;
};

}  // namespace

// The pointers stay owned by the table and are valid only while the bags stay attached.
std::vector<IndexBag*> Table::bags() {
    std::vector<IndexBag*> out;
    for (auto& b : m_bags) out.push_back(b.get());
    return out;
}

void Table::attachBag(std::unique_ptr<IndexBag> bag) {
    m_bags.push_back(std::move(bag));
    loadOrders();
}

// Rebuilds the order list from every tag of every bag, compiling key and FOR expressions and
// prefixing errors with bag and tag. The expression's type overrides the tag's stored key type.
// The previously active order is restored by name; if it is gone, no order is active.
void Table::loadOrders() {
    std::string current = order();
    m_cursor.reset();
    m_order = -1;
    m_orders.clear();
    for (auto& bag : m_bags) {
        for (Tag* tag : bag->tags()) {
            const TagInfo& info = tag->info();
            std::string where = bag->path() + ": tag " + info.name;
            Order o{bag.get(), tag, nullptr, nullptr};
            try {
                o.key = Expression::compile(info.keyExpr, m_layout);
                if (!info.forExpr.empty()) o.forExpr = Expression::compile(info.forExpr, m_layout);
            } catch (const Error& e) {
                fail(e.code(), where + ": " + e.what());
            }
            KeyType type = keyTypeOf(o.key->resultType(), where);
            if (type != info.keyType) tag->setKeyType(type);
            if (o.forExpr && o.forExpr->resultType() != ValueType::Logical)
                fail(ErrorCode::Type, where + ": FOR expression is not logical");
            m_orders.push_back(std::move(o));
        }
    }
    if (!current.empty()) {
        for (size_t i = 0; i < m_orders.size(); ++i)
            if (m_orders[i].tag->info().name == current) {
                m_order = static_cast<int>(i);
                m_cursor = m_orders[i].tag->cursor();
            }
    }
}

// The file is looked up case-insensitively. A bag already open under the resolved path is returned
// as is; otherwise it is opened in the table's mode and the lock scheme is chosen again.
IndexBag* Table::openIndex(const std::string& bagPath) {
    auto real = findFileNoCase(bagPath);
    if (!real) fail(ErrorCode::NotFound, bagPath + ": index file not found");
    for (auto& b : m_bags)
        if (b->path() == *real) return b.get();
    attachBag(openIndexBag(*real, mode()));
    chooseLockScheme(m_requestedScheme);
    return m_bags.back().get();
}

// Finds, opens or creates the index named after the table. A newly created CDX also sets bit 0 of
// header byte 28, and the table then uses the structural-CDX lock range.
IndexBag* Table::structuralBag(IndexFormat format) {
    std::string ext = format == IndexFormat::Nsx ? ".nsx" : ".cdx";
    std::string bagPath = siblingPath(path(), ext);
    for (auto& b : m_bags)
        if (b->path() == bagPath) return b.get();
    if (fileExists(bagPath)) return openIndex(bagPath);
    m_bags.push_back(createIndexBag(bagPath, format));
    if (format == IndexFormat::Cdx) {
        // Header flag: a structural index exists and opens with the table.
        uint8_t flags = 0;
        m_file->readAt(28, &flags, 1);
        flags |= 0x01;
        m_file->writeAt(28, &flags, 1);
        m_structuralCdxOpen = true;
    }
    if (mode() == OpenMode::Shared) {
        // The new bag was created exclusively; reopen it shared.
        std::string p = m_bags.back()->path();
        m_bags.pop_back();
        m_bags.push_back(openIndexBag(p, OpenMode::Shared));
    }
    chooseLockScheme(m_requestedScheme);
    return m_bags.back().get();
}

// NSX is used when the given path ends in .nsx, or when no path is given and a sibling .nsx bag is
// open; otherwise CDX. In Exclusive mode the tag is built into a fresh bag that replaces the old
// one. Shared mode builds into the existing or a newly created bag and then reloads the orders.
Tag* Table::createTag(const TagSpec& def) {
    requireWritable("create an index");
    if (m_state != State::Browse) post();
    IndexFormat format = IndexFormat::Cdx;
    if (!def.bagPath.empty() && endsWithNoCase(def.bagPath, ".nsx")) format = IndexFormat::Nsx;
    if (def.bagPath.empty())
        for (auto& b : m_bags)
            if (b->path() == siblingPath(path(), ".nsx")) format = IndexFormat::Nsx;
    TagInfo info;
    Order o = compileOrder(def, format, info);

    if (mode() == OpenMode::Exclusive) {
        std::string bagPath = def.bagPath.empty()
                                  ? siblingPath(path(), format == IndexFormat::Nsx ? ".nsx" : ".cdx")
                                  : findFileNoCase(def.bagPath).value_or(def.bagPath);
        IndexBag* bag = replaceBag(bagPath, format, fileExists(bagPath), [&](IndexBag& fresh) {
            o.bag = &fresh;
            buildInto(o, info, {});
        });
        if (def.bagPath.empty()) markStructural(bagPath, format);
        return bag->tag(info.name);
    }

    IndexBag* bag = nullptr;
    if (def.bagPath.empty()) {
        bag = structuralBag(format);
    } else {
        auto real = findFileNoCase(def.bagPath);
        if (real) {
            bag = openIndex(*real);
        } else {
            m_bags.push_back(createIndexBag(def.bagPath, format));
            bag = m_bags.back().get();
            chooseLockScheme(m_requestedScheme);
        }
    }
    o.bag = bag;
    buildInto(o, info, {});
    loadOrders();
    return bag->tag(info.name);
}

// The tag name is uppercased and must be 1 to 10 characters. Numeric and date keys take 8 bytes
// and logical keys 1. An expression 300 characters long on a blank record fails the CDX limit of
// 240.
Table::Order Table::compileOrder(const TagSpec& def, IndexFormat format, TagInfo& info) const {
    std::string name = upperAscii(def.name);
    if (name.empty() || name.size() > 10)
        fail(ErrorCode::Argument, path() + ": invalid tag name '" + def.name + "'");
    std::string where = path() + ": tag " + name;
    Order o{nullptr, nullptr, nullptr, nullptr};
    try {
        o.key = Expression::compile(def.keyExpr, m_layout);
        if (!def.forExpr.empty()) o.forExpr = Expression::compile(def.forExpr, m_layout);
    } catch (const Error& e) {
        fail(e.code(), where + ": " + e.what());
    }
    if (o.forExpr && o.forExpr->resultType() != ValueType::Logical)
        fail(ErrorCode::Type, where + ": FOR expression is not logical");
    info = TagInfo{};
    info.name = name;
    info.keyExpr = def.keyExpr;
    info.forExpr = def.forExpr;
    info.keyType = keyTypeOf(o.key->resultType(), where);
    info.unique = def.unique;
    info.descending = def.descending;
    if (info.keyType == KeyType::Character) {
        // The key length is what the expression gives on a blank record.
        std::vector<uint8_t> blank(m_recLen, ' ');
        // The blank record is all spaces, numbered 1 and without a memo file.
        Value v = o.key->eval({&m_layout, blank.data(), 1, nullptr});
        info.keyLength = static_cast<uint16_t>(v.str().size());
    } else {
        info.keyLength = info.keyType == KeyType::Logical ? 1 : 8;
    }
    uint16_t maxLen = format == IndexFormat::Nsx ? 250 : 240;
    if (info.keyLength == 0 || info.keyLength > maxLen)
        fail(ErrorCode::KeyLength, where + ": key length " + std::to_string(info.keyLength) +
                                       " is not allowed (1.." + std::to_string(maxLen) + ")");
    return o;
}

// Appends are flushed first so every record that recordCount reports is on disk. Each key is
// collected and sorted in memory. The bag is write-locked only while the sorted entries are
// written as the tag.
void Table::buildInto(Order& o, const TagInfo& info, const Progress& progress) {
    if (m_file->writable()) flushAppends();
    uint32_t count = recordCount();
    SortedEntries entries(info.keyLength, info.unique, o.forExpr != nullptr, count);
    // Read the table in large blocks: building touches every record once.
    const uint32_t perBlock = std::max<uint32_t>(1, (1u << 20) / m_recLen);
    std::vector<uint8_t> block(size_t(perBlock) * m_recLen);
    std::string k;
    for (uint32_t first = 1; first <= count; first += perBlock) {
        uint32_t n = std::min(perBlock, count - first + 1);
        m_file->readExact(recordOffset(first), block.data(), size_t(n) * m_recLen,
                          ("records from " + std::to_string(first)).c_str());
        for (uint32_t i = 0; i < n; ++i) {
            RecordRef ref{&m_layout, &block[size_t(i) * m_recLen], first + i, m_memo.get()};
            if (o.forExpr && !o.forExpr->evalBool(ref)) continue;
            o.key->evalKey(ref, info.keyType, info.keyLength, k);
            entries.add(k, first + i);
        }
        if (progress) progress(info.name, first + n - 1, count);
    }
    // The read buffer is freed before sorting, so both are not held at once.
    block = {};
    entries.sort();
    o.bag->lockWrite();
    try {
        o.bag->createTag(info, entries);
    } catch (...) {
        o.bag->unlockWrite();
        throw;
    }
    o.bag->unlockWrite();
}

// Matching ignores case. The cursor is dropped before the bag deletes the tag, and the order list
// is then reloaded.
void Table::deleteTag(const std::string& name) {
    requireWritable("delete an index tag");
    for (Order& o : m_orders) {
        if (upperAscii(o.tag->info().name) != upperAscii(name)) continue;
        bool wasCurrent = upperAscii(order()) == upperAscii(name);
        IndexBag* bag = o.bag;
        m_cursor.reset();
        bag->lockWrite();
        try {
            bag->deleteTag(name);
        } catch (...) {
            bag->unlockWrite();
            throw;
        }
        bag->unlockWrite();
        if (wasCurrent) m_order = -1;
        loadOrders();
        return;
    }
    fail(ErrorCode::NotFound, path() + ": no index tag " + name);
}

// Moves undeleted records forward in place. kept never exceeds r, so no write overtakes a record
// still to be read. With five records where record 2 is deleted, 3, 4 and 5 move to slots 2, 3 and
// 4, and kept ends at 4. The file is then cut just past the new end marker and every index is
// rebuilt.
void Table::pack() {
    if (mode() != OpenMode::Exclusive)
        fail(ErrorCode::Access, path() + ": pack needs the table opened exclusively");
    if (m_state != State::Browse) post();
    flushAppends();
    uint32_t count = recordCount();
    uint32_t kept = 0;
    std::vector<uint8_t> rec(m_recLen);
    for (uint32_t r = 1; r <= count; ++r) {
        m_file->readExact(recordOffset(r), rec.data(), m_recLen, ("record " + std::to_string(r)).c_str());
        if (rec[0] == '*') continue;
        ++kept;
        if (kept != r) m_file->writeAt(recordOffset(kept), rec.data(), m_recLen);
    }
    uint8_t eofMark = 0x1A;
    m_file->writeAt(m_headerLen + uint64_t(kept) * m_recLen, &eofMark, 1);
    m_file->truncate(m_headerLen + uint64_t(kept) * m_recLen + 1);
    writeHeader(kept);
    m_knownCount = kept;
    reindex();
    goTop();
}

// Pending edits and buffered appends are dropped. The file is cut back to its header plus an end
// marker, and the memo file and indexes are emptied.
void Table::zap() {
    if (mode() != OpenMode::Exclusive)
        fail(ErrorCode::Access, path() + ": zap needs the table opened exclusively");
    if (m_state != State::Browse) cancel();
    m_appendBuf.clear();
    m_headerDirty = false;
    m_knownCount = 0;
    uint8_t eofMark = 0x1A;
    m_file->truncate(m_headerLen);
    m_file->writeAt(m_headerLen, &eofMark, 1);
    writeHeader(0);
    if (m_memo) m_memo->reset();
    reindex();
    goTop();
}

// Pushes buffered data out to the files without forcing them to disk; commit does that.
void Table::flush() {
    if (m_file->writable()) flushAppends();
    for (auto& b : m_bags) b->flush();
}

void Table::commit() {
    if (m_state != State::Browse) post();
    if (!m_file->writable()) return;
    m_file->sync();
    if (m_memo) m_memo->sync();
    for (auto& b : m_bags) b->sync();
}

// Returns the current buffer's key for the named tag, or an empty string when that tag's FOR
// clause excludes the record.
std::string Table::keyOf(const std::string& tagName) {
    for (size_t i = 0; i < m_orders.size(); ++i) {
        if (upperAscii(m_orders[i].tag->info().name) != upperAscii(tagName)) continue;
        return computeKey(i, m_buf.data(), m_recno).value_or(std::string());
    }
    fail(ErrorCode::NotFound, path() + ": no index tag " + tagName);
}

}  // namespace xbase
