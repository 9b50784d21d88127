#include "desktopapps/DesktopAppIndex.h"

#include "desktopapps/DesktopEntryTable.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <utility>

namespace quorvel {

DesktopAppIndex::DesktopAppIndex(QStringList applicationFolders, QStringList dataFolders, QObject *parent)
    : QObject(parent)
    , m_applicationFolders(std::move(applicationFolders))
    // The worker reads only the folders' names; `this` is used once back on this thread.
    , m_reads(
          [this, applications = m_applicationFolders, data = std::move(dataFolders)]() -> WatchedRead::Keep {
              auto table = std::make_shared<const DesktopEntryTable>(DesktopEntryTable::read(applications, data));
              return [this, table = std::move(table)] { return keep(table); };
          },
          QStringLiteral("DesktopAppIndex.read"))
{
    connect(&m_reads, &WatchedRead::changed, this, &DesktopAppIndex::changed);
}

DesktopAppIndex::~DesktopAppIndex() = default;

DesktopAppLookup &DesktopAppLookup::system()
{
    static DesktopAppIndex *const instance =
        new DesktopAppIndex(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                            QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
    return *instance;
}

std::optional<DesktopApp> DesktopAppIndex::find(const QString &appId) const
{
    if (!m_table) {
        // Needed before the first frame let the read start.
        m_reads.startFirst();
        return std::nullopt;
    }
    return m_table->find(appId);
}

void DesktopAppIndex::whenChanged(QObject *context, std::function<void()> changed) const
{
    connect(this, &DesktopAppIndex::changed, context, std::move(changed));
}

QStringList DesktopAppIndex::keep(std::shared_ptr<const DesktopEntryTable> table)
{
    m_table = std::move(table);
    const QStringList read = m_table->foldersRead();
    QStringList watched = read;
    // A user's own applications folder is often made only by the first program installed for them.
    for (const QString &folder : std::as_const(m_applicationFolders)) {
        if (!read.contains(folder))
            watched.append(QFileInfo(folder).path());
    }
    return watched;
}

} // namespace quorvel
