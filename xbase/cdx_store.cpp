/*
 * Caches one CDX file's decoded pages in memory under a byte budget, keyed by page offset in an
 * open-addressing PageMap. Pages come in through load or loadFree, are marked changed with touch,
 * and are written back by flushPages or by trim when it evicts them under a clock policy. m_bytes
 * holds the memoryUse each cached node had when inserted or last touched. Released pages form a
 * free list linked through their first four bytes, which allocPage takes from before it grows the
 * file at m_end.
 */
#include "cdx_store.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "error.hpp"

namespace xbase::cdx {

Store::Store(std::unique_ptr<File> file, size_t budgetBytes)
    : m_file(std::move(file)), m_budget(budgetBytes) {
    // m_end starts at the file size rounded up to whole pages.
    resetEnd();
}

// Linear probing where key 0 marks an empty slot; offset 0 never names a page because pageInRange
// requires at least 512. The table grows before it would become more than half full.
void PageMap::insert(uint32_t key, Node* n) {
    if ((m_count + 1) * 2 > m_keys.size()) grow();
    size_t i = home(key);
    while (m_keys[i] != 0) i = (i + 1) & mask();
    m_keys[i] = key;
    m_vals[i] = n;
    ++m_count;
}

// Returns the removed node, or nullptr when the key is absent.
Node* PageMap::erase(uint32_t key) {
    size_t i = home(key);
    while (m_keys[i] != key) {
        if (m_keys[i] == 0) return nullptr;
        i = (i + 1) & mask();
    }
    Node* out = m_vals[i];
    // Backward-shift deletion keeps probe chains intact without tombstones.
    for (size_t j = (i + 1) & mask(); m_keys[j] != 0; j = (j + 1) & mask()) {
        size_t k = home(m_keys[j]);
        // An entry at j whose home is k may fill the hole at i only if i lies cyclically in [k,
        // j). For example, in 8 slots with a hole at 2, an entry at 4 homed at 2 moves, while an
        // entry at 3 homed at 3 stays.
        bool movable = (j > i) ? (k <= i || k > j) : (k <= i && k > j);
        if (movable) {
            m_keys[i] = m_keys[j];
            m_vals[i] = m_vals[j];
            i = j;
        }
    }
    m_keys[i] = 0;
    m_vals[i] = nullptr;
    --m_count;
    return out;
}

// Doubles the table and reinserts every live entry at its new home.
void PageMap::grow() {
    std::vector<uint32_t> keys(m_keys.size() * 2, 0);
    std::vector<Node*> vals(m_keys.size() * 2, nullptr);
    keys.swap(m_keys);
    vals.swap(m_vals);
    m_count = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]) insert(keys[i], vals[i]);
}

// The map owns its nodes through raw pointers, so clearing deletes them.
void PageMap::clear() {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        delete m_vals[i];
        m_vals[i] = nullptr;
        m_keys[i] = 0;
    }
    m_count = 0;
}

Store::~Store() = default;

// Reuses one of up to 64 spare nodes. Its buffers are released rather than cleared, because spare
// capacity would count against the budget. Callers set offset and kind.
std::unique_ptr<Node> Store::newNode() {
    if (m_spare.empty()) return std::make_unique<Node>();
    std::unique_ptr<Node> n = std::move(m_spare.back());
    m_spare.pop_back();
    // Spare capacity would be charged to the cache budget, so buffers go.
    n->keys = {};
    n->recnos = {};
    n->children = {};
    n->dirty = n->root = false;
    n->left = n->right = kNone;
    n->nextFree = n->dataBytes = n->maxRecno = n->freeField = n->freeActual = 0;
    n->referenced = false;
    n->charged = 0;
    return n;
}

void Store::corrupt(uint64_t offset, const std::string& why) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(offset));
    fail(ErrorCode::Corrupt, m_file->path() + ": index page " + buf + ": " + why);
}

// A page is in range when it is aligned, is not the header page at 0, and ends within m_end. With
// m_end 2048, offset 1536 passes and 2048 fails.
bool Store::pageInRange(uint64_t offset) const {
    return offset % kPageSize == 0 && offset >= kPageSize && offset + kPageSize <= m_end;
}

void Store::checkPage(uint64_t offset, const char* what) const {
    if (!pageInRange(offset)) corrupt(offset, std::string(what) + " points outside the file");
}

void Store::resetEnd() {
    uint64_t size = m_file->size();
    // For example, a size of 1030 gives an end of 1536.
    m_end = (size + kPageSize - 1) / kPageSize * kPageSize;
}

Node* Store::find(uint32_t offset) { return m_nodes.find(offset); }

// Removal in constant time: the last node takes the removed slot. trim relies on this order.
void Store::ringRemove(Node* n) {
    Node* last = m_ring.back();
    m_ring[n->ringIdx] = last;
    last->ringIdx = n->ringIdx;
    m_ring.pop_back();
}

void Store::ringAdd(Node* n) {
    n->ringIdx = uint32_t(m_ring.size());
    n->referenced = true;
    m_ring.push_back(n);
}

