#pragma once
// Open tables kept across statements. Opening a table (its file, memo and
// every tag file, the tag directories and key expressions) costs far more
// than a look-up, so each virtual table keeps the readers its statements
// used. Between statements a reader holds no lock and no share mode, so
// other programs may open the table exclusively as before; when a statement
// takes it again it checks that its files are still the table's (a rebuilt
// index or a packed copy renamed into place is a new file) and reopens
// through the engine's normal open when they are not. What other stations
// wrote meanwhile is seen because the engine re-reads the record count and
// each tag file's change counter under its read lock; a program that wrote
// a tag file while it had the table exclusively bumps no counter, so a tag
// file whose size or modification time changed meanwhile also makes the
// reader reopen.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "xbase/table.hpp"

namespace sqlbridge {

class ReaderPool {
public:
    using Opener = std::function<std::unique_ptr<xbase::Table>()>;
    explicit ReaderPool(Opener open) : m_open(std::move(open)) {}
    ~ReaderPool();
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // A reader for one statement: share mode taken, files checked. Throws
    // xbase::Error(Access) when another program has the table exclusively.
    std::unique_ptr<xbase::Table> take();
    // Keeps a reader for the next statement (it gives up its share mode).
    void give(std::unique_ptr<xbase::Table> table);
    // Closes every kept reader.
    void clear() { m_idle.clear(); }

private:
    // The tag files when a statement took the reader (under its share mode,
    // so only counted shared writes can change them until it is given back).
    struct Stamps {
        std::vector<std::pair<int64_t, int64_t>> bags;  // size and modification time (ns)
        bool recent = false;  // a tag file changed within a clock tick of the snapshot
    };
    struct Idle {
        std::unique_ptr<xbase::Table> table;
        Stamps stamps;
    };
    std::unique_ptr<xbase::Table> lend(std::unique_ptr<xbase::Table> table, Stamps stamps);
    Opener m_open;
    std::vector<Idle> m_idle;
    std::vector<std::pair<const xbase::Table*, Stamps>> m_lent;
};

// Tag-file read locks kept across the look-ups of one statement. The inner
// table of a join is looked up once per outer row; taking and releasing the
// tag file's read lock for each look-up costs more than the look-up itself.
// A cursor therefore keeps the lock between its look-ups, but never longer
// than a millisecond at a time, never while SQLite hands a row to the
// program (releaseAll() runs then) and never past its statement, so other
// stations' index writes wait no longer than they do for one batch of a
// scan.
class ReadHolds {
public:
    using Clock = std::chrono::steady_clock;
    struct Hold {
        xbase::IndexBag* bag = nullptr;
        Clock::time_point since;
    };
    ReadHolds() = default;
    ReadHolds(const ReadHolds&) = delete;
    ReadHolds& operator=(const ReadHolds&) = delete;

    // Makes h hold bag's read lock (taken afresh when it was held too long).
    void hold(Hold& h, xbase::IndexBag* bag);
    // Releases h when it has been held longer than the budget.
    void expire(Hold& h);
    void release(Hold& h);
    void releaseAll();

private:
    std::vector<Hold*> m_held;
};

}  // namespace sqlbridge
