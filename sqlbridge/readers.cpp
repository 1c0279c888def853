#include "readers.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "xbase/error.hpp"

namespace sqlbridge {

namespace {

// Self-joins and subqueries use a table twice in one statement; more readers
// than this are closed when their statement ends.
constexpr size_t kKeep = 3;
// Generous for the kernel's clock tick that file times advance by.
constexpr int64_t kTickNs = 50'000'000;

// Size and modification time of each tag file; recent is set when one was
// modified so lately that a further change could leave the same time
// (file times advance by clock ticks).
std::vector<std::pair<int64_t, int64_t>> bagStamps(xbase::Table& t, bool* recent) {
    std::vector<std::pair<int64_t, int64_t>> out;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t nowNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    for (xbase::IndexBag* bag : t.bags()) {
        struct stat st {};
        if (::stat(bag->path().c_str(), &st) != 0) st = {};
        int64_t mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (recent && nowNs - mtime < kTickNs) *recent = true;
        out.emplace_back(static_cast<int64_t>(st.st_size), mtime);
    }
    return out;
}

}  // namespace

ReaderPool::~ReaderPool() = default;

std::unique_ptr<xbase::Table> ReaderPool::lend(std::unique_ptr<xbase::Table> table, Stamps stamps) {
    m_lent.emplace_back(table.get(), std::move(stamps));
    return table;
}

std::unique_ptr<xbase::Table> ReaderPool::take() {
    while (!m_idle.empty()) {
        Idle idle = std::move(m_idle.back());
        m_idle.pop_back();
        std::unique_ptr<xbase::Table>& t = idle.table;
        if (!t->resumeShares()) {
            std::string path = t->path();
            m_idle.push_back(std::move(idle));
            xbase::fail(xbase::ErrorCode::Access, path + ": file is in use by another program");
        }
        // Closed here, and opened afresh below, when a file was replaced or a
        // tag file changed in a way its change counter may not show.
        Stamps now;
        now.bags = bagStamps(*t, &now.recent);
        if (idle.stamps.recent || now.bags != idle.stamps.bags || t->changedOnDisk()) continue;
        return lend(std::move(t), std::move(now));
    }
    std::unique_ptr<xbase::Table> t = m_open();
    Stamps now;
    now.bags = bagStamps(*t, &now.recent);
    return lend(std::move(t), std::move(now));
}

void ReaderPool::give(std::unique_ptr<xbase::Table> table) {
    if (!table) return;
    Idle idle;
    auto lent =
        std::find_if(m_lent.begin(), m_lent.end(), [&](const auto& l) { return l.first == table.get(); });
    if (lent != m_lent.end()) {
        idle.stamps = std::move(lent->second);
        m_lent.erase(lent);
    } else {
        idle.stamps.bags = bagStamps(*table, &idle.stamps.recent);
    }
    // On a network share an idle reader is closed, not kept: Linux's SMB
    // client can leave the share-mode lock that a kept handle gave up held at
    // the server, and then no other computer opens the table exclusively
    // (the key counter) until this handle closes.
    if (m_idle.size() >= kKeep || table->onNetworkShare()) return;
    table->suspendShares();
    idle.table = std::move(table);
    m_idle.push_back(std::move(idle));
}

namespace {

constexpr auto kHoldBudget = std::chrono::milliseconds(1);

}  // namespace

void ReadHolds::hold(Hold& h, xbase::IndexBag* bag) {
    if (h.bag == bag) {
        expire(h);
        if (h.bag) return;
    }
    release(h);
    bag->lockRead();
    h.bag = bag;
    h.since = Clock::now();
    m_held.push_back(&h);
}

void ReadHolds::expire(Hold& h) {
    if (h.bag && Clock::now() - h.since > kHoldBudget) release(h);
}

void ReadHolds::release(Hold& h) {
    if (!h.bag) return;
    xbase::IndexBag* bag = h.bag;
    h.bag = nullptr;
    std::erase(m_held, &h);
    bag->unlockRead();
}

void ReadHolds::releaseAll() {
    while (!m_held.empty()) release(*m_held.back());
}

}  // namespace sqlbridge
