#pragma once
// The index layer: an index file ("bag") holds tags; a tag is an ordered set
// of (key, record number) entries kept in ascending physical order by key
// bytes, then by record number. Keys are already encoded (keys.hpp) and always
// exactly keyLength bytes. DESCENDING only changes how the table walks a tag.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file.hpp"
#include "keys.hpp"

namespace xbase {

struct TagInfo {
    std::string name;     // upper case
    std::string keyExpr;  // as stored
    std::string forExpr;  // empty when none
    uint16_t keyLength = 0;
    KeyType keyType = KeyType::Character;
    bool unique = false;
    bool descending = false;
};

// Supplies the entries of a new tag in ascending (key, recno) order.
class EntrySource {
public:
    virtual ~EntrySource() = default;
    // Returns false at the end. key points at keyLength bytes valid until the
    // next call.
    virtual bool next(const char*& key, uint32_t& recno) = 0;
};

class Tag;

// A position in a tag. It survives changes made through the same bag and
// re-finds its (key, recno) after pages were reloaded.
class TagCursor {
public:
    virtual ~TagCursor() = default;
    virtual bool first() = 0;
    virtual bool last() = 0;
    virtual bool next() = 0;  // false (and invalid) past the end
    virtual bool prev() = 0;  // false (and invalid) before the start
    // Positions at the first entry whose key, compared over key.size() bytes
    // (a prefix when shorter than keyLength), is >= key, and equal keys with a
    // record number >= recno. Returns false (invalid) when there is none.
    virtual bool seek(std::string_view key, uint32_t recno = 0) = 0;
    // Positions at the last entry whose key prefix is <= key. False when none.
    virtual bool seekLast(std::string_view key) = 0;
    virtual bool valid() const = 0;
    virtual std::string_view key() const = 0;
    virtual uint32_t recno() const = 0;
};

class Tag {
public:
    virtual ~Tag() = default;
    virtual const TagInfo& info() const = 0;
    // CDX files do not record the key type; the table tells it after compiling
    // the key expression (it decides the pad byte of compressed keys).
    virtual void setKeyType(KeyType) {}
    // The caller holds the bag's write lock. insert() on a UNIQUE tag whose key
    // is already present does nothing and returns false.
    virtual bool insert(std::string_view key, uint32_t recno) = 0;
    // Removes exactly (key, recno); false when it was not there.
    virtual bool remove(std::string_view key, uint32_t recno) = 0;
    virtual std::unique_ptr<TagCursor> cursor() = 0;
    // Number of entries (walks the leaves).
    virtual uint64_t count() = 0;
};

enum class IndexFormat { Cdx, Nsx };

class IndexBag {
public:
    virtual ~IndexBag() = default;
    virtual IndexFormat format() const = 0;
    virtual const std::string& path() const = 0;
    virtual File& file() = 0;
    // Tags in the order the format numbers them (creation order).
    virtual std::vector<Tag*> tags() = 0;
    Tag* tag(std::string_view name);  // case-insensitive; null when absent

    // Creates a tag from entries in ascending order, replacing a tag of the same
    // name. The caller holds the write lock in shared mode.
    virtual Tag* createTag(const TagInfo& info, EntrySource& entries) = 0;
    virtual void deleteTag(std::string_view name) = 0;

    // Shared-mode protocol: the read lock around seeks and skips, the write
    // lock around changes. Both check the file's change signature and drop
    // cached pages when another process changed the file. unlockWrite()
    // writes dirty pages, bumps the change counter and releases the lock.
    // In exclusive mode these only keep the cache; pages are written by
    // flush() and at close.
    virtual void lockRead() = 0;
    virtual void unlockRead() = 0;
    virtual void lockWrite() = 0;
    virtual void unlockWrite() = 0;
    virtual void flush() = 0;  // write dirty pages
    virtual void sync() = 0;   // flush() and fdatasync()
    // Writes the changes made under the write lock (pages, change signature)
    // and keeps the lock; in exclusive mode, flush().
    virtual void flushWrite() = 0;
    // Drops every cached page and reads the headers again (after a rollback).
    virtual void reload() = 0;
    // The file the pages live in (for the table's rollback journal).
    virtual File& journalFile() = 0;

    // Page-level checks of every tag: page attributes and counts, key order
    // inside and across pages, sibling links (no cycles), branch keys against
    // their children, pointers inside the file. Appends one line per problem,
    // naming the tag and page offset; never throws for damaged pages.
    virtual void verify(std::vector<std::string>& problems) = 0;
};

// Opens an existing bag; the format comes from the file's content.
std::unique_ptr<IndexBag> openIndexBag(const std::string& path, OpenMode mode);
// Creates an empty bag (truncating an existing file), opened exclusively.
std::unique_ptr<IndexBag> createIndexBag(const std::string& path, IndexFormat format);

// Implemented by cdx.cpp and nsx.cpp.
std::unique_ptr<IndexBag> openCdx(std::unique_ptr<File> file);
std::unique_ptr<IndexBag> createCdx(std::unique_ptr<File> file);
std::unique_ptr<IndexBag> openNsx(std::unique_ptr<File> file);
std::unique_ptr<IndexBag> createNsx(std::unique_ptr<File> file);

}  // namespace xbase
