/*
 * Turns folders of desktop files into entries held in memory and matches app ids against them. A
 * read walks each applications folder, parses the plain files line by line, derives an id from
 * each path and resolves the icon to a file on disk, so that a later find needs no disk. A find
 * tries exact ids in all folders first and falls back to window classes and id endings only when
 * no id matched. Hidden entries stay in the table, since one in an earlier folder must mask an
 * entry of the same id in a later folder.
 */
#include "desktopapps/DesktopEntryTable.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace quorvel {

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// The keys of the [Desktop Entry] group; untranslated values only. `icon` is the name the entry gives.
DesktopEntryTable::Entry readEntry(const QString &path, QString &icon)
{
    DesktopEntryTable::Entry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as "[Desktop Action new]", have Name and Icon keys of their own,
            // which would overwrite the entry's.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        // "Name[de]=Editor" gives the key "Name[de]", which equals none of the keys below, so
        // translations drop out here.
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Name"))
            entry.name = value;
        else if (key == QStringLiteral("Icon"))
            icon = value;
        else if (key == QStringLiteral("StartupWMClass"))
            entry.windowClass = value;
        else if (key == QStringLiteral("Hidden"))
            entry.hidden = value == QStringLiteral("true");
        else if (key == QStringLiteral("Type"))
            entry.isApplication = value == QStringLiteral("Application");
    }
    return entry;
}

QString desktopIdOf(const QString &folder, const QString &path)
{
    // Sub-folders join with "-" ("kde4/foo.desktop" is "kde4-foo.desktop").
    QString id = QDir(folder).relativeFilePath(path);
    id.replace(u'/', u'-');
    // The walk yields only names that match "*.desktop", so the last eight characters can be cut
    // unchecked.
    return id.left(id.size() - desktopSuffix.size());
}

// The data folder outranks the size, and the size outranks the extension: a "pixmaps" file in the
// first data folder wins over a 64x64 icon in the second.
QString iconFile(const QString &icon, const QStringList &dataFolders)
{
    if (icon.isEmpty())
        return {};
    if (QDir::isAbsolutePath(icon))
        return QFileInfo(icon).isFile() ? icon : QString();
    // A relative name with a slash would be pasted into the paths below and could lead out of the
    // icon folders.
    if (icon.contains(u'/'))
        return {};
    static const QStringList sizes{QStringLiteral("64x64"), QStringLiteral("48x48"), QStringLiteral("128x128"),
                                   QStringLiteral("256x256"), QStringLiteral("32x32"), QStringLiteral("scalable")};
    static const QStringList extensions{QStringLiteral(".png"), QStringLiteral(".svg")};
    for (const QString &data : dataFolders) {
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

std::optional<DesktopApp> appOf(const DesktopEntryTable::Entry &entry)
{
    // A hidden match ends the find with nothing; the caller doesn't go on to later folders.
    if (entry.hidden || !entry.isApplication)
        return std::nullopt;
    return DesktopApp{entry.desktopId, entry.name.isEmpty() ? entry.desktopId : entry.name, entry.iconPath};
}

} // namespace

DesktopEntryTable DesktopEntryTable::read(const QStringList &applicationFolders, const QStringList &dataFolders)
{
    DesktopEntryTable table;
    for (const QString &folder : applicationFolders) {
        QList<Entry> entries;
        // A missing folder still gets its empty list below but isn't reported as read;
        // DesktopAppIndex::keep then watches its parent.
        if (QFileInfo(folder).isDir())
            table.m_foldersRead.append(folder);
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QFileInfo info(path);
            // A link to a pipe or a device would hold the open for ever; an entry is a plain file.
            if (!info.isFile())
                continue;
            QString icon;
            Entry entry = readEntry(path, icon);
            entry.desktopId = desktopIdOf(folder, path);
            // "foo/bar.desktop" and "foo-bar.desktop" both get the id "foo-bar"; this flag tells
            // them apart.
            entry.topLevel = QDir(info.path()) == QDir(folder);
            if (!entry.hidden && entry.isApplication)
                entry.iconPath = iconFile(icon, dataFolders);
            if (!entry.topLevel && !table.m_foldersRead.contains(info.path()))
                table.m_foldersRead.append(info.path());
            entries.append(std::move(entry));
        }
        table.m_folders.append(std::move(entries));
    }
    return table;
}

std::optional<DesktopApp> DesktopEntryTable::find(const QString &appId) const
{
    QString id = appId.trimmed();
    if (id.endsWith(desktopSuffix))
        id.chop(desktopSuffix.size());
    // An id is a file name: nothing that walks out of the folders.
    if (id.isEmpty() || id.contains(u'/') || id.startsWith(u'.'))
        return std::nullopt;

    // All folders are tried with the id as given before any is tried in lower case, where
    // "Gnome-Terminal" finds "gnome-terminal".
    for (const QString &candidate : {id, id.toLower()}) {
        for (const QList<Entry> &entries : m_folders) {
            for (const Entry &entry : entries) {
                if (entry.topLevel && entry.desktopId == candidate)
                    return appOf(entry);
            }
        }
    }
    // A window class: the entry that names it, or whose file name ends with it ("org.mozilla.firefox").
    for (const QList<Entry> &entries : m_folders) {
        for (const Entry &entry : entries) {
            const bool classMatches = !entry.windowClass.isEmpty() && entry.windowClass.compare(id, Qt::CaseInsensitive) == 0;
            // The dot keeps to whole name parts: "firefox" matches "org.mozilla.firefox" but not
            // "org.example.myfirefox".
            const bool idMatches = entry.desktopId.endsWith(u'.' + id, Qt::CaseInsensitive);
            if (classMatches || idMatches)
                return appOf(entry);
        }
    }
    return std::nullopt;
}

} // namespace quorvel
