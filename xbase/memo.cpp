/*
 * Reads and writes memo text in FPT and DBT memo files, addressing memos by block number (offset =
 * block × block size). open and create settle the block size and header size. The first four
 * header bytes hold the next free block, big-endian in FPT and little-endian in DBT, and writeMemo
 * reads and advances that counter under the memo lock, reusing an old memo's blocks when it can.
 * readMemo parses three layouts: FPT's 8-byte block header, dBASE IV's marked header with a
 * length, and dBASE III text ended by 0x1A.
 */
#include "memo.hpp"

#include <cstring>
#include <vector>

#include "error.hpp"

namespace xbase {

namespace {

// Byte-order helpers: FPT stores its header numbers big-endian, DBT little-endian.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
void putBe32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void putLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Largest memo text read or written (256 MiB); it also bounds the DBT end-mark scan.
constexpr uint64_t kMaxMemo = 256u * 1024 * 1024;

}  // namespace

std::unique_ptr<MemoFile> MemoFile::open(const std::string& path, OpenMode mode, MemoKind kind) {
    std::unique_ptr<MemoFile> m(new MemoFile());
    m->m_file = File::open(path, mode);
    m->m_kind = kind;
    unsigned char h[16] = {};
    m->m_file->readExact(0, h, sizeof h, "the memo header");
    if (kind == MemoKind::Fpt) {
        uint32_t bs = (uint32_t(h[6]) << 8) | h[7];
        if (bs == 0) bs = (uint32_t(h[4]) << 8) | h[5];  // some writers use bytes 4..5
        // A size of 0 or above 65536 is rejected as corrupt instead of being used for offsets.
        if (bs == 0 || bs > 65536)
            fail(ErrorCode::Corrupt, m->path() + ": invalid memo block size " + std::to_string(bs));
        m->m_blockSize = bs;
        char flex[10] = {};
        // A FlexFile3 signature at offset 512 means a 1024-byte header, which moves the first data
        // block; without it the header stays 512 bytes.
        if (m->m_file->readAt(512, flex, 9) == 9 && std::memcmp(flex, "FlexFile3", 9) == 0)
            m->m_headerSize = 1024;
    } else {
        // DBT always uses 512-byte blocks, whatever its header holds.
        m->m_blockSize = 512;
    }
    return m;
}

std::unique_ptr<MemoFile> MemoFile::create(const std::string& path, MemoKind kind, uint32_t blockSize) {
    std::unique_ptr<MemoFile> m(new MemoFile());
    m->m_file = File::create(path);
    m->m_kind = kind;
    // DBT ignores blockSize.
    m->m_blockSize = kind == MemoKind::Dbt ? 512 : blockSize;
    if (m->m_blockSize < 1 || m->m_blockSize > 65535)
        fail(ErrorCode::Argument, path + ": invalid memo block size");
    m->reset();
    return m;
}

void MemoFile::reset() {
    std::vector<unsigned char> h(512, 0);
    // The first block past the header, rounded up: a 512-byte header with 64-byte blocks gives
    // block 8.
    uint32_t first = (m_headerSize + m_blockSize - 1) / m_blockSize;
    if (m_kind == MemoKind::Fpt) {
        putBe32(h.data(), first);
        h[6] = static_cast<unsigned char>(m_blockSize >> 8);
        h[7] = static_cast<unsigned char>(m_blockSize);
    } else {
        // DBT starts its next-free counter at block 1, the block right after the 512-byte header.
        putLe32(h.data(), 1);
        h[16] = 0x03;  // dBASE III version mark
    }
    // Truncating first makes the file end at the header, so every old memo is gone.
    m_file->truncate(0);
    m_file->writeAt(0, h.data(), h.size());
    if (m_headerSize > 512) {
        std::vector<unsigned char> ext(m_headerSize - 512, 0);
        m_file->writeAt(512, ext.data(), ext.size());
    }
}

uint32_t MemoFile::nextFree() {
    unsigned char h[4];
    m_file->readExact(0, h, 4, "the memo header");
    return m_kind == MemoKind::Fpt ? be32(h) : le32(h);
}

void MemoFile::setNextFree(uint32_t block) {
    unsigned char h[4];
    if (m_kind == MemoKind::Fpt)
        putBe32(h, block);
    else
        putLe32(h, block);
    m_file->writeAt(0, h, 4);
}

void MemoFile::lockMemo() {
    // The memo lock is byte 0, the next-free counter, and is taken only in shared mode.
    if (m_file->mode() == OpenMode::Shared) m_file->lockOrFail(0, 1, true, "the memo lock");
}
void MemoFile::unlockMemo() {
    if (m_file->mode() == OpenMode::Shared) m_file->unlock(0, 1);
}

std::string MemoFile::readMemo(uint32_t block) {
    // Block 0 means the record has no memo.
    if (block == 0) return {};
    uint64_t offset = uint64_t(block) * m_blockSize;
    uint64_t size = m_file->size();
    std::string where = path() + ": memo block " + std::to_string(block);
    // DBT needs no such check, since its header is block 0, handled above.
    if (offset < m_headerSize && m_kind == MemoKind::Fpt)
        fail(ErrorCode::Corrupt, where + " lies inside the header");
    if (offset >= size) fail(ErrorCode::Corrupt, where + " lies past the end of the file");
    if (m_kind == MemoKind::Fpt) {
        unsigned char h[8];
        m_file->readExact(offset, h, 8, "a memo block header");
        // The first four bytes of the block header (the type) are not checked; bytes 4..7 give the
        // text length, big-endian.
        uint32_t len = be32(h + 4);
        // The length must fit in the file after the 8-byte block header.
        if (len > kMaxMemo || offset + 8 + len > size)
            fail(ErrorCode::Corrupt,
                 where + " claims " + std::to_string(len) + " bytes past the end of the file");
        std::string data(len, '\0');
        m_file->readExact(offset + 8, data.data(), len, "memo text");
        return data;
    }
    // DBT: dBASE IV blocks start with FF FF 08 00 and a length; dBASE III text
    // runs to a 0x1A byte.
    unsigned char h[8] = {};
    m_file->readAt(offset, h, 8);
    if (h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
        // This length counts the 8-byte header, so below 8 is impossible and the text is len - 8
        // bytes.
        uint32_t len = le32(h + 4);
        if (len < 8 || len > kMaxMemo || offset + len > size)
            fail(ErrorCode::Corrupt, where + " has an impossible length");
        std::string data(len - 8, '\0');
        m_file->readExact(offset + 8, data.data(), data.size(), "memo text");
        return data;
    }
    std::string data;
    char buf[512];
    uint64_t pos = offset;
    // Reads 512 bytes at a time from the memo's start until a 0x1A byte, running past block
    // boundaries as needed.
    while (pos < size && data.size() < kMaxMemo) {
        size_t n = m_file->readAt(pos, buf, sizeof buf);
        if (n == 0) break;
        const void* eof = std::memchr(buf, 0x1A, n);
        if (eof) {
            data.append(buf, static_cast<const char*>(eof) - buf);
            return data;
        }
        data.append(buf, n);
        pos += n;
    }
    fail(ErrorCode::Corrupt, where + " has no end mark (0x1A) before " +
                                 (data.size() >= kMaxMemo ? "the size limit" : "the end of the file"));
}

uint32_t MemoFile::blocksOf(uint32_t block) {
    if (block == 0) return 0;
    uint64_t offset = uint64_t(block) * m_blockSize;
    if (m_kind == MemoKind::Fpt) {
        unsigned char h[8];
        // An unreadable header yields 0, so writeMemo treats the old memo as absent.
        if (m_file->readAt(offset, h, 8) != 8) return 0;
        uint64_t len = be32(h + 4);
        // Example with 64-byte blocks: 100 bytes of text plus the 8-byte header need (108 + 63) /
        // 64 = 2 blocks.
        return static_cast<uint32_t>((8 + len + m_blockSize - 1) / m_blockSize);
    }
    std::string text = readMemo(block);
    // DBT has no length field, so the text is read whole; the 2 adds back the two 0x1A marks that
    // writeMemo appends.
    return static_cast<uint32_t>((text.size() + 2 + m_blockSize - 1) / m_blockSize);
}

uint32_t MemoFile::writeMemo(const std::string& data, uint32_t oldBlock) {
    if (data.size() > kMaxMemo) fail(ErrorCode::DataWidth, path() + ": memo text too long");
    // Empty text returns 0 without taking the lock or touching the file.
    if (data.empty()) return 0;
    lockMemo();
    // Releases the memo lock on every exit, including when a read or write throws.
    struct Unlock {
        MemoFile* m;
        ~Unlock() { m->unlockMemo(); }
    } unlock{this};

    std::vector<char> buf;
    if (m_kind == MemoKind::Fpt) {
        buf.resize(8 + data.size());
        // FPT block header: type 1 (text) and the text length, both big-endian, followed by the
        // text.
        putBe32(reinterpret_cast<unsigned char*>(buf.data()), 1);  // text
        putBe32(reinterpret_cast<unsigned char*>(buf.data()) + 4, static_cast<uint32_t>(data.size()));
        std::memcpy(buf.data() + 8, data.data(), data.size());
    } else {
        buf.assign(data.begin(), data.end());
        buf.push_back(0x1A);
        buf.push_back(0x1A);
    }
    // Blocks needed, rounded up.
    uint32_t need = static_cast<uint32_t>((buf.size() + m_blockSize - 1) / m_blockSize);
    uint32_t next = nextFree();
    uint32_t firstData = (m_headerSize + m_blockSize - 1) / m_blockSize;
    // A counter that points into the header is moved to the first data block.
    if (next < firstData) next = firstData;
    uint32_t block = 0;
    uint32_t oldCount = 0;
    // The old memo is measured only when it lies between the header and the next free block;
    // otherwise it counts as absent.
    if (oldBlock >= firstData && oldBlock < next) oldCount = blocksOf(oldBlock);
    if (oldCount > 0 && need <= oldCount) {
        block = oldBlock;  // fits where it was
    } else if (oldCount > 0 && oldBlock + oldCount == next) {
        block = oldBlock;  // the last memo of the file grows in place
        setNextFree(oldBlock + need);
    } else {
        // Otherwise the memo is appended at the next free block.
        block = next;
        setNextFree(next + need);
    }
    // Pad to whole blocks so the next memo starts on a block boundary.
    buf.resize(size_t(need) * m_blockSize, 0);
    // The counter is advanced before the data is written.
    m_file->writeAt(uint64_t(block) * m_blockSize, buf.data(), buf.size());
    return block;
}

}  // namespace xbase
