/*
 * Creates, opens and closes DBF tables, and reads the header, record count, lock offsets and raw
 * records that the rest of Table builds on. create() checks the field specs, lays out the header
 * and descriptors, writes the file and an empty memo file, then hands the path to open(), so every
 * table goes through the same open path. open() recovers the journal, then reads the header, picks
 * the memo file, attaches the structural bag and any further bags, picks the lock scheme from
 * those bags and positions at the top. The destructor reverses this: pending edits and groups end
 * before flushing, unlocking and closing the journal.
 */
#include "table.hpp"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "error.hpp"

namespace xbase {

namespace {

// DBF header numbers are little-endian; these helpers build them byte by byte, so host byte order
// and alignment do not matter.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The given width counts only for C, N and F. For example, a 'D' spec with length 12 still gets 8.
// Memo and general fields hold a 4-byte binary block number in Vfp tables and 10 characters
// otherwise.
uint16_t fixedLength(char type, uint16_t given, TableFlavor flavor) {
    switch (type) {
        case 'D':
            return 8;
        case 'L':
            return 1;
        case 'I':
            return 4;
        case 'Y':
        case 'T':
        case 'B':
            return 8;
        case 'M':
        case 'G':
            return flavor == TableFlavor::Vfp ? 4 : 10;
        default:
            return given;
    }
}

// The cast to unsigned char keeps std::toupper away from negative char values, where its behaviour
// is undefined.
std::string upperAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The flavor is settled before any width is computed, because fixedLength() depends on it: one I,
// Y, T or B field turns the whole table Vfp, and its memo fields then become 4 bytes wide.
std::unique_ptr<Table> Table::create(const std::string& path, const std::vector<FieldSpec>& specs,
                                     const CreateOptions& options) {
    if (fileExists(path)) fail(ErrorCode::Access, path + ": file already exists");
    if (specs.empty()) fail(ErrorCode::Argument, path + ": a table needs at least one field");
    TableFlavor flavor = options.flavor;
    bool hasMemo = false;
    for (const FieldSpec& f : specs) {
        if (f.type == 'I' || f.type == 'Y' || f.type == 'T' || f.type == 'B') flavor = TableFlavor::Vfp;
        if (f.type == 'M' || f.type == 'G') hasMemo = true;
    }
    std::vector<FieldDef> defs;
    // Offsets start at 1 because byte 0 of each record is the deletion flag.
    uint32_t offset = 1;
    for (const FieldSpec& s : specs) {
        FieldDef d;
        d.name = upperAscii(s.name);
        // A descriptor has 11 name bytes before the type byte at 11, so 10 characters leave room
        // for a terminating zero. Names are compared after upper-casing, so "Name" and "NAME"
        // count as the same name.
        if (d.name.empty() || d.name.size() > 10)
            fail(ErrorCode::Argument, path + ": invalid field name '" + s.name + "'");
        for (const FieldDef& other : defs)
            if (other.name == d.name) fail(ErrorCode::Argument, path + ": field " + d.name + " given twice");
        d.type = static_cast<char>(std::toupper(static_cast<unsigned char>(s.type)));
        if (std::string("CNFDLMIYTBG").find(d.type) == std::string::npos)
            fail(ErrorCode::Argument,
                 path + ": field " + d.name + " has unknown type " + std::string(1, s.type));
        d.length = fixedLength(d.type, s.length, flavor);
        d.decimals =
            (d.type == 'N' || d.type == 'F' || d.type == 'C') ? s.decimals : (d.type == 'B' ? s.decimals : 0);
        // Fixed-width types never reach zero here; a C, N or F spec with length 0 does.
        if (d.length == 0 || (d.type == 'C' && d.length > 254) ||
            ((d.type == 'N' || d.type == 'F') && d.length > 20))
            fail(ErrorCode::Argument, path + ": field " + d.name + " has an invalid width");
        // A number needs the decimal point and one more character beside its decimals: width 5
        // allows 3 decimals (3 + 2 = 5) but not 4.
        if ((d.type == 'N' || d.type == 'F') && d.decimals > 0 && d.decimals + 2 > d.length)
            fail(ErrorCode::Argument, path + ": field " + d.name + " has too many decimals for its width");
        // This binary flag reaches the file only in Vfp tables (see the descriptor loop below).
        if (d.type == 'B' || d.type == 'I' || d.type == 'Y' || d.type == 'T' ||
            (d.type == 'M' && d.length == 4))
            d.flags |= 0x04;  // binary
        d.offset = offset;
        offset += d.length;
        defs.push_back(d);
    }
    // The record length is stored in two bytes at header offset 10.
    if (offset > 65535) fail(ErrorCode::Argument, path + ": record too long");

    // open() reads 0x83 as a table whose memo is a .dbt file.
    uint8_t version = 0x03;
    if (flavor == TableFlavor::Vfp)
        version = 0x30;
    else if (hasMemo)
        version = options.memoKind == MemoKind::Dbt ? 0x83 : 0xF5;
    size_t n = defs.size();
    // Each field takes a 32-byte descriptor after the 32-byte header. Vfp adds the terminator and
    // 263 reserved bytes; other flavors add 2 bytes. For example, three fields in a Fox table give
    // 32 + 96 + 2 = 130.
    uint16_t headerLen = static_cast<uint16_t>(32 + 32 * n + (flavor == TableFlavor::Vfp ? 1 + 263 : 2));

    // One byte past the header receives the 0x1A end mark. An empty table's file is then headerLen
    // + 1 bytes long, which recordCount() divides down to 0 records.
    std::vector<uint8_t> h(headerLen + 1, 0);
    h[0] = version;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900: with tm_year 124, Vfp stores 24 and the other flavors store 124.
    h[1] = static_cast<uint8_t>(flavor == TableFlavor::Vfp ? tm.tm_year % 100 : tm.tm_year);
    h[2] = static_cast<uint8_t>(tm.tm_mon + 1);
    h[3] = static_cast<uint8_t>(tm.tm_mday);
    putLe16(&h[8], headerLen);
    putLe16(&h[10], static_cast<uint16_t>(offset));
    if (flavor == TableFlavor::Vfp && hasMemo) h[28] |= 0x02;
    // dBASE III tables carry no code-page mark, so open() falls back to the requested or default
    // code page.
    h[29] = flavor == TableFlavor::Dbase3 ? 0 : codePageMark(options.codePage);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* fd = &h[32 + 32 * i];
        std::memcpy(fd, defs[i].name.data(), defs[i].name.size());
        fd[11] = static_cast<uint8_t>(defs[i].type);
        if (flavor == TableFlavor::Vfp) putLe32(fd + 12, defs[i].offset);
        // Only the low byte of the width is written; widths here are at most 254.
        fd[16] = static_cast<uint8_t>(defs[i].length & 0xFF);
        fd[17] = defs[i].decimals;
        fd[18] = flavor == TableFlavor::Vfp ? defs[i].flags : 0;
    }
    // readHeader() stops reading descriptors at this terminator.
    h[32 + 32 * n] = 0x0D;
    h[headerLen] = 0x1A;

