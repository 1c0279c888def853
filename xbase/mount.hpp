#pragma once
// Which file system a table lives on, and whether locks taken there reach the
// other computers that open the same files.
//
// On a network share (SMB 2/3, NFS) a BSD flock() is not a local advisory
// lock: SMB makes it a whole-file, mandatory lock that stops every write, the
// holder's too. There the share modes are fcntl locks on one reserved byte
// instead (see kShareLockByte); the record, append, file and index locks stay
// where other xBase programs expect them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xbase {

// The share-mode byte on network shares: a read lock for a shared (or
// read-only) open, a write lock for an exclusive one. No record, append, file
// or index lock of any lock scheme covers it.
constexpr uint64_t kShareLockByte = 0x7FFFFFFF;

enum class ShareLocks {
    Flock,      // BSD flock on the whole file, as other xBase programs on a local disk
    ShareByte,  // fcntl lock on kShareLockByte
};

// statfs() magic numbers of the network file systems this engine tells apart.
constexpr int64_t kSmb2Magic = 0xFE534D42;  // SMB 2.x / 3.x
constexpr int64_t kCifsMagic = 0xFF534D42;  // SMB 1 (vers=1.0)
constexpr int64_t kSmbfsMagic = 0x517B;     // the old SMB 1 client
constexpr int64_t kNfsMagic = 0x6969;

// One line of /proc/self/mountinfo, as far as the engine needs it.
struct MountEntry {
    std::string mountPoint;  // unescaped
    std::string fsType;
    std::string source;
    std::string options;  // the super options, comma-separated
};

// The mount that holds realPath (an absolute path without symbolic links):
// the longest mount point that is a prefix of it, the last one mounted when
// several are equal.
std::optional<MountEntry> findMount(std::string_view mountinfo, const std::string& realPath);
// The value of NAME=VALUE in a comma-separated option list, "" for a bare
// NAME, nullopt when absent.
std::optional<std::string> mountOption(std::string_view options, std::string_view name);

// What the engine decides for one file system.
struct FileSystemVerdict {
    ShareLocks shareLocks = ShareLocks::Flock;
    std::string refusal;  // non-empty: locks do not reach other computers; the installer's message
    std::string summary;  // for installers: "cifs vers=3.1.1 cache=strict actimeo=1", empty on local disks
};

// Whether this computer's SMB client asks the server for oplocks and leases
// (the cifs module's enable_oplocks parameter); nullopt when it is not known.
std::optional<bool> smbClientOplocks();

// Decides from the statfs magic and, on a network share, the mount's entry
// (null when it was not found) and, on an SMB share, whether the client asks
// for oplocks. The refusal names the mount option or setting to change.
FileSystemVerdict judgeFileSystem(int64_t magic, const MountEntry* mount, const std::string& folder,
                                  std::optional<bool> smbOplocks = std::nullopt);

// The verdict for the file system an open descriptor lives on, computed once
// per device. path names the file (for the mount table and the message).
FileSystemVerdict fileSystemOf(int fd, const std::string& path);

// Takes share modes as ShareLocks::ShareByte on every file system from now
// on in this process and the processes it starts with fork() (for tests of
// the network-share scheme on a local disk); false returns to the automatic
// choice.
void setShareByteEverywhere(bool on);

}  // namespace xbase
