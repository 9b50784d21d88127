#include "SchemeHandlerIndex.h"

#include "SchemeHandlers.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <utility>

namespace quorvel {

SchemeHandlerIndex::SchemeHandlerIndex(QStringList configDirs, QStringList dataDirs, QObject *parent)
    : QObject(parent)
    , m_configDirs(std::move(configDirs))
    , m_dataDirs(std::move(dataDirs))
    // The worker reads only the directories' names; `this` is used once back on this thread.
    , m_reads(
          [this, config = m_configDirs, data = m_dataDirs]() -> WatchedRead::Keep {
              return [this, handled = SchemeHandlers::handledSchemes(config, data)] { return keep(handled); };
          },
          QStringLiteral("SchemeHandlerIndex.read"))
{
    connect(&m_reads, &WatchedRead::changed, this, &SchemeHandlerIndex::changed);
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
        m_reads.startFirst();
        return std::nullopt;
    }
    return m_handled->contains(scheme.toLower());
}

QStringList SchemeHandlerIndex::keep(QSet<QString> handled)
{
    m_handled = std::move(handled);
    // The association files where they are (a file rewritten in place), else their folder (one made or replaced).
    QStringList watched;
    const auto fileOrFolder = [&watched](const QString &folder, const QStringList &names) {
        bool any = false;
        for (const QString &name : names) {
            const QString path = folder + u'/' + name;
            if (QFileInfo(path).isFile()) {
                watched.append(path);
                any = true;
            }
        }
        if (!any)
            watched.append(folder);
    };
    for (const QString &dir : std::as_const(m_configDirs))
        fileOrFolder(dir, {QStringLiteral("mimeapps.list")});
    for (const QString &dir : std::as_const(m_dataDirs)) {
        // Desktop files come and go in the applications folder itself.
        const QString applications = dir + QStringLiteral("/applications");
        watched.append(QFileInfo(applications).isDir() ? applications : dir);
        fileOrFolder(applications,
                     {QStringLiteral("mimeapps.list"), QStringLiteral("defaults.list"), QStringLiteral("mimeinfo.cache")});
    }
    return watched;
}

} // namespace quorvel
