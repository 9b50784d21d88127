#pragma once

#include "Breadcrumb.h"

#include <QtCore/QList>
#include <QtCore/qlogging.h>

#include <atomic>
#include <cstddef>
#include <mutex>

namespace quorvel {

// The recent log lines a report carries, URLs redacted. Lines are taken only while the content switch
// of the log is off, so no note text is kept. A plain-byte copy is kept beside the list for the crash
// handler, which may read nothing else. Thread-safe.
class BreadcrumbLog
{
public:
    explicit BreadcrumbLog(qsizetype capacity = 100);

    void record(QtMsgType type, const QString &category, const QString &message, const QDateTime &at);
    QList<Breadcrumb> snapshot() const;

    // For the crash handler only: "<ms since 1970>\t<line>\n" per breadcrumb, oldest first.
    const char *signalSafeText() const { return m_plain; }
    std::size_t signalSafeLength() const { return m_plainLength.load(std::memory_order_acquire); }

    // Routes Qt's log lines through `log` as well as to the handler installed before.
    static void install(BreadcrumbLog &log);

private:
    void rebuildPlainCopy();

    const qsizetype m_capacity;
    mutable std::mutex m_lock;
    QList<Breadcrumb> m_lines;
    static constexpr std::size_t plainCapacity = 16 * 1024;
    char m_plain[plainCapacity] = {};
    std::atomic<std::size_t> m_plainLength{0};
};

} // namespace quorvel
