// NSX tag B-tree: removal. A branch entry is replaced by its successor; an
// emptied page is merged with a neighbour or borrows one entry from it.
// Pages left partly filled are allowed, as in other B-tree indexes.

#include <algorithm>

#include "nsx_bag.hpp"

namespace xbase::nsx {

namespace {

// These helpers only edit the entry arrays; callers recompute used with leafSize and call touch.
// recLen only widens here, never narrows.
void insertLeafEntry(Page& p, size_t at, const char* key, uint32_t recno) {
    p.reserveOne();
    p.keys.insert(at * p.keyLen, key, p.keyLen);
    p.recs.insert(p.recs.begin() + long(at), recno);
    p.recLen = std::max(p.recLen, recLenFor(recno));
}

void eraseLeafEntry(Page& p, size_t at) {
    p.keys.erase(at * p.keyLen, p.keyLen);
    p.recs.erase(p.recs.begin() + long(at));
}

// Drops key at together with childs[at], its right-hand child; lower is kept.
void eraseBranchEntry(Page& p, size_t at) {
    p.keys.erase(at * p.keyLen, p.keyLen);
    p.recs.erase(p.recs.begin() + long(at));
    p.childs.erase(p.childs.begin() + long(at));
}

void setKey(Page& p, size_t at, const char* key, uint32_t recno) {
    std::memcpy(p.keys.data() + at * p.keyLen, key, p.keyLen);
    p.recs[at] = recno;
}

}  // namespace

bool NsxTag::remove(std::string_view key, uint32_t recno) {
    m_bag.requireWritable();
    // Only a full-length key names one entry; a shorter one would act as a prefix.
    if (key.size() != m_info.keyLength) return false;
    Path path;
    if (!findExact(path, key, recno)) return false;
    removeAt(path);
    return true;
}

void NsxTag::removeAt(Path& path) {
    Step& top = path.back();
    // Keys live in branches as well as leaves, so the entry found may sit in a branch.
    if (!top.page->leaf) {
        // Replace the branch key by its successor, the first entry of the
        // leftmost leaf to its right, and remove that entry instead.
        auto branch = top.page;
        size_t j = size_t(top.pos);
        // child(top.pos) is the subtree above key j, whose leftmost leaf holds the successor at
        // position 0.
        if (!descendFrom(path, branch->child(top.pos), branch->key(j), false))
            m_bag.corrupt(path.back().page->offset, "tag " + m_info.name + ": empty leaf below a branch key");
        Page& leaf = *path.back().page;
        setKey(*branch, j, leaf.key(0), leaf.recs[0]);
        touch(*branch);
        // Once moved up, the branch key is the key just before the remaining leaf entries, and it
        // equals the old leaf key 0.
        leaf.prevKey.assign(leaf.key(0), m_info.keyLength);
        path.back().pos = 0;
    }
    Page& leaf = *path.back().page;
    eraseLeafEntry(leaf, size_t(path.back().pos));
    // After a removal the next entry is coded against a different key, which may share a shorter
    // prefix, so the leaf can grow past the page and need a split.
    leaf.used = m_codec.leafSize(leaf);
    touch(leaf);
    // An empty root leaf stays; an empty non-root leaf has to leave the tree.
    if (leaf.count() == 0 && path.size() > 1)
        fixEmptyLeaf(path);
    else if (leaf.used > kPageSize)
        splitLeaf(path, false);
}

void NsxTag::fixEmptyLeaf(Path& path) {
    auto leaf = path.back().page;
    // d is the parent's index in path and s the leaf's slot there, -1 for the lower page.
    size_t d = path.size() - 2;
    auto parent = path[d].page;
    int s = path[d].pos;
    if (s >= 0) {
        // Left neighbour A, separator K between A and the empty leaf.
        auto left = page(parent->child(s - 1), childPrev(path, d, s - 1));
        // The merge is tried on a copy because with prefix coding only leafSize tells whether left
        // plus the separator fits.
        Page probe = *left;
        insertLeafEntry(probe, probe.count(), parent->key(size_t(s)), parent->recs[size_t(s)]);
        if (m_codec.leafSize(probe) <= kPageSize) {
            *left = std::move(probe);
            left->used = m_codec.leafSize(*left);
            touch(*left);
            // Erasing entry s drops both the separator, now in left, and childs[s], the empty
            // leaf.
            eraseBranchEntry(*parent, size_t(s));
            touch(*parent);
            m_bag.freePage(leaf->offset);
            path.pop_back();
            // path now ends at the parent, which fixEmptyBranch expects at index d.
            if (parent->count() == 0) fixEmptyBranch(path, d);
            return;
        }
        // Borrow: K comes down, A's last entry goes up.
        size_t last = left->count() - 1;
        std::string up(left->key(last), m_info.keyLength);
        uint32_t upRec = left->recs[last];
        // K becomes the leaf's only entry, and left's last key, going up as separator, is the key
        // just before it.
        insertLeafEntry(*leaf, 0, parent->key(size_t(s)), parent->recs[size_t(s)]);
        leaf->prevKey = up;
        eraseLeafEntry(*left, last);
        setKey(*parent, size_t(s), up.data(), upRec);
        left->used = m_codec.leafSize(*left);
        leaf->used = m_codec.leafSize(*leaf);
        touch(*left);
        touch(*leaf);
        touch(*parent);
        return;
    }
    // The empty leaf is the lower page: work with the right neighbour R.
    auto right = page(parent->childs[0], parent->key(0));
    Page probe = *right;
    insertLeafEntry(probe, 0, parent->key(0), parent->recs[0]);
    // The empty lower leaf had no entries, so its prevKey is also what precedes key 0 in the
    // merged page.
    probe.prevKey = leaf->prevKey;
    if (m_codec.leafSize(probe) <= kPageSize) {
        *right = std::move(probe);
        right->used = m_codec.leafSize(*right);
        touch(*right);
        // right takes the lower slot, and erasing entry 0 removes key 0 and the old pointer to
        // right.
        parent->lower = right->offset;
        eraseBranchEntry(*parent, 0);
        touch(*parent);
        m_bag.freePage(leaf->offset);
        path.pop_back();
        if (parent->count() == 0) fixEmptyBranch(path, d);
        return;
    }
    // Borrow: key 0 moves down into the empty leaf, right's first entry replaces it in the parent
    // and becomes right's prevKey before it is erased.
    insertLeafEntry(*leaf, 0, parent->key(0), parent->recs[0]);
    setKey(*parent, 0, right->key(0), right->recs[0]);
    right->prevKey.assign(right->key(0), m_info.keyLength);
    eraseLeafEntry(*right, 0);
    leaf->used = m_codec.leafSize(*leaf);
    right->used = m_codec.leafSize(*right);
    touch(*leaf);
    touch(*right);
    touch(*parent);
}

// A branch left with no key (only its lower page) is merged or borrows; the
// in-order sequence does not change, so no leaf coding changes.
void NsxTag::fixEmptyBranch(Path& path, size_t d) {
    auto b = path[d].page;
    // At the root, the lone lower child becomes the root and the tree loses a level.
    if (d == 0) {
        auto child = page(b->lower, nullptr);
        child->root = true;
        touch(*child);
        m_bag.freePage(b->offset);
        relocateRoot(child->offset);
        return;
    }
    auto parent = path[d - 1].page;
    int t = path[d - 1].pos;
    if (t >= 0) {
        auto left = page(parent->child(t - 1), childPrev(path, d - 1, t - 1));
        // b has no keys, so a merge adds just the separator, with b->lower as its right child.
        if (left->count() + 1 <= m_branchCap) {
            left->keys.append(parent->key(size_t(t)), m_info.keyLength);
            left->recs.push_back(parent->recs[size_t(t)]);
            left->childs.push_back(b->lower);
            eraseBranchEntry(*parent, size_t(t));
            touch(*left);
            touch(*parent);
            m_bag.freePage(b->offset);
            // The parent may empty in turn, and the same fix runs one level up.
            if (parent->count() == 0) fixEmptyBranch(path, d - 1);
            return;
        }
        // Rotation: the separator comes down as b's only key over b's old lower page, left's last
        // child becomes b->lower and left's last key goes up.
        b->keys.assign(parent->key(size_t(t)), m_info.keyLength);
        b->recs.assign(1, parent->recs[size_t(t)]);
        b->childs.assign(1, b->lower);
        b->lower = left->childs.back();
        setKey(*parent, size_t(t), left->key(left->count() - 1), left->recs.back());
        eraseBranchEntry(*left, left->count() - 1);
        touch(*left);
        touch(*b);
        touch(*parent);
        return;
    }
    auto right = page(parent->childs[0], parent->key(0));
    // Merge into b: the separator over right's lower page, then all of right's entries; right's
    // page is freed.
    if (right->count() + 1 <= m_branchCap) {
        b->keys.assign(parent->key(0), m_info.keyLength);
        b->keys += right->keys;
        b->recs.assign(1, parent->recs[0]);
        b->recs.insert(b->recs.end(), right->recs.begin(), right->recs.end());
        b->childs.assign(1, right->lower);
        b->childs.insert(b->childs.end(), right->childs.begin(), right->childs.end());
        eraseBranchEntry(*parent, 0);
        touch(*b);
        touch(*parent);
        m_bag.freePage(right->offset);
        if (parent->count() == 0) fixEmptyBranch(path, d - 1);
        return;
    }
    // Rotation the other way: the separator comes down into b over right's lower page, right's
    // first key goes up and right's first child becomes its lower page.
    b->keys.assign(parent->key(0), m_info.keyLength);
    b->recs.assign(1, parent->recs[0]);
    b->childs.assign(1, right->lower);
    setKey(*parent, 0, right->key(0), right->recs[0]);
    right->lower = right->childs[0];
    eraseBranchEntry(*right, 0);
    touch(*b);
    touch(*right);
    touch(*parent);
}

}  // namespace xbase::nsx
