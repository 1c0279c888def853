// Tag definitions read from a bag's directory only, and the file moves that
// make a rebuild atomic.
#include "rebuild.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "error.hpp"
#include "nsx_page.hpp"

namespace xbase {

namespace {

// Returns the extension with its dot, lowercased, or empty when the path has none. The cast to
// unsigned char keeps tolower defined for bytes above 127.
std::string lowerExt(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Decodes little-endian values byte by byte, independent of the host's byte order.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Stops at the first NUL or after max bytes, so an unterminated field is still read within its
// slot.
std::string cString(const uint8_t* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n]) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// NSX: the root header's tag list and each tag header; nothing else of the
// root header (free list, file size) is trusted or needed.
std::vector<TagSpec> nsxDefinitions(File& f) {
    using namespace nsx;
    const std::string& p = f.path();
    uint8_t root[kPageSize];
    if (f.readAt(0, root, kPageSize) != kPageSize)
        fail(ErrorCode::Corrupt, p + ": NSX root header is cut short");
    if (root[0] != 'i') fail(ErrorCode::Corrupt, p + ": not an NSX index this engine reads (signature)");
    // The tag count sits at bytes 2-3 and is capped before it drives the slot loop.
    size_t count = le16(root + 2);
    if (count > kMaxTags)
        fail(ErrorCode::Corrupt, p + ": NSX tag count " + std::to_string(count) + " is impossible");
    uint64_t size = f.size();
    std::vector<TagSpec> out;
    for (size_t i = 0; i < count; ++i) {
        // Each slot holds a name of up to 12 bytes, with the tag header's offset at byte 12.
        const uint8_t* slot = root + kTagListOffset + i * kTagSlotSize;
        TagSpec s;
        s.name = cString(slot, 12);
        s.bagPath = p;
        uint32_t header = le32(slot + 12);
        // The header offset must be nonzero, page-aligned, and lie wholly inside the file. The sum
        // is widened to 64 bits so it cannot wrap.
        if (s.name.empty() || header == 0 || header % kPageSize || header + uint64_t(kPageSize) > size)
            fail(ErrorCode::Corrupt, p + ": NSX tag list entry " + std::to_string(i + 1) + " is damaged");
        uint8_t h[kPageSize];
        f.readExact(header, h, kPageSize, "NSX tag header");
        // The tag header holds the key length at byte 8 and the unique and descending flags at 10
        // and 12. The key expression and FOR expression follow from byte 14, 256 bytes each.
        uint16_t keyLen = le16(h + 8);
        if (h[0] != 'i' || keyLen == 0 || keyLen > kMaxKeyLen)
            fail(ErrorCode::Corrupt, p + ": header of NSX tag " + s.name + " is damaged");
        s.unique = le16(h + 10) != 0;
        s.descending = le16(h + 12) != 0;
        s.keyExpr = cString(h + 14, 256);
        s.forExpr = cString(h + 14 + 256, 256);
        if (s.keyExpr.empty()) fail(ErrorCode::Corrupt, p + ": NSX tag " + s.name + " has no key expression");
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

std::vector<TagSpec> readTagDefinitions(const std::string& bagPath) {
    auto real = findFileNoCase(bagPath);
    if (!real) fail(ErrorCode::NotFound, bagPath + ": index file not found");
    std::unique_ptr<File> f = File::open(*real, OpenMode::ReadOnly);
    uint8_t sig = 0;
    // The first byte decides the format, and the extension decides only when that byte cannot be
    // read. A .nsx name also forces NSX reading whatever the byte is.
    bool nsx = f->readAt(0, &sig, 1) == 1 ? (sig == 'i' || sig == 'I') : lowerExt(*real) == ".nsx";
    if (nsx || lowerExt(*real) == ".nsx") return nsxDefinitions(*f);
    // CDX: opening reads the directory header, the directory's own pages and
    // the tag headers; the tags' pages and the free list are left alone.
    std::vector<TagSpec> out;
    try {
        auto bag = openCdx(std::move(f));
        for (Tag* t : bag->tags()) {
            const TagInfo& i = t->info();
            out.push_back({i.name, i.keyExpr, i.forExpr, i.unique, i.descending, *real});
        }
    } catch (const Error& e) {
        fail(ErrorCode::Corrupt, std::string("the tag directory cannot be read: ") + e.what());
    }
    return out;
}

// A CDX bag is preferred when both exist; the result is empty when neither does.
std::string structuralBagPath(const std::string& tablePath) {
    std::string cdx = siblingPath(tablePath, ".cdx");
    if (fileExists(cdx)) return cdx;
    std::string nsx = siblingPath(tablePath, ".nsx");
    if (fileExists(nsx)) return nsx;
    return {};
}

IndexFormat bagFormatOf(const std::string& bagPath) {
    std::string ext = lowerExt(bagPath);
    if (ext == ".nsx") return IndexFormat::Nsx;
    if (ext == ".cdx") return IndexFormat::Cdx;
    auto real = findFileNoCase(bagPath);
    // A missing file means CDX, and so does an unreadable first byte, because sig then stays 0.
    if (!real) return IndexFormat::Cdx;
    uint8_t sig = 0;
    auto f = File::open(*real, OpenMode::ReadOnly);
    f->readAt(0, &sig, 1);
    return sig == 'i' || sig == 'I' ? IndexFormat::Nsx : IndexFormat::Cdx;
}

void installFile(const std::string& fresh, const std::string& target) {
    struct stat st {};
    // The old file's mode bits, including setuid, setgid and sticky, and its owner are copied to
    // the new file. Failures of either are ignored.
    if (::stat(target.c_str(), &st) == 0) {
        // Best effort: a bag on a share keeps its owner and mode.
        (void)::chmod(fresh.c_str(), st.st_mode & 07777);
        if (::chown(fresh.c_str(), st.st_uid, st.st_gid) != 0) {
            // Only root may give a file away; the mode above is what matters.
        }
    }
    // POSIX rename replaces the target in one step, so readers see either the old file or the new
    // one.
    if (::rename(fresh.c_str(), target.c_str()) != 0)
        fail(ErrorCode::Io, target + ": cannot replace it with " + fresh + ": " + std::strerror(errno));
    std::string dir = std::filesystem::path(target).parent_path().string();
    // Syncing the folder makes the rename itself durable. An empty parent path means the current
    // folder.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(ErrorCode::Io, dir + ": cannot open the folder to sync it: " + std::strerror(errno));
    int rc = ::fsync(fd);
    // errno is saved before close, which may change it.
    int err = errno;
    ::close(fd);
    if (rc != 0) fail(ErrorCode::Io, dir + ": cannot sync the folder: " + std::strerror(err));
}

void copyFileBytes(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) fail(ErrorCode::Io, from + ": cannot open: " + std::strerror(errno));
    std::unique_ptr<File> out;
    try {
        out = File::create(to);
        // Copies in 1 MiB reads at a running offset until pread returns 0 at end of file. An
        // interrupted read is retried.
        std::vector<char> buf(1u << 20);
        uint64_t at = 0;
        for (;;) {
            ssize_t n = ::pread(in, buf.data(), buf.size(), off_t(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail(ErrorCode::Io, from + ": cannot read: " + std::strerror(errno));
            if (n == 0) break;
            out->writeAt(at, buf.data(), size_t(n));
            at += uint64_t(n);
        }
    } catch (...) {
        ::close(in);
        throw;
    }
    ::close(in);
}

}  // namespace xbase
