/*
 * Registers an executable as the handler of the app's links by writing two files: a desktop entry
 * and the default in mimeapps.list. `desktopEntry` and `withDefaultHandler` only build text, and
 * `registerHandler` does the reading, the ownership test and the writing. The entry is written
 * first and a failure ends the run, so the default is not added for an entry that could not be
 * written. The background variants run the same steps on the thread pool and deliver the result
 * through a future.
 */
#include "SchemeHandlerRegistration.h"

#include "support/Logger.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace quorvel::SchemeHandlerRegistration {

namespace {

Logger registrationLog()
{
    return Logger(u"SchemeHandler"_s);
}

// An Exec argument: quoted when it holds a reserved character, with the desktop-entry escapes.
std::optional<QString> execArgument(const QString &path)
{
    // A line break in the path would end the Exec line and start another key, so a control
    // character rejects the whole path.
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    static const QString reserved = u" \t\"'\\><~|&;$*?#()`"_s;
    bool needsQuotes = false;
    for (const QChar c : path)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString argument;
    // '%' is doubled with or without quotes, since a single one starts a field code such as %u.
    // "/opt/50%/app" becomes /opt/50%%/app without quotes, while a space anywhere puts the whole
    // path in quotes.
    for (const QChar c : path) {
        if (c == u'%')
            argument += u"%%"_s;
        else if (needsQuotes && (c == u'"' || c == u'`' || c == u'$'))
            argument += u"\\"_s + c;
        else if (needsQuotes && c == u'\\')
            argument += u"\\\\\\\\"_s; // quoted backslash, then the string escape of each
        else
            argument += c;
    }
    return needsQuotes ? u"\""_s + argument + u"\""_s : argument;
}

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty text and an unreadable one as nothing. `registerHandler`
    // relies on the difference: it starts a new mimeapps.list in the first case and gives up in
    // the second.
    if (!file.exists())
        return QString();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool writeIfChanged(const QString &path, const QString &text)
{
    if (readText(path) == text)
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the previous file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        registrationLog().error(u"⚠️", u"Could not write "_s + path + u": "_s + file.errorString());
        return false;
    }
    return true;
}

} // namespace

std::optional<QString> desktopEntry(const QString &executablePath)
{
    const std::optional<QString> exec = execArgument(executablePath);
    if (!exec)
        return std::nullopt;
    // The marker must stay a line of its own with exactly this text: the next run looks for it
    // before rewriting the entry.
    return u"[Desktop Entry]\n"
           u"Type=Application\n"
           u"Name=Tuvo Cortivane\n"
           u"Comment=Opens quorvel: links in Tuvo Cortivane\n"_s
           + u"Exec="_s + *exec + u" %u\n"_s
           + u"Terminal=false\n"
             u"NoDisplay=true\n"
             u"MimeType=x-scheme-handler/quorvel;\n"_s
           + QString::fromUtf16(markerLine) + u"\n"_s;
}

std::optional<QString> withDefaultHandler(const QString &mimeappsText)
{
    // Text ending in a line break splits into a last empty piece. It is dropped because the join
    // at the end adds the break again; empty text leaves no lines.
    QStringList lines = mimeappsText.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString key = QString::fromUtf16(schemeMimeType);
    const QString entry = key + u"="_s + QString::fromUtf16(desktopFileName);
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        // The next header of whatever name ends the section, so the same key under Added
        // Associations is not taken for a default.
        if (trimmed.startsWith(u'[')) {
            if (sectionStart >= 0) {
                sectionEnd = i;
                break;
            }
            if (trimmed == u"[Default Applications]")
                sectionStart = i;
            continue;
        }
        if (sectionStart >= 0 && trimmed.startsWith(key)) {
            // A longer key that begins the same way leaves text before its '=' and is ignored. A
            // key with no value does not count as a default.
            const QString rest = trimmed.mid(key.size()).trimmed();
            if (rest.startsWith(u'=') && !rest.mid(1).trimmed().isEmpty())
                return std::nullopt;
        }
    }
    if (sectionStart < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u"[Default Applications]"_s);
        lines.append(entry);
    } else {
        // After the section's last entry, before any blank lines that end it.
        qsizetype insertAt = sectionEnd;
        // With the header at 0, one entry at 1, a blank at 2 and the next header at 3, insertAt
        // goes from 3 to 2. It stops right after the header when the section is empty.
        while (insertAt - 1 > sectionStart && lines[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        lines.insert(insertAt, entry);
    }
    return lines.join(u'\n') + u"\n"_s;
}

bool registerHandler(const QString &executablePath, const QString &dataHome, const QString &configHome)
{
    const std::optional<QString> entry = desktopEntry(executablePath);
    if (!entry) {
        registrationLog().warning(u"⚠️", u"Not registering quorvel: links: the program's path holds control characters"_s);
        return false;
    }
    const QString desktopPath = QDir(dataHome).filePath(u"applications/"_s + QString::fromUtf16(desktopFileName));
    const std::optional<QString> existing = readText(desktopPath);
    // A missing or empty file is free to take; other text needs the marker as a full line.
    if (existing && !existing->isEmpty() && !existing->split(u'\n').contains(QString::fromUtf16(markerLine))) {
        registrationLog().warning(u"⚠️", u"Leaving "_s + desktopPath + u" alone: it was not written by Tuvo Cortivane"_s);
        return false;
    }
    if (!writeIfChanged(desktopPath, *entry))
        return false;
    const QString mimeappsPath = QDir(configHome).filePath(u"mimeapps.list"_s);
    const std::optional<QString> current = readText(mimeappsPath);
    if (!current) {
        registrationLog().warning(u"⚠️", u"Could not read "_s + mimeappsPath);
        return false;
    }
    // Nothing returned means a default is already set, which counts as success and leaves the file
    // untouched.
    if (const std::optional<QString> updated = withDefaultHandler(*current))
        return writeIfChanged(mimeappsPath, *updated);
    return true;
}

bool registerHandler(const QString &executablePath)
{
    return registerHandler(executablePath, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QFuture<bool> registerHandlerInBackground(const QString &executablePath, const QString &dataHome,
                                          const QString &configHome)
{
    // The strings are captured by value because the task can run after the caller's own are gone.
    return QtConcurrent::run([executablePath, dataHome, configHome] {
        return registerHandler(executablePath, dataHome, configHome);
    });
}

QFuture<bool> registerHandlerInBackground(const QString &executablePath)
{
    return registerHandlerInBackground(executablePath,
                                       QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

} // namespace quorvel::SchemeHandlerRegistration
