/*
 * Works out which URL schemes have a program by reading the desktop's association files afresh on
 * each call. `handledSchemes` first gathers the lists of all directories into one table of named
 * and removed desktop files. It then keeps each scheme that has a named file which was not removed
 * and exists on disk. Last it adds the schemes that desktop files in the first data directory
 * declare themselves. `hasHandler` does this whole read to answer for one scheme.
 */
#include "SchemeHandlers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTextStream>

namespace quorvel {

namespace {

const QString schemePrefix = QStringLiteral("x-scheme-handler/");

// The two lists stay apart until all files are read, so a removal counts whether it is found
// before or after the name it cancels.
struct Associations
{
    QStringList named;     // desktop files associated with the type, in the order found
    QSet<QString> removed; // desktop files a user's list took away
};

// The desktop files a key file associates with each scheme in the given sections.
void readAssociations(const QString &path, const QSet<QString> &sections, QHash<QString, Associations> &into)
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
        // A line with no '=' or with nothing before it gets an empty key, which the prefix test
        // below discards along with comments.
        const QString key = equals > 0 ? line.left(equals).trimmed() : QString();
        if (!key.startsWith(schemePrefix))
            continue;
        // Removals are taken from every file read, whichever sections the caller asked for.
        const bool removing = section == u"Removed Associations";
        if (!removing && !sections.contains(section))
            continue;
        // "x-scheme-handler/mailto=a.desktop;b.desktop;" adds two names under "mailto"; the empty
        // piece after the last semicolon is skipped.
        Associations &scheme = into[key.mid(schemePrefix.size()).toLower()];
        const QStringList desktops = line.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
        for (const QString &desktop : desktops) {
            const QString name = desktop.trimmed();
            if (name.isEmpty())
                continue;
            if (removing)
                scheme.removed.insert(name);
            else
                scheme.named.append(name);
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

// The schemes a desktop file lists in its MimeType.
QStringList listedSchemes(const QString &desktopPath)
{
    QFile file(desktopPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream lines(&file);
    bool inEntry = false;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as those for desktop actions, are passed over, so a MimeType line
            // there does not count.
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (inEntry && line.startsWith(QStringLiteral("MimeType="))) {
            QStringList schemes;
            // 9 is the length of "MimeType=". The first such line in the group decides, even when
            // it lists no scheme.
            for (const QString &type : line.mid(9).split(u';', Qt::SkipEmptyParts)) {
                if (type.startsWith(schemePrefix))
                    schemes.append(type.mid(schemePrefix.size()).toLower());
            }
            return schemes;
        }
    }
    return {};
}

} // namespace

QSet<QString> SchemeHandlers::handledSchemes(const QStringList &configDirs, const QStringList &dataDirs)
{
    QStringList applicationDirs;
    for (const QString &dir : dataDirs)
        applicationDirs.append(dir + QStringLiteral("/applications"));

    const QSet<QString> listSections{QStringLiteral("Default Applications"), QStringLiteral("Added Associations")};
    QHash<QString, Associations> found;
    // Every list has to be in the table before a scheme is judged, because a later file can still
    // remove a desktop file named by an earlier one.
    for (const QString &dir : configDirs)
        readAssociations(dir + QStringLiteral("/mimeapps.list"), listSections, found);
    for (const QString &dir : applicationDirs) {
        readAssociations(dir + QStringLiteral("/mimeapps.list"), listSections, found);
        readAssociations(dir + QStringLiteral("/defaults.list"), listSections, found);
        readAssociations(dir + QStringLiteral("/mimeinfo.cache"), {QStringLiteral("MIME Cache")}, found);
    }
    QSet<QString> handled;
    for (auto scheme = found.cbegin(); scheme != found.cend(); ++scheme) {
        for (const QString &desktop : scheme->named) {
            // One usable desktop file is enough. Lists can still name a program that was
            // uninstalled, so the file itself must be there.
            if (!scheme->removed.contains(desktop) && desktopFileExists(desktop, applicationDirs)) {
                handled.insert(scheme.key());
                break;
            }
        }
    }

    // A program installed for this user only is often missing from the caches: its desktop file says it.
    if (applicationDirs.isEmpty())
        return handled;
    // The first data directory is the user's own. Only files directly in its applications folder
    // are listed, not those in subfolders.
    const QDir userApplications(applicationDirs.first());
    const QStringList desktops = userApplications.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    for (const QString &desktop : desktops) {
        for (const QString &scheme : listedSchemes(userApplications.filePath(desktop))) {
            // `value` gives an empty record for a scheme that no list mentions, so nothing counts
            // as removed and the table does not grow.
            if (!found.value(scheme).removed.contains(desktop))
                handled.insert(scheme);
        }
    }
    return handled;
}

bool SchemeHandlers::hasHandler(const QString &scheme, const QStringList &configDirs, const QStringList &dataDirs)
{
    // The set holds lower-case schemes, so "MAILTO" has to be lowered to match.
    return handledSchemes(configDirs, dataDirs).contains(scheme.toLower());
}

} // namespace quorvel
