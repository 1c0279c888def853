#include "file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "error.hpp"
#include "mount.hpp"

namespace xbase {

namespace {

// A lock a handle holds: exclusive among the handles of this process; write
// is the system lock it needs (a read-only descriptor takes read locks only).
struct HeldLock {
    uint64_t offset, length;
    bool exclusive, write;
    const File* owner;
};

// A lock this process holds on a network share, as the server keeps it.
struct SysLock {
    uint64_t offset, length;
    short type;
};

}  // namespace

// One descriptor per (device, inode) in this process, shared by every File
// that opens it.
struct SharedFd {
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;  // read-write when possible
    bool writable = false;
    std::vector<int> spare;  // older descriptors kept open so no lock is lost
    ShareLocks shareLocks = ShareLocks::Flock;
    int shareFd = -1;  // the descriptor that holds the share mode
    int sharedOpens = 0;
    int exclusiveOpens = 0;
    std::vector<HeldLock> locks;
    std::vector<SysLock> sysLocks;  // network shares only
    ~SharedFd();
};

namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<SharedFd>>& registry() {
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<SharedFd>> r;
    return r;
}

std::string errnoText(int err) { return std::strerror(err); }

bool setLock(int fd, short type, uint64_t offset, uint64_t length, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    for (;;) {
        if (fcntl(fd, wait ? F_SETLKW : F_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        return false;
    }
}

// Another holder refused the lock (flock says EWOULDBLOCK; fcntl EAGAIN, or
// EACCES as SMB shares answer).
bool lockConflict(int err) { return err == EWOULDBLOCK || err == EAGAIN || err == EACCES; }

// The one place share modes are taken and given up. On a local disk a BSD
// flock on the whole file, as other xBase programs on Linux take it; on a
// network share a lock on the share byte (flock there is a mandatory lock on
// the whole file that stops the holder's own writes).
bool setShareMode(int fd, ShareLocks how, std::optional<OpenMode> mode) {
    bool exclusive = mode == OpenMode::Exclusive;
    if (how == ShareLocks::Flock)
        return flock(fd, !mode ? LOCK_UN : (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
    short type = !mode ? F_UNLCK : exclusive ? F_WRLCK : F_RDLCK;
    return setLock(fd, type, kShareLockByte, 1, false);
}

void takeShareMode(int fd, ShareLocks how, OpenMode mode, const std::string& path) {
    if (setShareMode(fd, how, mode)) return;
    int err = errno;
    if (lockConflict(err)) fail(ErrorCode::Access, path + ": file is in use by another program");
    fail(ErrorCode::Io, path + ": cannot lock: " + errnoText(err));
}

// Every handle of the entry is closed or suspended: no share mode is held.
bool unused(const SharedFd& e) { return e.sharedOpens == 0 && e.exclusiveOpens == 0; }

void dropShareMode(const SharedFd& e) {
    if (e.shareLocks == ShareLocks::ShareByte) {
        setShareMode(e.shareFd, e.shareLocks, std::nullopt);
        return;
    }
    setShareMode(e.fd, e.shareLocks, std::nullopt);
    for (int s : e.spare) setShareMode(s, e.shareLocks, std::nullopt);
}

// open() of a file the other computer's program holds with a Windows share
// mode that excludes ours fails with EBUSY on an SMB share.
[[noreturn]] void failOpen(int err, const std::string& path, const char* what) {
    if (err == EBUSY) fail(ErrorCode::Access, path + ": file is in exclusive use on another computer");
    fail(err == ENOENT ? ErrorCode::NotFound : ErrorCode::Io, path + ": " + what + ": " + errnoText(err));
}

// A new descriptor's file system: refused where locks would not reach the
// other computers; otherwise how its share modes are held.
ShareLocks checkFileSystem(int fd, const std::string& path) {
    FileSystemVerdict v = fileSystemOf(fd, path);
    if (!v.refusal.empty()) {
        ::close(fd);
        fail(ErrorCode::Lock, v.refusal);
    }
    return v.shareLocks;
}

bool overlaps(uint64_t a, uint64_t al, uint64_t b, uint64_t bl) { return a < b + bl && b < a + al; }

// On a network share, locks on bytes inside the data are mandatory: while
// another computer holds the memo header's lock, reading or writing those
// bytes fails with EACCES. True (after a short pause) while such a refusal
// is still worth retrying.
class BusyWait {
public:
    bool again(const SharedFd& e, int err) {
        if (err != EACCES || e.shareLocks != ShareLocks::ShareByte) return false;
        auto now = std::chrono::steady_clock::now();
        if (m_since == std::chrono::steady_clock::time_point{}) m_since = now;
        if (now - m_since > std::chrono::seconds(10)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

private:
    std::chrono::steady_clock::time_point m_since{};
};

}  // namespace

namespace {

std::atomic<int64_t> g_lockWaitMs{60000};

// Polls a lock another holder keeps: short pauses first, longer ones later,
// with some jitter so that stations waiting for one lock do not ask the
// server in step; gives up after the wait limit.
class LockWait {
public:
    explicit LockWait(bool share) : m_max(share ? 5000 : 2000) {}
    bool again() {
        auto now = std::chrono::steady_clock::now();
        if (m_since == std::chrono::steady_clock::time_point{}) m_since = now;
        if (now - m_since >= std::chrono::milliseconds(g_lockWaitMs.load())) return false;
        thread_local std::minstd_rand jitter(std::random_device{}());
        std::this_thread::sleep_for(std::chrono::microseconds(m_pause / 2 + jitter() % m_pause));
        m_pause = std::min(m_max, m_pause * 3 / 2);
        return true;
    }

private:
    int64_t m_pause = 200, m_max;
    std::chrono::steady_clock::time_point m_since{};
};

short lockType(const HeldLock& h) { return h.write ? F_WRLCK : F_RDLCK; }

// A local disk keeps one lock state per byte: every byte of [from, to) gets
// the strongest lock a handle of this process holds on it (none, read,
// write). Converting is atomic there, so only a stronger lock can be refused.
bool applyLocal(SharedFd& e, uint64_t from, uint64_t to) {
    std::vector<uint64_t> cuts{from, to};
    for (const HeldLock& h : e.locks) {
        if (!overlaps(h.offset, h.length, from, to - from)) continue;
        if (h.offset > from) cuts.push_back(h.offset);
        if (h.offset + h.length < to) cuts.push_back(h.offset + h.length);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    short runType = F_UNLCK;
    uint64_t runStart = from;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        short type = F_UNLCK;
        for (const HeldLock& h : e.locks)
            if (overlaps(h.offset, h.length, cuts[i], cuts[i + 1] - cuts[i]))
                type = type == F_WRLCK ? F_WRLCK : lockType(h);
        if (i > 0 && type != runType) {
            if (!setLock(e.fd, runType, runStart, cuts[i] - runStart, false)) return false;
            runStart = cuts[i];
        }
        runType = type;
    }
    if (!setLock(e.fd, runType, runStart, to - runStart, false)) return false;
    return true;
}

// On a network share the server keeps each lock taken as a lock of its own:
// a second lock over a byte this process holds is stacked (or refused when it
// is a write lock), and an unlock removes every lock of this process that lies
// wholly inside its range. So the locks taken there are kept as a list, and
// brought to one lock per distinct range held (the strongest of its holders),
// leaving out ranges that lie inside a held write lock.
struct Wanted {
    uint64_t offset, length;
    short type;
};

std::vector<Wanted> wantedOnShare(const SharedFd& e) {
    std::vector<Wanted> want;
    for (const HeldLock& h : e.locks) {
        short type = lockType(h);
        auto same = std::find_if(want.begin(), want.end(), [&](const Wanted& w) {
            return w.offset == h.offset && w.length == h.length;
        });
        if (same == want.end())
            want.push_back({h.offset, h.length, type});
        else if (type == F_WRLCK)
            same->type = F_WRLCK;
    }
    auto inside = [&](const Wanted& w) {
        return std::any_of(want.begin(), want.end(), [&](const Wanted& o) {
            return &o != &w && o.type == F_WRLCK && o.offset <= w.offset &&
                   w.offset + w.length <= o.offset + o.length &&
                   (o.offset != w.offset || o.length != w.length);
        });
    };
    std::vector<Wanted> out;
    for (const Wanted& w : want)
        if (!inside(w)) out.push_back(w);
    // Write locks first: taking one first removes what this process holds under it.
    std::stable_sort(out.begin(), out.end(),
                     [](const Wanted& a, const Wanted& b) { return a.type == F_WRLCK && b.type != F_WRLCK; });
    return out;
}

void unlockOnShare(SharedFd& e, uint64_t offset, uint64_t length) {
    setLock(e.fd, F_UNLCK, offset, length, false);
    auto& sys = e.sysLocks;
    sys.erase(std::remove_if(sys.begin(), sys.end(),
                             [&](const SysLock& s) {
                                 return s.offset >= offset && s.offset + s.length <= offset + length;
                             }),
              sys.end());
}

bool applyShare(SharedFd& e) {
    std::vector<Wanted> want = wantedOnShare(e);
    auto wanted = [&](const SysLock& s) {
        return std::any_of(want.begin(), want.end(), [&](const Wanted& w) {
            return w.offset == s.offset && w.length == s.length && w.type == s.type;
        });
    };
    for (size_t i = 0; i < e.sysLocks.size();) {
        if (wanted(e.sysLocks[i])) {
            ++i;
            continue;
        }
        SysLock s = e.sysLocks[i];
        unlockOnShare(e, s.offset, s.length);
        i = 0;
    }
    for (const Wanted& w : want) {
        bool held = std::any_of(e.sysLocks.begin(), e.sysLocks.end(), [&](const SysLock& s) {
            return s.offset == w.offset && s.length == w.length && s.type == w.type;
        });
        if (held) continue;
        if (w.type == F_WRLCK) {
            // The server refuses a write lock over one this process holds.
            for (size_t i = 0; i < e.sysLocks.size();) {
                const SysLock& s = e.sysLocks[i];
                if (!overlaps(s.offset, s.length, w.offset, w.length)) {
                    ++i;
                    continue;
                }
                unlockOnShare(e, s.offset, s.length);
                i = 0;
            }
        }
        if (!setLock(e.fd, w.type, w.offset, w.length, false)) return false;
        e.sysLocks.push_back({w.offset, w.length, w.type});
    }
    return true;
}

// Brings the system's locks to what the handles hold; false (errno set) when
// another holder refused a lock.
bool applyLocks(SharedFd& e, uint64_t offset, uint64_t length) {
    return e.shareLocks == ShareLocks::ShareByte ? applyShare(e) : applyLocal(e, offset, offset + length);
}

// After a refused lock the handles' earlier locks are put back. Only on a
// network share can that fail: a lock given up there to be converted may
// have been taken by another computer meanwhile.
void restoreLocks(SharedFd& e, uint64_t offset, uint64_t length, const std::string& path,
                  std::unique_lock<std::mutex>& guard) {
    LockWait wait(e.shareLocks == ShareLocks::ShareByte);
    while (!applyLocks(e, offset, length)) {
        int err = errno;
        if (!lockConflict(err))
            fail(ErrorCode::Lock,
                 path + ": lock failed at offset " + std::to_string(offset) + ": " + errnoText(err));
        guard.unlock();
        bool again = wait.again();
        guard.lock();
        if (!again)
            fail(ErrorCode::Lock, path + ": a lock held at offset " + std::to_string(offset) +
                                      " was taken by another computer and not given back within " +
                                      std::to_string(g_lockWaitMs.load() / 1000) + " s");
    }
}

bool conflictInProcess(const SharedFd& e, const File* self, uint64_t offset, uint64_t length,
                       bool exclusive) {
    return std::any_of(e.locks.begin(), e.locks.end(), [&](const HeldLock& h) {
        return h.owner != self && overlaps(h.offset, h.length, offset, length) && (h.exclusive || exclusive);
    });
}

}  // namespace

SharedFd::~SharedFd() {
    registry().erase({dev, ino});
    if (fd >= 0) ::close(fd);
    for (int s : spare) ::close(s);
}

std::unique_ptr<File> File::open(const std::string& requested, OpenMode mode) {
    auto found = findFileNoCase(requested);
    if (!found) fail(ErrorCode::NotFound, requested + ": file not found");
    const std::string& path = *found;

    bool wantWrite = mode != OpenMode::ReadOnly;
    // Closing any descriptor of a file drops every fcntl lock this process
    // holds on it, so a file this process already has open is not opened (and
    // closed) again: the registry is consulted first, by the path's inode.
    std::unique_lock guard(registryMutex());
    std::shared_ptr<SharedFd> entry;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        auto it = registry().find({st.st_dev, st.st_ino});
        if (it != registry().end()) entry = it->second.lock();
    }
    if (entry) {
        bool conflict = entry->exclusiveOpens > 0 || (mode == OpenMode::Exclusive && entry->sharedOpens > 0);
        if (conflict) fail(ErrorCode::Access, path + ": file is in use (opened exclusively)");
        if (wantWrite && !entry->writable) {
            int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) failOpen(errno, path, "cannot open");
            // A share keeps locks per descriptor: those of the read-only one
            // move to the new one, where this process's writes go.
            for (const SysLock& s : entry->sysLocks) setLock(entry->fd, F_UNLCK, s.offset, s.length, false);
            entry->sysLocks.clear();
            entry->spare.push_back(entry->fd);
            entry->fd = fd;
            entry->writable = true;
            if (entry->shareLocks == ShareLocks::ShareByte) restoreLocks(*entry, 0, 0, path, guard);
        }
        // Only suspended handles have it open: take the share mode afresh.
        if (unused(*entry)) {
            takeShareMode(entry->fd, entry->shareLocks, mode, path);
            entry->shareFd = entry->fd;
        }
    } else {
        int fd = ::open(path.c_str(), (wantWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (fd < 0) failOpen(errno, path, "cannot open");
        if (fstat(fd, &st) != 0) {
            int err = errno;
            ::close(fd);
            fail(ErrorCode::Io, path + ": " + errnoText(err));
        }
        ShareLocks how = checkFileSystem(fd, path);
        try {
            takeShareMode(fd, how, mode, path);
        } catch (...) {
            ::close(fd);
            throw;
        }
        entry = std::make_shared<SharedFd>();
        entry->dev = st.st_dev;
        entry->ino = st.st_ino;
        entry->fd = fd;
        entry->shareFd = fd;
        entry->shareLocks = how;
        entry->writable = wantWrite;
        registry()[{st.st_dev, st.st_ino}] = entry;
    }
    if (mode == OpenMode::Exclusive)
        entry->exclusiveOpens++;
    else
        entry->sharedOpens++;

    std::unique_ptr<File> f(new File());
    f->m_path = path;
    f->m_mode = mode;
    f->m_fd = std::move(entry);
    return f;
}

std::unique_ptr<File> File::create(const std::string& path) {
    std::lock_guard guard(registryMutex());
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // Already open in this process: opening and closing it again here
        // would drop the locks this process holds on it.
        auto it = registry().find({st.st_dev, st.st_ino});
        if (it != registry().end() && it->second.lock()) fail(ErrorCode::Access, path + ": file is in use");
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) failOpen(errno, path, "cannot create");
    fstat(fd, &st);
    ShareLocks how = checkFileSystem(fd, path);
    if (!setShareMode(fd, how, OpenMode::Exclusive)) {
        ::close(fd);
        fail(ErrorCode::Access, path + ": file is in use by another program");
    }
    if (ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        fail(ErrorCode::Io, path + ": cannot truncate: " + errnoText(err));
    }
    auto entry = std::make_shared<SharedFd>();
    entry->dev = st.st_dev;
    entry->ino = st.st_ino;
    entry->fd = fd;
    entry->shareFd = fd;
    entry->shareLocks = how;
    entry->writable = true;
    entry->exclusiveOpens = 1;
    registry()[{st.st_dev, st.st_ino}] = entry;
    std::unique_ptr<File> f(new File());
    f->m_path = path;
    f->m_mode = OpenMode::Exclusive;
    f->m_fd = std::move(entry);
    return f;
}

File::~File() {
    try {
        unlockAll();
    } catch (...) {
    }
    std::lock_guard guard(registryMutex());
    if (!m_suspended) (m_mode == OpenMode::Exclusive ? m_fd->exclusiveOpens : m_fd->sharedOpens)--;
    // Suspended handles keep the descriptor open: the share mode goes now.
    if (unused(*m_fd) && m_fd.use_count() > 1) dropShareMode(*m_fd);
    m_fd.reset();
}

void File::suspendShare() {
    if (m_suspended || m_mode == OpenMode::Exclusive) return;
    unlockAll();
    std::lock_guard guard(registryMutex());
    m_suspended = true;
    m_fd->sharedOpens--;
    if (unused(*m_fd)) dropShareMode(*m_fd);
}

bool File::resumeShare() {
    if (!m_suspended) return true;
    std::lock_guard guard(registryMutex());
    if (m_fd->exclusiveOpens > 0) return false;
    if (m_fd->sharedOpens == 0) {
        if (!setShareMode(m_fd->fd, m_fd->shareLocks, OpenMode::Shared)) return false;
        m_fd->shareFd = m_fd->fd;
    }
    m_fd->sharedOpens++;
    m_suspended = false;
    return true;
}

bool File::onNetworkShare() const { return m_fd->shareLocks == ShareLocks::ShareByte; }

bool File::replacedOnDisk() const {
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) return true;
    return st.st_dev != m_fd->dev || st.st_ino != m_fd->ino;
}

size_t File::readAt(uint64_t offset, void* buf, size_t n) const {
    size_t got = rawReadAt(offset, buf, n);
    return m_hook ? m_hook->overlay(*this, offset, buf, n, got) : got;
}

size_t File::rawReadAt(uint64_t offset, void* buf, size_t n) const {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    BusyWait busy;
    while (done < n) {
        ssize_t r = ::pread(m_fd->fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR || busy.again(*m_fd, errno)) continue;
            fail(ErrorCode::Io,
                 m_path + ": read error at offset " + std::to_string(offset) + ": " + errnoText(errno));
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

void File::readExact(uint64_t offset, void* buf, size_t n, const char* what) const {
    if (readAt(offset, buf, n) != n)
        fail(ErrorCode::Corrupt, m_path + ": file ends inside " + what + " (offset " +
                                     std::to_string(offset) + ", " + std::to_string(n) + " bytes)");
}

void File::writeAt(uint64_t offset, const void* buf, size_t n) {
    if (!writable()) fail(ErrorCode::Access, m_path + ": opened read-only");
    if (m_hook && m_hook->write(*this, offset, buf, n)) return;
    rawWriteAt(offset, buf, n);
}

void File::rawWriteAt(uint64_t offset, const void* buf, size_t n) {
    size_t done = 0;
    auto* p = static_cast<const char*>(buf);
    BusyWait busy;
    while (done < n) {
        ssize_t r = ::pwrite(m_fd->fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR || busy.again(*m_fd, errno)) continue;
            fail(ErrorCode::Io,
                 m_path + ": write error at offset " + std::to_string(offset) + ": " + errnoText(errno));
        }
        done += static_cast<size_t>(r);
    }
}

uint64_t File::size() const { return m_hook ? m_hook->size(*this, rawSize()) : rawSize(); }

// On a network share fstat answers from an attribute cache that may not yet
// know another computer's append. While this process holds a lock on the file
// (the append lock of an append, a record lock) the size is asked of the
// server (lseek); otherwise the cached answer serves, as it does on a local
// disk, and saves a round trip per call.
uint64_t File::rawSize() const {
    bool fresh = false;
    if (m_fd->shareLocks == ShareLocks::ShareByte) {
        std::lock_guard guard(registryMutex());
        fresh = !m_fd->locks.empty();
    }
    if (fresh) {
        off_t end = ::lseek(m_fd->fd, 0, SEEK_END);
        if (end < 0) fail(ErrorCode::Io, m_path + ": " + errnoText(errno));
        return static_cast<uint64_t>(end);
    }
    struct stat st {};
    if (fstat(m_fd->fd, &st) != 0) fail(ErrorCode::Io, m_path + ": " + errnoText(errno));
    return static_cast<uint64_t>(st.st_size);
}

void File::truncate(uint64_t size) {
    if (!writable()) fail(ErrorCode::Access, m_path + ": opened read-only");
    if (ftruncate(m_fd->fd, static_cast<off_t>(size)) != 0)
        fail(ErrorCode::Io, m_path + ": cannot truncate: " + errnoText(errno));
}

namespace {
std::atomic<uint64_t> g_syncs{0};
}

uint64_t syncCount() { return g_syncs.load(); }

void File::sync() {
    if (writable()) ++g_syncs;
    if (writable() && fdatasync(m_fd->fd) != 0)
        fail(ErrorCode::Io, m_path + ": cannot sync: " + errnoText(errno));
}

void setLockWaitLimit(std::chrono::milliseconds limit) { g_lockWaitMs = limit.count(); }
std::chrono::milliseconds lockWaitLimit() { return std::chrono::milliseconds(g_lockWaitMs.load()); }

bool File::lock(uint64_t offset, uint64_t length, bool exclusive, bool wait) {
    LockWait pause(m_fd->shareLocks == ShareLocks::ShareByte);
    for (;;) {
        {
            std::unique_lock guard(registryMutex());
            if (!conflictInProcess(*m_fd, this, offset, length, exclusive)) {
                m_fd->locks.push_back({offset, length, exclusive, exclusive && m_fd->writable, this});
                if (applyLocks(*m_fd, offset, length)) {
                    m_held.push_back({offset, length, exclusive});
                    return true;
                }
                int err = errno;
                m_fd->locks.pop_back();
                restoreLocks(*m_fd, offset, length, m_path, guard);
                if (!lockConflict(err))
                    fail(ErrorCode::Lock, m_path + ": lock failed at offset " + std::to_string(offset) +
                                              ": " + errnoText(err));
            }
        }
        if (!wait || !pause.again()) return false;
    }
}

void File::lockOrFail(uint64_t offset, uint64_t length, bool exclusive, const char* what) {
    if (lock(offset, length, exclusive, true)) return;
    fail(ErrorCode::Lock, m_path + ": " + what + " not granted within " +
                              std::to_string(g_lockWaitMs.load() / 1000) +
                              " s: another program or computer keeps it");
}

bool File::relock(uint64_t offset, uint64_t length, bool exclusive, bool wait) {
    LockWait pause(m_fd->shareLocks == ShareLocks::ShareByte);
    for (;;) {
        {
            std::unique_lock guard(registryMutex());
            auto mine = std::find_if(m_fd->locks.rbegin(), m_fd->locks.rend(), [&](const HeldLock& h) {
                return h.owner == this && h.offset == offset && h.length == length;
            });
            auto held = std::find_if(m_held.rbegin(), m_held.rend(),
                                     [&](const Held& h) { return h.offset == offset && h.length == length; });
            if (mine == m_fd->locks.rend() || held == m_held.rend()) {
                guard.unlock();
                return lock(offset, length, exclusive, wait);
            }
            if (mine->exclusive == exclusive) return true;
            if (!exclusive) {
                // Giving up the write lock cannot be refused; on a share the
                // read lock is taken anew and may have to wait for it.
                mine->exclusive = mine->write = held->exclusive = false;
                restoreLocks(*m_fd, offset, length, m_path, guard);
                return true;
            }
            if (!conflictInProcess(*m_fd, this, offset, length, true)) {
                mine->exclusive = true;
                mine->write = m_fd->writable;
                if (applyLocks(*m_fd, offset, length)) {
                    held->exclusive = true;
                    return true;
                }
                int err = errno;
                mine->exclusive = mine->write = false;
                restoreLocks(*m_fd, offset, length, m_path, guard);
                if (!lockConflict(err))
                    fail(ErrorCode::Lock, m_path + ": lock failed at offset " + std::to_string(offset) +
                                              ": " + errnoText(err));
            }
        }
        if (!wait || !pause.again()) return false;
    }
}

void File::unlock(uint64_t offset, uint64_t length) {
    std::unique_lock guard(registryMutex());
    auto mine = std::find_if(m_held.rbegin(), m_held.rend(),
                             [&](const Held& h) { return h.offset == offset && h.length == length; });
    if (mine == m_held.rend()) return;
    m_held.erase(std::next(mine).base());
    auto& all = m_fd->locks;
    auto it = std::find_if(all.rbegin(), all.rend(), [&](const HeldLock& h) {
        return h.owner == this && h.offset == offset && h.length == length;
    });
    if (it != all.rend()) all.erase(std::next(it).base());
    // What is still held (also by other handles of this process) stays.
    restoreLocks(*m_fd, offset, length, m_path, guard);
}

void File::unlockAll() {
    while (!m_held.empty()) {
        Held h = m_held.back();
        unlock(h.offset, h.length);
    }
}

namespace {

bool existsExact(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 0x80) x = static_cast<unsigned char>(std::tolower(x));
        if (y < 0x80) y = static_cast<unsigned char>(std::tolower(y));
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> findFileNoCase(const std::string& path) {
    if (path.empty()) return std::nullopt;
    if (existsExact(path)) return path;
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    if (!existsExact(dir)) {
        auto realDir = findFileNoCase(dir);
        if (!realDir) return std::nullopt;
        dir = *realDir;
    }
    DIR* d = opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> result;
    while (dirent* e = readdir(d)) {
        if (equalNoCase(e->d_name, name)) {
            result = (slash == std::string::npos && dir == "." ? std::string() : dir + "/") + e->d_name;
            if (dir == "/") result = std::string("/") + e->d_name;
            break;
        }
    }
    closedir(d);
    return result;
}

std::string siblingPath(const std::string& path, const std::string& ext) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                           ? path.substr(0, dot)
                           : path;
    std::string oldExt = path.substr(base.size());
    if (auto found = findFileNoCase(base + ext)) return *found;
    bool upper = oldExt.size() > 1 && std::all_of(oldExt.begin() + 1, oldExt.end(), [](char c) {
                     return !std::isalpha(static_cast<unsigned char>(c)) ||
                            std::isupper(static_cast<unsigned char>(c));
                 });
    std::string e = ext;
    for (char& c : e)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    return base + e;
}

bool fileExists(const std::string& path) { return findFileNoCase(path).has_value(); }

}  // namespace xbase
