// NSX tag B-tree: descents, stepping, insert and remove. Keys live in
// branches too, so walking needs the path of pages above the current entry.

#include <algorithm>

#include "nsx_bag.hpp"

namespace xbase::nsx {

// Pages are loaded through the bag along with the tag and the key that comes just before the
// page's first entry in tag order. Every descent below passes this predecessor down so that each
// page can be read.
std::shared_ptr<Page> NsxTag::page(uint32_t offset, const char* prevKey) {
    return m_bag.loadPage(offset, *this, prevKey);
}

// Finds the predecessor key of the subtree entered at path[depth] by walking up from the step
// above it. The nearest ancestor that went down a keyed slot (pos >= 0) supplies its key at pos.
// Steps with pos -1 took the lower child, which shares its parent's predecessor, so they are
// skipped. Null means every step above went down the leftmost side, so the subtree starts the tag.
const char* NsxTag::prevKeyAt(const Path& path, size_t depth) const {
    for (size_t d = std::min(depth, path.size()); d-- > 0;) {
        const Step& s = path[d];
        if (s.pos >= 0) return s.page->key(size_t(s.pos));
    }
    return nullptr;
}

// For slot j >= 0 of the branch at path[depth], the child's predecessor is branch key j. For the
// lower child (-1) it is the branch's own predecessor.
const char* NsxTag::childPrev(const Path& path, size_t depth, int slot) const {
    return slot >= 0 ? path[depth].page->key(size_t(slot)) : prevKeyAt(path, depth);
}

// Rebuilds path from the root for (key, recno). Each page is binary-searched for the first entry
// not below the target (upper false) or the first entry above it (upper true). In a leaf, that
// index becomes the step's pos and may equal count; then the next entry, if any, is a branch key
// above. In a branch, the child taken is slot lo - 1, right of the last smaller key, or -1 for the
// lower child. An equal branch key therefore sends a lower-bound search into the child on its
// left.
void NsxTag::descend(Path& path, std::string_view key, uint32_t recno, bool upper) {
    path.clear();
    uint32_t offset = m_root;
    const char* prev = nullptr;
    for (;;) {
        // Bounds the walk, so a cycle of child pointers or an overly deep tree is handed to
        // corrupt() instead of looping.
        if (path.size() > kMaxDepth) m_bag.corrupt(offset, "tag " + m_info.name + ": tree too deep (loop?)");
        auto p = page(offset, prev);
        size_t lo = 0, hi = p->count();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            int c = compareEntry(p->key(mid), p->recs[mid], key, recno, m_info.keyLength);
            if (upper ? c <= 0 : c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (p->leaf) {
            path.push_back({std::move(p), int(lo)});
            return;
        }
        int slot = int(lo) - 1;
        // Only a keyed slot changes the predecessor; the lower child keeps the prev that came from
        // above.
        if (slot >= 0) prev = p->key(size_t(slot));
        offset = p->child(slot);
        path.push_back({std::move(p), slot});
    }
}

// Extends path from the page at offset down to its leftmost leaf (right false, always the lower
// child) or its rightmost leaf (right true, always the last child). The leaf step points at its
// first or last entry. The result is false only when that leaf is empty, and the caller then
// climbs on from it.
bool NsxTag::descendFrom(Path& path, uint32_t offset, const char* prev, bool right) {
    for (;;) {
        if (path.size() > kMaxDepth) m_bag.corrupt(offset, "tag " + m_info.name + ": tree too deep (loop?)");
        auto p = page(offset, prev);
        int n = int(p->count());
        if (p->leaf) {
            path.push_back({std::move(p), right ? n - 1 : 0});
            return n > 0;
        }
        int slot = right ? n - 1 : -1;
        if (slot >= 0) prev = p->key(size_t(slot));
        offset = p->child(slot);
        path.push_back({std::move(p), slot});
    }
}

// Pops the finished leaf and climbs to the first ancestor that has a key right of the slot it
// descended through. Because pos records that slot, key pos + 1 is the next entry in order and
// becomes current. Returns false, with path empty, at the end of the tag.
bool NsxTag::climbNext(Path& path) {
    path.pop_back();
    while (!path.empty()) {
        Step& s = path.back();
        if (s.pos + 1 < int(s.page->count())) {
            ++s.pos;  // now at that branch key
            return true;
        }
        path.pop_back();
    }
    return false;
}

bool NsxTag::climbPrev(Path& path) {
    path.pop_back();
    while (!path.empty()) {
        // A branch step at slot j >= 0 sits right of key j, so key j, already at pos, is the
        // previous entry and nothing needs to change. Slot -1 means the lower child, and nothing
        // on that page lies left of it.
        if (path.back().pos >= 0) return true;  // the key left of the slot we came from
        path.pop_back();
    }
    return false;
}

// Moves path to the next entry in (key, recno) order; path must be on an entry. A branch step's
// current entry is its key pos, and the next one is the leftmost entry under child pos.
bool NsxTag::stepNext(Path& path) {
    Step& top = path.back();
    if (top.page->leaf) {
        if (top.pos + 1 < int(top.page->count())) {
            ++top.pos;
            return true;
        }
        return climbNext(path);
    }
    // From branch key j into the leftmost leaf of child j.
    const char* prev = top.page->key(size_t(top.pos));
    // An empty leftmost leaf returns false. climbNext then pops it and finds the first key right
    // of the slots just taken.
    if (descendFrom(path, top.page->child(top.pos), prev, false)) return true;
    return climbNext(path);
}

// Mirror of stepNext. For branch key j, the previous entry is in the rightmost leaf of slot j - 1.
// pos is lowered first, so a later climbPrev from that subtree stops at key j - 1, or climbs
// further when j was 0 and the slot is the lower child.
bool NsxTag::stepPrev(Path& path) {
    Step& top = path.back();
    if (top.page->leaf) {
        if (top.pos > 0) {
            --top.pos;
            return true;
        }
        return climbPrev(path);
    }
    // From branch key j into the rightmost leaf of the slot before it.
    --top.pos;
    const char* prev = childPrev(path, path.size() - 1, top.pos);
    if (descendFrom(path, top.page->child(top.pos), prev, true)) return true;
    return climbPrev(path);
}

// Branch keys are entries too, so each page adds its own count before its lower child and every
// keyed child. Each child is loaded with its proper predecessor.
uint64_t NsxTag::countFrom(uint32_t offset, const char* prev, size_t depth) {
    if (depth > kMaxDepth) m_bag.corrupt(offset, "tag " + m_info.name + ": tree too deep (loop?)");
    auto p = page(offset, prev);
    uint64_t n = p->count();
    if (p->leaf) return n;
    n += countFrom(p->lower, prev, depth + 1);
    for (size_t i = 0; i < p->count(); ++i) n += countFrom(p->childs[i], p->key(i), depth + 1);
    return n;
}

uint64_t NsxTag::count() { return countFrom(m_root, nullptr, 0); }

void NsxTag::touch(Page& p) { m_bag.markDirty(p); }

// A new root changes the offset kept in the tag header, so the header is flagged for rewriting and
// the bag is told of the change.
void NsxTag::relocateRoot(uint32_t offset) {
    m_root = offset;
    m_headerDirty = true;
    m_bag.changed();
}

// ---- insert ----

namespace {

// Keys sit back to back, keyLen bytes each, parallel to recs. The page's record-number width grows
// to fit recno and never shrinks here.
void insertEntry(Page& p, size_t at, const char* key, uint32_t recno) {
    p.reserveOne();
    p.keys.insert(at * p.keyLen, key, p.keyLen);
    p.recs.insert(p.recs.begin() + long(at), recno);
    p.recLen = std::max(p.recLen, recLenFor(recno));
}

}  // namespace

// Runs a lower-bound descent. When the leaf position is past its last entry, the candidate is the
// branch key above, reached with climbNext. Returns true only for an equal key and record number,
// with path left on that entry.
bool NsxTag::findExact(Path& path, std::string_view key, uint32_t recno) {
    descend(path, key, recno, false);
    Step& top = path.back();
    if (top.pos >= int(top.page->count()) && !climbNext(path)) return false;
    const Step& s = path.back();
    return compareEntry(s.page->key(size_t(s.pos)), s.page->recs[size_t(s.pos)], key, recno,
                        m_info.keyLength) == 0;
}

namespace {

// The entry a fresh descent stopped before: in the leaf, or the next
// branch key above it. Null at the end of the tag.
const char* entryAfter(const Path& path, uint32_t& recno) {
    const Step& top = path.back();
    if (top.pos < int(top.page->count())) {
        recno = top.page->recs[size_t(top.pos)];
        return top.page->key(size_t(top.pos));
    }
    // Scans ancestors from the leaf's parent upward, without changing path, for the first key
    // right of the slot taken, as climbNext would.
    for (size_t d = path.size() - 1; d-- > 0;) {
        const Step& s = path[d];
        if (s.pos + 1 < int(s.page->count())) {
            recno = s.page->recs[size_t(s.pos + 1)];
            return s.page->key(size_t(s.pos + 1));
        }
    }
    return nullptr;
}

}  // namespace

bool NsxTag::insert(std::string_view key, uint32_t recno) {
    m_bag.requireWritable();
    if (key.size() != m_info.keyLength)
        fail(ErrorCode::InvalidKey,
             m_bag.path() + ": tag " + m_info.name + ": key of " + std::to_string(key.size()) + " bytes");
    Path path;
    uint32_t rec = 0;
    if (m_info.unique) {
        // With record number 0, the lower-bound descent stops before the first entry of this key,
        // if there is one. So any entry with the same key blocks a unique tag.
        descend(path, key, 0, false);
        const char* k = entryAfter(path, rec);
        if (k && std::memcmp(k, key.data(), key.size()) == 0) return false;
    }
    descend(path, key, recno, false);
    const char* k = entryAfter(path, rec);
    // An identical (key, recno) pair is refused with false rather than stored twice.
    if (k && rec == recno && std::memcmp(k, key.data(), key.size()) == 0) return false;
    // The new entry always goes into the leaf at the descent's position, even when the entry after
    // it is a branch key above.
    leafInsert(path, size_t(path.back().pos), key.data(), recno);
    return true;
}

void NsxTag::leafInsert(Path& path, size_t at, const char* key, uint32_t recno) {
    Page& leaf = *path.back().page;
    size_t n = leaf.count();
    // The new entry's predecessor is the key before it in the leaf, or the leaf's stored prevKey
    // at position 0. An empty prevKey means the leaf starts the tag.
    const char* prev = at > 0 ? leaf.key(at - 1) : (leaf.prevKey.empty() ? nullptr : leaf.prevKey.data());
    uint8_t recLen = std::max(leaf.recLen, recLenFor(recno));
    // The size is kept up to date entry by entry: only the new entry and its
    // successor change their coding.
    uint32_t used = leaf.used + uint32_t(recLen - leaf.recLen) * uint32_t(n);
    used += m_codec.entrySize(prev, key, recLen);
    if (at < n) {
        used -= m_codec.entrySize(prev, leaf.key(at), recLen);
        used += m_codec.entrySize(key, leaf.key(at), recLen);
    }
    insertEntry(leaf, at, key, recno);
    leaf.used = used;
    touch(leaf);
    // Passing whether the entry went at the end lets the split favour sequential inserts.
    if (used > kPageSize) splitLeaf(path, at == n);
}

void NsxTag::splitLeaf(Path& path, bool appending) {
    auto leafPtr = path.back().page;
    Page& leaf = *leafPtr;
    size_t n = leaf.count();
    std::vector<uint32_t> sizes(n);
    uint32_t total = kLeafHead;
    const char* prev = leaf.prevKey.empty() ? nullptr : leaf.prevKey.data();
    for (size_t i = 0; i < n; ++i) {
        // Each size is taken against the entry's predecessor in the leaf. Sizes from m + 1 onward
        // stay valid in the right page, because its prevKey becomes key m.
        sizes[i] = m_codec.entrySize(prev, leaf.key(i), leaf.recLen);
        total += sizes[i];
        prev = leaf.key(i);
    }
    // The entry at m moves up; left keeps [0, m), right gets (m, n).
    size_t m = n / 2;
    // For appends, the left page keeps all but the last two entries, one entry moves up, and the
    // right page starts with one. For example, n = 7 gives m = 5: left keeps [0,5), key 5 goes up,
    // right holds entry 6. Otherwise m is the first entry at which the running size passes half
    // the total.
    if (appending && n >= 3) {
        m = n - 2;
    } else {
        uint32_t acc = kLeafHead;
        for (size_t i = 0; i < n; ++i) {
            if (acc + sizes[i] > total / 2) {
                m = i;
                break;
            }
            acc += sizes[i];
        }
    }
    // Both halves keep at least one entry. m is then shifted until each side fits the page size,
    // and a leaf that no shift can fit is handed to corrupt().
    m = std::clamp<size_t>(m, 1, n - 2);
    auto sum = [&](size_t a, size_t b) {
        uint32_t s = kLeafHead;
        for (size_t i = a; i < b; ++i) s += sizes[i];
        return s;
    };
    while (m > 1 && sum(0, m) > kPageSize) --m;
    while (m + 2 < n && sum(m + 1, n) > kPageSize) ++m;
    if (sum(0, m) > kPageSize || sum(m + 1, n) > kPageSize)
        m_bag.corrupt(leaf.offset, "leaf cannot be split (internal error)");

    auto right = m_bag.newPage(*this, true);
    right->recLen = leaf.recLen;
    right->prevKey.assign(leaf.key(m), m_info.keyLength);
    right->keys.assign(leaf.keys, (m + 1) * m_info.keyLength);
    right->recs.assign(leaf.recs.begin() + long(m + 1), leaf.recs.end());
    right->used = sum(m + 1, n);
    // The moved-up key is copied before the left keys are cut.
    std::string upKey = right->prevKey;
    uint32_t upRec = leaf.recs[m];
    leaf.keys.resize(m * m_info.keyLength);
    leaf.recs.resize(m);
    leaf.used = sum(0, m);
    leaf.keys.shrink_to_fit();
    leaf.recs.shrink_to_fit();
    touch(leaf);
    touch(*right);
    // A one-step path means the leaf was the root, so a new root branch is made above it.
    // Otherwise the key goes into the parent right after the slot the descent took.
    if (path.size() == 1) {
        newRoot(leafPtr, upKey.data(), upRec, right->offset);
    } else {
        branchInsert(path, path.size() - 2, upKey.data(), upRec, right->offset);
    }
}

// Inserts the key right after the slot the descent took through this branch (pos + 1, so 0 for the
// lower child), with the new right page as its child. Branches split by entry count above
// m_branchCap, not by bytes.
void NsxTag::branchInsert(Path& path, size_t depth, const char* key, uint32_t recno, uint32_t right) {
    Page& b = *path[depth].page;
    size_t at = size_t(path[depth].pos + 1);
    b.reserveOne();
    b.keys.insert(at * b.keyLen, key, b.keyLen);
    b.recs.insert(b.recs.begin() + long(at), recno);
    b.childs.insert(b.childs.begin() + long(at), right);
    touch(b);
    if (b.count() > m_branchCap) splitBranch(path, depth, at + 1 == b.count());
}

void NsxTag::splitBranch(Path& path, size_t depth, bool appending) {
    auto leftPtr = path[depth].page;
    Page& b = *leftPtr;
    size_t c = b.count();
    // Key m moves up, and its child becomes the right page's lower child, so the right page holds
    // keys m + 1 onward. With c = 5 and appending, m = 3: left keeps keys 0-2 and their children,
    // key 3 goes up, and right has key 4 with old child 3 as its lower child.
    size_t m = appending ? c - 2 : c / 2;
    auto right = m_bag.newPage(*this, false);
    right->lower = b.childs[m];
    right->keys.assign(b.keys, (m + 1) * b.keyLen);
    right->recs.assign(b.recs.begin() + long(m + 1), b.recs.end());
    right->childs.assign(b.childs.begin() + long(m + 1), b.childs.end());
    std::string upKey(b.key(m), b.keyLen);
    uint32_t upRec = b.recs[m];
    b.keys.resize(m * b.keyLen);
    b.recs.resize(m);
    b.childs.resize(m);
    b.keys.shrink_to_fit();
    b.recs.shrink_to_fit();
    b.childs.shrink_to_fit();
    touch(b);
    touch(*right);
    // The split may climb branch by branch up to the root, where a new root is made.
    if (depth == 0)
        newRoot(leftPtr, upKey.data(), upRec, right->offset);
    else
        branchInsert(path, depth - 1, upKey.data(), upRec, right->offset);
}

// Builds a one-key branch whose lower child is the old root and whose single keyed child is the
// new right page. The old root loses its root mark, and the tag header is pointed at the new page.
void NsxTag::newRoot(const std::shared_ptr<Page>& left, const char* key, uint32_t recno, uint32_t right) {
    auto root = m_bag.newPage(*this, false);
    root->root = true;
    root->lower = left->offset;
    root->keys.assign(key, m_info.keyLength);
    root->recs.assign(1, recno);
    root->childs.assign(1, right);
    left->root = false;
    touch(*left);
    touch(*root);
    relocateRoot(root->offset);
}

}  // namespace xbase::nsx