    {
        // The braces destroy the new file handles before open() reopens the same path exclusively.
        auto file = File::create(path);
        file->writeAt(0, h.data(), h.size());
        if (hasMemo) {
            std::string memoPath = siblingPath(path, options.memoKind == MemoKind::Dbt ? ".dbt" : ".fpt");
            MemoFile::create(memoPath, options.memoKind, options.memoBlockSize);
        }
    }
    OpenOptions o;
    o.mode = OpenMode::Exclusive;
    o.codePage = options.codePage;
    o.durable = options.durable;
    return open(path, o);
}

std::unique_ptr<Table> Table::open(const std::string& path, const OpenOptions& options) {
    std::unique_ptr<Table> t(new Table());
    t->m_file = File::open(path, options.mode);
    // Cp850 is only the fallback that readHeader() uses when the header's code-page mark names
    // nothing.
    t->m_codePage = options.codePage.value_or(CodePage::Cp850);
    // Undo what a writer that died in the middle of a change left behind,
    // before anything reads the files.
    if (options.mode != OpenMode::ReadOnly) Journal::recover(*t->m_file, options.mode);
    t->readHeader();
    bool hasMemo = std::any_of(t->m_layout.fields.begin(), t->m_layout.fields.end(), [](const FieldDef& f) {
        return f.type == 'M' || f.type == 'G' || f.type == 'P' || f.type == 'W';
    });
    if (hasMemo) {
        // Versions 0x83, 0x8B and 0x8E look for .dbt first; others try .fpt first. The last branch
        // also covers a .dbt-version table that has only a .fpt beside it.
        bool dbt = t->m_version == 0x83 || t->m_version == 0x8B || t->m_version == 0x8E;
        std::string fpt = siblingPath(t->path(), ".fpt"), dbtPath = siblingPath(t->path(), ".dbt");
        if (!dbt && fileExists(fpt))
            t->m_memo = MemoFile::open(fpt, options.mode, MemoKind::Fpt);
        else if (fileExists(dbtPath))
            t->m_memo = MemoFile::open(dbtPath, options.mode, MemoKind::Dbt);
        else if (fileExists(fpt))
            t->m_memo = MemoFile::open(fpt, options.mode, MemoKind::Fpt);
        else
            fail(ErrorCode::NotFound, t->path() + ": memo file not found");
    }
    t->m_buf.assign(t->m_recLen, ' ');
    t->m_requestedScheme = options.lockScheme;
    // T.cdx wins over T.nsx. Only the CDX sets m_structuralCdxOpen, which moves every lock offset
    // (see recordLockOffset).
    if (options.openStructural) {
        std::string cdx = siblingPath(t->path(), ".cdx"), nsx = siblingPath(t->path(), ".nsx");
        if (fileExists(cdx)) {
            t->attachBag(openIndexBag(cdx, options.mode));
            t->m_structuralCdxOpen = true;
        } else if (fileExists(nsx)) {
            t->attachBag(openIndexBag(nsx, options.mode));
        }
    }
    for (const std::string& bag : options.indexes) t->openIndex(bag);
    // This runs after every bag is attached, because Auto looks at the formats of the open bags.
    t->chooseLockScheme(options.lockScheme);
    if (options.mode != OpenMode::ReadOnly) {
        t->m_durable = options.durable;
        t->m_journal = std::make_unique<Journal>(t->path(), options.durable);
        t->repairHeaderCount();
    }
    t->goTop();
    return t;
}

Table::~Table() {
    if (!m_file) return;  // the open failed
    try {
        // The order matters: an unposted edit and an open group are undone before flush() can
        // write them, and batched appends reach the file before the locks go.
        if (m_state != State::Browse) cancel();
        if (m_groupDepth > 0) rollbackChanges();
        flush();
        if (m_file->writable()) flushAppends();
        unlockAll();
        if (m_journal) {
            // Durable changes still in the journal's log reach the disk now.
            std::vector<File*> files{m_file.get()};
            if (m_memo) files.push_back(&m_memo->file());
            for (auto& b : m_bags) files.push_back(&b->journalFile());
            m_journal->close(files);
        }
    } catch (...) {
        // Destructors must not throw; a failed final write was reported by
        // the calls that caused it.
    }
    // The journal is reset explicitly before the cursor, orders and bags are cleared.
    m_journal.reset();
    m_cursor.reset();
    m_orders.clear();
    m_bags.clear();
}

void Table::readHeader() {
    uint8_t h[32];
    m_file->readExact(0, h, 32, "the table header");
    m_version = h[0];
    m_headerLen = le16(h + 8);
    m_recLen = le16(h + 10);
    uint64_t fileSize = m_file->size();
    const std::string& p = path();
    // 65 bytes is the smallest possible header: 32 header bytes, one descriptor and the
    // terminator.
    if (m_headerLen < 32 + 32 + 1 || m_headerLen > fileSize)
        fail(ErrorCode::Corrupt, p + ": header length " + std::to_string(m_headerLen) + " is impossible");
    if (m_recLen < 2)
        fail(ErrorCode::Corrupt, p + ": record length " + std::to_string(m_recLen) + " is impossible");
    m_codePage = codePageFromMark(h[29], m_codePage);

    std::vector<uint8_t> desc(m_headerLen - 32);
    m_file->readExact(32, desc.data(), desc.size(), "the field descriptors");
    // The loop ends at the 0x0D terminator or when under 32 bytes remain, so reserved bytes after
    // the terminator are never parsed as fields.
    for (size_t pos = 0; pos + 32 <= desc.size() && desc[pos] != 0x0D; pos += 32) {
        const uint8_t* fd = &desc[pos];
        FieldDef f;
        size_t len = 0;
        while (len < 11 && fd[len] != 0) ++len;
        f.name.assign(reinterpret_cast<const char*>(fd), len);
        f.type = static_cast<char>(fd[11]);
        f.length = fd[16];
        f.decimals = fd[17];
        f.flags = fd[18];
        if (f.name.empty() || f.length == 0)
            fail(ErrorCode::Corrupt,
                 p + ": field descriptor " + std::to_string(pos / 32 + 1) + " is damaged");
        m_layout.fields.push_back(f);
    }
    if (m_layout.fields.empty()) fail(ErrorCode::Corrupt, p + ": no field descriptors");
    auto total = [&](bool wide) {
        uint32_t sum = 1;
        for (const FieldDef& f : m_layout.fields)
            sum += (wide && f.type == 'C') ? (f.length | (uint32_t(f.decimals) << 8)) : f.length;
        return sum;
    };
    // Character fields over 255 bytes keep their high byte in the decimals
    // byte; use that reading only when it is what makes the record add up.
    bool wide = total(false) != m_recLen && total(true) == m_recLen;
    uint32_t offset = 1;
    for (FieldDef& f : m_layout.fields) {
        if (wide && f.type == 'C') {
            f.length = static_cast<uint16_t>(f.length | (f.decimals << 8));
            f.decimals = 0;
        }
        f.offset = offset;
        offset += f.length;
    }
    // Fields may end before the record length; only overlong fields are rejected.
    if (offset > m_recLen)
        fail(ErrorCode::Corrupt,
             p + ": fields are longer than the record length " + std::to_string(m_recLen));
    m_layout.recordLength = m_recLen;
}

int Table::fieldIndex(std::string_view name) const {
    int i = m_layout.find(name);
    if (i < 0) fail(ErrorCode::NotFound, path() + ": no field " + std::string(name));
    return i;
}

uint32_t Table::recordCount() {
    // A cached count of 0 is never used, so an empty exclusive table re-reads its size each time.
    if (mode() == OpenMode::Exclusive && m_knownCount > 0) return m_knownCount;
    uint64_t size = m_file->size();
    if (size <= m_headerLen) return 0;
    // Example: header 130, record length 50, file size 281: (281 - 130) / 50 = 3 records, and the
    // trailing end mark is ignored.
    uint64_t fromSize = (size - m_headerLen) / m_recLen;
    uint8_t h[4];
    m_file->readExact(4, h, 4, "the table header");
    uint32_t header = le32(h);
    // A header that says fewer records than the file holds is trusted only when
    // an end-of-file mark follows its last record.
    if (header < fromSize) {
        uint8_t mark = 0;
        if (m_file->readAt(m_headerLen + uint64_t(header) * m_recLen, &mark, 1) == 1 && mark == 0x1A)
            return m_knownCount = header;
    }
    // A header count that is larger, or that has no end mark after it, loses to the size-based
    // count, capped to 32 bits.
    return m_knownCount = static_cast<uint32_t>(std::min<uint64_t>(fromSize, 0xFFFFFFFFu));
}

MemoSource* Table::memoSource() { return m_memo.get(); }

void Table::chooseLockScheme(LockScheme requested) {
    if (requested != LockScheme::Auto) {
        m_scheme = requested;
        return;
    }
    bool nsx =
        std::any_of(m_bags.begin(), m_bags.end(), [](auto& b) { return b->format() == IndexFormat::Nsx; });
    // Auto uses Clipper-style locks when any NSX bag is open, and Vfp-style locks otherwise.
    m_scheme = nsx ? LockScheme::Clipper : LockScheme::Vfp;
}

uint64_t Table::headerLockOffset() const {
    if (m_scheme == LockScheme::Clipper) return 1000000000ULL;
    return m_structuralCdxOpen ? 0x7FFFFFFEULL : 0x40000000ULL;
}

// Example, Vfp without a structural CDX, header 130 and record length 50: record 3 locks byte
// 0x40000000 + 230. With a structural CDX, record numbers count down from the header lock byte
// instead.
uint64_t Table::recordLockOffset(uint32_t recno) const {
    if (m_scheme == LockScheme::Clipper) return 1000000000ULL + recno;
    if (m_structuralCdxOpen) return 0x7FFFFFFEULL - recno;
    return 0x40000000ULL + recordOffset(recno);
}

// Binary-stored fields are zeroed rather than blanked, matching the fields create() flags as
// binary. The deletion byte stays a blank, so the record reads as not deleted.
void Table::blankBuffer() {
    std::fill(m_buf.begin(), m_buf.end(), ' ');
    for (const FieldDef& f : m_layout.fields)
        if (f.type == 'I' || f.type == 'Y' || f.type == 'T' || f.type == 'B' ||
            (f.type == 'M' && f.length == 4))
            std::memset(&m_buf[f.offset], 0, f.length);
}

void Table::readRecord(uint32_t recno) {
    // Appends batched in memory are written first, so the read sees them in the file.
    if (!m_appendBuf.empty()) flushAppends();
    m_file->readExact(recordOffset(recno), m_buf.data(), m_recLen,
                      ("record " + std::to_string(recno)).c_str());
    m_recno = recno;
}

void Table::setEof() {
    m_eof = true;
    // At EOF the record number is one past the last record, and the buffer holds a blank record.
    m_recno = recordCount() + 1;
    blankBuffer();
}

bool Table::goTo(uint32_t recno) {
    if (m_state != State::Browse) post();
    uint32_t count = recordCount();
    m_bof = m_eof = false;
    // When the target is out of range, bof is set only when the table is empty.
    if (recno < 1 || recno > count) {
        setEof();
        m_bof = count == 0;
        return false;
    }
    readRecord(recno);
    if (m_order >= 0) syncCursor();  // skips continue from here
    return true;
}

void Table::setFilter(const std::string& expr) {
    if (expr.empty()) {
        m_filter.reset();
        return;
    }
    // If the result is not logical, the failure comes before assignment, so the previous filter
    // stays in place.
    auto e = Expression::compile(expr, m_layout);
    if (e->resultType() != ValueType::Logical)
        fail(ErrorCode::Type, path() + ": filter is not logical: " + expr);
    m_filter = std::move(e);
}

bool Table::visible() {
    // The checks run cheapest first, each on the current buffer: the deletion flag, then the
    // filter expression, then the code condition.
    if (!m_showDeleted && deleted()) return false;
    if (m_filter && !m_filter->evalBool(current())) return false;
    if (m_condition && !m_condition(current())) return false;
    return true;
}

std::vector<File*> Table::files() {
    std::vector<File*> out{m_file.get()};
    if (m_memo) out.push_back(&m_memo->file());
    for (auto& bag : m_bags) out.push_back(&bag->file());
    return out;
}

void Table::suspendShares() {
    unlockAll();
    for (File* f : files()) f->suspendShare();
}

// Resuming is all or nothing: if one file is refused, the files already resumed give up their
// share again, in the same order that files() lists them.
bool Table::resumeShares() {
    std::vector<File*> all = files();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i]->resumeShare()) continue;
        for (size_t k = 0; k < i; ++k) all[k]->suspendShare();
        return false;
    }
    return true;
}

bool Table::onNetworkShare() const { return m_file->onNetworkShare(); }

bool Table::changedOnDisk() {
    for (File* f : files())
        if (f->replacedOnDisk()) return true;
    uint8_t h[12];
    if (m_file->readAt(0, h, sizeof h) != sizeof h) return true;
    // Bytes 8 to 11 hold the header and record lengths; a change means the layout read at open no
    // longer applies.
    return le16(h + 8) != m_headerLen || le16(h + 10) != m_recLen;
}

}  // namespace xbase