// Every cached node is charged to the budget, listed if dirty, and enters the ring marked
// referenced.
void Store::insert(std::unique_ptr<Node> n) {
    Node* raw = n.get();
    raw->charged = raw->memoryUse();
    m_bytes += raw->charged;
    if (raw->dirty) {
        ++m_dirtyCount;
        m_dirtyList.push_back(raw->offset);
    }
    m_nodes.insert(raw->offset, n.release());
    ringAdd(raw);
}

// Drops a page from the cache without writing it, so any unsaved change is lost. Its offset may
// stay in m_dirtyList; later passes skip it through find.
void Store::forget(uint32_t offset) {
    std::unique_ptr<Node> n(m_nodes.erase(offset));
    if (!n) return;
    ringRemove(n.get());
    m_bytes -= n->charged;
    if (n->dirty) --m_dirtyCount;
    if (m_spare.size() < 64) m_spare.push_back(std::move(n));
}

Node* Store::load(uint32_t offset, uint16_t keyLen, char pad) {
    if (Node* n = find(offset)) {
        // A cached free page, or one decoded with another key length, means two structures reach
        // the same page.
        if (n->kind == NodeKind::Free || n->keyLen != keyLen) corrupt(offset, "page is used twice");
        n->referenced = true;
        return n;
    }
    checkPage(offset, "a page pointer");
    unsigned char page[kPageSize];
    if (m_file->readAt(offset, page, kPageSize) != kPageSize) corrupt(offset, "the file is truncated");
    auto n = newNode();
    n->offset = offset;
    n->keyLen = keyLen;
    n->pad = pad;
    std::string why;
    if (!decodePage(page, *n, why)) corrupt(offset, why);
    Node* raw = n.get();
    insert(std::move(n));
    return raw;
}

Node* Store::loadFree(uint32_t offset) {
    if (Node* n = find(offset)) {
        if (n->kind != NodeKind::Free) corrupt(offset, "the free list points at a page in use");
        return n;
    }
    checkPage(offset, "the free list");
    unsigned char next[4];
    if (m_file->readAt(offset, next, 4) != 4) corrupt(offset, "the file is truncated");
    auto n = newNode();
    n->offset = offset;
    n->kind = NodeKind::Free;
    n->nextFree = getLe32(next);
    Node* raw = n.get();
    insert(std::move(n));
    return raw;
}

// A head of 0 or kNone means the free list is empty. The next link is checked before it becomes
// the head, and the cached free node is dropped because its new owner overwrites the page.
uint32_t Store::allocPage() {
    if (m_freeHead != 0 && m_freeHead != kNone) {
        uint32_t offset = m_freeHead;
        uint32_t next = loadFree(offset)->nextFree;
        if (next != 0 && next != kNone && !pageInRange(next)) corrupt(offset, "bad free-list link");
        m_freeHead = next == kNone ? 0 : next;
        forget(offset);
        return offset;
    }
    // Growth stops once the new page would reach past 0xFFFFFE00, so every page offset and page
    // end fits in 32 bits.
    if (m_end + kPageSize > 0xFFFFFE00u) fail(ErrorCode::Io, path() + ": index file would exceed 4 GiB");
    uint32_t offset = uint32_t(m_end);
    m_end += kPageSize;
    return offset;
}

// Walks the free list, loading each free page into the cache, and fails on a repeated offset.
std::vector<uint32_t> Store::freeChain() {
    std::vector<uint32_t> chain;
    std::unordered_set<uint32_t> seen;
    uint32_t at = m_freeHead;
    while (at != 0 && at != kNone) {
        if (!seen.insert(at).second) corrupt(at, "the free list has a cycle");
        chain.push_back(at);
        at = loadFree(at)->nextFree;
    }
    return chain;
}

// A header takes two adjacent pages (1024 bytes). The function looks for a free page p whose
// successor p + 512 is also free, unlinks both and returns p; otherwise it extends the file. For
// example, the chain [3072, 1024, 1536] loses 1024 and then 1536, leaving 3072 linked to 0.
uint32_t Store::allocHeader() {
    std::vector<uint32_t> chain = freeChain();
    std::unordered_set<uint32_t> set(chain.begin(), chain.end());
    for (uint32_t p : chain) {
        if (!set.count(p + kPageSize)) continue;
        // Unlink both pages of the pair from the chain.
        for (uint32_t victim : {p, p + kPageSize}) {
            auto it = std::find(chain.begin(), chain.end(), victim);
            size_t i = size_t(it - chain.begin());
            uint32_t next = i + 1 < chain.size() ? chain[i + 1] : 0;
            if (i == 0) {
                m_freeHead = next;
            } else {
                Node* prev = loadFree(chain[i - 1]);
                prev->nextFree = next;
                // The predecessor's new link must reach the file, so the page is marked dirty.
                touch(prev);
            }
            chain.erase(it);
            forget(victim);
        }
        return p;
    }
    uint32_t offset = uint32_t(m_end);
    m_end += kHeaderSize;
    return offset;
}

