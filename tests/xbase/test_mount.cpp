// The file system under a table: the mount that holds a folder, read from a
// mount table, and what the engine decides for it (how share modes are held,
// and which mounts it refuses because locks would not reach other computers).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/xbasetest.h"
#include "xbase/error.hpp"
#include "xbase/mount.hpp"
#include "xbase/table.hpp"

using namespace xbase;

namespace {

// A station's mount table: the root, a local data disk, the ERP's share
// mounted twice (one under a name with a space), an SMB 1 mount and NFS.
const char* kMountinfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "30 22 8:17 / /srv rw,relatime shared:9 - ext4 /dev/sdb1 rw\n"
    "41 22 0:45 / /mnt/erp rw,relatime shared:20 - cifs //servidor/erp "
    "rw,vers=3.1.1,cache=strict,username=balanca,uid=0,noforceuid,actimeo=1\n"
    "42 41 0:46 / /mnt/erp/dados\\040antigos rw,relatime shared:21 - cifs //velho/dados "
    "rw,vers=1.0,cache=strict,nounix,actimeo=1\n"
    "43 22 0:47 / /mnt/erp2 rw,relatime - smb3 //servidor/erp rw,vers=3.0,cache=loose,actimeo=1\n"
    "44 22 0:48 / /mnt/nfs rw,relatime - nfs4 nas:/export rw,vers=4.2,hard,proto=tcp,local_lock=none\n";

// One lookup: the path handed to findMount, and the mount point and file-system type the entry
// found for it must carry when matched against kMountinfo.
struct MountCase {
    const char* name;
    const char* path;
    const char* mountPoint;
    const char* fsType;
};

// Worked cases: /mnt/erp2x/FIRMA1 starts with the text "/mnt/erp2" but is not inside that
// directory, so it falls back to "/". The \040 in the table is read back as a space, so
// "/mnt/erp/dados antigos" holds its path and beats the shorter "/mnt/erp".
const MountCase kMountCases[] = {
    {"Root", "/home/balanca", "/", "ext4"},
    {"LocalDisk", "/srv/dados", "/srv", "ext4"},
    {"MountPointItself", "/mnt/erp", "/mnt/erp", "cifs"},
    {"UnderShare", "/mnt/erp/FIRMA1", "/mnt/erp", "cifs"},
    {"NameOnlyStartsLikeAMount", "/mnt/erp2x/FIRMA1", "/", "ext4"},
    {"EscapedSpaceLongerWins", "/mnt/erp/dados antigos/FIRMA1", "/mnt/erp/dados antigos", "cifs"},
    {"Smb3Type", "/mnt/erp2/FIRMA1", "/mnt/erp2", "smb3"},
};

class FindMount : public ::testing::TestWithParam<MountCase> {};

TEST_P(FindMount, LongestMountPointThatHoldsThePath) {
    const MountCase& c = GetParam();
    // findMount takes the mount table's text and the path; "/" holds every path, so the expected
    // results hold only if the entry with the longest mount point that contains the path wins.
    auto m = findMount(kMountinfo, c.path);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->mountPoint, c.mountPoint);
    EXPECT_EQ(m->fsType, c.fsType);
}

// The lambda makes each case's name the test's suffix, e.g.
// Paths/FindMount.LongestMountPointThatHoldsThePath/Root, so names must stay unique and be valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Paths, FindMount, ::testing::ValuesIn(kMountCases),
                         [](const ::testing::TestParamInfo<MountCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(FindMount, OptionsAndSourceOfTheShare) {
    auto m = findMount(kMountinfo, "/mnt/erp/FIRMA1");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->source, "//servidor/erp");
    // mountOption gives the value of a key=value option, an empty string for a bare flag such as
    // noforceuid, and nullopt when the option is absent. "forceuid" is not found inside
    // "noforceuid", so options match by whole name.
    EXPECT_EQ(mountOption(m->options, "vers"), "3.1.1");
    EXPECT_EQ(mountOption(m->options, "noforceuid"), "");
    EXPECT_EQ(mountOption(m->options, "forceuid"), std::nullopt);
    EXPECT_EQ(mountOption(m->options, "cache"), "strict");
    EXPECT_EQ(mountOption(m->options, "nobrl"), std::nullopt);
}

// One call to judgeFileSystem: the file-system magic, the type and options of the mount entry, the
// lock scheme expected, the option the refusal must name, and whether the SMB client asks for
// oplocks.
struct VerdictCase {
    const char* name;
    // The file-system number judgeFileSystem receives beside the mount entry; kSmb2Magic,
    // kCifsMagic and kNfsMagic come from the engine's headers.
    int64_t magic;
    const char* fsType;
    const char* options;  // null: the mount was not found
    ShareLocks shareLocks;
    const char* named;        // the option the refusal names; empty: accepted
    bool smbOplocks = false;  // the SMB client asks for oplocks (enable_oplocks)
};

