#pragma once
// The rollback journal of one table (T.dbf → T.jnl beside it): before a change
// overwrites bytes of the table, its memo or an index bag, the old bytes go to
// the journal; the journal is invalidated when the change is complete. The
// next writer of our engine, or the next open, rolls a journal left behind by
// a dead writer back. The write order and the recovery are described in the
// README's engine section.
//
// Without durability the bytes are written through at once (the old ones are
// saved first); a killed process loses nothing the kernel holds. With
// durability the writes of a change are held here until commit(), which
// writes and syncs the journal, then the files, then syncs them.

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
    bool begin();
    bool active() const { return m_active; }
    // Files whose writes belong to the change (the table, its memo, bags).
    void attach(File& f);
    void detachAll();
    // Durable: journal, sync, write, sync. Then invalidates the journal and
    // releases its lock.
    void commit();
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

private:
    struct Block {
        std::vector<uint8_t> before;  // old bytes (blocks inside the original size)
        std::vector<uint8_t> after;   // durable: the bytes to write at commit
    };
    struct Tracked {
        File* file = nullptr;
        uint8_t id = 0;
        bool started = false;  // its start record is in the journal
        uint64_t origSize = 0;
        uint64_t end = 0;  // size including held writes
        uint64_t journaledEnd = 0;
        std::map<uint64_t, Block> blocks;
    };
    static bool recoverLocked(File& journal, const std::vector<File*>& known, OpenMode mode);
    Tracked* find(const File& f) const;
    void startFile(Tracked& t, std::vector<uint8_t>& out);
    void capture(Tracked& t, uint64_t offset, size_t n, std::vector<uint8_t>& out);
    void append(const std::vector<uint8_t>& records);
    void openJournal();
    void writeHeader();
    void invalidate();
    void applyHeld();
    void restoreOwn();
    void finish();

    std::string m_tablePath;
    std::string m_path;
    bool m_durable;
    bool m_active = false;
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
}  // namespace testing

inline void journalStep(const char* step) {
    if (testing::stepHook) testing::stepHook(step);
}

}  // namespace xbase
