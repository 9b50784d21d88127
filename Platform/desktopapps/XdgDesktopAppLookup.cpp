#include "desktopapps/DesktopAppLookup.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace quorvel {

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

struct EntryKeys
{
    QString name;
    QString icon;
    QString windowClass;
    bool hidden = false;
    bool isApplication = true;
};

// The keys of the [Desktop Entry] group; untranslated values only.
EntryKeys readEntry(const QString &path)
{
    EntryKeys keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Name"))
            keys.name = value;
        else if (key == QStringLiteral("Icon"))
            keys.icon = value;
        else if (key == QStringLiteral("StartupWMClass"))
            keys.windowClass = value;
        else if (key == QStringLiteral("Hidden"))
            keys.hidden = value == QStringLiteral("true");
        else if (key == QStringLiteral("Type"))
            keys.isApplication = value == QStringLiteral("Application");
    }
    return keys;
}

QString desktopIdOf(const QString &folder, const QString &path)
{
    // Sub-folders join with "-" ("kde4/foo.desktop" is "kde4-foo.desktop").
    QString id = QDir(folder).relativeFilePath(path);
    id.replace(u'/', u'-');
    return id.left(id.size() - desktopSuffix.size());
}

} // namespace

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

DesktopAppLookup &DesktopAppLookup::system()
{
    static XdgDesktopAppLookup *const instance = new XdgDesktopAppLookup(XdgDesktopAppLookup::forSession());
    return *instance;
}

std::optional<DesktopApp> XdgDesktopAppLookup::find(const QString &appId) const
{
    QString id = appId.trimmed();
    if (id.endsWith(desktopSuffix))
        id.chop(desktopSuffix.size());
    // An id is a file name: nothing that walks out of the folders.
    if (id.isEmpty() || id.contains(u'/') || id.startsWith(u'.'))
        return std::nullopt;

    for (const QString &candidate : {id, id.toLower()}) {
        for (const QString &folder : m_applicationFolders) {
            const QString path = QDir(folder).filePath(candidate + desktopSuffix);
            if (QFileInfo(path).isFile())
                return read(path, candidate);
        }
    }
    // A window class: the entry that names it, or whose file name ends with it ("org.mozilla.firefox").
    for (const QString &folder : m_applicationFolders) {
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString desktopId = desktopIdOf(folder, path);
            const EntryKeys keys = readEntry(path);
            const bool classMatches = !keys.windowClass.isEmpty() && keys.windowClass.compare(id, Qt::CaseInsensitive) == 0;
            const bool idMatches = desktopId.endsWith(u'.' + id, Qt::CaseInsensitive);
            if (classMatches || idMatches)
                return read(path, desktopId);
        }
    }
    return std::nullopt;
}

std::optional<DesktopApp> XdgDesktopAppLookup::read(const QString &path, const QString &desktopId) const
{
    const EntryKeys keys = readEntry(path);
    if (keys.hidden || !keys.isApplication)
        return std::nullopt;
    return DesktopApp{desktopId, keys.name.isEmpty() ? desktopId : keys.name, iconFile(keys.icon)};
}

QString XdgDesktopAppLookup::iconFile(const QString &icon) const
{
    if (icon.isEmpty())
        return {};
    if (QDir::isAbsolutePath(icon))
        return QFileInfo(icon).isFile() ? icon : QString();
    if (icon.contains(u'/'))
        return {};
    static const QStringList sizes{QStringLiteral("64x64"), QStringLiteral("48x48"), QStringLiteral("128x128"),
                                   QStringLiteral("256x256"), QStringLiteral("32x32"), QStringLiteral("scalable")};
    static const QStringList extensions{QStringLiteral(".png"), QStringLiteral(".svg")};
    for (const QString &data : m_dataFolders) {
        for (const QString &size : sizes) {
            for (const QString &extension : extensions) {
                const QString path = QDir(data).filePath(QStringLiteral("icons/hicolor/%1/apps/%2%3").arg(size, icon, extension));
                if (QFileInfo(path).isFile())
                    return path;
            }
        }
        for (const QString &extension : extensions) {
            const QString path = QDir(data).filePath(QStringLiteral("pixmaps/") + icon + extension);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}

} // namespace quorvel
