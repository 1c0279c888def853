#pragma once
// A DBF table with its memo file and open index bags: navigation in natural or
// index order, filters, seeks and scopes, edits with index upkeep, and the
// share modes and locks that other xBase programs use on the same files.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codepage.hpp"
#include "expr.hpp"
#include "file.hpp"
#include "index.hpp"
#include "journal.hpp"
#include "memo.hpp"
#include "record.hpp"
#include "value.hpp"

namespace xbase {

enum class TableFlavor { Fox, Vfp, Dbase3 };
enum class LockScheme { Auto, Vfp, Clipper };

struct FieldSpec {
    std::string name;
    char type = 'C';
    uint16_t length = 0;
    uint8_t decimals = 0;
};

struct CreateOptions {
    TableFlavor flavor = TableFlavor::Fox;
    MemoKind memoKind = MemoKind::Fpt;
    CodePage codePage = CodePage::Cp850;
    uint32_t memoBlockSize = 64;
    // As OpenOptions::durable, for the table returned by create().
    bool durable = false;
};

struct OpenOptions {
    OpenMode mode = OpenMode::Shared;
    bool openStructural = true;        // T.cdx / T.nsx beside the table
    std::vector<std::string> indexes;  // further bags to open
    std::optional<CodePage> codePage;  // when the header does not say
    LockScheme lockScheme = LockScheme::Auto;
    // Every change (append, replace, delete, or a group between
    // beginChanges() and commitChanges()) is on disk, in an order a power cut
    // recovers from, before the call that made it returns. Off, a killed
    // process still leaves nothing half done, but a power cut may lose the
    // changes the operating system had not written yet.
    bool durable = false;
};

struct TagSpec {
    std::string name;
    std::string keyExpr;
    std::string forExpr;
    bool unique = false;
    bool descending = false;
    std::string bagPath;  // empty: the structural T.cdx; .nsx extension chooses NSX
};

class Table {
public:
    // Creates a new table (fails when the file exists) and opens it exclusively.
    static std::unique_ptr<Table> create(const std::string& path, const std::vector<FieldSpec>& fields,
                                         const CreateOptions& options = {});
    static std::unique_ptr<Table> open(const std::string& path, const OpenOptions& options = {});
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Structure
    const std::string& path() const { return m_file->path(); }
    OpenMode mode() const { return m_file->mode(); }
    uint8_t versionByte() const { return m_version; }
    CodePage codePage() const { return m_codePage; }
    const RecordLayout& layout() const { return m_layout; }
    const std::vector<FieldDef>& fields() const { return m_layout.fields; }
    int fieldIndex(std::string_view name) const;  // throws NotFound
    uint16_t headerLength() const { return m_headerLen; }
    MemoFile* memo() { return m_memo.get(); }
    uint32_t recordCount();  // from the file size (other stations may append)

    // Navigation. Records hidden by the deleted switch, the filter or the
    // scope are skipped. eof()/bof() as in xBase.
    bool goTo(uint32_t recno);  // reads that record whatever it holds
    bool goTop();
    bool goBottom();
    bool skip(int64_t n = 1);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    uint32_t recno() const { return m_recno; }
    bool deleted() const { return m_buf[0] == '*'; }
    void setShowDeleted(bool show) { m_showDeleted = show; }
    void setFilter(const std::string& expr);  // empty clears
    // A condition in code that must hold beside the filter expression (empty clears): values a caller
    // compares there are never read as expression text.
    void setCondition(std::function<bool(const RecordRef&)> condition) { m_condition = std::move(condition); }
    RecordRef current() { return {&m_layout, m_buf.data(), m_recno, this->memoSource()}; }

    // Field access (character data raw in the table's code page)
    Value get(int field);
    Value get(std::string_view name) { return get(fieldIndex(name)); }
    std::string getText(int field);  // UTF-8, trailing blanks trimmed; memo text
    std::string getText(std::string_view name) { return getText(fieldIndex(name)); }
    void put(int field, const Value& v);  // needs edit() or append()
    void put(std::string_view name, const Value& v) { put(fieldIndex(name), v); }
    // Text as an operator types it: numbers with '.' or ',' as the decimal
    // mark, dates as YYYY-MM-DD or dd/mm/yyyy, logicals as T/F/S/N/Y.
    void putText(int field, const std::string& utf8);
    void putText(std::string_view name, const std::string& utf8) { putText(fieldIndex(name), utf8); }

    // Editing: append() starts a blank record, edit() the current one; post()
    // writes it with its memos and index keys, cancel() drops the changes.
    void append();
    void edit();
    void post();
    void cancel();
    bool editing() const { return m_state != State::Browse; }
    void deleteRecord();
    void recall();
    void pack();  // exclusive only; rebuilds the open indexes (atomically, see reindex)
    void zap();   // exclusive only
    void flush();
    void commit();  // flush() and fdatasync() of table, memo and indexes

