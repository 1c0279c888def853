#pragma once
// The clock seam: the system asks it for the date and time; tests set it.

#include <QDateTime>

namespace qx {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t) : m_t(std::move(t)) {}
    QDateTime now() const override { return m_t; }
    void set(QDateTime t) { m_t = std::move(t); }
    void advanceSeconds(qint64 s) { m_t = m_t.addSecs(s); }

private:
    QDateTime m_t;
};

}  // namespace qx
