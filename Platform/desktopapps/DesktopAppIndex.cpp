#include "desktopapps/DesktopAppIndex.h"

#include "desktopapps/DesktopEntryTable.h"
#include "support/FireAndForget.h"
#include "support/FirstFrameWait.h"
#include "support/OffThread.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>

#include <utility>

namespace quorvel {

DesktopAppIndex::DesktopAppIndex(QStringList applicationFolders, QStringList dataFolders, QObject *parent)
    : QObject(parent)
    , m_applicationFolders(std::move(applicationFolders))
    , m_dataFolders(std::move(dataFolders))
{
    // A package installed or removed while the app runs.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DesktopAppIndex::refresh);
    // Reading every entry takes nothing from the main window's first frame.
    FirstFrameWait::run(this, [this] {
        if (!m_table && !m_reading)
            refresh();
    });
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
        if (!m_reading)
            const_cast<DesktopAppIndex *>(this)->refresh();
        return std::nullopt;
    }
    return m_table->find(appId);
}

void DesktopAppIndex::whenChanged(QObject *context, std::function<void()> changed) const
{
    connect(this, &DesktopAppIndex::changed, context, std::move(changed));
}

void DesktopAppIndex::refresh()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    fireAndForget(readEntries(), QStringLiteral("DesktopAppIndex.read"));
}

QCoro::Task<> DesktopAppIndex::readEntries()
{
    const QPointer<DesktopAppIndex> self = this;
    std::shared_ptr<const DesktopEntryTable> table;
    try {
        table = co_await runOffThread([applications = m_applicationFolders, data = m_dataFolders] {
            return std::make_shared<const DesktopEntryTable>(DesktopEntryTable::read(applications, data));
        });
    } catch (...) {
        if (self)
            self->m_reading = false;
        throw;
    }
    if (!self)
        co_return;
    m_table = std::move(table);
    m_reading = false;
    watch(m_table->foldersRead());
    Q_EMIT changed();
    if (std::exchange(m_readAgain, false))
        refresh();
}

void DesktopAppIndex::watch(const QStringList &folders)
{
    QStringList wanted = folders;
    // A user's own applications folder is often made only by the first program installed for them.
    for (const QString &folder : m_applicationFolders) {
        if (!folders.contains(folder))
            wanted.append(QFileInfo(folder).path());
    }
    const QStringList watched = m_watcher.directories();
    QStringList added;
    for (const QString &folder : wanted) {
        if (!watched.contains(folder) && !added.contains(folder) && QFileInfo(folder).isDir())
            added.append(folder);
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

} // namespace quorvel
