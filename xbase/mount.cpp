/*
 * Decides, once per device, how share-mode locks are taken on the file system that holds a table,
 * and whether a network mount is set up so that locks reach other computers. fileSystemOf reads
 * the statfs magic. For SMB and NFS it finds the mount in /proc/self/mountinfo, and for SMB 2/3 it
 * also reads the cifs module's oplock setting. judgeFileSystem turns these into a verdict whose
 * refusal text, in Portuguese, names the option to change. Verdicts are cached in a map guarded by
 * a mutex, and the process-wide test override is applied on every return.
 */
#include "mount.hpp"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace xbase {

namespace {

// Test override read by fileSystemOf on every call, including for cached verdicts.
std::atomic<bool> g_shareByteEverywhere{false};

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Decodes only a backslash followed by 0..3 and then two more octal digits, which keeps
        // the value at or below 255; e.g. \040 becomes a space (32). Anything else is copied as it
        // stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
            int v = 0;
            bool octal = true;
            for (size_t k = 1; k <= 3; ++k) {
                char c = s[i + k];
                if (c < '0' || c > '7') octal = false;
                v = v * 8 + (c - '0');
            }
            if (octal) {
                out += static_cast<char>(v);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Splits on spaces, skipping runs of them; tabs do not separate words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) w.push_back(line.substr(start, i - start));
    }
    return w;
}

// Fields: id parent major:minor root mount-point options [optional...] - type source super-options
std::optional<MountEntry> parseLine(std::string_view line) {
    std::vector<std::string_view> w = words(line);
    // Optional fields start at index 6, after the options at index 5, and the dash ends them.
    // Example: "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
    // puts the dash at 7, giving type ext3, source /dev/root and options rw,errors=continue.
    size_t dash = 6;
    while (dash < w.size() && w[dash] != "-") ++dash;
    // Lines without a mount point, or without a type and source after the dash, are skipped.
    if (w.size() < 5 || dash + 2 >= w.size()) return std::nullopt;
    MountEntry e;
    e.mountPoint = unescape(w[4]);
    e.fsType = std::string(w[dash + 1]);
    e.source = unescape(w[dash + 2]);
    // Keeps the super options after the dash; the per-mount options at index 5 are not kept.
    if (dash + 3 < w.size()) e.options = std::string(w[dash + 3]);
    return e;
}

bool underMount(const std::string& path, const std::string& mountPoint) {
    // The root holds every absolute path.
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
    // The match must end at a slash: /mnt holds /mnt and /mnt/x but not /mntx.
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

// Examples: "t.dbf" gives ".", "/t.dbf" gives "/", and "/d/t.dbf" gives "/d".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string realFolder(const std::string& path) {
    char buf[PATH_MAX];
    std::string folder = folderOf(path);
    // Falls back to the unresolved folder when realpath fails, and mount matching then uses that
    // text.
    return realpath(folder.c_str(), buf) ? std::string(buf) : folder;
}

// Builds the refusal message from the folder, file system, offending option, reason and remedy.
std::string refuse(const std::string& folder, const std::string& fsType, const std::string& option,
                   const std::string& why, const std::string& remedy) {
    return "A pasta " + folder + " está num compartilhamento de rede (" + fsType + ") montado com a opção " +
           option + ": " + why + ". " + remedy;
}

const char* kNoLocks = "os bloqueios não chegam aos outros computadores";

// With oplocks (leases) the SMB client keeps byte-range locks to itself while
// it holds the lease; an unlock made then can stay held at the server after
// the lease was broken, and the other computers wait for that lock until the
// lock wait gives up (seen with Linux 6.1 against Samba). The same reason has
// xBase programs on Windows networks run with oplocks off.
std::string refuseOplocks(const std::string& folder, const std::string& fsType) {
    return "A pasta " + folder + " está num compartilhamento de rede (" + fsType +
           ") e o cliente SMB deste computador pede oplocks ao servidor (parâmetro enable_oplocks do módulo "
           "cifs): um bloqueio desfeito aqui pode continuar valendo no servidor e parar os outros "
           "computadores. Desligue-os com a linha \"options cifs enable_oplocks=0\" num arquivo de "
           "/etc/modprobe.d/ (ou: echo 0 > /sys/module/cifs/parameters/enable_oplocks) e monte o "
           "compartilhamento de novo.";
}

