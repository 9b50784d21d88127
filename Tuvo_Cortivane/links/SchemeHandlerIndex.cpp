#include "SchemeHandlerIndex.h"

#include "SchemeHandlers.h"
#include "support/FireAndForget.h"
#include "support/FirstFrameWait.h"
#include "support/OffThread.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>

#include <utility>

namespace quorvel {

SchemeHandlerIndex::SchemeHandlerIndex(QStringList configDirs, QStringList dataDirs, QObject *parent)
    : QObject(parent)
    , m_configDirs(std::move(configDirs))
    , m_dataDirs(std::move(dataDirs))
{
    // A program installed or removed, or the user's choice of one changed, while the app runs.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SchemeHandlerIndex::refresh);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SchemeHandlerIndex::refresh);
    // Reading the associations takes nothing from the main window's first frame.
    FirstFrameWait::run(this, [this] {
        if (!m_handled && !m_reading)
            refresh();
    });
}

SchemeHandlerIndex &SchemeHandlerIndex::session()
{
    static SchemeHandlerIndex *const instance =
        new SchemeHandlerIndex(QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
                               QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
    return *instance;
}

std::optional<bool> SchemeHandlerIndex::handles(const QString &scheme) const
{
    if (!m_handled) {
        // Asked before the first frame let the read start.
        if (!m_reading)
            const_cast<SchemeHandlerIndex *>(this)->refresh();
        return std::nullopt;
    }
    return m_handled->contains(scheme.toLower());
}

void SchemeHandlerIndex::refresh()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    fireAndForget(readHandlers(), QStringLiteral("SchemeHandlerIndex.read"));
}

QCoro::Task<> SchemeHandlerIndex::readHandlers()
{
    const QPointer<SchemeHandlerIndex> self = this;
    QSet<QString> handled;
    try {
        handled = co_await runOffThread(
            [config = m_configDirs, data = m_dataDirs] { return SchemeHandlers::handledSchemes(config, data); });
    } catch (...) {
        if (self)
            self->m_reading = false;
        throw;
    }
    if (!self)
        co_return;
    m_handled = std::move(handled);
    m_reading = false;
    watch();
    Q_EMIT changed();
    if (std::exchange(m_readAgain, false))
        refresh();
}

void SchemeHandlerIndex::watch()
{
    // The association files where they are (a file rewritten in place), else their folder (one made or replaced).
    QStringList wanted;
    const auto fileOrFolder = [&wanted](const QString &folder, const QStringList &names) {
        bool any = false;
        for (const QString &name : names) {
            const QString path = folder + u'/' + name;
            if (QFileInfo(path).isFile()) {
                wanted.append(path);
                any = true;
            }
        }
        if (!any)
            wanted.append(folder);
    };
    for (const QString &dir : std::as_const(m_configDirs))
        fileOrFolder(dir, {QStringLiteral("mimeapps.list")});
    for (const QString &dir : std::as_const(m_dataDirs)) {
        // Desktop files come and go in the applications folder itself.
        const QString applications = dir + QStringLiteral("/applications");
        wanted.append(QFileInfo(applications).isDir() ? applications : dir);
        fileOrFolder(applications,
                     {QStringLiteral("mimeapps.list"), QStringLiteral("defaults.list"), QStringLiteral("mimeinfo.cache")});
    }
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList added;
    for (const QString &path : std::as_const(wanted)) {
        if (!watched.contains(path) && !added.contains(path) && QFileInfo::exists(path))
            added.append(path);
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

} // namespace quorvel
