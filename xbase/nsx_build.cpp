// Bulk build of an NSX tag from entries in ascending order: leaves are filled
// and written as they complete; the (few) branch pages stay in memory until
// the right edge has been balanced.

#include <algorithm>
#include <memory>

#include "nsx_bag.hpp"

namespace xbase::nsx {

namespace {

struct BuildBranch {
    std::string keys;
    std::vector<uint32_t> recs;
    std::vector<uint32_t> kids;  // kids[0] is the lower page
    uint32_t offset = 0;
    size_t count() const { return recs.size(); }
};

// Where a separator pushed up from a level landed.
struct KeyRef {
    BuildBranch* page = nullptr;
    size_t index = 0;
};

class Builder {
public:
    Builder(Bag& bag, NsxTag& tag) : m_bag(bag), m_tag(tag), m_keyLen(tag.m_info.keyLength) { resetLeaf({}); }

    void add(const char* key, uint32_t recno, bool more);
    uint32_t finish();  // returns the root

private:
    void resetLeaf(std::string prevKey);
    uint32_t writeLeaf(bool root);
    // Leaves go out in runs of adjacent pages, one write per run.
    void queue(const Page& p);
    void flushRun();
    void pushChild(size_t level, uint32_t offset);
    KeyRef pushKey(size_t level, const char* key, uint32_t recno);
    void balanceRightEdge();