    // A unit of several changes: between beginChanges() and commitChanges()
    // every post() joins one change that the rollback journal makes whole or
    // undoes as one (and, durable, syncs once at commitChanges()). In shared
    // mode the table's journal, append and index write locks stay held until
    // then. rollbackChanges() (or a failed post()) undoes the whole unit.
    // Calls nest; the outermost pair counts.
    void beginChanges();
    void commitChanges();
    void rollbackChanges();
    bool durable() const { return m_durable; }
    // The record count the header holds (other programs trust it).
    uint32_t headerCount();

    // Locks (shared mode; no-ops otherwise)
    LockScheme lockScheme() const { return m_scheme; }
    bool lockRecord(uint32_t recno, bool wait = false);
    void unlockRecord(uint32_t recno);
    bool lockFile(bool wait = false);
    // The append lock that every station takes while it appends: held across
    // reading the last record and appending, it makes "last code + 1" safe.
    // post() of an append keeps it held by this handle; unlockAppend() ends it.
    bool lockAppend(bool wait = false);
    void unlockAppend();
    void unlockAll();
    bool isLocked(uint32_t recno) const;

    // For readers that keep the table open between uses (the SQL bridge):
    // suspendShares() releases every lock and gives up the share mode of
    // the table, memo and index files meanwhile; resumeShares() takes it
    // back, false when another program opened one of them exclusively.
    void suspendShares();
    bool resumeShares();
    // On a network share (see File::onNetworkShare).
    bool onNetworkShare() const;
    // True when the open files are no longer the table's: a file was deleted
    // or replaced by another renamed into place (a rebuilt index, a packed
    // copy), or the header's lengths changed. Reopen the table then.
    bool changedOnDisk();

    // Indexes
    IndexBag* openIndex(const std::string& bagPath);
    std::vector<IndexBag*> bags();
    // Creates (or replaces) a tag. With the table opened exclusively the bag
    // is replaced atomically (rebuild.hpp): a copy of it gets the new tag and
    // is renamed into place; shared, the tag is written in place under the
    // bag's write lock.
    Tag* createTag(const TagSpec& def);
    void deleteTag(const std::string& name);
    // 1-based progress over records while each tag is built. A progress
    // callback may throw to cancel a rebuild; the old bag then stays.
    using Progress = std::function<void(const std::string& tag, uint32_t done, uint32_t total)>;
    // Rebuilds every open bag from its tags' definitions through rebuildBag().
    // Exclusive only.
    void reindex(const Progress& progress = {});
    // Writes a complete new bag at bagPath holding exactly these tags, built
    // from the records, and renames it over the old file (rebuild.hpp); on
    // any failure the old bag stays as it was and stays open. Only the tag
    // definitions are used, never the old bag's pages, so it repairs a bag
    // whatever its pages hold. The bag need not be open (a damaged one may
    // have kept the table from opening it); afterwards it is open in this
    // table. The structural T.cdx gets the table header's index flag.
    // Exclusive only.
    IndexBag* rebuildBag(const std::string& bagPath, const std::vector<TagSpec>& tags,
                         const Progress& progress = {});
    std::vector<std::string> orderNames();
    void setOrder(const std::string& tagName);  // empty: natural order
    std::string order() const;
    Tag* orderTag() const;
    KeyType orderKeyType() const;
    // Encodes a seek value for the current order (character values are a prefix).
    std::string seekKey(const Value& v) const;
    bool seek(const Value& key, bool soft = false, bool last = false);
    bool seekKeyRaw(const std::string& key, bool soft = false, bool last = false);
    bool found() const { return m_found; }
    void setScope(const std::optional<Value>& top, const std::optional<Value>& bottom);
    void clearScope() { setScope(std::nullopt, std::nullopt); }
    // Scope bounds already encoded as key bytes (prefixes for character keys).
    void setScopeRaw(const std::optional<std::string>& top, const std::optional<std::string>& bottom);
    // Ordered scans in batches, for readers that load the records themselves:
    // scanStart() starts at the first key in scope; each scanBatch() hands
    // out the record numbers of up to max further entries under a single
    // index read lock. Deleted records and filters are not looked at. Returns
    // the count appended to out: fewer than max means the scan is complete.
    void scanStart();
    size_t scanBatch(std::vector<uint32_t>& out, size_t max);
    // Raw block reads for readers that walk many records: reads up to count
    // records from first into out (recordLength bytes each) and returns how
    // many the file holds; setCurrentRaw() then makes one of them current.
    uint32_t readRawRecords(uint32_t first, uint32_t count, std::vector<uint8_t>& out);
    void setCurrentRaw(uint32_t recno, const uint8_t* data);
    // Reads record recno into the buffer without moving any index cursor or
    // checking filters; false when the file does not hold it (yet).
    bool loadRecord(uint32_t recno);
    uint64_t keyCount();  // visible keys of the current order (or records)
    uint64_t keyNo();     // position of the current record in it, 1-based
    // The key the current record has in a tag (for checks and tools).
    std::string keyOf(const std::string& tagName);

private:
    enum class State { Browse, Edit, Append };
    struct Order {
        IndexBag* bag;
        Tag* tag;
        std::unique_ptr<Expression> key;
        std::unique_ptr<Expression> forExpr;
    };
    class Reader;
    Table() = default;
    void readHeader();
    void loadOrders();
    void attachBag(std::unique_ptr<IndexBag> bag);
    MemoSource* memoSource();
    void chooseLockScheme(LockScheme requested);
    uint64_t recordOffset(uint32_t recno) const { return m_headerLen + uint64_t(recno - 1) * m_recLen; }
    uint64_t recordLockOffset(uint32_t recno) const;
    uint64_t headerLockOffset() const;
    void readRecord(uint32_t recno);
    void blankBuffer();
    void writeHeader(uint32_t count);
    bool visible();
    bool visibleKey(std::string_view key) const;
    bool inScope(std::string_view key) const;
    bool settle(bool forward);
    bool cursorStep(bool forward);
    bool positionFromCursor();
    bool naturalSkip(int64_t n);
    bool orderSkip(int64_t n);
    void setEof();
    void computeKeys(const uint8_t* rec, uint32_t recno, std::vector<std::optional<std::string>>& out);
    std::optional<std::string> computeKey(size_t order, const uint8_t* rec, uint32_t recno);
    void syncCursor();  // puts the index cursor on the current record
    void updateIndexes(const std::vector<std::optional<std::string>>& before,
                       const std::vector<std::optional<std::string>>& after, uint32_t recno);
    void writeCurrent(bool append);
    void writeChange(bool append);
    void requireWritable(const char* what) const;
    void buildInto(Order& order, const TagInfo& info, const Progress& progress);
    Order compileOrder(const TagSpec& def, IndexFormat format, TagInfo& info) const;
    IndexBag* replaceBag(const std::string& bagPath, IndexFormat format, bool copyOld,
                         const std::function<void(IndexBag& fresh)>& fill);
    void markStructural(const std::string& bagPath, IndexFormat format);
    IndexBag* structuralBag(IndexFormat format);
    void lockReadAll();
    void unlockReadAll();
    std::vector<File*> files();

