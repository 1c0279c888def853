// Locks and share modes as other processes see them: a child process holds a
// lock through the engine and the test probes the byte with fcntl(F_GETLK),
// or the other way round.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/xbasetest.h"
#include "xbase/error.hpp"
#include "xbase/file.hpp"
#include "xbase/index.hpp"
#include "xbase/mount.hpp"
#include "xbase/table.hpp"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

using xbasetest::TempDir;

fs::path fixtureDir(const std::string& folder) {
    return fs::path(QX_SHARED_DIR) / "fixtures" / "xbase" / folder;
}

// Copies a fixture folder's files into dir; false when the fixture is absent.
bool copyFixture(const std::string& folder, const fs::path& dir) {
    fs::path src = fixtureDir(folder);
    if (!fs::exists(src / "sample.dbf")) return false;
    for (const auto& e : fs::directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        fs::copy_file(e.path(), dir / e.path().filename());
        fs::permissions(dir / e.path().filename(), fs::perms::owner_read | fs::perms::owner_write);
    }
    return true;
}

// A plain table with 10 records, closed again.
std::string makeTable(const TempDir& dir, const std::string& name = "pesagem.dbf") {
    std::string path = dir.file(name);
    auto t = Table::create(path, {{"CODIGO", 'C', 20, 0}, {"PESO", 'N', 10, 2}});
    for (int i = 1; i <= 10; ++i) {
        t->append();
        t->put("CODIGO", Value("R" + std::to_string(i)));
        t->put("PESO", Value(i * 1.5));
        t->post();
    }
    return path;
}

// Who holds a write lock on [offset, offset+length) as this process sees it:
// the holder's pid, or 0 when the range is free. Only for files this process
// holds no locks on (closing the probe descriptor would drop them).
pid_t lockHolder(const std::string& path, uint64_t offset, uint64_t length = 1) {
    int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) return -1;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    pid_t holder = -1;
    if (fcntl(fd, F_GETLK, &fl) == 0) holder = fl.l_type == F_UNLCK ? 0 : fl.l_pid;
    ::close(fd);
    return holder;
}

