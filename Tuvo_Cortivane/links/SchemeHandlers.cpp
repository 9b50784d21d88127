#include "SchemeHandlers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>

namespace quorvel {

namespace {

struct Associations
{
    QStringList named;     // desktop files associated with the type, in the order found
    QSet<QString> removed; // desktop files a user's list took away
};

// The desktop files a key file associates with `mimeType` in the given sections.
void readAssociations(const QString &path, const QString &mimeType, const QSet<QString> &sections, Associations &into)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream lines(&file);
    QString section;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || line.left(equals).trimmed() != mimeType)
            continue;
        const QStringList desktops = line.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
        for (const QString &desktop : desktops) {
            const QString name = desktop.trimmed();
            if (name.isEmpty())
                continue;
            if (section == u"Removed Associations")
                into.removed.insert(name);
            else if (sections.contains(section))
                into.named.append(name);
        }
    }
}

// Desktop file ids map "a-b.desktop" to "applications/a/b.desktop" too.
bool desktopFileExists(const QString &id, const QStringList &applicationDirs)
{
    QString nested = id;
    nested.replace(u'-', u'/');
    for (const QString &dir : applicationDirs) {
        if (QFileInfo::exists(dir + u'/' + id) || QFileInfo::exists(dir + u'/' + nested))
            return true;
    }
    return false;
}

bool listsMimeType(const QString &desktopPath, const QString &mimeType)
{
    QFile file(desktopPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream lines(&file);
    bool inEntry = false;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (inEntry && line.startsWith(QStringLiteral("MimeType="))) {
            const QStringList types = line.mid(9).split(u';', Qt::SkipEmptyParts);
            return types.contains(mimeType);
        }
    }
    return false;
}

} // namespace

bool SchemeHandlers::hasHandler(const QString &scheme, const QStringList &configDirs, const QStringList &dataDirs)
{
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    QStringList applicationDirs;
    for (const QString &dir : dataDirs)
        applicationDirs.append(dir + QStringLiteral("/applications"));

    const QSet<QString> listSections{QStringLiteral("Default Applications"), QStringLiteral("Added Associations")};
    Associations found;
    for (const QString &dir : configDirs)
        readAssociations(dir + QStringLiteral("/mimeapps.list"), mimeType, listSections, found);
    for (const QString &dir : applicationDirs) {
        readAssociations(dir + QStringLiteral("/mimeapps.list"), mimeType, listSections, found);
        readAssociations(dir + QStringLiteral("/defaults.list"), mimeType, listSections, found);
        readAssociations(dir + QStringLiteral("/mimeinfo.cache"), mimeType, {QStringLiteral("MIME Cache")}, found);
    }
    for (const QString &desktop : std::as_const(found.named)) {
        if (!found.removed.contains(desktop) && desktopFileExists(desktop, applicationDirs))
            return true;
    }

    // A program installed for this user only is often missing from the caches: its desktop file says it.
    if (applicationDirs.isEmpty())
        return false;
    const QDir userApplications(applicationDirs.first());
    const QStringList desktops = userApplications.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    for (const QString &desktop : desktops) {
        if (!found.removed.contains(desktop) && listsMimeType(userApplications.filePath(desktop), mimeType))
            return true;
    }
    return false;
}

bool SchemeHandlers::hasHandler(const QString &scheme)
{
    return hasHandler(scheme, QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
                      QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

} // namespace quorvel