// Pushes the page onto the head of the free list. Its buffers are dropped and it is marked dirty,
// so encodePage later writes the link into the page.
void Store::release(uint32_t offset) {
    Node* n = find(offset);
    if (!n) {
        auto fresh = newNode();
        fresh->offset = offset;
        n = fresh.get();
        insert(std::move(fresh));
    }
    n->kind = NodeKind::Free;
    n->keys = {};
    n->recnos = {};
    n->children = {};
    n->nextFree = m_freeHead;
    m_freeHead = offset;
    touch(n);
}

void Store::releaseHeader(uint32_t offset) {
    // Releasing the second page first leaves the head at offset, linked to offset + 512, an
    // adjacent pair that allocHeader can find again.
    release(offset + kPageSize);
    release(offset);
}

Node* Store::create(NodeKind kind, uint16_t keyLen, char pad) {
    auto n = newNode();
    n->offset = allocPage();
    n->kind = kind;
    n->keyLen = keyLen;
    n->pad = pad;
    n->dirty = true;
    Node* raw = n.get();
    insert(std::move(n));
    return raw;
}

void Store::touch(Node* n) {
    if (!n->dirty) {
        n->dirty = true;
        ++m_dirtyCount;
        m_dirtyList.push_back(n->offset);
        // The list can hold repeats and stale offsets. It is compacted once it exceeds twice the
        // dirty count plus 4096.
        if (m_dirtyList.size() > 2 * m_dirtyCount + 4096) compactDirtyList();
    }
    // Capacity counts against the budget: keep the slack of a changed page small.
    if (n->keys.capacity() > n->keys.size() + 12u * n->keyLen) n->keys.shrink_to_fit();
    if (n->recnos.capacity() > n->recnos.size() + 12) n->recnos.shrink_to_fit();
    if (n->children.capacity() > n->children.size() + 12) n->children.shrink_to_fit();
    // The page is charged again at its current size, so m_bytes follows both growth and shrinking.
    size_t use = n->memoryUse();
    m_bytes += use - n->charged;
    n->charged = use;
}

// Evicted pages leave stale offsets behind; keep the list near the dirty count.
void Store::compactDirtyList() {
    // Keeps only offsets that are still cached and dirty, sorted and without repeats.
    std::vector<uint32_t> keep;
    for (uint32_t off : m_dirtyList) {
        Node* n = find(off);
        if (n && n->dirty) keep.push_back(off);
    }
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    m_dirtyList.swap(keep);
}

void Store::writeNode(Node* n) {
    unsigned char page[kPageSize];
    encodePage(*n, page);
    m_file->writeAt(n->offset, page, kPageSize);
    n->dirty = false;
    --m_dirtyCount;
}

void Store::writeDirect(uint32_t offset, const unsigned char* pages, size_t count) {
    // Cached copies are dropped first, so an older version cannot be written back over these bytes
    // later.
    for (size_t i = 0; i < count; ++i) forget(uint32_t(offset + i * kPageSize));
    m_file->writeAt(offset, pages, count * kPageSize);
}

// Writes every dirty cached page in offset order, sending runs of adjacent pages in one write of
// at most 256 pages. The pages stay cached.
void Store::flushPages() {
    std::vector<Node*> dirty;
    std::sort(m_dirtyList.begin(), m_dirtyList.end());
    m_dirtyList.erase(std::unique(m_dirtyList.begin(), m_dirtyList.end()), m_dirtyList.end());
    for (uint32_t off : m_dirtyList) {
        Node* n = find(off);
        if (n && n->dirty) dirty.push_back(n);
    }
    m_dirtyList.clear();
    std::sort(dirty.begin(), dirty.end(), [](Node* a, Node* b) { return a->offset < b->offset; });
    // Runs of adjacent pages go out in one write.
    std::vector<unsigned char> buf;
    size_t i = 0;
    while (i < dirty.size()) {
        size_t j = i;
        buf.clear();
        while (j < dirty.size() && dirty[j]->offset == dirty[i]->offset + (j - i) * kPageSize &&
               j - i < 256) {
            buf.resize(buf.size() + kPageSize);
            encodePage(*dirty[j], buf.data() + buf.size() - kPageSize);
            dirty[j]->dirty = false;
            --m_dirtyCount;
            ++j;
        }
        m_file->writeAt(dirty[i]->offset, buf.data(), buf.size());
        i = j;
    }
}

// Second-chance eviction: a referenced node loses its flag and is skipped, and an unreferenced one
// is written if dirty, then dropped. The hand does not advance after a drop because another node
// fills that slot. The loop ends once within budget or when the ring is empty.
void Store::trim() {
    while (m_bytes > m_budget && !m_ring.empty()) {
        if (m_hand >= m_ring.size()) m_hand = 0;
        Node* n = m_ring[m_hand];
        if (n->referenced) {
            n->referenced = false;
            ++m_hand;
            continue;
        }
        if (n->dirty) writeNode(n);
        forget(n->offset);  // the ring's last node moves into this slot
    }
}

// Drops every cached node, dirty ones included, without writing. The free-list head and m_end are
// left as they are.
void Store::discard() {
    m_nodes.clear();
    m_ring.clear();
    m_hand = 0;
    m_bytes = 0;
    m_dirtyCount = 0;
    m_dirtyList.clear();
}

}  // namespace xbase::cdx
