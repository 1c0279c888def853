#pragma once
// The journal of one table (T.dbf → T.jnl beside it), covering the table, its
// memo and its open index bags. A short change (one post in shared mode, or
// any durable one) is held here until commit(), which writes the new bytes to
// the journal (durable: and syncs it), then to the files (durable: and syncs
// them); the next open finishes a change whose first write reached the files
// and drops one whose did not. A long change (an exclusive writer's bulk
// appends) writes through at once after the old bytes of each block went to
// the journal; the next open rolls it back. The README's engine section has
// the order and the recovery.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file.hpp"

namespace xbase {

class Journal : public FileHook {
public:
    Journal(std::string tablePath, bool durable);
    ~Journal() override;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    static std::string journalPath(const std::string& tablePath);

    // Takes the journal lock (waiting for a live writer), rolls back what a
    // dead writer left (true then: cached pages are stale) and starts
    // tracking the attached files. The table file must be attached first.
    // hold: keep the writes until commit() (always so when durable); else
    // each write goes through at once after its old bytes were journaled.
    bool begin(bool hold);
    bool active() const { return m_active; }
    // Files whose writes belong to the change (the table, its memo, bags).
    void attach(File& f);
    void detachAll();
    // Journal, (durable: sync), write. Durable: the change stays in the
    // journal's log until a checkpoint syncs the files (a long log, close, or
    // the next writer without durability); without a boot to tell a power
    // cut from a killed process, the files are synced at once instead.
    // Releases the lock.
    void commit();
    // At the table's close (files: the table first, then memo and bags):
    // syncs the files of a log this handle left and empties it.
    void close(const std::vector<File*>& files);
    // Puts every attached file back as it was at begin() and releases the lock.
    void rollback();

    // Rolls back a journal a dead writer left behind. tableFile is the
    // table's own handle (other files are opened by path). True when
    // something was rolled back.
    static bool recover(File& tableFile, OpenMode mode);

    // FileHook
    bool write(File& f, uint64_t offset, const void* buf, size_t n) override;
    size_t overlay(const File& f, uint64_t offset, void* buf, size_t n, size_t got) const override;
    uint64_t size(const File& f, uint64_t onDisk) const override;

    struct Extent {
        uint64_t offset;
        std::vector<uint8_t> data;
    };
    struct Block {
        std::vector<uint8_t> before;  // old bytes (blocks inside the original size)
    };
    struct Tracked {
        File* file = nullptr;
        uint8_t id = 0;
        bool started = false;  // its start record is in the journal
        uint64_t origSize = 0;
        uint64_t end = 0;  // size including held writes
        uint64_t journaledEnd = 0;
        mutable uint64_t seenSize = 0;  // largest size on disk a held change saw
        std::map<uint64_t, Block> blocks;
        std::vector<Extent> extents;  // held writes, in order
    };

private:
    std::vector<std::pair<Tracked*, const Extent*>> applyOrder();
    Tracked* find(const File& f) const;
    void startFile(Tracked& t, std::vector<uint8_t>& out);
    void capture(Tracked& t, uint64_t offset, size_t n, std::vector<uint8_t>& out);
    void append(const std::vector<uint8_t>& records);
    void openJournal();
    void headerBytes(uint8_t* h) const;
    void writeHeader();
    void invalidate();
    void restoreOwn();
    void finish();
    void yieldToWaiters();
    void checkpoint();

    std::string m_tablePath;
    std::string m_path;
    bool m_durable;
    bool m_log;  // durable changes stay in the journal until a checkpoint
    uint32_t m_logSalt = 0;
    uint64_t m_logTail = 0;  // end of our log's last change (0: no log of ours)
    bool m_hold = false;
    bool m_active = false;
    // When this journal last gave up its lock (see begin()).
    std::chrono::steady_clock::time_point m_released{};
    bool m_headerWritten = false;
    uint32_t m_salt = 0;
    uint64_t m_tail = 0;  // where the next record goes
    std::unique_ptr<File> m_journal;
    std::vector<std::unique_ptr<Tracked>> m_files;
};

namespace testing {
// Called at the named steps of a change ("journal", "record", "pages",
// "header", "commit"); tests end a child process there.
extern void (*stepHook)(const char* step);
// Replaces the machine's boot id (tests: a restart after a power cut).
extern std::string bootId;
}  // namespace testing

inline void journalStep(const char* step) {
    if (testing::stepHook) testing::stepHook(step);
}

}  // namespace xbase
