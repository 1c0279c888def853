#pragma once
// File access for the engine: positioned reads and writes, share modes and
// POSIX byte-range locks.
//
// fcntl() locks belong to the process and all of them are dropped when any
// descriptor of the file is closed, so every open of one file (same device and
// inode) in this process shares one descriptor, and locks taken through
// different handles of this process are checked against each other here.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xbase {

enum class OpenMode { ReadOnly, Shared, Exclusive };

struct SharedFd;  // internal
class File;

// Sees every write, read and size query of a File it is attached to (the
// rollback journal of a table's change). write() returns true when it took
// the bytes itself (they reach the file later).
class FileHook {
public:
    virtual ~FileHook() = default;
    virtual bool write(File& f, uint64_t offset, const void* buf, size_t n) = 0;
    // Lays bytes not yet written over what was read; returns the new count.
    virtual size_t overlay(const File& f, uint64_t offset, void* buf, size_t n, size_t got) const = 0;
    virtual uint64_t size(const File& f, uint64_t onDisk) const = 0;
};

// Counts fdatasync() calls of this process (for the table tool's figures).
uint64_t syncCount();

class File {
public:
    // Opens an existing file. Shared and Exclusive take a share mode for the
    // life of the handle (ReadOnly as Shared): on a local disk a BSD flock
    // (LOCK_SH or LOCK_EX), as other xBase programs on Linux do; on a network
    // share a read or write lock on kShareLockByte (mount.hpp). Throws
    // Error(Access) on a share conflict (also when a program on another
    // computer holds the file exclusively), Error(Lock) on a share mounted so
    // that locks do not reach other computers, Error(NotFound/Io) otherwise.
    static std::unique_ptr<File> open(const std::string& path, OpenMode mode);
    // Creates (truncating) a file and opens it exclusively.
    static std::unique_ptr<File> create(const std::string& path);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const std::string& path() const { return m_path; }
    OpenMode mode() const { return m_mode; }
    bool writable() const { return m_mode != OpenMode::ReadOnly; }
    // On a network share (share modes held on kShareLockByte).
    bool onNetworkShare() const;

    // Reads up to n bytes; returns the count read (short at end of file).
    size_t readAt(uint64_t offset, void* buf, size_t n) const;
    // Reads exactly n bytes or throws Error(Corrupt) naming what was expected.
    void readExact(uint64_t offset, void* buf, size_t n, const char* what) const;
    void writeAt(uint64_t offset, const void* buf, size_t n);
    uint64_t size() const;
    void truncate(uint64_t size);
    // fdatasync().
    void sync();

    // The hook sees this handle's writes until it is detached (null).
    void setHook(FileHook* hook) { m_hook = hook; }
    FileHook* hook() const { return m_hook; }
    // Reads and writes past the hook.
    size_t rawReadAt(uint64_t offset, void* buf, size_t n) const;
    void rawWriteAt(uint64_t offset, const void* buf, size_t n);
    uint64_t rawSize() const;

    // Byte-range lock. exclusive → F_WRLCK (F_RDLCK when opened read-only),
    // otherwise F_RDLCK. A handle may take one range more than once (each is
    // released by its own unlock). wait polls a lock another holder keeps, up
    // to lockWaitLimit(); false when it was not granted.
    bool lock(uint64_t offset, uint64_t length, bool exclusive, bool wait);
    // lock() with wait, or Error(Lock) naming what was waited for.
    void lockOrFail(uint64_t offset, uint64_t length, bool exclusive, const char* what);
    // Turns this handle's lock on exactly this range into a write or a read
    // lock, instead of taking a second one (a plain lock() when none is held).
    // Turning a write lock into a read lock is never refused; on a network
    // share the range is briefly free in between (the server cannot convert),
    // so what was read under the lock must be checked again.
    bool relock(uint64_t offset, uint64_t length, bool exclusive, bool wait);
    // Releases this handle's most recent lock on exactly this range.
    void unlock(uint64_t offset, uint64_t length);
    // Releases every lock this handle holds.
    void unlockAll();

    // For handles kept open between uses (the SQL bridge keeps tables open
    // across statements): suspendShare() releases this handle's locks and
    // gives up its share mode meanwhile, so that other programs (and this
    // one) may open the file exclusively; resumeShare() takes the share mode
    // back and returns false when the file is opened exclusively now.
    // Exclusive handles are never suspended.
    void suspendShare();
    bool resumeShare();
    // True when the path no longer names the file this handle has open: it
    // was deleted, or another file was renamed into its place.
    bool replacedOnDisk() const;

private:
    File() = default;
    std::string m_path;
    OpenMode m_mode = OpenMode::ReadOnly;
    std::shared_ptr<SharedFd> m_fd;
    struct Held {
        uint64_t offset, length;
        bool exclusive;
    };
    std::vector<Held> m_held;
    FileHook* m_hook = nullptr;
    bool m_suspended = false;
};

// How long lock waits last before they give up (60 s unless set).
void setLockWaitLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds lockWaitLimit();

// Finds an existing file whose name matches path's last component without
// regard to case, in path's directory (the directory part is matched the same
// way). Returns the real path, or nullopt.
std::optional<std::string> findFileNoCase(const std::string& path);
// The path with its extension replaced (ext includes the dot), keeping the
// case of an existing file if one matches without regard to case.
std::string siblingPath(const std::string& path, const std::string& ext);
bool fileExists(const std::string& path);

}  // namespace xbase