// How another process sees a byte: 'W' write-locked, 'R' read-locked, '-' free.
char lockSeenFromChildAs(const std::string& path, uint64_t offset) {
    int p[2];
    if (pipe(p) != 0) return '?';
    pid_t pid = fork();
    if (pid == 0) {
        ::close(p[0]);
        auto probe = [&](short type) {
            int fd = ::open(path.c_str(), O_RDWR);
            struct flock fl {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            fl.l_start = static_cast<off_t>(offset);
            fl.l_len = 1;
            bool locked = fd >= 0 && fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
            ::close(fd);
            return locked;
        };
        char c = !probe(F_WRLCK) ? '-' : probe(F_RDLCK) ? 'W' : 'R';
        if (write(p[1], &c, 1) != 1) _exit(2);
        _exit(0);
    }
    ::close(p[1]);
    char c = '?';
    if (read(p[0], &c, 1) != 1) c = '?';
    ::close(p[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return c;
}

// Asks a child process whether anyone else holds the byte; true when locked.
bool lockedSeenFromChild(const std::string& path, uint64_t offset) {
    return lockSeenFromChildAs(path, offset) != '-';
}

// A child process that runs `hold` (opening a table and taking a lock) and
// then waits until release(); its error text, if any, comes back in ready().
class Holder {
public:
    explicit Holder(const std::function<void()>& hold) {
        if (pipe(m_up) != 0 || pipe(m_down) != 0) throw std::runtime_error("pipe failed");
        m_pid = fork();
        if (m_pid == 0) {
            ::close(m_up[0]);
            ::close(m_down[1]);
            std::string msg = "OK";
            try {
                hold();
            } catch (const std::exception& e) {
                msg = e.what();
            }
            if (write(m_up[1], msg.data(), msg.size()) < 0) _exit(2);
            ::close(m_up[1]);
            char c;
            if (read(m_down[0], &c, 1) < 0) _exit(2);
            _exit(0);
        }
        ::close(m_up[1]);
        ::close(m_down[0]);
    }
    // "OK" once the child holds its lock, or the child's error text.
    std::string ready() {
        std::string msg;
        char buf[512];
        ssize_t n;
        while ((n = read(m_up[0], buf, sizeof buf)) > 0) msg.append(buf, static_cast<size_t>(n));
        return msg;
    }
    pid_t pid() const { return m_pid; }
    ~Holder() {
        char c = 'x';
        if (write(m_down[1], &c, 1) < 0) {
        }
        ::close(m_down[1]);
        ::close(m_up[0]);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }

private:
    int m_up[2]{}, m_down[2]{};
    pid_t m_pid = -1;
};

// ---- record lock offsets per scheme -----------------------------------------

struct LockCase {
    const char* name;
    const char* fixture;  // nullptr: a table made here (header 98, record 31)
    bool openStructural;
    LockScheme scheme;
    uint32_t recno;
    uint64_t offset;
    LockScheme expectScheme;
};

const LockCase kLockCases[] = {
    {"VfpStructuralCdx", "cdx_struct_fox_flex", true, LockScheme::Auto, 5, 0x7FFFFFF9ULL, LockScheme::Vfp},
    {"VfpCdxNotOpened", "cdx_struct_fox_flex", false, LockScheme::Auto, 5, 0x400002B2ULL, LockScheme::Vfp},
    {"VfpTableStructural", "cdx_struct_vfp_std", true, LockScheme::Auto, 7, 0x7FFFFFFEULL - 7,
     LockScheme::Vfp},
    {"VfpTableNoStructural", "cdx_struct_vfp_std", false, LockScheme::Auto, 7, 0x40000000ULL + 552 + 6 * 94,
     LockScheme::Vfp},
    {"ClipperWithNsxBag", "nsx_struct_fox_std", true, LockScheme::Auto, 5, 1000000005ULL,
     LockScheme::Clipper},
    {"PlainTableDefault", nullptr, true, LockScheme::Auto, 3, 0x40000000ULL + 98 + 2 * 31, LockScheme::Vfp},
    {"PlainTableClipperAsked", nullptr, true, LockScheme::Clipper, 3, 1000000003ULL, LockScheme::Clipper},
};

class RecordLockOffset : public ::testing::TestWithParam<LockCase> {};

TEST_P(RecordLockOffset, ChildHoldsTheExpectedByte) {
    const LockCase& c = GetParam();
    TempDir dir;
    std::string path;
    if (c.fixture) {
        if (!copyFixture(c.fixture, dir.dir())) GTEST_SKIP() << "fixture absent: " << c.fixture;
        path = dir.file("sample.dbf");
    } else {
        path = makeTable(dir);
    }
    OpenOptions o;
    o.mode = OpenMode::Shared;
    o.openStructural = c.openStructural;
    o.lockScheme = c.scheme;
    {
        auto t = Table::open(path, o);  // the scheme as this process sees it
        EXPECT_EQ(t->lockScheme(), c.expectScheme);
    }
    Holder child([&] {
        auto t = Table::open(path, o);
        if (!t->lockRecord(c.recno)) throw std::runtime_error("lockRecord refused");
        t.release();  // kept until the child exits
    });
    ASSERT_EQ(child.ready(), "OK");
    EXPECT_EQ(lockHolder(path, c.offset), child.pid()) << std::hex << "offset 0x" << c.offset;
    EXPECT_EQ(lockHolder(path, c.offset - 1), 0);
    EXPECT_EQ(lockHolder(path, c.offset + 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, RecordLockOffset, ::testing::ValuesIn(kLockCases),
                         [](const ::testing::TestParamInfo<LockCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- file lock ranges ---------------------------------------------------------

struct FileLockCase {
    const char* name;
    const char* fixture;
    bool openStructural;
    LockScheme scheme;
    uint64_t start, length;
};

const FileLockCase kFileLockCases[] = {
    {"VfpStructural", "cdx_struct_fox_flex", true, LockScheme::Auto, 0x77FFFFFFULL, 0x07FFFFFFULL},
    {"VfpNoStructural", nullptr, true, LockScheme::Auto, 0x40000001ULL, 0x3FFFFFFDULL},
    {"Clipper", nullptr, true, LockScheme::Clipper, 1000000001ULL, 1000000000ULL},
};

class FileLockRange : public ::testing::TestWithParam<FileLockCase> {};

TEST_P(FileLockRange, ChildHoldsTheWholeRange) {
    const FileLockCase& c = GetParam();
    TempDir dir;
    std::string path;
    if (c.fixture) {
        if (!copyFixture(c.fixture, dir.dir())) GTEST_SKIP() << "fixture absent: " << c.fixture;
        path = dir.file("sample.dbf");
    } else {
        path = makeTable(dir);
    }
    OpenOptions o;
    o.openStructural = c.openStructural;
    o.lockScheme = c.scheme;
    Holder child([&] {
        auto t = Table::open(path, o);
        if (!t->lockFile()) throw std::runtime_error("lockFile refused");
        t.release();
    });
    ASSERT_EQ(child.ready(), "OK");
    EXPECT_EQ(lockHolder(path, c.start), child.pid());
    EXPECT_EQ(lockHolder(path, c.start + c.length - 1), child.pid());
    EXPECT_EQ(lockHolder(path, c.start - 1), 0);
    EXPECT_EQ(lockHolder(path, c.start + c.length), 0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, FileLockRange, ::testing::ValuesIn(kFileLockCases),
                         [](const ::testing::TestParamInfo<FileLockCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(RecordLock, AnotherProcessCannotTakeAHeldRecordButAnotherRecordIsFree) {
    TempDir dir;
    std::string path = makeTable(dir);
    Holder child([&] {
        auto t = Table::open(path);
        if (!t->lockRecord(2)) throw std::runtime_error("lockRecord refused");
        t.release();
    });
    ASSERT_EQ(child.ready(), "OK");
    auto t = Table::open(path);
    EXPECT_FALSE(t->lockRecord(2));
    EXPECT_FALSE(t->isLocked(2));
    EXPECT_TRUE(t->lockRecord(3));
    EXPECT_TRUE(t->isLocked(3));
    ASSERT_TRUE(t->goTo(2));
    try {
        t->edit();
        ADD_FAILURE() << "edit of a record locked elsewhere succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::Lock);
        EXPECT_NE(std::string(e.what()).find("record 2"), std::string::npos) << e.what();
    }
    t->unlockAll();
    EXPECT_FALSE(t->isLocked(3));
}

// ---- share modes -------------------------------------------------------------

struct ShareCase {
    const char* name;
    OpenMode childMode, ourMode;
    bool refused;
};

const ShareCase kShareCases[] = {
    {"ExclusiveWhileSharedHeld", OpenMode::Shared, OpenMode::Exclusive, true},
    {"SharedWhileExclusiveHeld", OpenMode::Exclusive, OpenMode::Shared, true},
    {"ReadOnlyWhileExclusiveHeld", OpenMode::Exclusive, OpenMode::ReadOnly, true},
    {"ExclusiveWhileReadOnlyHeld", OpenMode::ReadOnly, OpenMode::Exclusive, true},
    {"SharedWhileSharedHeld", OpenMode::Shared, OpenMode::Shared, false},
};

// Share modes by either scheme: the BSD flock of a local disk, and the
// share byte of a network share (forced here on the local disk).
class ShareMode : public ::testing::TestWithParam<std::tuple<ShareCase, ShareLocks>> {};

TEST_P(ShareMode, OpenAgainstAnotherProcess) {
    const auto& [c, scheme] = GetParam();
    TempDir dir;
    std::string path = makeTable(dir);
    setShareByteEverywhere(scheme == ShareLocks::ShareByte);
    struct Reset {
        ~Reset() { setShareByteEverywhere(false); }
    } reset;
    Holder child([&] {
        OpenOptions o;
        o.mode = c.childMode;
        Table::open(path, o).release();
    });
    ASSERT_EQ(child.ready(), "OK");
    // The holder's share mode as a plain program sees it.
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB) != 0, scheme == ShareLocks::Flock);
    ::close(fd);
    EXPECT_EQ(lockHolder(path, kShareLockByte) == child.pid(), scheme == ShareLocks::ShareByte);

    OpenOptions o;
    o.mode = c.ourMode;
    if (c.refused) {
        try {
            Table::open(path, o);
            ADD_FAILURE() << "open was not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::Access);
            EXPECT_NE(std::string(e.what()).find("pesagem.dbf"), std::string::npos) << e.what();
        }
    } else {
        EXPECT_EQ(Table::open(path, o)->recordCount(), 10u);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ShareMode,
                         ::testing::Combine(::testing::ValuesIn(kShareCases),
                                            ::testing::Values(ShareLocks::Flock, ShareLocks::ShareByte)),
                         [](const ::testing::TestParamInfo<std::tuple<ShareCase, ShareLocks>>& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) == ShareLocks::Flock ? "Flock" : "ShareByte");
                         });

// ---- two opens in one process -------------------------------------------------

TEST(SameProcess, TwoOpensShareLocksAndClosingOneKeepsTheOther) {
    TempDir dir;
    std::string path = makeTable(dir);
    auto a = Table::open(path);
    ASSERT_TRUE(a->lockRecord(3));
    uint64_t off3 = 0x40000000ULL + 98 + 2 * 31, off4 = off3 + 31, off5 = off4 + 31;
    EXPECT_TRUE(lockedSeenFromChild(path, off3));

    auto b = Table::open(dir.file("PESAGEM.DBF"));  // the same file, named otherwise
    EXPECT_TRUE(lockedSeenFromChild(path, off3)) << "opening the file again dropped the lock";
    EXPECT_FALSE(b->lockRecord(3)) << "a lock of the other open must be seen in this process";
    ASSERT_TRUE(b->lockRecord(4));
    ASSERT_TRUE(a->lockRecord(5));
    EXPECT_TRUE(lockedSeenFromChild(path, off4));

    b.reset();
    EXPECT_TRUE(lockedSeenFromChild(path, off3)) << "closing one open dropped the other's lock";
    EXPECT_TRUE(lockedSeenFromChild(path, off5));
    EXPECT_FALSE(lockedSeenFromChild(path, off4));

    // A refused exclusive open in this process must not drop the locks either.
    OpenOptions ex;
    ex.mode = OpenMode::Exclusive;
    EXPECT_THROW(Table::open(path, ex), Error);
    EXPECT_TRUE(lockedSeenFromChild(path, off3));

    a->unlockRecord(3);
    EXPECT_FALSE(lockedSeenFromChild(path, off3));
    EXPECT_TRUE(lockedSeenFromChild(path, off5));
}

// ---- appends from two processes ------------------------------------------------

TEST(SharedAppend, TwoProcessesAppendWithoutLosingRecords) {
    TempDir dir;
    std::string path = dir.file("append.dbf");
    Table::create(path, {{"WHO", 'C', 12, 0}, {"N", 'N', 6, 0}}).reset();
    constexpr int kEach = 500;
    std::vector<pid_t> kids;
    for (int k = 0; k < 2; ++k) {
        pid_t pid = fork();
        if (pid == 0) {
            int rc = 0;
            try {
                auto t = Table::open(path);
                for (int i = 0; i < kEach; ++i) {
                    t->append();
                    t->put("WHO", Value("p" + std::to_string(k) + "-" + std::to_string(i)));
                    t->put("N", Value(i));
                    t->post();
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child %d: %s\n", k, e.what());
                rc = 1;
            }
            _exit(rc);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto t = Table::open(path);
    ASSERT_EQ(t->recordCount(), 2u * kEach);
    std::set<std::string> seen;
    for (bool ok = t->goTop(); ok; ok = t->skip(1)) seen.insert(t->getText("WHO"));
    EXPECT_EQ(seen.size(), 2u * kEach);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kEach; i += 97)
            EXPECT_TRUE(seen.count("p" + std::to_string(k) + "-" + std::to_string(i)));
    uint8_t h[8];
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(h, 1, 8, f), 8u);
    std::fclose(f);
    uint32_t header = h[4] | (h[5] << 8) | (h[6] << 16) | (uint32_t(h[7]) << 24);
    EXPECT_EQ(header, 2u * kEach);
}

// ---- lock bookkeeping ------------------------------------------------------------

// Runs a test with the network-share scheme forced on the local disk (or not),
// and puts the automatic choice and the wait limit back afterwards.
class SchemeScope {
public:
    explicit SchemeScope(ShareLocks scheme) { setShareByteEverywhere(scheme == ShareLocks::ShareByte); }
    ~SchemeScope() {
        setShareByteEverywhere(false);
        setLockWaitLimit(m_limit);
    }

private:
    std::chrono::milliseconds m_limit = lockWaitLimit();
};

std::string schemeName(ShareLocks s) { return s == ShareLocks::Flock ? "Local" : "ShareByte"; }

// An index bag's read and write locks nested in either order: after each step
// the lock byte is held as the outermost lock still taken says, and nothing
// stays held once both are released. Steps: r/R take/release the read lock,
// w/W the write lock.
struct NestCase {
    const char* name;
    const char* steps;
    const char* seen;  // what another process sees after each step
};

const NestCase kNestCases[] = {
    {"ReadAroundWrite", "rwWR", "RWR-"},         {"WriteAroundRead", "wrWR", "WWR-"},
    {"WriteReleasedLast", "wrRW", "WWW-"},       {"TwiceReadAroundWrite", "rwWRrwWR", "RWR-RWR-"},
    {"ReadAroundTwoWrites", "rwWwWR", "RWRWR-"},
};

class BagLockNesting : public ::testing::TestWithParam<std::tuple<NestCase, IndexFormat, ShareLocks>> {};

TEST_P(BagLockNesting, ByteHeldAsTheOutermostLockSays) {
    const auto& [c, format, scheme] = GetParam();
    SchemeScope scope(scheme);
    TempDir dir;
    std::string path = dir.file(format == IndexFormat::Cdx ? "k.cdx" : "k.nsx");
    {
        auto bag = createIndexBag(path, format);
        TagInfo info;
        info.name = "K";
        info.keyExpr = "K";
        info.keyLength = 8;
        std::vector<xbasetest::Entry> entries{{"00000001", 1}};
        xbasetest::VectorSource src(entries);
        bag->createTag(info, src);
    }
    const uint64_t lockByte = format == IndexFormat::Cdx ? 0x7FFFFFFEULL : 1000000000ULL;
    auto bag = openIndexBag(path, OpenMode::Shared);
    std::string seen;
    for (const char* s = c.steps; *s; ++s) {
        switch (*s) {
            case 'r':
                bag->lockRead();
                break;
            case 'R':
                bag->unlockRead();
                break;
            case 'w':
                bag->lockWrite();
                break;
            case 'W':
                bag->unlockWrite();
                break;
        }
        seen += lockSeenFromChildAs(path, lockByte);
    }
    EXPECT_EQ(seen, c.seen) << "steps " << c.steps;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BagLockNesting,
    ::testing::Combine(::testing::ValuesIn(kNestCases), ::testing::Values(IndexFormat::Cdx, IndexFormat::Nsx),
                       ::testing::Values(ShareLocks::Flock, ShareLocks::ShareByte)),
    [](const ::testing::TestParamInfo<std::tuple<NestCase, IndexFormat, ShareLocks>>& i) {
        return std::string(std::get<0>(i.param).name) +
               (std::get<1>(i.param) == IndexFormat::Cdx ? "Cdx" : "Nsx") + schemeName(std::get<2>(i.param));
    });

// A table of 10 records in a temporary folder, under either scheme.
class FileLocks : public ::testing::TestWithParam<ShareLocks> {
protected:
    SchemeScope scope{GetParam()};
    TempDir dir;
    std::string path = makeTable(dir);
};

// Two handles of one file in this process: a write lock turned into a read
// lock and back, a read lock of the other handle beside it, and a range
// taken twice by one handle, each released by its own unlock.
TEST_P(FileLocks, TurnedAndRepeatedLocksEndFree) {
    const uint64_t at = 0x7FFFFFF0;
    auto a = File::open(path, OpenMode::Shared);
    auto b = File::open(path, OpenMode::Shared);
    std::string seen;
    ASSERT_TRUE(a->lock(at, 1, true, false));
    seen += lockSeenFromChildAs(path, at);
    EXPECT_FALSE(b->lock(at, 1, false, false)) << "the other handle's write lock must be seen";
    ASSERT_TRUE(a->relock(at, 1, false, false));
    seen += lockSeenFromChildAs(path, at);
    ASSERT_TRUE(b->lock(at, 1, false, false));
    EXPECT_FALSE(a->relock(at, 1, true, false)) << "the other handle's read lock must be seen";
    seen += lockSeenFromChildAs(path, at);
    a->unlock(at, 1);
    seen += lockSeenFromChildAs(path, at);
    b->unlock(at, 1);
    seen += lockSeenFromChildAs(path, at);
    ASSERT_TRUE(a->lock(at, 1, true, false));
    ASSERT_TRUE(a->lock(at, 1, true, false));
    a->unlock(at, 1);
    seen += lockSeenFromChildAs(path, at);
    a->unlock(at, 1);
    seen += lockSeenFromChildAs(path, at);
    EXPECT_EQ(seen, "WRRR-W-");
}

// A file lock taken over a held record lock: releasing the file lock keeps
// the record locked and frees the rest; releasing the record frees it all.
TEST_P(FileLocks, FileLockOverARecordLock) {
    auto f = File::open(path, OpenMode::Shared);
    const uint64_t start = 0x40000001ULL, record = start + 100;
    ASSERT_TRUE(f->lock(record, 1, true, false));
    ASSERT_TRUE(f->lock(start, 0x3FFFFFFDULL, true, false));
    std::string seen{lockSeenFromChildAs(path, start), lockSeenFromChildAs(path, record)};
    f->unlock(start, 0x3FFFFFFDULL);
    seen += {lockSeenFromChildAs(path, start), lockSeenFromChildAs(path, record)};
    f->unlock(record, 1);
    seen += lockSeenFromChildAs(path, record);
    EXPECT_EQ(seen, "WW-W-");
}

// A handle opened read-only, then a writable open of the same file: the
// read-only handle's lock is still released by its unlock.
TEST_P(FileLocks, LockOfAReadOnlyOpenSurvivesAWritableOpen) {
    const uint64_t at = 0x7FFFFFFEULL;
    auto ro = File::open(path, OpenMode::ReadOnly);
    ASSERT_TRUE(ro->lock(at, 1, false, false));
    auto rw = File::open(path, OpenMode::Shared);
    std::string seen{lockSeenFromChildAs(path, at)};
    ro->unlock(at, 1);
    seen += lockSeenFromChildAs(path, at);
    ASSERT_TRUE(rw->lock(at, 1, true, false));
    seen += lockSeenFromChildAs(path, at);
    EXPECT_EQ(seen, "R-W");
}

// A lock another process keeps is waited for up to the limit, then the
// change fails with a message that says what was not granted.
TEST_P(FileLocks, WaitForTheAppendLockEndsWithAClearError) {
    Holder child([&] {
        auto t = Table::open(path);
        if (!t->lockAppend()) throw std::runtime_error("lockAppend refused");
        t.release();
    });
    ASSERT_EQ(child.ready(), "OK");
    setLockWaitLimit(std::chrono::milliseconds(300));
    auto t = Table::open(path);
    try {
        t->append();
        t->put("CODIGO", Value("R11"));
        t->post();
        ADD_FAILURE() << "the append went through a held append lock";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::AppendLock);
        EXPECT_NE(std::string(e.what()).find("not granted within"), std::string::npos) << e.what();
    }
    t.reset();
    EXPECT_EQ(Table::open(path, {})->recordCount(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, FileLocks, ::testing::Values(ShareLocks::Flock, ShareLocks::ShareByte),
                         [](const ::testing::TestParamInfo<ShareLocks>& i) { return schemeName(i.param); });

}  // namespace
