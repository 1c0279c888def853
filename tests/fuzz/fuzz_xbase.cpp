// libFuzzer target: table headers and records, memo blocks and index pages
// read from arbitrary bytes, and the tag definitions a repair reads. Any xbase::Error is fine; a crash is
// not.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "xbase/error.hpp"
#include "xbase/index.hpp"
#include "xbase/memo.hpp"
#include "xbase/rebuild.hpp"
#include "xbase/table.hpp"

namespace {

// Writes each input after its first byte to a file in one temporary folder and opens it with the
// xbase readers. The first byte modulo 4 picks a table, an FPT memo, a CDX index or an NSX index.
// Every loop has a step cap (64 records, 16 memo reads, 2000 and 4000 index steps), so a cyclic
// structure still ends. An xbase::Error ends that input, except in the memo and tag-definition
// steps, where it is caught so the remaining reads still run.
std::string tempDir() {
    // The folder is created once, on first use, and reused for every input; each write replaces
    // the file of the same name.
    static std::string dir = [] {
        char tmpl[] = "/tmp/fuzz-xbase-XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void readTable(const std::string& path) {
    xbase::OpenOptions o;
    o.mode = xbase::OpenMode::ReadOnly;
    o.openStructural = false;
    auto t = xbase::Table::open(path, o);
    int n = 0;
    for (bool ok = t->goTop(); ok && n < 64; ok = t->skip(1), ++n)
        for (size_t i = 0; i < t->fields().size(); ++i) t->get(static_cast<int>(i));
}

void readMemo(const std::string& path, xbase::MemoKind kind, const uint8_t* data, size_t size) {
    auto m = xbase::MemoFile::open(path, xbase::OpenMode::ReadOnly, kind);
    // The leading bytes double as block numbers: each little-endian pair, at most 8 of them. For
    // example, 0x05 0x01 gives block 261.
    for (size_t i = 0; i + 2 <= size && i < 16; i += 2) {
        try {
            m->readMemo(static_cast<uint32_t>(data[i] | (data[i + 1] << 8)));
        } catch (const xbase::Error&) {
        }
    }
}

void readIndex(const std::string& path) {
    try {
        xbase::readTagDefinitions(path);  // what a repair starts from
    } catch (const xbase::Error&) {
    }
    auto bag = xbase::openIndexBag(path, xbase::OpenMode::ReadOnly);
    std::vector<std::string> problems;
    bag->verify(problems);
    for (xbase::Tag* tag : bag->tags()) {
        auto c = tag->cursor();
        int n = 0;
        for (bool ok = c->first(); ok && n < 2000; ok = c->next(), ++n) {
        }
        // n is not reset, so the backward walk after the seek shares the 4000-step budget with the
        // forward walk.
        c->seek("A");
        for (bool ok = c->last(); ok && n < 4000; ok = c->prev(), ++n) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no selector byte.
    if (size < 1) return 0;
    uint8_t which = data[0] % 4;
    ++data;
    --size;
    std::string dir = tempDir();
    try {
        switch (which) {
            case 0: {
                std::string p = dir + "/t.dbf";
                writeFile(p, data, size);
                readTable(p);
                break;
            }
            case 1: {
                std::string p = dir + "/m.fpt";
                writeFile(p, data, size);
                readMemo(p, xbase::MemoKind::Fpt, data, size);
                break;
            }
            case 2: {
                std::string p = dir + "/i.cdx";
                writeFile(p, data, size);
                readIndex(p);
                break;
            }
            default: {
                std::string p = dir + "/i.nsx";
                writeFile(p, data, size);
                readIndex(p);
                break;
            }
        }
    } catch (const xbase::Error&) {
    }
    return 0;
}
