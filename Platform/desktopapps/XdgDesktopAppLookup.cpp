/*
 * Answers each find by reading the desktop entries afresh, so nothing read is kept between calls
 * and a change on disk shows at the next one.
 */
#include "desktopapps/DesktopAppLookup.h"

#include "desktopapps/DesktopEntryTable.h"

#include <QtCore/QStandardPaths>

namespace quorvel {

XdgDesktopAppLookup::XdgDesktopAppLookup(QStringList applicationFolders, QStringList dataFolders)
    : m_applicationFolders(std::move(applicationFolders))
    , m_dataFolders(std::move(dataFolders))
{
}

XdgDesktopAppLookup XdgDesktopAppLookup::forSession()
{
    return XdgDesktopAppLookup(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                               QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

const XdgDesktopAppLookup &XdgDesktopAppLookup::session()
{
    // Made at the first call and never deleted, so the reference stays valid even while static
    // objects are destroyed at exit.
    static const XdgDesktopAppLookup *const instance = new XdgDesktopAppLookup(forSession());
    return *instance;
}

std::optional<DesktopApp> XdgDesktopAppLookup::find(const QString &appId) const
{
    return DesktopEntryTable::read(m_applicationFolders, m_dataFolders).find(appId);
}

} // namespace quorvel
