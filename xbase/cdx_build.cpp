// Bulk creation of a tag from sorted entries: leaves are filled left to right,
// each level above is fed the last entry of every finished page, and pages go
// to the file in sorted batches without passing through the cache.

#include <algorithm>
#include <deque>

#include "cdx_tree.hpp"
#include "error.hpp"

namespace xbase::cdx {

namespace {

// Buffers encoded pages with their offsets and writes them straight to the file, bypassing the
// node cache. Each flush sorts the buffer by offset and sends every run of adjacent pages in one
// writeDirect call.
class PageWriter {
public:
    explicit PageWriter(Store& store) : m_store(store) {}
    ~PageWriter() = default;

    void add(const Node& n) {
        m_pages.emplace_back(n.offset, std::vector<unsigned char>(kPageSize));
        encodePage(n, m_pages.back().second.data());
        // Flushing every 1024 pages caps the buffer at 1024 × 512 = 512 KiB of encoded pages.
        if (m_pages.size() >= 1024) flush();
    }

    void flush() {
        std::sort(m_pages.begin(), m_pages.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<unsigned char> run;
        size_t i = 0;
        while (i < m_pages.size()) {
            size_t j = i;
            run.clear();
            // A run grows while each page sits exactly one page after the one before it. For
            // example, offsets 1024, 1536 and 2048 go out as one write of three pages, and 3072
            // would start the next run.
            while (j < m_pages.size() && m_pages[j].first == m_pages[i].first + (j - i) * kPageSize) {
                run.insert(run.end(), m_pages[j].second.begin(), m_pages[j].second.end());
                ++j;
            }
            // writeDirect first drops any cached node at these offsets, so no older cached copy
            // can later be written back over the new bytes.
            m_store.writeDirect(m_pages[i].first, run.data(), j - i);
            i = j;
        }
        m_pages.clear();
    }

private:
    Store& m_store;
    std::vector<std::pair<uint32_t, std::vector<unsigned char>>> m_pages;
};

// The open page of one tree level, plus a count of the pages started at that level.
struct Level {
    Node cur;
    size_t made = 0;
};

// Level 0 holds leaves, and level i+1 receives one entry for each finished page of level i. The
// levels live in a deque because finishPage can add a level through recursion while it still holds
// a reference to a lower level's node; emplace_back on a deque keeps existing element references
// valid.
class Builder {
public:
    Builder(Store& store, uint16_t keyLen, char pad)
        : m_store(store), m_writer(store), m_keyLen(keyLen), m_pad(pad) {}

    void add(size_t lvl, const char* key, uint32_t recno, uint32_t child) {
        if (lvl == m_levels.size()) start(lvl, kNone);
        Level* L = &m_levels[lvl];
        if (!fits(L->cur, key, recno)) {
            // The next page is allocated before the full page is finished, so its right link is
            // already set when the page is encoded.
            uint32_t next = m_store.allocPage();
            L->cur.right = next;
            finishPage(lvl, false);
            // finishPage may have pushed entries up and started a new level, so the pointer is
            // fetched again.
            L = &m_levels[lvl];
            // cur still holds the finished page's offset at this point, and that offset becomes
            // the new page's left link.
            uint32_t prevOffset = L->cur.offset;
            reset(L->cur, next, prevOffset);
            ++L->made;
        }
        Node& n = L->cur;
        if (n.isLeaf()) {
            leafInsert(n, n.count(), key, recno);
        } else {
            branchInsert(n, n.count(), key, recno, child);
        }
    }

    // Closes the levels bottom-up. Each level's last page gets no right sibling, and only the top
    // level's page is marked root. Closing a level adds an entry to the level above, which may
    // overflow it or create a new level, so the loop bound is read again on every pass. With no
    // entries at all, the result is one empty leaf that serves as root.
    uint32_t finish() {
        if (m_levels.empty()) start(0, kNone);
        for (size_t lvl = 0; lvl < m_levels.size(); ++lvl) {
            m_levels[lvl].cur.right = kNone;
            finishPage(lvl, lvl + 1 == m_levels.size());
        }
        m_writer.flush();
        return m_levels.back().cur.offset;
    }

private:
    void start(size_t lvl, uint32_t left) {
        m_levels.emplace_back();
        reset(m_levels[lvl].cur, m_store.allocPage(), left);
        m_levels[lvl].cur.kind = lvl == 0 ? NodeKind::Leaf : NodeKind::Branch;
        m_levels[lvl].made = 1;
    }

    void reset(Node& n, uint32_t offset, uint32_t left) {
        n.offset = offset;
        n.keyLen = m_keyLen;
        n.pad = m_pad;
        n.left = left;
        n.right = kNone;
        n.keys.clear();
        n.recnos.clear();
        n.children.clear();
        n.dataBytes = n.maxRecno = 0;
    }

    // An empty page accepts any entry. A branch is limited by entry count. A leaf's entry width is
    // computed for the largest record number including the new one, because a wider width applies
    // to every entry of the page. For example, with 100 entries of 3 bytes, the page fits while
    // 303 plus the stored key bytes stays within 488.
    bool fits(const Node& n, const char* key, uint32_t recno) const {
        if (n.count() == 0) return true;
        if (!n.isLeaf()) return n.count() < branchCapacity(m_keyLen);
        uint32_t bytes = leafWidths(m_keyLen, std::max(n.maxRecno, recno)).bytes;
        uint32_t data = n.dataBytes + storedBytes(n.key(n.count() - 1), key, m_keyLen, m_pad);
        return (n.count() + 1) * bytes + data <= kLeafSpace;
    }

    // Writes the level's current page and hands its last entry upwards.
    void finishPage(size_t lvl, bool isRoot) {
        Node& n = m_levels[lvl].cur;
        n.root = isRoot;
        m_writer.add(n);
        // The root has no parent to receive its last entry.
        if (isRoot) return;
        // The parent entry carries the page's last key and record number with the page offset as
        // its child, so each branch entry holds the largest entry found under that child.
        std::string last(n.key(n.count() - 1), m_keyLen);
        uint32_t recno = n.recnos.back(), offset = n.offset;
        add(lvl + 1, last.data(), recno, offset);
    }

    Store& m_store;
    PageWriter m_writer;
    uint16_t m_keyLen;
    char m_pad;
    std::deque<Level> m_levels;
};

}  // namespace

// Entries must arrive sorted by (key, recno), and an out-of-order pair fails. An identical (key,
// recno) pair is skipped, and in a unique tag only the first entry of each key is kept.
void TreeTag::build(EntrySource& entries) {
    Store& store = *m_bag.store;
    Builder b(store, m_info.keyLength, pad());
    const char* key = nullptr;
    uint32_t recno = 0;
    std::string prev;
    bool first = true;
    uint32_t prevRecno = 0;
    while (entries.next(key, recno)) {
        if (!first) {
            int c = compareEntry(prev.data(), prevRecno, key, recno, m_info.keyLength);
            if (c > 0)
                fail(ErrorCode::Argument,
                     store.path() + ": entries for tag " + m_info.name + " are not sorted");
            if (c == 0 || (m_info.unique && std::memcmp(prev.data(), key, m_info.keyLength) == 0)) continue;
        }
        prev.assign(key, m_info.keyLength);
        prevRecno = recno;
        first = false;
        b.add(0, key, recno, 0);
    }
    m_root = b.finish();
    m_rootChanged = true;
    // Cursors compare their saved epoch with this one and re-find their position after it changes.
    ++m_bag.epoch;
}

}  // namespace xbase::cdx
