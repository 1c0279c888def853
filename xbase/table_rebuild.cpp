// Atomic index rebuilds of a table: a complete new bag beside the old one,
// renamed into place while the table is open exclusively (rebuild.hpp).
#include <unistd.h>

#include <algorithm>

#include "error.hpp"
#include "rebuild.hpp"
#include "table.hpp"

namespace xbase {

void Table::reindex(const Progress& progress) {
    requireWritable("rebuild indexes");
    if (m_state != State::Browse) post();
    std::vector<std::pair<std::string, std::vector<TagSpec>>> plan;
    for (auto& bag : m_bags) {
        std::vector<TagSpec> specs;
        for (Tag* t : bag->tags()) {
            const TagInfo& i = t->info();
            specs.push_back({i.name, i.keyExpr, i.forExpr, i.unique, i.descending, bag->path()});
        }
        plan.emplace_back(bag->path(), std::move(specs));
    }
    for (auto& [bagPath, specs] : plan) rebuildBag(bagPath, specs, progress);
}

IndexBag* Table::rebuildBag(const std::string& bagPath, const std::vector<TagSpec>& tags,
                            const Progress& progress) {
    requireWritable("rebuild an index");
    if (m_state != State::Browse) post();
    std::string real = findFileNoCase(bagPath).value_or(bagPath);
    IndexFormat format = bagFormatOf(real);
    for (auto& b : m_bags)
        if (b->path() == real) format = b->format();
    // Every definition compiles before the first record is read.
    std::vector<std::pair<Order, TagInfo>> orders;
    for (const TagSpec& def : tags) {
        TagInfo info;
        Order o = compileOrder(def, format, info);
        for (auto& [other, otherInfo] : orders)
            if (otherInfo.name == info.name)
                fail(ErrorCode::Argument, real + ": tag " + info.name + " is given twice");
        orders.emplace_back(std::move(o), info);
    }
    IndexBag* bag = replaceBag(real, format, false, [&](IndexBag& fresh) {
        for (auto& [o, info] : orders) {
            o.bag = &fresh;
            buildInto(o, info, progress);
        }
    });
    if (real == siblingPath(path(), ".cdx") || real == siblingPath(path(), ".nsx"))
        markStructural(real, format);
    return bag;
}

IndexBag* Table::replaceBag(const std::string& bagPath, IndexFormat format, bool copyOld,
                            const std::function<void(IndexBag& fresh)>& fill) {
    if (mode() != OpenMode::Exclusive)
        fail(ErrorCode::Access, path() + ": rebuilding an index needs the table opened exclusively");
    flushAppends();
    auto slot = std::find_if(m_bags.begin(), m_bags.end(), [&](auto& b) { return b->path() == bagPath; });
    // The old bag's cached pages go to its file first: a copy must hold them.
    if (copyOld && slot != m_bags.end()) (*slot)->flush();
    const std::string fresh = bagPath + ".new";
    try {
        std::unique_ptr<IndexBag> bag;
        if (copyOld) {
            copyFileBytes(bagPath, fresh);
            bag = openIndexBag(fresh, OpenMode::Exclusive);
        } else {
            bag = createIndexBag(fresh, format);
        }
        fill(*bag);
        bag->sync();
        bag.reset();
        installFile(fresh, bagPath);
    } catch (...) {
        ::unlink(fresh.c_str());
        throw;
    }
    // From here the new file is the bag; the old object only points at the
    // replaced file and is dropped.
    std::string current = order();
    m_cursor.reset();
    m_orders.clear();
    m_order = -1;
    std::unique_ptr<IndexBag> opened = openIndexBag(bagPath, OpenMode::Exclusive);
    IndexBag* raw = opened.get();
    if (slot != m_bags.end())
        *slot = std::move(opened);
    else
        m_bags.push_back(std::move(opened));
    loadOrders();
    chooseLockScheme(m_requestedScheme);
    if (!current.empty())
        for (const std::string& n : orderNames())
            if (n == current) setOrder(current);
    return raw;
}

void Table::markStructural(const std::string& bagPath, IndexFormat format) {
    if (format != IndexFormat::Cdx || bagPath != siblingPath(path(), ".cdx")) return;
    // Header flag: a structural index exists and opens with the table.
    uint8_t flags = 0;
    m_file->readAt(28, &flags, 1);
    if (!(flags & 0x01)) {
        flags |= 0x01;
        m_file->writeAt(28, &flags, 1);
    }
    m_structuralCdxOpen = true;
    chooseLockScheme(m_requestedScheme);
}

}  // namespace xbase
