/*
 * Sends every write and removal of the chats file through one writer, and has read() ask that
 * writer before the disk, so a caller sees its own latest request while it is still waiting. The
 * methods can be const because they change the file, not this object.
 */
#include "assistant/AskSessionArchiveFile.h"

#include "assistant/AskSessionArchive.h"
#include "support/Logger.h"
#include "support/StoredFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

using namespace Qt::StringLiterals;

namespace quorvel {

AskSessionArchiveFile::AskSessionArchiveFile(QString path)
    : m_path(std::move(path))
    , m_writer(std::make_shared<LatestFileWriter>())
{
    m_writer->setOutcome([](bool allKept) {
        if (!allKept)
            Logger(u"AskSessions"_s).warning(u"⚠️", u"Could not write the Ask chats; trying again later"_s);
    });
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
    // The outer optional is empty when nothing is waiting for this path. An empty inner one stands
    // for a waiting removal and reads as a missing file, even if the old one is still on disk.
    if (const std::optional<std::optional<QByteArray>> unsettled = m_writer->unsettled(m_path))
        return *unsettled;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void AskSessionArchiveFile::write(const AskSessionArchive &archive) const
{
    m_writer->submit({m_path, archive.encoded()});
}

void AskSessionArchiveFile::remove() const
{
    m_writer->submit({m_path, std::nullopt});
}

void AskSessionArchiveFile::waitForWrites() const
{
    m_writer->wait();
}

} // namespace quorvel