// Every case expects ShareByte except the two ext4 disks, which keep Flock. Without a mount entry
// an smb3 share is accepted, but a kCifsMagic share is still refused as vers=1.0. When smbOplocks
// is set, every SMB case is refused naming enable_oplocks, with or without an entry, while NFS and
// the local disk ignore it.
const VerdictCase kVerdictCases[] = {
    {"LocalDisk", 0xEF53, "ext4", "rw,errors=remount-ro", ShareLocks::Flock, ""},
    {"Smb311", kSmb2Magic, "cifs", "rw,vers=3.1.1,cache=strict,actimeo=1", ShareLocks::ShareByte, ""},
    {"Smb30CacheNone", kSmb2Magic, "cifs", "rw,vers=3.0,cache=none,actimeo=0", ShareLocks::ShareByte, ""},
    {"Smb21", kSmb2Magic, "cifs", "rw,vers=2.1,cache=strict", ShareLocks::ShareByte, ""},
    {"Smb3TypeNoMountFound", kSmb2Magic, "smb3", nullptr, ShareLocks::ShareByte, ""},
    {"NoBrl", kSmb2Magic, "cifs", "rw,vers=3.1.1,cache=strict,nobrl,actimeo=1", ShareLocks::ShareByte,
     "nobrl"},
    {"Smb20", kSmb2Magic, "cifs", "rw,vers=2.0,cache=strict", ShareLocks::ShareByte, "vers=2.0"},
    {"CacheLoose", kSmb2Magic, "cifs", "rw,vers=3.0,cache=loose", ShareLocks::ShareByte, "cache=loose"},
    {"Smb1ByMagic", kCifsMagic, "cifs", "rw,vers=1.0,nounix", ShareLocks::ShareByte, "vers=1.0"},
    {"Smb1NoMountFound", kCifsMagic, "cifs", nullptr, ShareLocks::ShareByte, "vers=1.0"},
    {"Nfs", kNfsMagic, "nfs4", "rw,vers=4.2,hard,local_lock=none", ShareLocks::ShareByte, ""},
    {"NfsNoLock", kNfsMagic, "nfs", "rw,vers=3,nolock,local_lock=all", ShareLocks::ShareByte, "nolock"},
    {"NfsLocalPosix", kNfsMagic, "nfs", "rw,vers=3,local_lock=posix", ShareLocks::ShareByte,
     "local_lock=posix"},
    {"SmbClientOplocks", kSmb2Magic, "cifs", "rw,vers=3.1.1,cache=strict,actimeo=1", ShareLocks::ShareByte,
     "enable_oplocks", true},
    {"SmbClientOplocksNoMountFound", kSmb2Magic, "smb3", nullptr, ShareLocks::ShareByte, "enable_oplocks",
     true},
    {"NfsWhateverTheSmbClient", kNfsMagic, "nfs4", "rw,vers=4.2,hard,local_lock=none", ShareLocks::ShareByte,
     "", true},
    {"LocalDiskWhateverTheSmbClient", 0xEF53, "ext4", "rw", ShareLocks::Flock, "", true},
};

class JudgeFileSystem : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(JudgeFileSystem, SchemeAndRefusal) {
    const VerdictCase& c = GetParam();
    // The entry is always built, but nullptr is passed when options is null, as for a path whose
    // mount the table does not list.
    MountEntry m{"/mnt/erp", c.fsType, "//servidor/erp", c.options ? c.options : ""};
    FileSystemVerdict v = judgeFileSystem(c.magic, c.options ? &m : nullptr, "/mnt/erp/FIRMA1", c.smbOplocks);
    EXPECT_EQ(v.shareLocks, c.shareLocks);
    // An empty named string means the mount is accepted, so no refusal text may be produced.
    if (*c.named == 0) {
        EXPECT_EQ(v.refusal, "");
        return;
    }
    // The installer learns where, which option or setting and what to do.
    EXPECT_NE(v.refusal.find("/mnt/erp/FIRMA1"), std::string::npos) << v.refusal;
    // The oplocks refusal names the client module setting rather than a mount option, and asks for
    // the share to be mounted again.
    if (c.smbOplocks) {
        EXPECT_NE(v.refusal.find("options cifs enable_oplocks=0"), std::string::npos) << v.refusal;
        EXPECT_NE(v.refusal.find("monte o compartilhamento de novo"), std::string::npos) << v.refusal;
        return;
    }
    // Any other refusal must quote the option exactly as the case gives it, e.g. "opção vers=2.0"
    // or "opção local_lock=posix".
    EXPECT_NE(v.refusal.find(std::string("opção ") + c.named), std::string::npos) << v.refusal;
    EXPECT_NE(v.refusal.find("Monte o compartilhamento"), std::string::npos) << v.refusal;
}

INSTANTIATE_TEST_SUITE_P(Mounts, JudgeFileSystem, ::testing::ValuesIn(kVerdictCases),
                         [](const ::testing::TestParamInfo<VerdictCase>& i) {
                             return std::string(i.param.name);
                         });

// The summary keeps the type and only the negotiated vers, cache and actimeo, so username=x is
// left out. With no mount entry it is empty.
TEST(JudgeFileSystem, SummaryNamesTheNegotiatedOptions) {
    MountEntry m{"/mnt/erp", "cifs", "//servidor/erp", "rw,vers=3.1.1,cache=strict,username=x,actimeo=1"};
    EXPECT_EQ(judgeFileSystem(kSmb2Magic, &m, "/mnt/erp").summary, "cifs vers=3.1.1 cache=strict actimeo=1");
    EXPECT_EQ(judgeFileSystem(0xEF53, nullptr, "/srv").summary, "");
}

// The temporary folder's own file system is a local disk here: tables open
// with the BSD flock, as before.
TEST(FileSystemOf, LocalDiskKeepsFlock) {
    xbasetest::TempDir dir;
    std::string path = dir.file("t.dbf");
    // A real table is created in the temporary folder; resetting the pointer destroys it before
    // the file is opened again read-only for fileSystemOf.
    auto t = Table::create(path, {{"A", 'C', 4, 0}});
    t.reset();
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // fileSystemOf judges from an open descriptor plus the path, the path being what a refusal
    // would name.
    FileSystemVerdict v = fileSystemOf(fd, path);
    ::close(fd);
    EXPECT_EQ(v.refusal, "");
    EXPECT_EQ(v.shareLocks, ShareLocks::Flock);
}

}  // namespace
