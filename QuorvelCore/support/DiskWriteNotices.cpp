/*
 * Tracks failed rewrites in two sets: what is unkept now, which kept() clears, and what the user
 * was already told, which nothing clears. So a failure, a recovery and a second failure log two
 * warnings but emit said() once.
 */
#include "support/DiskWriteNotices.h"

#include "support/Logger.h"

namespace quorvel {

DiskWriteNotices &DiskWriteNotices::shared()
{
    static DiskWriteNotices *const instance = new DiskWriteNotices();
    return *instance;
}

QString DiskWriteNotices::sentence(const QString &what)
{
    return QStringLiteral("This computer's disk is full, so %1 couldn't be kept on it. Tuvo holds them and saves them "
                          "once there is room.")
        .arg(what);
}

void DiskWriteNotices::notKept(const QString &what)
{
    if (!m_unkept.contains(what)) {
        m_unkept.insert(what);
        Logger(QStringLiteral("StoredFiles")).warning(u"⚠️", QStringLiteral("A file could not be rewritten: ") + what);
    }
    if (m_said.contains(what))
        return;
    // Entered before the signal goes out, so a slot that reports the same `what` again cannot emit
    // a second time.
    m_said.insert(what);
    Q_EMIT said(sentence(what));
}

void DiskWriteNotices::kept(const QString &what)
{
    if (m_unkept.remove(what))
        Logger(QStringLiteral("StoredFiles")).info(u"✅", QStringLiteral("A file that could not be rewritten is kept again: ") + what);
}

} // namespace quorvel