std::string judgeSmb(const MountEntry* m, const std::string& folder, std::optional<bool> oplocks) {
    if (m) {
        // Checks run in the order nobrl, vers 1.0 or 2.0, then cache=loose, and the first hit is
        // returned.
        auto vers = mountOption(m->options, "vers");
        if (mountOption(m->options, "nobrl"))
            return refuse(folder, m->fsType, "nobrl", kNoLocks, "Monte o compartilhamento sem nobrl.");
        if (vers && (*vers == "1.0" || *vers == "2.0"))
            return refuse(folder, m->fsType, "vers=" + *vers, kNoLocks,
                          "Monte o compartilhamento com vers=3.0 ou mais nova (vers=3.1.1).");
        if (mountOption(m->options, "cache").value_or("") == "loose")
            return refuse(folder, m->fsType, "cache=loose",
                          "um computador lê dados antigos mesmo depois que outro os gravou",
                          "Monte o compartilhamento com cache=strict (o padrão) ou cache=none.");
    }
    // The oplock check runs even without a mount entry, naming the type cifs in that case; an
    // unknown setting counts as off.
    if (oplocks.value_or(false)) return refuseOplocks(folder, m ? m->fsType : "cifs");
    return {};
}

std::string judgeNfs(const MountEntry* m, const std::string& folder) {
    // Without the mount entry no NFS option can be judged, so nothing is refused.
    if (!m) return {};
    if (mountOption(m->options, "nolock"))
        return refuse(folder, m->fsType, "nolock", kNoLocks, "Monte o compartilhamento sem nolock.");
    // An absent local_lock counts as none, the accepted value.
    std::string local = mountOption(m->options, "local_lock").value_or("none");
    if (local == "all" || local == "posix")
        return refuse(folder, m->fsType, "local_lock=" + local, kNoLocks,
                      "Monte o compartilhamento com local_lock=none.");
    return {};
}

std::string summarize(const MountEntry& m) {
    std::string s = m.fsType;
    // A bare option appears as name= with nothing after it, since mountOption returns "" for it.
    for (const char* name : {"vers", "cache", "actimeo"})
        if (auto v = mountOption(m.options, name)) s += std::string(" ") + name + "=" + *v;
    return s;
}

