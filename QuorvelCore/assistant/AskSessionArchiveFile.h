#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quorvel {

struct AskSessionArchive;
class LatestFileWriter;

// The file "ask-sessions.json" that holds one account's Ask chats. It carries the user's questions and
// answers, so it is readable by its owner only (mode 0600) and always replaced whole, in one step. Writes and
// removals go to a stored-file writer in the order asked (a burst costs one write of the newest); copies of one
// file share that writer, and the app's quit waits for it.
class AskSessionArchiveFile
{
public:
    explicit AskSessionArchiveFile(QString path);

    // $XDG_DATA_HOME/Quorvel/ask-sessions.json; nothing when the system names no data folder.
    static std::optional<AskSessionArchiveFile> standard();

    const QString &path() const { return m_path; }

    // The whole file as the worker will leave it: what was last asked when it is not on disk yet, else what the
    // disk holds; nothing when it is missing, to be removed or unreadable.
    std::optional<QByteArray> read() const;
    // Hands the archive to the worker, which writes it atomically with mode 0600 (creating the folder when
    // missing). A failure leaves the old file as it was, is logged and tried again; the caller carries on.
    void write(const AskSessionArchive &archive) const;
    void remove() const;
    // Returns once everything asked so far was tried.
    void waitForWrites() const;

private:
    QString m_path;
    std::shared_ptr<LatestFileWriter> m_writer;
};

} // namespace quorvel
