#pragma once
// CDX pages held in memory in decoded form: a leaf or branch keeps its keys
// as one flat array plus record numbers, so inserts and seeks never touch
// the compressed bytes. Pages are encoded again only when written.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace xbase::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kHeaderSize = 1024;
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kLeafHeader = 24;
constexpr uint32_t kLeafSpace = kPageSize - kLeafHeader;  // 488
constexpr uint32_t kBranchHeader = 12;
constexpr uint16_t kMaxKey = 240;

inline uint16_t getLe16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getLe32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t getBe32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void putLe16(unsigned char* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void putBe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// Bit layout of one leaf entry.
struct LeafWidths {
    unsigned bytes = 3;  // bytes per entry
    unsigned recBits = 16;
    unsigned dupBits = 4;
    unsigned trlBits = 4;
};
// Widths for a page whose largest record number is maxRecno.
LeafWidths leafWidths(uint16_t keyLen, uint32_t maxRecno);

enum class NodeKind : uint8_t { Leaf, Branch, Free };

struct Node {
    uint32_t offset = 0;
    NodeKind kind = NodeKind::Leaf;
    bool root = false;
    bool dirty = false;
    uint16_t keyLen = 0;
    char pad = ' ';
    uint32_t left = kNone;
    uint32_t right = kNone;
    uint32_t nextFree = 0;   // free pages only
    std::vector<char> keys;  // count() * keyLen bytes
    std::vector<uint32_t> recnos;
    std::vector<uint32_t> children;  // branches only
    // Leaves: sum of the stored (non-shared, non-trailing) key bytes and the
    // largest record number, so the encoded size is known without encoding.
    uint32_t dataBytes = 0;
    uint32_t maxRecno = 0;
    // Leaves as read: the free-byte field and the free space the entries imply.
    uint32_t freeField = 0;
    uint32_t freeActual = 0;
    // Cache bookkeeping.
    uint32_t ringIdx = 0;
    bool referenced = false;
    size_t charged = 0;

    size_t count() const { return recnos.size(); }
    const char* key(size_t i) const { return keys.data() + i * keyLen; }
    char* key(size_t i) { return keys.data() + i * keyLen; }
    bool isLeaf() const { return kind == NodeKind::Leaf; }
    size_t memoryUse() const {
        return sizeof(Node) + keys.capacity() + 4 * (recnos.capacity() + children.capacity());
    }
};

// Key bytes a leaf stores for cur after prev (prev may be null).
unsigned storedBytes(const char* prev, const char* cur, uint16_t keyLen, char pad);
// Encoded leaf size (entries plus key data), to compare with kLeafSpace.
inline uint32_t leafBytes(const Node& n) {
    return uint32_t(n.count()) * leafWidths(n.keyLen, n.maxRecno).bytes + n.dataBytes;
}
// Recomputes dataBytes and maxRecno from the entries.
void leafRecount(Node& n);
void leafInsert(Node& n, size_t pos, const char* key, uint32_t recno);
void leafRemove(Node& n, size_t pos);
void branchInsert(Node& n, size_t pos, const char* key, uint32_t recno, uint32_t child);
void branchRemove(Node& n, size_t pos);
inline size_t branchCapacity(uint16_t keyLen) { return (kPageSize - kBranchHeader) / (keyLen + 8u); }

// Decoding checks every count and length; on damage it returns false and sets
// why. The node's offset, keyLen and pad must be set by the caller.
bool decodePage(const unsigned char* page, Node& n, std::string& why);
// Encodes into a zeroed 512-byte buffer. A leaf must fit (leafBytes <= 488).
void encodePage(const Node& n, unsigned char* page);

// Compares (key, recno) pairs the way pages are ordered.
inline int compareEntry(const char* a, uint32_t ra, const char* b, uint32_t rb, uint16_t keyLen) {
    int c = std::memcmp(a, b, keyLen);
    if (c != 0) return c;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

}  // namespace xbase::cdx