std::string readMountinfo() {
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

std::optional<MountEntry> findMount(std::string_view mountinfo, const std::string& realPath) {
    std::optional<MountEntry> best;
    size_t pos = 0;
    // Walks line by line; pos moves past each newline, and a last line without one ends at the end
    // of the text.
    while (pos < mountinfo.size()) {
        size_t end = mountinfo.find('\n', pos);
        if (end == std::string_view::npos) end = mountinfo.size();
        auto e = parseLine(mountinfo.substr(pos, end - pos));
        pos = end + 1;
        if (!e || !underMount(realPath, e->mountPoint)) continue;
        if (!best || e->mountPoint.size() >= best->mountPoint.size()) best = std::move(e);
    }
    return best;
}

std::optional<std::string> mountOption(std::string_view options, std::string_view name) {
    size_t pos = 0;
    // The <= lets the empty item after a trailing comma, or an empty list, be looked at too.
    while (pos <= options.size()) {
        size_t end = options.find(',', pos);
        if (end == std::string_view::npos) end = options.size();
        std::string_view opt = options.substr(pos, end - pos);
        if (opt == name) return std::string();
        // NAME=VALUE matches only with the = right after the name, so vers does not match versx=1.
        if (opt.size() > name.size() && opt.substr(0, name.size()) == name && opt[name.size()] == '=')
            return std::string(opt.substr(name.size() + 1));
        pos = end + 1;
    }
    return std::nullopt;
}

std::optional<bool> smbClientOplocks() {
    std::ifstream in("/sys/module/cifs/parameters/enable_oplocks");
    std::string value;
    // Only the first word is read; an unreadable file gives nullopt.
    if (!(in >> value) || value.empty()) return std::nullopt;
    // Y, y or 1 means on, and any other value means off.
    return value[0] == 'Y' || value[0] == 'y' || value[0] == '1';
}

FileSystemVerdict judgeFileSystem(int64_t magic, const MountEntry* m, const std::string& folder,
                                  std::optional<bool> smbOplocks) {
    FileSystemVerdict v;
    // SMB 1 is refused whatever its options, with the remedy to remount with vers=3.0 or newer.
    if (magic == kCifsMagic || magic == kSmbfsMagic) {
        v.shareLocks = ShareLocks::ShareByte;
        v.refusal = refuse(folder, m ? m->fsType : "cifs", "vers=1.0 (SMB 1)", kNoLocks,
                           "Monte o compartilhamento com vers=3.0 ou mais nova (vers=3.1.1).");
    } else if (magic == kSmb2Magic) {
        v.shareLocks = ShareLocks::ShareByte;
        v.refusal = judgeSmb(m, folder, smbOplocks);
    } else if (magic == kNfsMagic) {
        v.shareLocks = ShareLocks::ShareByte;
        v.refusal = judgeNfs(m, folder);
    }
    // Only network shares whose mount was found get a summary; other file systems keep Flock with
    // an empty refusal and summary.
    if (v.shareLocks == ShareLocks::ShareByte && m) v.summary = summarize(*m);
    return v;
}

FileSystemVerdict fileSystemOf(int fd, const std::string& path) {
    static std::mutex mutex;
    static std::map<dev_t, FileSystemVerdict> known;
    // Applied after the cache lookup, so turning the override on or off takes effect without
    // clearing cached verdicts.
    auto forced = [](FileSystemVerdict v) {
        if (g_shareByteEverywhere) v.shareLocks = ShareLocks::ShareByte;
        return v;
    };
    struct stat st {};
    // When fstat fails, magic 0 yields the local-disk verdict and nothing is cached.
    if (fstat(fd, &st) != 0) return forced(judgeFileSystem(0, nullptr, folderOf(path)));
    {
        std::lock_guard guard(mutex);
        // The cache key is the device number, so every file on one device shares one verdict.
        auto it = known.find(st.st_dev);
        if (it != known.end()) return forced(it->second);
    }
    struct statfs sf {};
    // f_type goes through uint32_t so that magics with the high bit set, such as 0xFE534D42,
    // compare equal to the constants even where f_type is a signed 32-bit type; a failing fstatfs
    // gives 0.
    int64_t magic = fstatfs(fd, &sf) == 0 ? static_cast<int64_t>(static_cast<uint32_t>(sf.f_type)) : 0;
    std::string folder = realFolder(path);
    std::optional<MountEntry> mount;
    // mountinfo and the oplock setting are read only for the network magics.
    if (magic == kSmb2Magic || magic == kCifsMagic || magic == kSmbfsMagic || magic == kNfsMagic)
        mount = findMount(readMountinfo(), folder);
    FileSystemVerdict v = judgeFileSystem(magic, mount ? &*mount : nullptr, folder,
                                          magic == kSmb2Magic ? smbClientOplocks() : std::nullopt);
    // The mutex is not held while statfs and mountinfo are read, so two threads may compute the
    // same device and the later store wins.
    std::lock_guard guard(mutex);
    known[st.st_dev] = v;
    return forced(v);
}

void setShareByteEverywhere(bool on) { g_shareByteEverywhere = on; }

}  // namespace xbase
