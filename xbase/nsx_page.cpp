/*
 * Converts tag pages between the in-memory Page form and the kPageSize-byte layout on disk. A leaf
 * entry is a little-endian record number of recLen bytes, a size byte, a count of leading bytes
 * shared with the previous key, and the rest of the key, either literal or run-length coded with
 * trailing pad dropped. Entry 0 is coded against the page's prevKey and each later entry against
 * the key before it, so prevKey must be set before a leaf is sized, encoded or decoded. entrySize
 * and leafSize make the same choices as encodeEntry and encodeLeaf, so a leaf's size is known
 * without encoding it. Branch entries are fixed-size and uncompressed, and both decoders check
 * counts, sizes and pointers and return a message instead of reading past the page.
 */
#include "nsx_page.hpp"

namespace xbase::nsx {

namespace {

// Starts a run in a key's coded part: mark, count, byte. A single literal mark byte is written as
// mark and count 1 with no byte after, so the decoder can tell it from a run.
constexpr uint8_t kRleMark = 0xFF;
// Shorter runs cost no more written out.
constexpr uint32_t kMinRun = 4;

// Counts bytes equal to s[i] from i on, at least 1 and at most 255 so the count fits one byte; for
// "AAAAAB" at i 0 it returns 5.
uint32_t runLength(const uint8_t* s, uint32_t i, uint32_t n) {
    uint32_t j = i + 1;
    while (j < n && s[j] == s[i] && j - i < 255) ++j;
    return j - i;
}

// Short copies of at most one key; an inlined memcpy of a variable length
// becomes a string instruction that costs more than the copy itself.
inline void copyShort(uint8_t* d, const uint8_t* s, uint32_t n) {
    for (; n >= 8; n -= 8, d += 8, s += 8) std::memcpy(d, s, 8);
    for (; n > 0; --n) *d++ = *s++;
}

// The result goes into the entry's one-byte duplicate count, which fits because keys are at most
// kMaxKeyLen bytes.
uint32_t commonPrefix(const char* a, const char* b, uint16_t n) {
    uint32_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The run-length coding can only be shorter than the bytes themselves when
// some byte repeats at least kMinRun times.
bool hasLongRun(const uint8_t* s, uint32_t n) {
    // The loop tests exactly four bytes by hand, so it has to change with kMinRun.
    static_assert(kMinRun == 4);
    for (uint32_t i = 0; i + kMinRun <= n; ++i)
        if (s[i] == s[i + 1] && s[i] == s[i + 2] && s[i] == s[i + 3]) return true;
    return false;
}

}  // namespace

// Size of the run-length coding of s[0, n), or cap when that is not smaller.
uint32_t LeafCodec::rleSize(const uint8_t* s, uint32_t n, uint32_t cap) const {
    uint32_t size = 0;
    for (uint32_t i = 0; i < n;) {
        uint32_t run = runLength(s, i, n);
        // A mark byte is never written literally: alone it costs 2 bytes (mark, 1), in a longer
        // run 3; other bytes cost 3 as a run only from kMinRun on, else one byte each.
        if (s[i] == kRleMark)
            size += run == 1 ? 2 : 3;
        else
            size += run >= kMinRun ? 3 : run;
        if (size >= cap) return cap;
        i += run;
    }
    return size;
}

// Writes the run-length coding of s[0, n) to out if it is shorter than cap
// bytes; returns its size, or cap (with out partly written) when it is not.
uint32_t LeafCodec::rleEncode(const uint8_t* s, uint32_t n, uint32_t cap, uint8_t* out) const {
    uint32_t size = 0;
    for (uint32_t i = 0; i < n;) {
        uint32_t run = runLength(s, i, n);
        // The run form must stay below cap: decodeLeaf reads a body whose length plus the
        // duplicate count equals the key length as literal, so a coding of the same length would
        // be misread.
        if (s[i] == kRleMark || run >= kMinRun) {
            uint32_t len = s[i] == kRleMark && run == 1 ? 2 : 3;
            if (size + len >= cap) return cap;
            out[size] = kRleMark;
            out[size + 1] = uint8_t(run);
            if (len == 3) out[size + 2] = s[i];
            size += len;
        } else {
            if (size + run >= cap) return cap;
            for (uint32_t k = 0; k < run; ++k) out[size + k] = s[i];
            size += run;
        }
        i += run;
    }
    return size;
}

// For keyLen 10, pad space, recLen 2, prev "ABCDEFGHIJ" and cur "ABCX" plus six spaces: dup 3, end
// 4, raw 7; the spaces are dropped, rleSize codes "X" in 1 byte, and the entry takes 2 + 2 + 1 = 5
// bytes.
uint32_t LeafCodec::entrySize(const char* prev, const char* cur, uint8_t recLen) const {
    uint32_t dup = prev ? commonPrefix(prev, cur, m_keyLen) : 0;
    // A key equal to the previous one is stored as its record number and a size byte of recLen +
    // 1, with no key bytes.
    if (dup == m_keyLen) return recLen + 1u;
    const auto* u = reinterpret_cast<const uint8_t*>(cur);
    uint32_t end = m_keyLen;
    while (end > dup && u[end - 1] == m_pad) --end;
    uint32_t raw = m_keyLen - dup;
    // With no trailing pad and no run of kMinRun the run coding cannot be shorter, so the literal
    // size is taken without scanning.
    if (end == m_keyLen && !hasLongRun(u + dup, raw)) return recLen + 2u + raw;
    return recLen + 2u + rleSize(u + dup, end - dup, raw);
}

uint32_t LeafCodec::encodeEntry(const char* prev, const char* cur, uint32_t recno, uint8_t recLen,
                                uint8_t* out) const {
    // Bytes above recLen are dropped, so recLen has to cover the largest record number in the
    // leaf.
    for (uint8_t i = 0; i < recLen; ++i) out[i] = uint8_t(recno >> (8 * i));
    uint32_t dup = prev ? commonPrefix(prev, cur, m_keyLen) : 0;
    if (dup == m_keyLen) {
        out[recLen] = uint8_t(recLen + 1);
        return recLen + 1u;
    }
    out[recLen + 1] = uint8_t(dup);
    const auto* u = reinterpret_cast<const uint8_t*>(cur);
    uint32_t end = m_keyLen;
    while (end > dup && u[end - 1] == m_pad) --end;
    uint32_t raw = m_keyLen - dup;
    uint8_t* body = out + recLen + 2;
    // When rleEncode gives up it returns raw with body partly written; the literal copy below
    // overwrites it.
    uint32_t len =
        end == m_keyLen && !hasLongRun(u + dup, raw) ? raw : rleEncode(u + dup, end - dup, raw, body);
    if (len == raw) copyShort(body, u + dup, raw);
    uint32_t size = recLen + 2u + len;
    out[recLen] = uint8_t(size & 0xFF);  // 256 is stored as 0
    return size;
}

uint32_t LeafCodec::leafSize(const Page& p) const {
    uint32_t size = kLeafHead;
    // A different prevKey changes how entry 0 is coded and so the leaf's size.
    const char* prev = p.prevKey.empty() ? nullptr : p.prevKey.data();
    for (size_t i = 0; i < p.count(); ++i) {
        size += entrySize(prev, p.key(i), p.recLen);
        prev = p.key(i);
    }
    return size;
}

bool LeafCodec::encodeLeaf(const Page& p, uint8_t* buf) const {
    // An entry takes at most 256 bytes, so one past the page end still fits.
    uint8_t tmp[kPageSize + 260];
    const char* prev = p.prevKey.empty() ? nullptr : p.prevKey.data();
    uint32_t pos = kLeafHead;
    for (size_t i = 0; i < p.count(); ++i) {
        pos += encodeEntry(prev, p.key(i), p.recs[i], p.recLen, tmp + pos);
        // Entries are built in tmp and copied out only after all fit, so buf is untouched when
        // this returns false.
        if (pos > kPageSize) return false;
        prev = p.key(i);
    }
    // Header: byte 0 is 3 for a root leaf and 2 otherwise, byte 1 the record number length, then
    // the entry count and the offset where the entries end, both 16-bit little-endian.
    tmp[0] = p.root ? 3 : 2;
    tmp[1] = p.recLen;
    putLe16(tmp + 2, uint16_t(p.count()));
    putLe16(tmp + 4, uint16_t(pos));
    std::memcpy(buf, tmp, pos);
    std::memset(buf + pos, 0, kPageSize - pos);
    return true;
}

std::string LeafCodec::decodeLeaf(const uint8_t* buf, Page& p) const {
    p.leaf = true;
    p.root = buf[0] == 3;
    p.recLen = buf[1];
    if (p.recLen < 2 || p.recLen > 4) return "bad record number length " + std::to_string(p.recLen);
    size_t count = getLe16(buf + 2);
    uint32_t used = getLe16(buf + 4);
    if (used < kLeafHead || used > kPageSize)
        return "used-area offset " + std::to_string(used) + " out of range";
    p.recs.resize(count);
    // Keys start filled with pad, so trailing pad the encoder dropped needs no writing back.
    p.keys.assign(count * m_keyLen, char(m_pad));
    const uint8_t* prev = p.prevKey.empty() ? nullptr : reinterpret_cast<const uint8_t*>(p.prevKey.data());
    uint32_t pos = kLeafHead;
    for (size_t i = 0; i < count; ++i) {
        if (pos + p.recLen + 1 > used) return "entry " + std::to_string(i) + " runs past the used area";
        uint32_t rec = 0;
        for (uint8_t b = 0; b < p.recLen; ++b) rec |= uint32_t(buf[pos + b]) << (8 * b);
        p.recs[i] = rec;
        uint32_t size = buf[pos + p.recLen] == 0 ? 256 : buf[pos + p.recLen];
        auto* out = reinterpret_cast<uint8_t*>(p.keys.data() + i * m_keyLen);
        if (pos + size > used) return "entry " + std::to_string(i) + " runs past the used area";
        // Size recLen + 1 repeats the whole previous key, so a previous key from prevKey or the
        // entry before must exist.
        if (size == p.recLen + 1u) {
            if (!prev) return "entry " + std::to_string(i) + " repeats a key that does not exist";
            copyShort(out, prev, m_keyLen);
        } else {
            if (size < p.recLen + 2u) return "entry " + std::to_string(i) + " has a bad size";
            uint32_t dup = buf[pos + p.recLen + 1];
            uint32_t m = size - p.recLen - 2u;
            if (dup > m_keyLen || (dup > 0 && !prev))
                return "entry " + std::to_string(i) + " has a bad duplicate count";
            // With dup 0 and no previous key this copies nothing.
            copyShort(out, prev, dup);
            const uint8_t* src = buf + pos + p.recLen + 2;
            // A body that fills the rest of the key exactly is literal; anything shorter is
            // run-length coded with pad after it.
            if (m + dup == m_keyLen) {
                copyShort(out + dup, src, m);
            } else {
                uint32_t o = dup;
                for (uint32_t k = 0; k < m;) {
                    if (src[k] != kRleMark) {
                        if (o >= m_keyLen) return "entry " + std::to_string(i) + " is longer than the key";
                        out[o++] = src[k++];
                        continue;
                    }
                    if (k + 1 >= m) return "entry " + std::to_string(i) + " has a cut run";
                    uint32_t n = src[k + 1];
                    uint8_t c = kRleMark;
                    // Count 1 after a mark stands for one literal mark byte with nothing after it;
                    // any other count is followed by the byte to repeat.
                    if (n == 1)
                        k += 2;
                    else if (k + 2 >= m)
                        return "entry " + std::to_string(i) + " has a cut run";
                    else
                        c = src[k + 2], k += 3;
                    if (o + n > m_keyLen) return "entry " + std::to_string(i) + " is longer than the key";
                    std::memset(out + o, c, n);
                    o += n;
                }
            }
        }
        // The decoded key, not its coding, is what the next entry's duplicate count refers to.
        prev = out;
        pos += size;
    }
    // Entries must end exactly at the recorded offset, else the page counts as damaged.
    if (pos != used)
        return "used-area offset " + std::to_string(used) + " but entries end at " + std::to_string(pos);
    p.used = used;
    return {};
}

// Each branch entry is 8 bytes of child pointer and record number plus the full key; keyLen 10
// gives (1024 - 8) / 18 = 56 keys.
uint32_t branchCapacity(uint16_t keyLen) { return (kPageSize - kBranchHead) / (keyLen + 8u); }

// Header: byte 0 is 1 for a root and 0 otherwise, byte 1 is always 4, then the key count and the
// lower page pointer; the page is zeroed past the entries.
void encodeBranch(const Page& p, uint8_t* buf) {
    std::memset(buf, 0, kPageSize);
    buf[0] = p.root ? 1 : 0;
    buf[1] = 4;
    putLe16(buf + 2, uint16_t(p.count()));
    putLe32(buf + 4, p.lower);
    uint8_t* e = buf + kBranchHead;
    for (size_t i = 0; i < p.count(); ++i, e += p.keyLen + 8u) {
        putLe32(e, p.childs[i]);
        putLe32(e + 4, p.recs[i]);
        std::memcpy(e + 8, p.key(i), p.keyLen);
    }
}

// p.keyLen must be set before the call, since it fixes the entry size. A pointer is accepted only
// when nonzero, a multiple of kPageSize and below fileSize.
std::string decodeBranch(const uint8_t* buf, Page& p, uint32_t fileSize) {
    p.leaf = false;
    p.root = buf[0] == 1;
    size_t count = getLe16(buf + 2);
    if (count > branchCapacity(p.keyLen)) return "key count " + std::to_string(count) + " too large";
    auto badPointer = [fileSize](uint32_t ptr) {
        return ptr == 0 || ptr % kPageSize != 0 || ptr >= fileSize;
    };
    p.lower = getLe32(buf + 4);
    if (badPointer(p.lower)) return "lower page pointer " + std::to_string(p.lower) + " out of range";
    p.recs.resize(count);
    p.childs.resize(count);
    p.keys.resize(count * p.keyLen);
    const uint8_t* e = buf + kBranchHead;
    for (size_t i = 0; i < count; ++i, e += p.keyLen + 8u) {
        p.childs[i] = getLe32(e);
        if (badPointer(p.childs[i])) return "child pointer " + std::to_string(p.childs[i]) + " out of range";
        p.recs[i] = getLe32(e + 4);
        std::memcpy(p.keys.data() + i * p.keyLen, e + 8, p.keyLen);
    }
    return {};
}

}  // namespace xbase::nsx