    std::unique_ptr<File> m_file;
    std::unique_ptr<MemoFile> m_memo;
    RecordLayout m_layout;
    uint8_t m_version = 0x03;
    uint16_t m_headerLen = 0;
    uint16_t m_recLen = 0;
    CodePage m_codePage = CodePage::Cp850;
    LockScheme m_scheme = LockScheme::Vfp;
    LockScheme m_requestedScheme = LockScheme::Auto;
    bool m_structuralCdxOpen = false;

    std::vector<uint8_t> m_buf;
    std::vector<uint8_t> m_original;
    std::map<int, std::string> m_pendingMemo;
    uint32_t m_recno = 0;
    bool m_eof = true, m_bof = true, m_found = false;
    State m_state = State::Browse;
    bool m_autoLocked = false;
    bool m_showDeleted = true;
    std::unique_ptr<Expression> m_filter;
    std::function<bool(const RecordRef&)> m_condition;

    std::vector<std::unique_ptr<IndexBag>> m_bags;
    std::vector<Order> m_orders;
    int m_order = -1;
    std::unique_ptr<TagCursor> m_cursor;
    std::optional<std::string> m_scopeTop, m_scopeBottom;
    bool m_scanFresh = false;

    std::vector<uint32_t> m_lockedRecords;
    bool m_fileLocked = false;

    // Exclusive mode: the record count is ours alone, the header is written at
    // flush, and appended records are written in batches.
    uint32_t m_knownCount = 0;
    bool m_headerDirty = false;
    std::vector<uint8_t> m_appendBuf;
    uint32_t m_appendFirst = 0;
    void flushAppends();

    // Rollback journal (table_journal.cpp). Declared last: it is destroyed
    // first, while the files it watches still exist.
    void beginChange();
    void endChange();
    void commitChange();
    void rollbackChange();
    void commitPending();
    void releaseChangeLocks();
    void holdBag(IndexBag* bag);
    bool holdAppendLock();
    void repairHeaderCount();
    bool m_durable = false;
    int m_groupDepth = 0;
    bool m_appendLocked = false;
    std::vector<IndexBag*> m_heldBags;
    std::unique_ptr<Journal> m_journal;
};

}  // namespace xbase
