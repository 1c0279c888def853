#pragma once
// Page cache and page allocation of one CDX file. Pages are kept decoded in a
// bounded cache (clock replacement); dirty pages are written when evicted, on flush and when a
// shared-mode write lock ends. The free list is the on-disk chain whose head
// sits at offset 4 of the file.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "cdx_page.hpp"
#include "file.hpp"

namespace xbase::cdx {

// Open-addressing map from page offset to cached node (offset 0, the
// directory header, is never a cached page and marks empty slots). It owns
// the nodes.
class PageMap {
public:
    PageMap() { m_keys.assign(1024, 0), m_vals.assign(1024, nullptr); }
    ~PageMap() { clear(); }
    PageMap(const PageMap&) = delete;
    PageMap& operator=(const PageMap&) = delete;

    Node* find(uint32_t key) const {
        for (size_t i = home(key);; i = (i + 1) & mask()) {
            if (m_keys[i] == key) return m_vals[i];
            if (m_keys[i] == 0) return nullptr;
        }
    }
    void insert(uint32_t key, Node* n);
    // Removes and returns the node (the caller takes ownership).
    Node* erase(uint32_t key);
    void clear();
    size_t size() const { return m_count; }

private:
    size_t mask() const { return m_keys.size() - 1; }
    size_t home(uint32_t key) const {
        return (size_t(key / kPageSize) * 0x9E3779B97F4A7C15ull >> 20) & mask();
    }
    void grow();

    std::vector<uint32_t> m_keys;
    std::vector<Node*> m_vals;
    size_t m_count = 0;
};

class Store {
public:
    explicit Store(std::unique_ptr<File> file, size_t budgetBytes = 32u << 20);
    ~Store();

    File& file() { return *m_file; }
    const std::string& path() const { return m_file->path(); }

    [[noreturn]] void corrupt(uint64_t offset, const std::string& why) const;
    // Throws Corrupt unless offset is a page boundary inside the file.
    void checkPage(uint64_t offset, const char* what) const;
    bool pageInRange(uint64_t offset) const;

    // A tree page of a tag with this key length and pad byte.
    Node* load(uint32_t offset, uint16_t keyLen, char pad);
    // A new empty page of the given kind, taken from the free list or the end.
    Node* create(NodeKind kind, uint16_t keyLen, char pad);
    // Returns a page to the free list. The node (if cached) becomes a free page.
    void release(uint32_t offset);
    uint32_t allocPage();
    // Two adjacent pages for a tag header; reuses a free pair when there is one.
    uint32_t allocHeader();
    void releaseHeader(uint32_t offset);

    // Records a change to a cached node.
    void touch(Node* n);
    // Writes pages straight to the file, dropping cached copies.
    void writeDirect(uint32_t offset, const unsigned char* pages, size_t count = 1);
    void flushPages();
    void trim();
    // Drops every cached page without writing (another process changed the file).
    void discard();
    bool hasDirty() const { return m_dirtyCount != 0; }

    uint32_t freeHead() const { return m_freeHead; }
    void setFreeHead(uint32_t head) { m_freeHead = head; }
    uint32_t counter() const { return m_counter; }
    void setCounter(uint32_t c) { m_counter = c; }
    uint64_t end() const { return m_end; }
    void resetEnd();
    // Collects the free chain (bounded by the file size); throws on damage.
    std::vector<uint32_t> freeChain();

private:
    Node* find(uint32_t offset);
    Node* loadFree(uint32_t offset);
    void insert(std::unique_ptr<Node> n);
    std::unique_ptr<Node> newNode();
    void ringRemove(Node* n);
    void ringAdd(Node* n);
    void forget(uint32_t offset);
    void writeNode(Node* n);
    void compactDirtyList();

    std::unique_ptr<File> m_file;
    size_t m_budget;
    size_t m_bytes = 0;
    size_t m_dirtyCount = 0;
    PageMap m_nodes;
    std::vector<std::unique_ptr<Node>> m_spare;  // recycled nodes keep their buffers
    std::vector<uint32_t> m_dirtyList;           // offsets of pages made dirty since the last flush
    // Clock replacement: a hit only sets the node's referenced flag, so the
    // hot path touches no other node.
    std::vector<Node*> m_ring;
    size_t m_hand = 0;
    uint32_t m_freeHead = 0;
    uint32_t m_counter = 0;
    uint64_t m_end = 0;
};

}  // namespace xbase::cdx
