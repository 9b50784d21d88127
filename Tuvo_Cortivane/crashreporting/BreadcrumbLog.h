#pragma once

#include "Breadcrumb.h"
#include "IdentityMask.h"

#include <QtCore/QList>
#include <QtCore/qlogging.h>

#include <atomic>
#include <cstddef>
#include <mutex>

namespace quorvel {

// The recent log lines a report carries: category, level and a text with URL query values redacted and
// UUIDs, e-mail addresses and the profile's names masked. A line of a category that carries user text
// (note content, QML console output, unnamed lines), or any line while the log shows note text, is kept
// only as its length. A plain-byte copy is kept beside the list for the crash handler, which may read
// nothing else. Thread-safe.
class BreadcrumbLog
{
public:
    explicit BreadcrumbLog(qsizetype capacity = 100);

    void record(QtMsgType type, const QString &category, const QString &message, const QDateTime &at);
    QList<Breadcrumb> snapshot() const;
    // The signed-in profile's names (IdentityMask::namesOf); lines recorded from now on mask them.
    void setMaskedNames(const QStringList &names);

    static bool carriesUserText(const QString &category);
    // "<42 chars>".
    static QString lengthOnly(const QString &message);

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
    IdentityMask m_mask;
    static constexpr std::size_t plainCapacity = 16 * 1024;
    char m_plain[plainCapacity] = {};
    std::atomic<std::size_t> m_plainLength{0};
};

} // namespace quorvel
