/*
 * Writes a finished export to disk as two files with one stem and reports where they are and how
 * many rows they cover. The target folder is settled first, then comes the JSON file, then the
 * Markdown. A failed JSON write ends the export before the Markdown is tried, which is why
 * ExportCompanionError can say that the JSON file is complete.
 */
#include "export/ExportFiles.h"

#include "export/ExportCompanionError.h"
#include "export/ExportDocument.h"
#include "support/FileWriteError.h"
#include "support/Logger.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &filesLog()
{
    static const Logger logger(u"DataExport"_s);
    return logger;
}

// A folder of the user's own, or nothing: never one that another user made or a link planted in its place.
void makePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // mkdir tests and creates in one call, so a name already taken shows up as EEXIST instead of
    // being reused unnoticed.
    if (::mkdir(native.constData(), 0700) == 0)
        return;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link fails the directory test even if it points
    // to a folder. Mode 0700 passes the mask, while 0750 leaves 0050 and is refused. errno is
    // tested first because lstat may overwrite it.
    if (errno == EEXIST && ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0)
        return;
    filesLog().warning(u"⚠️", u"The temporary export folder could not be made or is not this user's own."_s);
    throw FileWriteError();
}

// Says which file and which step failed: Qt's own text alone is often "Unknown error".
bool writeFile(const QString &path, const QByteArray &bytes, const QString &what)
{
    // QSaveFile fills a temporary file and renames it over the path in commit(), so a failure at
    // an earlier step leaves any previous file as it was.
    QSaveFile file(path);
    QString step;
    // The chain stops at the first step that fails. Permissions are narrowed before the bytes go
    // in, so the content is not readable by others even for a moment.
    if (!file.open(QIODevice::WriteOnly))
        step = u"could not be created"_s;
    else if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        step = u"could not be made private"_s;
    else if (file.write(bytes) != bytes.size())
        step = u"could not be written in full"_s;
    else if (!file.commit())
        step = u"could not replace the file of its name"_s;
    else
        return true;
    const QString reason = file.errorString();
    const bool vague = reason.isEmpty() || reason == u"Unknown error"_s;
    const QString place = QFileInfo(path).isDir() ? u" (a folder has its name)"_s : QString();
    filesLog().warning(u"⚠️", u"The export's %1 %2%3%4"_s.arg(what, step, place, vague ? QString() : u": "_s + reason));
    return false;
}

} // namespace

DataExportBundle writeExportFiles(const ExportDocument &document, const std::optional<QString> &folder,
                                  const QString &stamp)
{
    const QString stem = u"Tuvo-export-"_s + stamp;
    QString target;
    if (folder) {
        target = *folder;
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(target)) {
            filesLog().warning(u"⚠️", u"The export folder could not be created."_s);
            throw FileWriteError();
        }
    } else {
        target = QDir(QDir::tempPath()).filePath(stem);
        makePrivateFolder(target);
    }
    const QDir dir(target);
    const QString jsonPath = dir.filePath(stem + u".json"_s);
    const QString markdownPath = dir.filePath(stem + u".md"_s);
    if (!writeFile(jsonPath, document.encoded(), u"JSON file"_s))
        throw FileWriteError();
    if (!writeFile(markdownPath, renderMarkdown(document).toUtf8(), u"Markdown companion"_s))
        throw ExportCompanionError(QUrl::fromLocalFile(jsonPath));
    return DataExportBundle{QUrl::fromLocalFile(jsonPath), QUrl::fromLocalFile(markdownPath),
                            qint64(document.entries.size()), qint64(document.tasks.size()),
                            qint64(document.projects.size())};
}

} // namespace quorvel
