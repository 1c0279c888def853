/*
 * Converts between 512-byte CDX pages and the decoded Node form, and keeps the size accounting of
 * leaves. A leaf entry packs its record number, the count of leading bytes shared with the
 * previous key, and the count of trailing pad bytes into one fixed-width little-endian field. Only
 * the remaining key bytes are stored, packed downward from the page end. leafInsert and leafRemove
 * adjust dataBytes as they go, so fit checks can use leafBytes without encoding. decodePage checks
 * every width, count and length, and encodePage writes the same layout back.
 */
#include "cdx_page.hpp"

#include <algorithm>
#include <bit>

namespace xbase::cdx {

namespace {

// Bit length of v, for example 10 gives 4, 240 gives 8 and 0 gives 0.
unsigned bitsFor(unsigned v) {
    unsigned b = 0;
    for (; v; v >>= 1) ++b;
    return b;
}

// The 64-bit case is handled apart because shifting a 64-bit value by 64 is undefined.
uint64_t mask(unsigned bits) { return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1; }

// Counts the trailing pad bytes of a key. For example, a key of length 10 holding "AB" and eight
// blanks matches one whole pad word (t = 8), then stops at 'B', giving 8.
unsigned trailOf(const char* k, uint16_t keyLen, char pad) {
    // Eight bytes at a time while they are all pad bytes.
    uint64_t padWord;
    std::memset(&padWord, static_cast<unsigned char>(pad), 8);
    unsigned t = 0;
    while (t + 8 <= keyLen) {
        uint64_t w;
        std::memcpy(&w, k + keyLen - t - 8, 8);
        if (w != padWord) break;
        t += 8;
    }
    while (t < keyLen && k[keyLen - 1 - t] == pad) ++t;
    return t;
}

// Length of the common prefix of two keys, never more than limit.
unsigned dupOf(const char* prev, const char* cur, unsigned limit) {
    unsigned d = 0;
    while (d + 8 <= limit) {
        uint64_t a, b;
        std::memcpy(&a, prev + d, 8);
        std::memcpy(&b, cur + d, 8);
        if (a != b) {
            // The first differing byte is the lowest one on little-endian machines.
            if constexpr (std::endian::native == std::endian::little)
                return d + unsigned(std::countr_zero(a ^ b) / 8);
            break;
        }
        d += 8;
    }
    while (d < limit && prev[d] == cur[d]) ++d;
    return d;
}

}  // namespace

// The dup and trail fields each get enough bits to hold keyLen, and the record number takes the
// rest of the entry. For keyLen 10: b = 4, 3 bytes, 16 record bits (up to 65535); a page holding
// record 70000 becomes 4 bytes with 24 record bits. For keyLen 240: b = 8, 3 bytes and only 8
// record bits.
LeafWidths leafWidths(uint16_t keyLen, uint32_t maxRecno) {
    LeafWidths w;
    unsigned b = bitsFor(keyLen);
    w.bytes = b > 12 ? 5 : (b > 8 ? 4 : 3);
    w.dupBits = w.trlBits = b;
    w.recBits = 8 * w.bytes - 2 * b;
    // A record number that does not fit widens every entry of the page.
    while (w.recBits < 32 && maxRecno > mask(w.recBits)) {
        ++w.bytes;
        w.recBits += 8;
    }
    return w;
}

// Trailing pad is measured on cur, and the shared prefix only within cur's non-pad part, so dup +
// trail never exceeds keyLen. For example, prev "ABCD  " and cur "ABX   " (keyLen 6) give trail 3,
// dup 2 and 1 stored byte.
unsigned storedBytes(const char* prev, const char* cur, uint16_t keyLen, char pad) {
    unsigned trail = trailOf(cur, keyLen, pad);
    unsigned dup = prev ? dupOf(prev, cur, keyLen - trail) : 0;
    return keyLen - trail - dup;
}

void leafRecount(Node& n) {
    n.dataBytes = 0;
    n.maxRecno = 0;
    for (size_t i = 0; i < n.count(); ++i) {
        n.dataBytes += storedBytes(i ? n.key(i - 1) : nullptr, n.key(i), n.keyLen, n.pad);
        n.maxRecno = std::max(n.maxRecno, n.recnos[i]);
    }
}

void leafInsert(Node& n, size_t pos, const char* key, uint32_t recno) {
    // Grow a few entries at a time: cached leaves would otherwise carry up to
    // twice their size in spare capacity, which the cache budget pays for.
    if (n.recnos.size() == n.recnos.capacity()) n.recnos.reserve(n.recnos.size() + 6);
    if (n.keys.size() + n.keyLen > n.keys.capacity()) n.keys.reserve(n.keys.size() + 6 * n.keyLen);
    const char* prev = pos ? n.key(pos - 1) : nullptr;
    // The key that used to follow prev now follows the new key, so its stored size is measured
    // again against the new neighbour.
    if (pos < n.count()) {
        n.dataBytes -= storedBytes(prev, n.key(pos), n.keyLen, n.pad);
        n.dataBytes += storedBytes(key, n.key(pos), n.keyLen, n.pad);
    }
    n.dataBytes += storedBytes(prev, key, n.keyLen, n.pad);
    // maxRecno only grows here. A width grows when the page is rechecked against leafWidths.
    n.maxRecno = std::max(n.maxRecno, recno);
    n.keys.insert(n.keys.begin() + pos * n.keyLen, key, key + n.keyLen);
    n.recnos.insert(n.recnos.begin() + pos, recno);
}

// Mirrors leafInsert: removes the entry's own bytes and re-measures the next key against the
// entry's predecessor.
void leafRemove(Node& n, size_t pos) {
    const char* prev = pos ? n.key(pos - 1) : nullptr;
    n.dataBytes -= storedBytes(prev, n.key(pos), n.keyLen, n.pad);
    if (pos + 1 < n.count()) {
        n.dataBytes -= storedBytes(n.key(pos), n.key(pos + 1), n.keyLen, n.pad);
        n.dataBytes += storedBytes(prev, n.key(pos + 1), n.keyLen, n.pad);
    }
    n.keys.erase(n.keys.begin() + pos * n.keyLen, n.keys.begin() + (pos + 1) * n.keyLen);
    n.recnos.erase(n.recnos.begin() + pos);
    // maxRecno stays as an upper bound; it is exact again after the next decode.
}

void branchInsert(Node& n, size_t pos, const char* key, uint32_t recno, uint32_t child) {
    // children grows together with recnos, so both reserve the same small step.
    if (n.recnos.size() == n.recnos.capacity()) {
        n.recnos.reserve(n.recnos.size() + 4);
        n.children.reserve(n.children.size() + 4);
    }
    if (n.keys.size() + n.keyLen > n.keys.capacity()) n.keys.reserve(n.keys.size() + 4 * n.keyLen);
    n.keys.insert(n.keys.begin() + pos * n.keyLen, key, key + n.keyLen);
    n.recnos.insert(n.recnos.begin() + pos, recno);
    n.children.insert(n.children.begin() + pos, child);
}

void branchRemove(Node& n, size_t pos) {
    n.keys.erase(n.keys.begin() + pos * n.keyLen, n.keys.begin() + (pos + 1) * n.keyLen);
    n.recnos.erase(n.recnos.begin() + pos);
    n.children.erase(n.children.begin() + pos);
}

namespace {

// Rebuilds full keys from the compressed entries and rejects any width or count that would read
// outside the page.
bool decodeLeaf(const unsigned char* p, Node& n, size_t count, std::string& why) {
    unsigned bytes = p[23], recBits = p[20], dupBits = p[21], trlBits = p[22];
    // An entry is read into a 64-bit value, so at most 8 bytes fit. The three fields must also fit
    // inside the entry.
    if (bytes < 1 || bytes > 8 || recBits + dupBits + trlBits > 8 * bytes) {
        why = "impossible leaf bit widths";
        return false;
    }
    const uint32_t entriesEnd = kLeafHeader + uint32_t(count) * bytes;
    if (entriesEnd > kPageSize) {
        why = "leaf key count too large";
        return false;
    }
    const unsigned kl = n.keyLen;
    n.keys.resize(count * kl);
    n.recnos.resize(count);
    uint32_t dataEnd = kPageSize;
    for (size_t i = 0; i < count; ++i) {
        uint64_t v = 0;
        const unsigned char* e = p + kLeafHeader + i * bytes;
        for (unsigned b = 0; b < bytes; ++b) v |= uint64_t(e[b]) << (8 * b);
        uint32_t recno = uint32_t(v & mask(recBits));
        unsigned dup = unsigned((v >> recBits) & mask(dupBits));
        unsigned trail = unsigned((v >> (recBits + dupBits)) & mask(trlBits));
        // The first key has no predecessor, so any stored dup count is ignored.
        if (i == 0) dup = 0;
        if (dup > kl || trail > kl) {
            why = "leaf entry " + std::to_string(i) + " has impossible duplicate or trailing count";
            return false;
        }
        unsigned newLen = dup + trail < kl ? kl - dup - trail : 0;
        // Key data grows downward from the page end and must not reach into the entry array, which
        // ends at entriesEnd.
        if (dataEnd < entriesEnd + newLen) {
            why = "leaf key data overlaps the entry array";
            return false;
        }
        dataEnd -= newLen;
        char* k = n.key(i);
        // k - kl is the previous key, already rebuilt in the same flat array.
        if (dup) std::memcpy(k, k - kl, dup);
        std::memcpy(k + dup, p + dataEnd, newLen);
        std::memset(k + kl - trail, n.pad, trail);
        n.recnos[i] = recno;
    }
    // The stored free-byte field is kept apart from the gap the entries imply, so a caller can
    // compare the two.
    n.freeField = getLe16(p + 12);
    n.freeActual = dataEnd - entriesEnd;
    // Our encoder stores no more bytes than any writer, so the stored total
    // is a safe upper bound for the fit checks.
    n.dataBytes = kPageSize - dataEnd;
    n.maxRecno = 0;
    for (uint32_t r : n.recnos) n.maxRecno = std::max(n.maxRecno, r);
    return true;
}

// A branch entry is the full key followed by the big-endian record number and child offset, kl + 8
// bytes in all. Limiting count to branchCapacity keeps it in the page; for keyLen 10 that is (512
// − 12) / 18 = 27 entries.
bool decodeBranch(const unsigned char* p, Node& n, size_t count, std::string& why) {
    if (count > branchCapacity(n.keyLen)) {
        why = "branch key count too large";
        return false;
    }
    const unsigned kl = n.keyLen;
    n.keys.resize(count * kl);
    n.recnos.resize(count);
    n.children.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* e = p + kBranchHeader + i * (kl + 8);
        std::memcpy(n.key(i), e, kl);
        n.recnos[i] = getBe32(e + kl);
        n.children[i] = getBe32(e + kl + 4);
    }
    return true;
}

}  // namespace

