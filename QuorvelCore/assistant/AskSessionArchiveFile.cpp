#include "assistant/AskSessionArchiveFile.h"

#include "assistant/AskSessionArchive.h"
#include "support/Logger.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

using namespace Qt::StringLiterals;

namespace quorvel {

AskSessionArchiveFile::AskSessionArchiveFile(QString path)
    : m_path(std::move(path))
{
}

std::optional<AskSessionArchiveFile> AskSessionArchiveFile::standard()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty())
        return std::nullopt;
    return AskSessionArchiveFile(QDir(dataFolder).filePath(u"Quorvel/ask-sessions.json"_s));
}

std::optional<QByteArray> AskSessionArchiveFile::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool AskSessionArchiveFile::write(const AskSessionArchive &archive) const
{
    const QByteArray bytes = archive.encoded();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // The owner-only mode is set on the new file before any of the chats is written into it.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && file.write(bytes) == bytes.size()
        && file.commit();
    if (!written)
        Logger(u"AskSessions"_s).warning(u"⚠️", u"Could not write the Ask chats: "_s + file.errorString());
    return written;
}

bool AskSessionArchiveFile::remove() const
{
    return QFile::remove(m_path) || !QFileInfo::exists(m_path);
}

} // namespace quorvel
