// NSX page-level checks. Every problem becomes one line; nothing throws.

#include <set>

#include "nsx_bag.hpp"

namespace xbase::nsx {

namespace {

// An exclusive limit on (key, recno) for a subtree; a null key means no limit on that side.
struct Bound {
    const char* key = nullptr;
    uint32_t rec = 0;
};

// Orders two entries by their first n key bytes, then by record number.
int compareFull(const char* a, uint32_t ar, const char* b, uint32_t br, uint16_t n) {
    int c = std::memcmp(a, b, n);
    if (c) return c;
    return ar < br ? -1 : ar > br ? 1 : 0;
}

// Walks one tag's pages from the root, passing each child the range set by the neighbouring parent
// keys. The seen set is shared with the caller, so a page reached twice, even from two tags, is
// reported.
class TagChecker {
public:
    TagChecker(Bag& bag, NsxTag& tag, std::set<uint32_t>& seen, std::vector<std::string>& problems)
        : m_bag(bag), m_tag(tag), m_seen(seen), m_problems(problems) {}

    void run() {
        if (!pointerOk(m_tag.m_root)) {
            report(m_tag.m_header, "root pointer " + std::to_string(m_tag.m_root) + " out of range");
            return;
        }
        visit(m_tag.m_root, 0, {}, {}, true);
    }

private:
    // A page pointer must be nonzero, a multiple of the page size, and below the bag's file size.
    bool pointerOk(uint32_t p) const { return p != 0 && p % kPageSize == 0 && p < m_bag.fileSize(); }

    void report(uint32_t offset, const std::string& what) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "0x%X", offset);
        m_problems.push_back("tag " + m_tag.m_info.name + ": page " + buf + ": " + what);
    }

    // Entries must rise strictly and lie strictly between lo and hi. Only the first fault on a
    // page is reported, so a scrambled page gives one line.
    void checkOrder(const Page& p, Bound lo, Bound hi) {
        uint16_t n = p.keyLen;
        for (size_t i = 0; i < p.count(); ++i) {
            if (i > 0 && compareFull(p.key(i - 1), p.recs[i - 1], p.key(i), p.recs[i], n) >= 0) {
                report(p.offset, "entry " + std::to_string(i) + " out of order");
                return;
            }
            if ((lo.key && compareFull(lo.key, lo.rec, p.key(i), p.recs[i], n) >= 0) ||
                (hi.key && compareFull(p.key(i), p.recs[i], hi.key, hi.rec, n) >= 0)) {
                report(p.offset, "entry " + std::to_string(i) + " outside the range of its parent key");
                return;
            }
        }
    }

    void visit(uint32_t offset, size_t depth, Bound lo, Bound hi, bool root) {
        if (depth > kMaxDepth) {
            report(offset, "tree too deep");
            return;
        }
        if (!m_seen.insert(offset).second) {
            report(offset, "page reached twice (loop or shared page)");
            return;
        }
        std::shared_ptr<Page> p;
        try {
            // The lower bound's key is exactly the key before this page's entries, which the
            // loader needs.
            p = m_tag.page(offset, lo.key);
        } catch (const std::exception& e) {
            m_problems.push_back(std::string("tag ") + m_tag.m_info.name + ": " + e.what());
            return;
        }
        if (p->root != root)
            report(offset, root ? "root page without the root mark" : "inner page marked as root");
        checkOrder(*p, lo, hi);
        if (p->leaf) {
            // Only a root leaf may be empty, the state of an empty tag.
            if (p->count() == 0 && !root) report(offset, "empty leaf");
            // The first leaf reached fixes the depth that every other leaf must share.
            if (m_leafDepth < 0)
                m_leafDepth = int(depth);
            else if (m_leafDepth != int(depth))
                report(offset, "leaf at a different depth");
            return;
        }
        if (p->count() == 0) report(offset, "branch without keys");
        for (int slot = -1; slot < int(p->count()); ++slot) {
            // Slot -1 inherits the parent's lower bound, and the last slot inherits its upper
            // bound.
            Bound clo = slot < 0 ? lo : Bound{p->key(size_t(slot)), p->recs[size_t(slot)]};
            Bound chi =
                slot + 1 < int(p->count()) ? Bound{p->key(size_t(slot + 1)), p->recs[size_t(slot + 1)]} : hi;
            visit(p->child(slot), depth + 1, clo, chi, false);
        }
    }

    Bag& m_bag;
    NsxTag& m_tag;
    std::set<uint32_t>& m_seen;
    std::vector<std::string>& m_problems;
    int m_leafDepth = -1;
};

}  // namespace

void Bag::verify(std::vector<std::string>& problems) {
    std::set<uint32_t> seen;
    for (auto& t : m_tags) {
        // Header pages go into the same seen set, so a tree page that is also a header is caught.
        if (!seen.insert(t->m_header).second)
            problems.push_back("tag " + t->m_info.name + ": header page shared");
        TagChecker(*this, *t, seen, problems).run();
    }
    verifyFreeList(problems);
}

void Bag::verifyFreeList(std::vector<std::string>& problems) {
    uint32_t off = m_freeHead;
    size_t limit = m_fileSize / kPageSize + 1;
    std::set<uint32_t> seen;
    while (off != kNoPage && off != 0) {
        char where[48];
        std::snprintf(where, sizeof where, "free list: page 0x%X: ", off);
        // The next pointer must be page-aligned, and the whole page must lie inside both the
        // recorded size and the real file.
        if (off % kPageSize || off >= m_fileSize || uint64_t(off) + kPageSize > m_file->size()) {
            problems.push_back(std::string(where) + "pointer out of range");
            return;
        }
        // Besides the seen set, the counter caps the walk at one more than the number of pages.
        if (!seen.insert(off).second || limit-- == 0) {
            problems.push_back(std::string(where) + "loop");
            return;
        }
        if (m_cache.contains(off)) problems.push_back(std::string(where) + "page is also in use");
        // The first 10 bytes of a free page hold its mark at byte 0 and the little-endian next
        // pointer at byte 6.
        uint8_t head[10];
        if (m_file->readAt(off, head, sizeof head) != sizeof head) {
            problems.push_back(std::string(where) + "unreadable");
            return;
        }
        if (head[0] != kFreeId) problems.push_back(std::string(where) + "no free mark");
        off = getLe32(head + 6);
    }
}

}  // namespace xbase::nsx
