/*
 * Locates, reads and replaces whole files. An empty path from analyticsDataFile may be passed on:
 * reading it gives nullopt and writing it gives false.
 */
#include "analytics/AnalyticsFiles.h"

#include "support/StoredFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace quorvel {

QString analyticsDataFile(const QString &name)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    // Only composes the path; the folder is made when something is written.
    return QDir(data).filePath(QStringLiteral("Quorvel/") + name);
}

std::optional<QByteArray> readAnalyticsFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An existing empty file gives an empty array, not nullopt.
    return file.readAll();
}

bool writeAnalyticsFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return StoredFile::writeAtomically(path, bytes);
}

} // namespace quorvel
