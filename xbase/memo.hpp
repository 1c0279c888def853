#pragma once
// Memo files: FoxPro FPT (512- or 1024-byte header, any block size) and
// dBASE DBT (512-byte blocks).

#include <cstdint>
#include <memory>
#include <string>

#include "file.hpp"
#include "record.hpp"

namespace xbase {

enum class MemoKind { Fpt, Dbt };

class MemoFile : public MemoSource {
public:
    static std::unique_ptr<MemoFile> open(const std::string& path, OpenMode mode, MemoKind kind);
    // A new memo file. FPT: 512-byte header, blockSize bytes per block (64 by
    // default). DBT: 512-byte blocks.
    static std::unique_ptr<MemoFile> create(const std::string& path, MemoKind kind, uint32_t blockSize = 64);

    MemoKind kind() const { return m_kind; }
    uint32_t blockSize() const { return m_blockSize; }
    const std::string& path() const { return m_file->path(); }
    File& file() { return *m_file; }

    // Raw bytes of the memo at block; Error(Corrupt) naming the block when the
    // file does not hold it.
    std::string readMemo(uint32_t block) override;
    // Writes data and returns its block (0 for empty data). The old memo's
    // blocks are reused when the new text fits in them or when they are the
    // last ones of the file. Takes the memo lock in shared mode.
    uint32_t writeMemo(const std::string& data, uint32_t oldBlock);
    void sync() { m_file->sync(); }
    // Empties the file (zap).
    void reset();

private:
    MemoFile() = default;
    uint32_t nextFree();
    void setNextFree(uint32_t block);
    uint32_t blocksOf(uint32_t block);  // how many blocks the memo at block uses
    void lockMemo();
    void unlockMemo();

    std::unique_ptr<File> m_file;
    MemoKind m_kind = MemoKind::Fpt;
    uint32_t m_blockSize = 64;
    uint32_t m_headerSize = 512;
};

}  // namespace xbase
