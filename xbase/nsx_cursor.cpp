// NSX cursor: a path into the tag's B-tree plus the (key, recno) it stands
// on, so it can find its place again after the bag changed or reloaded.

#include <limits>

#include "nsx_bag.hpp"

namespace xbase::nsx {

namespace {

class Cursor : public TagCursor {
public:
    explicit Cursor(NsxTag& tag) : m_tag(tag) {}

    bool first() override {
        m_path.clear();
        bool ok = m_tag.descendFrom(m_path, m_tag.m_root, nullptr, false) || m_tag.climbNext(m_path);
        return settle(ok);
    }
    bool last() override {
        m_path.clear();
        bool ok = m_tag.descendFrom(m_path, m_tag.m_root, nullptr, true) || m_tag.climbPrev(m_path);
        return settle(ok);
    }
    bool next() override {
        if (!m_valid) return false;
        if (stale()) {
            // Back on the first entry not before ours: that is already the
            // next one unless ours is still there.
            m_tag.descend(m_path, m_key, m_rec, false);
            if (!normalize()) return settle(false);
            const Step& s = m_path.back();
            if (!same(s)) return settle(true);
        }
        return settle(m_tag.stepNext(m_path));
    }
    bool prev() override {
        if (!m_valid) return false;
        if (stale()) m_tag.descend(m_path, m_key, m_rec, false);
        return settle(m_tag.stepPrev(m_path));
    }
    bool seek(std::string_view key, uint32_t recno) override {
        if (key.size() > m_tag.m_info.keyLength) key = key.substr(0, m_tag.m_info.keyLength);
        m_tag.descend(m_path, key, recno, false);
        return settle(normalize());
    }
    bool seekLast(std::string_view key) override {
        if (key.size() > m_tag.m_info.keyLength) key = key.substr(0, m_tag.m_info.keyLength);
        m_tag.descend(m_path, key, std::numeric_limits<uint32_t>::max(), true);
        return settle(m_tag.stepPrev(m_path));
    }
    bool valid() const override { return m_valid; }
    std::string_view key() const override { return m_key; }
    uint32_t recno() const override { return m_rec; }

private:
    bool stale() const { return m_gen != m_tag.m_bag.generation() || m_path.empty(); }
    bool same(const Step& s) const {
        return s.page->recs[size_t(s.pos)] == m_rec && std::memcmp(s.page->key(size_t(s.pos)), m_key.data(), m_key.size()) == 0;
    }
    // A descent may stop past a leaf's last entry.
    bool normalize() {
        const Step& top = m_path.back();
        if (top.pos < int(top.page->count())) return true;
        return m_tag.climbNext(m_path);
    }
    bool settle(bool ok) {
        m_valid = ok && !m_path.empty();
        if (!m_valid) {
            m_path.clear();
            return false;
        }
        const Step& s = m_path.back();
        m_key.assign(s.page->key(size_t(s.pos)), m_tag.m_info.keyLength);
        m_rec = s.page->recs[size_t(s.pos)];
        m_gen = m_tag.m_bag.generation();
        return true;
    }

    NsxTag& m_tag;
    Path m_path;
    bool m_valid = false;
    std::string m_key;
    uint32_t m_rec = 0;
    uint64_t m_gen = 0;
};

}  // namespace

std::unique_ptr<TagCursor> NsxTag::cursor() { return std::make_unique<Cursor>(*this); }

}  // namespace xbase::nsx