bool decodePage(const unsigned char* p, Node& n, std::string& why) {
    uint16_t attr = getLe16(p);
    // Bit 0 marks the root and bit 1 a leaf, so values above 3 are unknown.
    if (attr > 3) {
        why = "unknown page attribute " + std::to_string(attr);
        return false;
    }
    size_t count = getLe16(p + 2);
    n.left = getLe32(p + 4);
    n.right = getLe32(p + 8);
    n.root = (attr & 1) != 0;
    n.kind = (attr & 2) ? NodeKind::Leaf : NodeKind::Branch;
    n.keys.clear();
    n.recnos.clear();
    n.children.clear();
    return n.isLeaf() ? decodeLeaf(p, n, count, why) : decodeBranch(p, n, count, why);
}

namespace {

// maxRecno is recomputed here rather than taken from the node, because leafRemove leaves
// n.maxRecno as an upper bound; the widths then match the entries. The masks at bytes 14–19 and
// the widths at bytes 20–23 are what decodeLeaf reads back.
void encodeLeaf(const Node& n, unsigned char* p) {
    uint32_t maxRecno = 0;
    for (uint32_t r : n.recnos) maxRecno = std::max(maxRecno, r);
    LeafWidths w = leafWidths(n.keyLen, maxRecno);
    const unsigned kl = n.keyLen;
    putLe32(p + 14, uint32_t(mask(w.recBits)));
    p[18] = uint8_t(mask(w.dupBits));
    p[19] = uint8_t(mask(w.trlBits));
    p[20] = uint8_t(w.recBits);
    p[21] = uint8_t(w.dupBits);
    p[22] = uint8_t(w.trlBits);
    p[23] = uint8_t(w.bytes);
    uint32_t dataEnd = kPageSize;
    for (size_t i = 0; i < n.count(); ++i) {
        const char* k = n.key(i);
        unsigned trail = trailOf(k, n.keyLen, n.pad);
        unsigned dup = i ? dupOf(n.key(i - 1), k, kl - trail) : 0;
        unsigned newLen = kl - trail - dup;
        uint64_t v = uint64_t(n.recnos[i]) | (uint64_t(dup) << w.recBits) |
                     (uint64_t(trail) << (w.recBits + w.dupBits));
        unsigned char* e = p + kLeafHeader + i * w.bytes;
        for (unsigned b = 0; b < w.bytes; ++b) e[b] = uint8_t(v >> (8 * b));
        // Key data is placed from the page end downward, in entry order, which is the order
        // decodeLeaf consumes it.
        dataEnd -= newLen;
        std::memcpy(p + dataEnd, k + dup, newLen);
    }
    // The free-byte field is the gap between the entry array and the key data, the same value
    // decode reports as freeActual.
    putLe16(p + 12, uint16_t(dataEnd - kLeafHeader - n.count() * w.bytes));
}

}  // namespace

void encodePage(const Node& n, unsigned char* p) {
    // The page is zeroed first, so unused areas are written as zeros.
    std::memset(p, 0, kPageSize);
    if (n.kind == NodeKind::Free) {
        // A free page carries only its next-free link, in the first four bytes, which is all that
        // loadFree reads back.
        putLe32(p, n.nextFree);
        return;
    }
    uint16_t attr = uint16_t((n.isLeaf() ? 2 : 0) | (n.root ? 1 : 0));
    putLe16(p, attr);
    putLe16(p + 2, uint16_t(n.count()));
    putLe32(p + 4, n.left);
    putLe32(p + 8, n.right);
    if (n.isLeaf()) {
        encodeLeaf(n, p);
        return;
    }
    for (size_t i = 0; i < n.count(); ++i) {
        unsigned char* e = p + kBranchHeader + i * (n.keyLen + 8u);
        std::memcpy(e, n.key(i), n.keyLen);
        putBe32(e + n.keyLen, n.recnos[i]);
        putBe32(e + n.keyLen + 4, n.children[i]);
    }
}

}  // namespace xbase::cdx
