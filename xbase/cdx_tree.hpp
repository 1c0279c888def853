#pragma once
// One CDX tag: a B+tree whose branch entries carry the last (key, recno) of
// their child. The tag directory of the file is a tag of this kind too.

#include <memory>
#include <string>
#include <vector>

#include "cdx_store.hpp"
#include "index.hpp"

namespace xbase::cdx {

// State shared by the bag and its tags and cursors.
struct BagState {
    Store* store = nullptr;
    // Bumped on every change and whenever cached pages are dropped, so cursors
    // know when their remembered page position may be stale.
    uint64_t epoch = 0;
    bool writable = true;
};

// What a descent looks for: the first entry that is not "before" the target.
struct Target {
    const char* key = nullptr;
    size_t len = 0;  // compared prefix length
    uint32_t recno = 0;
    bool useRecno = false;
    bool upper = false;  // entries equal over the prefix count as before
};

struct PathStep {
    Node* node;
    size_t idx;
};

class TreeTag : public Tag {
public:
    TreeTag(BagState& bag, uint32_t header, TagInfo info, uint32_t root);

    const TagInfo& info() const override { return m_info; }
    // Writes and drops cached pages: they were decoded with the old pad byte.
    void setKeyType(KeyType type) override;
    bool insert(std::string_view key, uint32_t recno) override;
    bool remove(std::string_view key, uint32_t recno) override;
    std::unique_ptr<TagCursor> cursor() override;
    uint64_t count() override;

    uint32_t header() const { return m_header; }
    uint32_t root() const { return m_root; }
    void setRoot(uint32_t root) { m_root = root; }
    bool rootChanged() const { return m_rootChanged; }
    void clearRootChanged() { m_rootChanged = false; }
    TagInfo& mutableInfo() { return m_info; }
    char pad() const { return keyPadByte(m_info.keyType); }
    bool retired() const { return m_retired; }
    void retire() { m_retired = true; }
    BagState& bag() { return m_bag; }

    // Fills an empty tag from entries in ascending order; pages are written
    // straight to the file.
    void build(EntrySource& entries);
    // Every page of the tree (for deleting the tag); bounded and checked.
    void collectPages(std::vector<uint32_t>& pages);
    // Raw-page checks; appends problems naming the tag and page.
    void verify(std::vector<std::string>& problems, std::vector<uint32_t>* pagesOut);

    Node* load(uint32_t offset) { return m_bag.store->load(offset, m_info.keyLength, pad()); }
    // Descends to the leaf holding the first entry not before t.
    void descend(const Target& t, std::vector<PathStep>& path);
    // Leftmost or rightmost leaf.
    Node* edgeLeaf(bool rightmost);
    size_t maxSteps() const { return size_t(m_bag.store->end() / kPageSize) + 2; }

private:
    void requireWritable();
    void fixParents(std::vector<PathStep>& path, size_t level);
    void splitLeaf(std::vector<PathStep>& path, bool append);
    void splitBranch(std::vector<PathStep>& path, size_t level, bool append);
    void linkSiblings(Node* first, std::vector<Node*>& made, uint32_t oldRight);
    void replaceInParent(std::vector<PathStep>& path, size_t level, std::vector<Node*>& nodes, bool append);
    void removeNode(std::vector<PathStep>& path, size_t level);
    std::vector<size_t> partitionLeaf(const Node& n, bool append) const;
    uint32_t groupBytes(const Node& n, size_t a, size_t b) const;

    BagState& m_bag;
    uint32_t m_header;
    TagInfo m_info;
    uint32_t m_root;
    bool m_rootChanged = false;
    bool m_retired = false;
};

bool before(const char* key, uint32_t recno, const Target& t);
// Index of the first entry of n not before t.
size_t lowerIndex(const Node& n, const Target& t);

std::unique_ptr<TagCursor> makeCursor(TreeTag& tag);

}  // namespace xbase::cdx
