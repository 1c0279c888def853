#pragma once
// NSX pages in memory and their on-disk coding. Leaves are kept decoded (full
// keys) and encoded again only when written, so searches never touch the
// compressed form.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace xbase::nsx {

constexpr uint32_t kPageSize = 1024;
constexpr uint32_t kBranchHead = 8;
constexpr uint32_t kLeafHead = 6;
constexpr uint16_t kMaxKeyLen = 250;
constexpr size_t kMaxTags = 50;
constexpr size_t kTagListOffset = 14;
constexpr size_t kTagSlotSize = 16;
constexpr uint32_t kNoPage = 0xFFFFFFFFu;
constexpr uint8_t kFreeId = 'f';

inline uint16_t getLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Bytes needed to store a record number in a leaf.
inline uint8_t recLenFor(uint32_t recno) { return recno < 0x10000u ? 2 : recno < 0x1000000u ? 3 : 4; }

struct Page {
    uint32_t offset = 0;
    bool leaf = true;
    bool root = false;
    bool dirty = false;
    uint8_t recLen = 2;  // leaf only
    uint16_t keyLen = 0;
    char pad = ' ';             // leaf: trailing byte the coding leaves out
    uint32_t used = kLeafHead;  // leaf: encoded size with the current prevKey
    uint32_t lower = 0;         // branch: page holding the keys below key 0
    std::vector<uint32_t> recs;
    std::vector<uint32_t> childs;  // branch: child[i] holds keys above key i
    std::string keys;              // count * keyLen bytes
    std::string prevKey;           // leaf: key just before entry 0 in index order; empty = none
    uint64_t lastUse = 0;
    size_t charged = 0;  // bytes the cache counts for this page

    size_t count() const { return recs.size(); }
    const char* key(size_t i) const { return keys.data() + i * keyLen; }
    std::string_view keyView(size_t i) const { return {key(i), keyLen}; }
    // Child for a slot: -1 is the lower page.
    uint32_t child(int slot) const { return slot < 0 ? lower : childs[size_t(slot)]; }
    // Heap bytes this page really holds: the page with its shared control
    // block, its buffers, each with the allocator's per-block overhead, and
    // its slots in the cache table.
    size_t memSize() const {
        return heapBlock(sizeof(Page) + 16) + stringBlock(keys) + heapBlock(recs.capacity() * 4) +
               heapBlock(childs.capacity() * 4) + stringBlock(prevKey) + 2 * (sizeof(uint32_t) + 16);
    }
    // Room for one more entry; grows by a few entries, not by doubling, so
    // cached pages carry little slack.
    void reserveOne() {
        if (recs.size() == recs.capacity()) recs.reserve(recs.size() + kGrowEntries);
        if (!leaf && childs.size() == childs.capacity()) childs.reserve(childs.size() + kGrowEntries);
        if (keys.size() + keyLen > keys.capacity()) keys.reserve(keys.size() + size_t(kGrowEntries) * keyLen);
    }

    static constexpr size_t kGrowEntries = 12;
    static size_t heapBlock(size_t n) { return n == 0 ? 0 : n < 24 ? 32 : (n + 8 + 15) & ~size_t(15); }
    static size_t stringBlock(const std::string& s) {
        return s.capacity() <= 15 ? 0 : heapBlock(s.capacity() + 1);
    }
};

// Entry codec for leaves.
class LeafCodec {
public:
    LeafCodec(uint16_t keyLen, char pad) : m_keyLen(keyLen), m_pad(uint8_t(pad)) {}
    // Encoded size of key cur stored after prev (null when there is none).
    uint32_t entrySize(const char* prev, const char* cur, uint8_t recLen) const;
    // Writes the entry to out (room for 256 bytes); returns its size.
    uint32_t encodeEntry(const char* prev, const char* cur, uint32_t recno, uint8_t recLen,
                         uint8_t* out) const;
    // Full encoded size of a leaf (header included).
    uint32_t leafSize(const Page& p) const;
    // Writes the leaf into buf (kPageSize bytes). Returns false when it does not fit.
    bool encodeLeaf(const Page& p, uint8_t* buf) const;
    // Decodes; on damage returns an explanation instead of throwing.
    std::string decodeLeaf(const uint8_t* buf, Page& p) const;

private:
    // Length of the compressed part [from, to) of cur.
    uint32_t rleSize(const uint8_t* s, uint32_t n, uint32_t cap) const;
    uint32_t rleEncode(const uint8_t* s, uint32_t n, uint32_t cap, uint8_t* out) const;
    uint16_t m_keyLen;
    uint8_t m_pad;
};

uint32_t branchCapacity(uint16_t keyLen);
void encodeBranch(const Page& p, uint8_t* buf);
std::string decodeBranch(const uint8_t* buf, Page& p, uint32_t fileSize);

// Compares an entry against a search target. A target shorter than the key
// is a prefix and matches every record number.
inline int compareEntry(const char* key, uint32_t rec, std::string_view target, uint32_t trec,
                        uint16_t keyLen) {
    int c = std::memcmp(key, target.data(), target.size() < keyLen ? target.size() : keyLen);
    if (c != 0) return c;
    if (target.size() < keyLen) return 0;
    return rec < trec ? -1 : rec > trec ? 1 : 0;
}

}  // namespace xbase::nsx
