/*
 * Maintains a tag's B+tree through the Store shared in BagState. Lookups descend from m_root with
 * lowerIndex, and inserts and removals edit one leaf and then repair the tree upward along the
 * recorded path. Each branch entry must equal the last (key, recno) of its child, so a change to a
 * page's last entry is copied into its ancestors by fixParents. Splits and page removals go
 * through replaceInParent and removeNode, which recurse towards the root, while pages on each
 * level stay doubly linked through left/right offsets. Page changes are reported with
 * Store::touch, insert and remove bump the bag epoch, and Store::trim follows each operation to
 * keep the cache within budget.
 */
#include "cdx_tree.hpp"

#include <algorithm>

#include "error.hpp"

namespace xbase::cdx {

// Orders an entry against the target. A differing prefix decides. With an equal prefix, upper
// makes the entry count as before, so a search lands past all equal keys. Otherwise useRecno
// decides by record number, and without it the entry counts as not before, which gives the first
// equal key. Only t.len bytes are compared, so a shorter target matches by prefix.
bool before(const char* key, uint32_t recno, const Target& t) {
    int c = std::memcmp(key, t.key, t.len);
    if (c != 0) return c < 0;
    if (t.upper) return true;
    return t.useRecno && recno < t.recno;
}

// Binary search for the lower bound. It returns count() when every entry is before t: entries A,
// C, E with target D give 2, and target F gives 3.
size_t lowerIndex(const Node& n, const Target& t) {
    size_t lo = 0, hi = n.count();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (before(n.key(mid), n.recnos[mid], t))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

TreeTag::TreeTag(BagState& bag, uint32_t header, TagInfo info, uint32_t root)
    : m_bag(bag), m_header(header), m_info(std::move(info)), m_root(root) {}

// Pending changes are written first while writable, because discard drops the cache without
// writing. The epoch bump then tells cursors that their remembered page positions are gone.
void TreeTag::setKeyType(KeyType type) {
    if (m_info.keyType == type) return;
    if (m_bag.writable) m_bag.store->flushPages();
    m_bag.store->discard();
    m_info.keyType = type;
    ++m_bag.epoch;
}

// Guards every mutating call: a read-only bag fails with Access, and a tag retired after deletion
// fails with NotFound.
void TreeTag::requireWritable() {
    if (!m_bag.writable) fail(ErrorCode::Access, m_bag.store->path() + ": index opened read-only");
    if (m_retired) fail(ErrorCode::NotFound, m_bag.store->path() + ": tag " + m_info.name + " was deleted");
}

// Each branch entry holds its child's last entry, so the first entry not before t names the child
// whose range can hold t. The depth cap turns a cycle of child pointers into a Corrupt error
// instead of an endless loop.
void TreeTag::descend(const Target& t, std::vector<PathStep>& path) {
    path.clear();
    uint32_t at = m_root;
    for (int depth = 0;; ++depth) {
        if (depth > 32) m_bag.store->corrupt(at, "tree of tag " + m_info.name + " is too deep");
        Node* n = load(at);
        size_t idx = lowerIndex(*n, t);
        if (n->isLeaf()) {
            path.push_back({n, idx});
            return;
        }
        if (n->count() == 0) m_bag.store->corrupt(at, "empty branch page");
        // A target above every entry still goes to the last child, so inserts past the largest key
        // reach the rightmost leaf. At the leaf itself, idx may equal count.
        if (idx == n->count()) idx = n->count() - 1;
        path.push_back({n, idx});
        at = n->children[idx];
    }
}

// Follows the first or last child pointer down, with the same depth cap and empty-branch check as
// descend.
Node* TreeTag::edgeLeaf(bool rightmost) {
    uint32_t at = m_root;
    for (int depth = 0;; ++depth) {
        if (depth > 32) m_bag.store->corrupt(at, "tree of tag " + m_info.name + " is too deep");
        Node* n = load(at);
        if (n->isLeaf()) return n;
        if (n->count() == 0) m_bag.store->corrupt(at, "empty branch page");
        at = rightmost ? n->children.back() : n->children.front();
    }
}

// Returns false without change for a duplicate (key, recno). On a unique tag it also returns false
// for any existing entry with the same key, whatever its record number. A key of the wrong length
// is an Argument error here, while remove just returns false.
bool TreeTag::insert(std::string_view key, uint32_t recno) {
    requireWritable();
    if (key.size() != m_info.keyLength)
        fail(ErrorCode::Argument, m_bag.store->path() + ": key length differs from tag " + m_info.name);
    const uint16_t kl = m_info.keyLength;
    std::vector<PathStep> path;
    if (m_info.unique) {
        // A probe without a record number finds the first entry with this key, if there is one.
        descend(Target{key.data(), kl, 0, false, false}, path);
        Node* leaf = path.back().node;
        size_t i = path.back().idx;
        if (i < leaf->count() && std::memcmp(leaf->key(i), key.data(), kl) == 0) return false;
    }
    // The second descent, with the record number, gives the exact insertion position and the path
    // that the split and parent repair below work on.
    descend(Target{key.data(), kl, recno, true, false}, path);
    Node* leaf = path.back().node;
    size_t idx = path.back().idx;
    if (idx < leaf->count() && compareEntry(leaf->key(idx), leaf->recnos[idx], key.data(), recno, kl) == 0)
        return false;
    leafInsert(*leaf, idx, key.data(), recno);
    m_bag.store->touch(leaf);
    ++m_bag.epoch;
    // An overflowing leaf is split. The append flag holds only when the entry became the last of
    // the rightmost leaf, which lets partitionLeaf keep the old page full. A new last entry
    // without a split raises the parent entries through fixParents.
    if (leafBytes(*leaf) > kLeafSpace)
        splitLeaf(path, idx + 1 == leaf->count() && leaf->right == kNone);
    else if (idx + 1 == leaf->count())
        fixParents(path, path.size() - 1);
    m_bag.store->trim();
    return true;
}

bool TreeTag::remove(std::string_view key, uint32_t recno) {
    requireWritable();
    if (key.size() != m_info.keyLength) return false;
    const uint16_t kl = m_info.keyLength;
    std::vector<PathStep> path;
    descend(Target{key.data(), kl, recno, true, false}, path);
    Node* leaf = path.back().node;
    size_t idx = path.back().idx;
    if (idx >= leaf->count() || compareEntry(leaf->key(idx), leaf->recnos[idx], key.data(), recno, kl) != 0)
        return false;
    leafRemove(*leaf, idx);
    m_bag.store->touch(leaf);
    ++m_bag.epoch;
    // An emptied non-root leaf is unlinked and freed, while an emptied root leaf stays as the
    // empty tree. Removing the last of several entries lowers the ancestors' entries to the new
    // last entry.
    if (leaf->count() == 0 && path.size() > 1)
        removeNode(path, path.size() - 1);
    else if (idx == leaf->count() && idx > 0)
        fixParents(path, path.size() - 1);
    m_bag.store->trim();
    return true;
}

// The branch entry of path[level]'s node in its parent becomes that node's
// last entry, and so on upwards while the entry is the parent's last.
void TreeTag::fixParents(std::vector<PathStep>& path, size_t level) {
    const uint16_t kl = m_info.keyLength;
    // The walk stops once an entry already matches, or once the updated entry is not its parent's
    // last, since only a last entry is mirrored one level higher. Example: a leaf's last entry
    // changes from M to P, so parent entry i becomes P; if i is the parent's last entry, the
    // grandparent's entry becomes P too.
    for (size_t lvl = level; lvl > 0; --lvl) {
        Node* child = path[lvl].node;
        Node* parent = path[lvl - 1].node;
        size_t i = path[lvl - 1].idx;
        if (child->count() == 0) return;
        size_t last = child->count() - 1;
        if (compareEntry(parent->key(i), parent->recnos[i], child->key(last), child->recnos[last], kl) == 0)
            return;
        std::memcpy(parent->key(i), child->key(last), kl);
        parent->recnos[i] = child->recnos[last];
        m_bag.store->touch(parent);
        if (i + 1 != parent->count()) return;
    }
}

// Exact size of entries [a, b) as one leaf page. The first key is measured in full (no previous
// key) and later keys relative to their predecessor. Each entry also has a fixed part whose width
// depends on the key length and the group's largest record number.
uint32_t TreeTag::groupBytes(const Node& n, size_t a, size_t b) const {
    uint32_t maxR = 0, data = 0;
    for (size_t i = a; i < b; ++i) {
        maxR = std::max(maxR, n.recnos[i]);
        data += storedBytes(i > a ? n.key(i - 1) : nullptr, n.key(i), n.keyLen, n.pad);
    }
    return uint32_t(b - a) * leafWidths(n.keyLen, maxR).bytes + data;
}

// Start indices of the pages an overflowing leaf is cut into.
std::vector<size_t> TreeTag::partitionLeaf(const Node& n, bool append) const {
    const size_t cnt = n.count();
    // Append fast path: if all but the new last entry fit, the old page stays full and the last
    // entry gets a page of its own, which suits keys arriving in ascending order.
    if (append && cnt >= 2 && groupBytes(n, 0, cnt - 1) <= kLeafSpace) return {0, cnt - 1};
    std::vector<uint32_t> cost(cnt);
    uint64_t total = 0;
    for (size_t i = 0; i < cnt; ++i) {
        // The per-entry cost estimates the fixed part as 3 bytes. It only guides where cuts fall,
        // and groupBytes checks each resulting group exactly.
        cost[i] = storedBytes(i ? n.key(i - 1) : nullptr, n.key(i), n.keyLen, n.pad) + 3;
        total += cost[i];
    }
    // Tries 2, 3, ... groups of about equal estimated cost and takes the first count whose groups
    // all fit. A group starts at the first entry where the running cost reaches its share: total
    // 3000 with 3 groups cuts at 1000 and 2000. The i > starts.back() test gives each group at
    // least one entry.
    for (size_t groups = 2; groups <= cnt; ++groups) {
        std::vector<size_t> starts{0};
        uint64_t acc = 0;
        for (size_t i = 0; i < cnt; ++i) {
            if (acc >= total * starts.size() / groups && i > starts.back() && starts.size() < groups)
                starts.push_back(i);
            acc += cost[i];
        }
        bool ok = true;
        for (size_t g = 0; g < starts.size() && ok; ++g) {
            size_t end = g + 1 < starts.size() ? starts[g + 1] : cnt;
            ok = groupBytes(n, starts[g], end) <= kLeafSpace;
        }
        if (ok) return starts;
    }
    // When no grouping fits, each entry gets a page of its own.
    std::vector<size_t> all(cnt);
    for (size_t i = 0; i < cnt; ++i) all[i] = i;
    return all;
}

// New pages made[] go right after first, in order, before oldRight.
void TreeTag::linkSiblings(Node* first, std::vector<Node*>& made, uint32_t oldRight) {
    Node* prev = first;
    for (Node* m : made) {
        prev->right = m->offset;
        m->left = prev->offset;
        m_bag.store->touch(prev);
        prev = m;
    }
    prev->right = oldRight;
    m_bag.store->touch(prev);
    if (oldRight != kNone) {
        Node* r = load(oldRight);
        r->left = prev->offset;
        m_bag.store->touch(r);
    }
}

// The first group stays in the original page, which keeps its offset and therefore its parent
// entry; later groups are copied into newly created pages. Keys are stored back to back, kl bytes
// each, so entries [a, b) span key(a) up to key(0) + b*kl.
void TreeTag::splitLeaf(std::vector<PathStep>& path, bool append) {
    Node* leaf = path.back().node;
    std::vector<size_t> starts = partitionLeaf(*leaf, append);
    const size_t cnt = leaf->count(), kl = leaf->keyLen;
    std::vector<Node*> made;
    for (size_t g = 1; g < starts.size(); ++g) {
        size_t a = starts[g], b = g + 1 < starts.size() ? starts[g + 1] : cnt;
        Node* n = m_bag.store->create(NodeKind::Leaf, leaf->keyLen, leaf->pad);
        n->keys.assign(leaf->key(a), leaf->key(0) + b * kl);
        n->recnos.assign(leaf->recnos.begin() + a, leaf->recnos.begin() + b);
        leafRecount(*n);
        made.push_back(n);
    }
    leaf->keys.resize(starts[1] * kl);
    leaf->recnos.resize(starts[1]);
    // The cache budget pays for capacity, and half of it is now unused.
    leaf->keys.shrink_to_fit();
    leaf->recnos.shrink_to_fit();
    leafRecount(*leaf);
    // The old right neighbour is read here because linkSiblings rewrites leaf->right.
    uint32_t oldRight = leaf->right;
    linkSiblings(leaf, made, oldRight);
    std::vector<Node*> nodes{leaf};
    nodes.insert(nodes.end(), made.begin(), made.end());
    replaceInParent(path, path.size() - 1, nodes, append);
}

void TreeTag::splitBranch(std::vector<PathStep>& path, size_t level, bool append) {
    Node* node = path[level].node;
    const size_t cnt = node->count(), cap = branchCapacity(node->keyLen), kl = node->keyLen;
    std::vector<size_t> starts;
    // In the append case, the rightmost branch keeps exactly cap entries and the rest move to one
    // new page. Otherwise entries are cut evenly into ceil(cnt/cap) groups, at least 2: cnt 101
    // with cap 100 gives starts 0 and 50.
    if (append && cnt <= 2 * cap && node->right == kNone) {
        starts = {0, cap};
    } else {
        size_t groups = std::max<size_t>(2, (cnt + cap - 1) / cap);
        for (size_t g = 0; g < groups; ++g) starts.push_back(cnt * g / groups);
    }
    std::vector<Node*> made;
    for (size_t g = 1; g < starts.size(); ++g) {
        size_t a = starts[g], b = g + 1 < starts.size() ? starts[g + 1] : cnt;
        Node* n = m_bag.store->create(NodeKind::Branch, node->keyLen, node->pad);
        n->keys.assign(node->key(a), node->key(0) + b * kl);
        n->recnos.assign(node->recnos.begin() + a, node->recnos.begin() + b);
        n->children.assign(node->children.begin() + a, node->children.begin() + b);
        made.push_back(n);
    }
    node->keys.resize(starts[1] * kl);
    node->recnos.resize(starts[1]);
    node->children.resize(starts[1]);
    node->keys.shrink_to_fit();
    node->recnos.shrink_to_fit();
    node->children.shrink_to_fit();
    linkSiblings(node, made, node->right);
    std::vector<Node*> nodes{node};
    nodes.insert(nodes.end(), made.begin(), made.end());
    replaceInParent(path, level, nodes, append);
}

// nodes[0] is path[level]'s node, the rest are its new right neighbours.
void TreeTag::replaceInParent(std::vector<PathStep>& path, size_t level, std::vector<Node*>& nodes,
                              bool append) {
    const uint16_t kl = m_info.keyLength;
    Node* parent;
    size_t i;
    // A root split makes a new branch root whose single entry points at the old root. That entry
    // is overwritten in the loop below. The step prepended to path shifts every level by one,
    // hence ++level, and m_rootChanged records that the root offset moved.
    if (level == 0) {
        // The root split: a new root above it.
        nodes[0]->root = false;
        m_bag.store->touch(nodes[0]);
        parent = m_bag.store->create(NodeKind::Branch, kl, pad());
        parent->root = true;
        branchInsert(*parent, 0, nodes[0]->key(0), 0, nodes[0]->offset);
        m_root = parent->offset;
        m_rootChanged = true;
        path.insert(path.begin(), PathStep{parent, 0});
        ++level;
        i = 0;
    } else {
        parent = path[level - 1].node;
        i = path[level - 1].idx;
    }
    // Entry i is overwritten with the shrunken first page's new last entry, and each further page
    // gets an entry inserted right after it, so parent order matches sibling order.
    for (size_t k = 0; k < nodes.size(); ++k) {
        Node* n = nodes[k];
        size_t last = n->count() - 1;
        if (k == 0) {
            std::memcpy(parent->key(i), n->key(last), kl);
            parent->recnos[i] = n->recnos[last];
        } else {
            branchInsert(*parent, i + k, n->key(last), n->recnos[last], n->offset);
        }
    }
    m_bag.store->touch(parent);
    // An overflowing parent splits in turn, passing the append flag upward. Otherwise, if the
    // inserted entries ended the parent, its last entry changed and the ancestors are updated.
    if (parent->count() > branchCapacity(kl))
        splitBranch(path, level - 1, append);
    else if (i + nodes.size() == parent->count())
        fixParents(path, level - 1);
}

// Unlinks the page from its siblings, frees it and drops its parent entry. An emptied parent is
// removed the same way, recursively, except the root, which turns into an empty leaf.
void TreeTag::removeNode(std::vector<PathStep>& path, size_t level) {
    Node* node = path[level].node;
    uint32_t left = node->left, right = node->right;
    if (left != kNone) {
        Node* l = load(left);
        l->right = right;
        m_bag.store->touch(l);
    }
    if (right != kNone) {
        Node* r = load(right);
        r->left = left;
        m_bag.store->touch(r);
    }
    // release turns the cached node into a free page, so node is not read after this call.
    m_bag.store->release(node->offset);
    Node* parent = path[level - 1].node;
    size_t i = path[level - 1].idx;
    branchRemove(*parent, i);
    m_bag.store->touch(parent);
    if (parent->count() == 0) {
        if (level - 1 == 0) {
            // The whole tree emptied: the root becomes an empty leaf.
            parent->kind = NodeKind::Leaf;
            parent->left = parent->right = kNone;
            parent->children.clear();
            leafRecount(*parent);
            m_bag.store->touch(parent);
        } else {
            removeNode(path, level - 1);
        }
    } else if (i == parent->count()) {
        fixParents(path, level - 1);
    }
}

// Counts entries by walking the leaf chain from the leftmost leaf. The step limit (pages in the
// file plus two) reports a cyclic chain as damage. Trimming every 256 pages keeps a long scan
// within the cache budget and happens only after n is no longer used.
uint64_t TreeTag::count() {
    if (m_retired) return 0;
    uint64_t total = 0;
    uint32_t at = edgeLeaf(false)->offset;
    size_t steps = 0, limit = maxSteps();
    while (at != kNone) {
        if (++steps > limit)
            m_bag.store->corrupt(at, "sibling chain of tag " + m_info.name + " does not end");
        Node* n = load(at);
        total += n->count();
        at = n->right;
        if ((steps & 255) == 0) m_bag.store->trim();
    }
    m_bag.store->trim();
    return total;
}

void TreeTag::collectPages(std::vector<uint32_t>& pages) {
    // Breadth-first over levels; pages is appended to, not cleared. The size limit catches cycles
    // or shared children that would list more pages than the file holds.
    std::vector<uint32_t> level{m_root};
    size_t limit = maxSteps();
    for (int depth = 0; !level.empty(); ++depth) {
        if (depth > 32) m_bag.store->corrupt(m_root, "tree of tag " + m_info.name + " is too deep");
        std::vector<uint32_t> next;
        for (uint32_t off : level) {
            pages.push_back(off);
            if (pages.size() > limit)
                m_bag.store->corrupt(off, "tag " + m_info.name + " has more pages than the file");
            Node* n = load(off);
            if (!n->isLeaf()) next.insert(next.end(), n->children.begin(), n->children.end());
            if ((pages.size() & 255) == 0) m_bag.store->trim();  // n is not used past here
        }
        level.swap(next);
    }
}

}  // namespace xbase::cdx
