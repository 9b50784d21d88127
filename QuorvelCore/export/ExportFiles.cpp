#include "export/ExportFiles.h"

#include "export/ExportDocument.h"
#include "support/FileWriteError.h"
#include "support/Logger.h"

#include <QtCore/QDir>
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
    if (::mkdir(native.constData(), 0700) == 0)
        return;
    struct stat info {};
    if (errno == EEXIST && ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0)
        return;
    filesLog().warning(u"⚠️", u"The temporary export folder could not be made or is not this user's own."_s);
    throw FileWriteError();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && file.write(bytes) == bytes.size()
        && file.commit();
    if (!written) {
        filesLog().warning(u"⚠️", u"An export file could not be written: "_s + file.errorString());
        throw FileWriteError();
    }
}

} // namespace

DataExportBundle writeExportFiles(const ExportDocument &document, const std::optional<QString> &folder,
                                  const QString &stamp)
{
    const QString stem = u"Tuvo-export-"_s + stamp;
    QString target;
    if (folder) {
        target = *folder;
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
    writeFile(jsonPath, document.encoded());
    writeFile(markdownPath, renderMarkdown(document).toUtf8());
    return DataExportBundle{QUrl::fromLocalFile(jsonPath), QUrl::fromLocalFile(markdownPath),
                            qint64(document.entries.size()), qint64(document.tasks.size()),
                            qint64(document.projects.size())};
}

} // namespace quorvel
