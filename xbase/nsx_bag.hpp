#pragma once
// NSX bag internals shared by nsx*.cpp: the bag with its page cache and lock
// protocol, and the tag with its B-tree operations.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "error.hpp"
#include "index.hpp"
#include "nsx_page.hpp"

namespace xbase::nsx {

class Bag;

// One level of a descent: the page and, for branches below the top, the
// child slot taken (-1 = lower page); at the top, the entry index.
struct Step {
    std::shared_ptr<Page> page;
    int pos = 0;
};
using Path = std::vector<Step>;

constexpr size_t kMaxDepth = 32;  // far beyond any real tree; stops loops in damaged files

class NsxTag : public Tag {
public:
    NsxTag(Bag& bag, std::string name, uint32_t header);
    const TagInfo& info() const override { return m_info; }
    bool insert(std::string_view key, uint32_t recno) override;
    bool remove(std::string_view key, uint32_t recno) override;
    std::unique_ptr<TagCursor> cursor() override;
    uint64_t count() override;

    // Reads the tag header page.
    void load();
    void writeHeader();
    void setInfo(const TagInfo& info);

    // prevKey: the key before the page's first entry (null when none).
    std::shared_ptr<Page> page(uint32_t offset, const char* prevKey);
    // Descends to the first entry not before (key, recno) ("upper": the first
    // entry after). Leaves the path at a leaf, pos possibly == count.
    void descend(Path& path, std::string_view key, uint32_t recno, bool upper);
    // Pushes pages from offset down to the leftmost or rightmost leaf; false
    // when that leaf is empty.
    bool descendFrom(Path& path, uint32_t offset, const char* prev, bool right);
    // Key before the subtree entered from path[depth] (null when none).
    const char* prevKeyAt(const Path& path, size_t depth) const;
    const char* childPrev(const Path& path, size_t depth, int slot) const;
    // Moves within a path; false at the ends.
    bool stepNext(Path& path);
    bool stepPrev(Path& path);
    bool climbNext(Path& path);
    bool climbPrev(Path& path);
    uint64_t countFrom(uint32_t offset, const char* prev, size_t depth);

    Bag& m_bag;
    TagInfo m_info;
    uint32_t m_header = 0;
    uint32_t m_root = 0;
    bool m_headerDirty = false;
    LeafCodec m_codec{1, ' '};
    uint32_t m_branchCap = 0;

private:
    bool findExact(Path& path, std::string_view key, uint32_t recno);
    void leafInsert(Path& path, size_t at, const char* key, uint32_t recno);
    void splitLeaf(Path& path, bool appending);
    void branchInsert(Path& path, size_t depth, const char* key, uint32_t recno, uint32_t right);
    void splitBranch(Path& path, size_t depth, bool appending);
    void newRoot(const std::shared_ptr<Page>& left, const char* key, uint32_t recno, uint32_t right);
    void removeAt(Path& path);
    void fixEmptyLeaf(Path& path);
    void fixEmptyBranch(Path& path, size_t depth);
    void relocateRoot(uint32_t offset);
    void touch(Page& p);
};

class Bag : public IndexBag {
public:
    Bag(std::unique_ptr<File> file);
    ~Bag() override;
    void create();
    void open();

    IndexFormat format() const override { return IndexFormat::Nsx; }
    const std::string& path() const override { return m_file->path(); }
    std::vector<Tag*> tags() override;
    Tag* createTag(const TagInfo& info, EntrySource& entries) override;
    void deleteTag(std::string_view name) override;
    void lockRead() override;
    void unlockRead() override;
    void lockWrite() override;
    void unlockWrite() override;
    void flush() override;
    void sync() override;
    void verify(std::vector<std::string>& problems) override;

    // Page services for the tags.
    std::shared_ptr<Page> loadPage(uint32_t offset, const NsxTag& tag, const char* prevKey);
    std::shared_ptr<Page> newPage(const NsxTag& tag, bool leaf);
    uint32_t allocPage();
    void freePage(uint32_t offset);
    void writePage(const Page& p);
    void changed() { ++m_gen; m_changed = true; }
    void markDirty(Page& p) {
        if (!p.dirty) m_dirty.push_back(p.offset);
        p.dirty = true;
        changed();
    }
    uint64_t generation() const { return m_gen; }
    File& file() { return *m_file; }
    uint32_t fileSize() const { return m_fileSize; }
    void requireWritable() const;
    [[noreturn]] void corrupt(uint32_t offset, const std::string& what) const;
    void readPage(uint32_t offset, uint8_t* buf) const;

private:
    void readHeader(bool reloadTags);
    void writeRootHeader();
    void checkSignature();
    void writeDirty();
    void evict();
    void buildTag(NsxTag& tag, EntrySource& entries);
    void collectPages(NsxTag& tag, uint32_t offset, size_t depth, std::vector<uint32_t>& out, size_t& budget);
    void verifyTag(NsxTag& tag, std::vector<std::string>& problems);
    void verifyFreeList(std::vector<std::string>& problems);

    std::unique_ptr<File> m_file;
    bool m_shared = false;
    uint16_t m_version = 0;
    uint32_t m_freeHead = kNoPage;
    uint32_t m_fileSize = kPageSize;
    std::vector<std::unique_ptr<NsxTag>> m_tags;
    std::vector<std::unique_ptr<NsxTag>> m_gone;  // deleted, kept alive for callers' pointers
    std::unordered_map<uint32_t, std::shared_ptr<Page>> m_cache;
    std::vector<uint32_t> m_dirty;  // offsets of pages made dirty since the last write
    size_t m_nextEvictCheck = 4096;
    uint64_t m_tick = 0;
    uint64_t m_gen = 0;
    bool m_changed = false;
    int m_readLocks = 0;
    int m_writeLocks = 0;

    friend class NsxTag;
};

}  // namespace xbase::nsx
