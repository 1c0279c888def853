#include "readers.hpp"

#include "xbase/error.hpp"

namespace sqlbridge {

namespace {

// Self-joins and subqueries use a table twice in one statement; more readers
// than this are closed when their statement ends.
constexpr size_t kKeep = 3;

}  // namespace

ReaderPool::~ReaderPool() = default;

std::unique_ptr<xbase::Table> ReaderPool::take() {
    while (!m_idle.empty()) {
        std::unique_ptr<xbase::Table> t = std::move(m_idle.back());
        m_idle.pop_back();
        if (!t->resumeShares()) {
            std::string path = t->path();
            give(std::move(t));
            xbase::fail(xbase::ErrorCode::Access, path + ": file is in use by another program");
        }
        if (t->changedOnDisk()) continue;  // closed here; a fresh open below
        return t;
    }
    return m_open();
}

void ReaderPool::give(std::unique_ptr<xbase::Table> table) {
    if (!table || m_idle.size() >= kKeep) return;
    table->suspendShares();
    m_idle.push_back(std::move(table));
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
