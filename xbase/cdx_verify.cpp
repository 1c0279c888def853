// Page-level checks of a tag, level by level, on the pages as stored in the
// file (the caller flushes first). Damage is reported, never thrown.

#include <cstdio>
#include <unordered_set>

#include "cdx_tree.hpp"

namespace xbase::cdx {

namespace {

// A page to check, with the parent entry that its last entry must equal. The root has none, so
// hasLast is false.
struct Expected {
    uint32_t offset;
    bool hasLast;
    std::string lastKey;
    uint32_t lastRecno;
};

// What checkLevel needs from a decoded page: its sibling links and its first and last entries,
// which stay empty for an empty page.
struct Summary {
    uint32_t offset, left, right;
    bool leaf;
    size_t count;
    std::string firstKey, lastKey;
    uint32_t firstRecno = 0, lastRecno = 0;
};

// Formats page offsets for reports, so 4096 becomes 0x1000.
std::string hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return buf;
}

class Checker {
public:
    Checker(TreeTag& tag, std::vector<std::string>& problems, std::vector<uint32_t>* pagesOut)
        : m_tag(tag), m_store(*tag.bag().store), m_problems(problems), m_pagesOut(pagesOut) {}

    // Walks breadth-first: each level's branches queue their children, together with their
    // entries, as the next level. Pages that fail checkNode are left out of the level checks, and
    // their children are not visited. The walk ends after the first level holding any leaf, so
    // branch children on a mixed level are not checked.
    void run() {
        std::vector<Expected> level{{m_tag.root(), false, {}, 0}};
        for (int depth = 0; !level.empty(); ++depth) {
            if (depth > 32) {
                report(m_tag.root(), "tree deeper than 32 levels");
                return;
            }
            std::vector<Expected> next;
            std::vector<Summary> nodes;
            bool anyLeaf = false, anyBranch = false;
            for (const Expected& e : level) {
                Summary s{};
                if (checkNode(e, depth == 0, s, next)) {
                    (s.leaf ? anyLeaf : anyBranch) = true;
                    nodes.push_back(std::move(s));
                }
            }
            if (anyLeaf && anyBranch) report(level.front().offset, "leaves and branches on the same level");
            checkLevel(nodes);
            if (anyLeaf) return;
            level.swap(next);
        }
    }

private:
    // A tag with an empty name is reported as the directory.
    void report(uint32_t off, const std::string& what) {
        m_problems.push_back("tag " +
                             (m_tag.info().name.empty() ? std::string("(directory)") : m_tag.info().name) +
                             ": page " + hex(off) + ": " + what);
    }

    // Returns false, after reporting, when the page cannot be read or decoded; otherwise it fills
    // s. m_seen checks each page only once, so a cycle or a child shared by two parents is
    // reported rather than walked again, which also bounds the walk.
    bool checkNode(const Expected& e, bool isRoot, Summary& s, std::vector<Expected>& next) {
        const uint16_t kl = m_tag.info().keyLength;
        if (!m_store.pageInRange(e.offset)) {
            report(e.offset, "page pointer outside the file or not page aligned");
            return false;
        }
        if (!m_seen.insert(e.offset).second) {
            report(e.offset, "page referenced twice");
            return false;
        }
        // Pages are recorded before reading, so pagesOut also lists pages whose read or decode
        // then fails.
        if (m_pagesOut) m_pagesOut->push_back(e.offset);
        unsigned char raw[kPageSize];
        // Reads from the file, not the page cache, so unflushed changes are not seen. The decoded
        // Node stays local and is never cached.
        if (m_store.file().readAt(e.offset, raw, kPageSize) != kPageSize) {
            report(e.offset, "page cut short by the end of the file");
            return false;
        }
        Node n;
        n.offset = e.offset;
        n.keyLen = kl;
        n.pad = m_tag.pad();
        std::string why;
        if (!decodePage(raw, n, why)) {
            report(e.offset, why);
            return false;
        }
        if (n.root != isRoot)
            report(e.offset,
                   isRoot ? "root page without the root attribute" : "root attribute on an inner page");
        // Only the root may be empty, and only as a leaf, which is the empty tree.
        if (n.count() == 0 && !(isRoot && n.isLeaf())) report(e.offset, "page without keys");
        if (n.isLeaf() && n.freeField != n.freeActual)
            report(e.offset, "free-space field " + std::to_string(n.freeField) + ", entries leave " +
                                 std::to_string(n.freeActual));
        // Entries must strictly ascend, so an equal neighbour pair is reported too.
        for (size_t i = 1; i < n.count(); ++i)
            if (compareEntry(n.key(i - 1), n.recnos[i - 1], n.key(i), n.recnos[i], kl) >= 0)
                report(e.offset, "keys out of order at entry " + std::to_string(i));
        if (e.hasLast && n.count() > 0) {
            size_t l = n.count() - 1;
            if (compareEntry(n.key(l), n.recnos[l], e.lastKey.data(), e.lastRecno, kl) != 0)
                report(e.offset, "parent entry differs from the page's last key");
        }
        if (!n.isLeaf()) {
            for (size_t i = 0; i < n.count(); ++i)
                next.push_back({n.children[i], true, std::string(n.key(i), kl), n.recnos[i]});
        }
        s = Summary{e.offset, n.left, n.right, n.isLeaf(), n.count(), {}, {}, 0, 0};
        if (n.count() > 0) {
            s.firstKey.assign(n.key(0), kl);
            s.firstRecno = n.recnos[0];
            s.lastKey.assign(n.key(n.count() - 1), kl);
            s.lastRecno = n.recnos.back();
        }
        return true;
    }

    // The pages of one level, in parent order, must form the sibling chain exactly, with kNone at
    // both ends. Their key ranges must also ascend across page boundaries.
    void checkLevel(const std::vector<Summary>& nodes) {
        const uint16_t kl = m_tag.info().keyLength;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Summary& s = nodes[i];
            uint32_t wantLeft = i ? nodes[i - 1].offset : kNone;
            uint32_t wantRight = i + 1 < nodes.size() ? nodes[i + 1].offset : kNone;
            if (s.left != wantLeft)
                report(s.offset, "left sibling " + hex(s.left) + ", expected " + hex(wantLeft));
            if (s.right != wantRight)
                report(s.offset, "right sibling " + hex(s.right) + ", expected " + hex(wantRight));
            if (i && s.count && nodes[i - 1].count &&
                compareEntry(nodes[i - 1].lastKey.data(), nodes[i - 1].lastRecno, s.firstKey.data(),
                             s.firstRecno, kl) >= 0)
                report(s.offset, "first key not above the previous page's last key");
        }
    }

    TreeTag& m_tag;
    Store& m_store;
    std::vector<std::string>& m_problems;
    std::vector<uint32_t>* m_pagesOut;
    std::unordered_set<uint32_t> m_seen;
};

}  // namespace

// Each call uses a fresh Checker, so the set of seen pages is tracked per run.
void TreeTag::verify(std::vector<std::string>& problems, std::vector<uint32_t>* pagesOut) {
    Checker(*this, problems, pagesOut).run();
}

}  // namespace xbase::cdx
