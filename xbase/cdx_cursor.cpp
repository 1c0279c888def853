// Cursor over a CDX tag. It remembers its (key, recno) and, while the bag has
// not changed since, the leaf and slot it stands on.

#include "cdx_tree.hpp"

namespace xbase::cdx {

namespace {

class TreeCursor : public TagCursor {
public:
    explicit TreeCursor(TreeTag& tag) : m_tag(tag), m_bag(tag.bag()) {}

    bool first() override {
        if (m_tag.retired()) return invalidate();
        m_valid = false;
        bool ok = forwardFrom(m_tag.edgeLeaf(false)->offset, 0);
        m_bag.store->trim();
        return ok;
    }

    bool last() override {
        if (m_tag.retired()) return invalidate();
        m_valid = false;
        Node* n = m_tag.edgeLeaf(true);
        bool ok = backwardFrom(n->offset, long(n->count()) - 1);
        m_bag.store->trim();
        return ok;
    }

    bool next() override {
        if (!m_valid) return false;
        if (m_tag.retired()) return invalidate();
        bool ok = restore() ? forwardFrom(m_leaf, m_idx + 1) : forwardFrom(m_leaf, m_idx);
        m_bag.store->trim();
        return ok;
    }

    bool prev() override {
        if (!m_valid) return false;
        if (m_tag.retired()) return invalidate();
        restore();
        // After restore the cursor stands at its entry or at the first entry
        // after it (or past the end); either way the previous one is wanted.
        bool ok = backwardFrom(m_leaf, long(m_idx) - 1);
        m_bag.store->trim();
        return ok;
    }

    bool seek(std::string_view key, uint32_t recno) override {
        if (m_tag.retired()) return invalidate();
        const uint16_t kl = m_tag.info().keyLength;
        size_t len = std::min<size_t>(key.size(), kl);
        std::vector<PathStep> path;
        m_valid = false;
        m_tag.descend(Target{key.data(), len, recno, len == kl, false}, path);
        bool ok = forwardFrom(path.back().node->offset, path.back().idx);
        m_bag.store->trim();
        return ok;
    }

    bool seekLast(std::string_view key) override {
        if (m_tag.retired()) return invalidate();
        size_t len = std::min<size_t>(key.size(), m_tag.info().keyLength);
        std::vector<PathStep> path;
        m_valid = false;
        m_tag.descend(Target{key.data(), len, 0, false, true}, path);
        bool ok = backwardFrom(path.back().node->offset, long(path.back().idx) - 1);
        m_bag.store->trim();
        return ok;
    }

    bool valid() const override { return m_valid; }
    std::string_view key() const override { return m_key; }
    uint32_t recno() const override { return m_recno; }

private:
    bool invalidate() {
        m_valid = false;
        return false;
    }

    void stand(Node* n, size_t idx) {
        m_leaf = n->offset;
        m_idx = idx;
        m_key.assign(n->key(idx), n->keyLen);
        m_recno = n->recnos[idx];
        m_valid = true;
        m_epoch = m_bag.epoch;
    }

    // Moving to a sibling page must keep the order; a damaged sibling chain
    // (a cycle, say) is caught here instead of looping.
    void checkOrder(Node* n, size_t idx, bool forward) {
        int c = compareEntry(n->key(idx), n->recnos[idx], m_key.data(), m_recno, n->keyLen);
        if (forward ? c <= 0 : c >= 0)
            m_bag.store->corrupt(n->offset, "sibling page of tag " + m_tag.info().name + " is out of order");
    }

    // The first entry at or after slot idx of the leaf.
    bool forwardFrom(uint32_t leaf, size_t idx) {
        size_t limit = m_tag.maxSteps();
        for (size_t steps = 0; steps < limit; ++steps) {
            Node* n = m_tag.load(leaf);
            if (idx < n->count()) {
                if (steps > 0 && m_valid && m_key.size() == n->keyLen) checkOrder(n, idx, true);
                stand(n, idx);
                return true;
            }
            if (n->right == kNone) return invalidate();
            leaf = n->right;
            idx = 0;
        }
        m_bag.store->corrupt(leaf, "sibling chain of tag " + m_tag.info().name + " does not end");
    }

    // The last entry at or before slot idx (-1: the previous leaf's last).
    bool backwardFrom(uint32_t leaf, long idx) {
        size_t limit = m_tag.maxSteps();
        for (size_t steps = 0; steps < limit; ++steps) {
            Node* n = m_tag.load(leaf);
            if (idx >= 0 && size_t(idx) < n->count()) {
                if (steps > 0 && m_valid && m_key.size() == n->keyLen) checkOrder(n, size_t(idx), false);
                stand(n, size_t(idx));
                return true;
            }
            if (idx >= 0) idx = long(n->count()) - 1;
            if (idx >= 0) continue;
            if (n->left == kNone) return invalidate();
            leaf = n->left;
            idx = long(m_tag.load(leaf)->count()) - 1;
        }
        m_bag.store->corrupt(leaf, "sibling chain of tag " + m_tag.info().name + " does not end");
    }

    // Re-finds the remembered entry after changes. Returns true when the cursor
    // stands exactly on it; otherwise m_leaf/m_idx name the slot where it would
    // be, which holds the first entry after it (or is past a leaf's end).
    bool restore() {
        if (m_epoch == m_bag.epoch) return true;
        std::vector<PathStep> path;
        const uint16_t kl = m_tag.info().keyLength;
        m_tag.descend(Target{m_key.data(), kl, m_recno, true, false}, path);
        Node* n = path.back().node;
        size_t idx = path.back().idx;
        m_leaf = n->offset;
        m_idx = idx;
        m_epoch = m_bag.epoch;
        return idx < n->count() && compareEntry(n->key(idx), n->recnos[idx], m_key.data(), m_recno, kl) == 0;
    }

    TreeTag& m_tag;
    BagState& m_bag;
    std::string m_key;
    uint32_t m_recno = 0;
    bool m_valid = false;
    uint32_t m_leaf = kNone;
    size_t m_idx = 0;
    uint64_t m_epoch = ~uint64_t(0);
};

}  // namespace

std::unique_ptr<TagCursor> makeCursor(TreeTag& tag) { return std::make_unique<TreeCursor>(tag); }

std::unique_ptr<TagCursor> TreeTag::cursor() { return makeCursor(*this); }

}  // namespace xbase::cdx