    Bag& m_bag;
    NsxTag& m_tag;
    uint16_t m_keyLen;
    Page m_leaf;
    std::vector<std::unique_ptr<BuildBranch>> m_all;
    std::vector<BuildBranch*> m_current;   // per level (index 0 = first branch level)
    std::vector<BuildBranch*> m_previous;  // the finished page before m_current
    std::vector<KeyRef> m_separator;       // key between m_previous and m_current
    std::vector<uint8_t> m_run;            // encoded pages from m_runStart on
    uint32_t m_runStart = 0;
};

constexpr size_t kRunPages = 64;

void Builder::queue(const Page& p) {
    if (!m_run.empty() && p.offset != m_runStart + m_run.size()) flushRun();
    if (m_run.empty()) m_runStart = p.offset;
    m_run.resize(m_run.size() + kPageSize);
    uint8_t* out = m_run.data() + m_run.size() - kPageSize;
    if (p.leaf) {
        if (!m_tag.m_codec.encodeLeaf(p, out))
            m_bag.corrupt(p.offset, "leaf does not fit its page (internal error)");
    } else {
        encodeBranch(p, out);
    }
    if (m_run.size() >= kRunPages * kPageSize) flushRun();
}

void Builder::flushRun() {
    if (m_run.empty()) return;
    m_bag.file().writeAt(m_runStart, m_run.data(), m_run.size());
    m_run.clear();
}

void Builder::resetLeaf(std::string prevKey) {
    m_leaf = Page();
    m_leaf.keyLen = m_keyLen;
    m_leaf.pad = keyPadByte(m_tag.m_info.keyType);
    m_leaf.prevKey = std::move(prevKey);
    m_leaf.used = kLeafHead;
}

uint32_t Builder::writeLeaf(bool root) {
    m_leaf.offset = m_bag.allocPage();
    m_leaf.root = root;
    queue(m_leaf);
    return m_leaf.offset;
}

void Builder::add(const char* key, uint32_t recno, bool more) {
    const char* prev = m_leaf.count() ? m_leaf.key(m_leaf.count() - 1)
                                      : (m_leaf.prevKey.empty() ? nullptr : m_leaf.prevKey.data());
    uint8_t recLen = std::max(m_leaf.recLen, recLenFor(recno));
    uint32_t grown = m_leaf.used + uint32_t(recLen - m_leaf.recLen) * uint32_t(m_leaf.count());
    uint32_t size = m_tag.m_codec.entrySize(prev, key, recLen);
    if (grown + size <= kPageSize) {
        m_leaf.keys.append(key, m_keyLen);
        m_leaf.recs.push_back(recno);
        m_leaf.recLen = recLen;
        m_leaf.used = grown + size;
        return;
    }
    if (more) {
        // The entry that does not fit goes up as the separator.
        pushChild(0, writeLeaf(false));
        pushKey(0, key, recno);
        resetLeaf(std::string(key, m_keyLen));
        return;
    }
    // The last entry: lift the leaf's own last entry so no leaf stays empty.
    std::string sep(m_leaf.key(m_leaf.count() - 1), m_keyLen);
    uint32_t sepRec = m_leaf.recs.back();
    m_leaf.keys.resize(m_leaf.keys.size() - m_keyLen);
    m_leaf.recs.pop_back();
    pushChild(0, writeLeaf(false));
    pushKey(0, sep.data(), sepRec);
    resetLeaf(sep);
    add(key, recno, false);
}

void Builder::pushChild(size_t level, uint32_t offset) {
    if (level == m_current.size()) {
        m_current.push_back(nullptr);
        m_previous.push_back(nullptr);
        m_separator.emplace_back();
    }
    if (!m_current[level]) {
        m_all.push_back(std::make_unique<BuildBranch>());
        m_current[level] = m_all.back().get();
    }
    m_current[level]->kids.push_back(offset);
}

KeyRef Builder::pushKey(size_t level, const char* key, uint32_t recno) {
    BuildBranch* b = m_current[level];
    if (b->count() < m_tag.m_branchCap) {
        b->keys.append(key, m_keyLen);
        b->recs.push_back(recno);
        return {b, b->count() - 1};
    }
    // Full: the page is complete; the key goes one level up.
    b->offset = m_bag.allocPage();
    pushChild(level + 1, b->offset);
    m_previous[level] = b;
    m_current[level] = nullptr;
    m_separator[level] = pushKey(level + 1, key, recno);
    return m_separator[level];
}

// A level's last page may end with a single child and no key; it borrows
// the last key of its left neighbour through the separator between them.
// The in-order sequence stays the same, so no leaf changes.
void Builder::balanceRightEdge() {
    for (size_t level = 0; level < m_current.size(); ++level) {
        BuildBranch* b = m_current[level];
        BuildBranch* left = m_previous[level];
        KeyRef sep = m_separator[level];
        if (!b || b->count() > 0 || !left || !sep.page || left->count() < 2) continue;
        const char* sk = sep.page->keys.data() + sep.index * m_keyLen;
        b->keys.assign(sk, m_keyLen);
        b->recs.assign(1, sep.page->recs[sep.index]);
        b->kids.insert(b->kids.begin(), left->kids.back());
        std::memcpy(sep.page->keys.data() + sep.index * m_keyLen,
                    left->keys.data() + (left->count() - 1) * m_keyLen, m_keyLen);
        sep.page->recs[sep.index] = left->recs.back();
        left->keys.resize(left->keys.size() - m_keyLen);
        left->recs.pop_back();
        left->kids.pop_back();
    }
}

uint32_t Builder::finish() {
    if (m_current.empty()) {
        uint32_t root = writeLeaf(true);
        flushRun();
        return root;
    }
    pushChild(0, writeLeaf(false));
    for (size_t level = 0; level + 1 < m_current.size(); ++level) {
        BuildBranch* b = m_current[level];
        b->offset = m_bag.allocPage();
        pushChild(level + 1, b->offset);
    }
    BuildBranch* top = m_current.back();
    top->offset = m_bag.allocPage();
    balanceRightEdge();
    std::sort(m_all.begin(), m_all.end(), [](const auto& a, const auto& b) { return a->offset < b->offset; });
    for (auto& b : m_all) {
        Page p;
        p.leaf = false;
        p.root = b.get() == top;
        p.keyLen = m_keyLen;
        p.offset = b->offset;
        p.lower = b->kids.front();
        p.childs.assign(b->kids.begin() + 1, b->kids.end());
        p.recs = b->recs;
        p.keys = b->keys;
        queue(p);
    }
    flushRun();
    return top->offset;
}

}  // namespace

void Bag::buildTag(NsxTag& tag, EntrySource& entries) {
    Builder builder(*this, tag);
    const char* key = nullptr;
    uint32_t recno = 0;
    bool have = entries.next(key, recno);
    std::string cur;
    while (have) {
        cur.assign(key, tag.m_info.keyLength);
        uint32_t curRec = recno;
        have = entries.next(key, recno);
        builder.add(cur.data(), curRec, have);
    }
    tag.m_root = builder.finish();
    tag.m_headerDirty = true;
}

}  // namespace xbase::nsx
