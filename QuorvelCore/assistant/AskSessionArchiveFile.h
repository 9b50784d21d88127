#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct AskSessionArchive;

// The file "ask-sessions.json" that holds one account's Ask chats. It carries the user's questions and
// answers, so it is readable by its owner only (mode 0600) and always replaced whole, in one step.
class AskSessionArchiveFile
{
public:
    explicit AskSessionArchiveFile(QString path);

    // $XDG_DATA_HOME/Quorvel/ask-sessions.json; nothing when the system names no data folder.
    static std::optional<AskSessionArchiveFile> standard();

    const QString &path() const { return m_path; }

    // The whole file; nothing when it is missing or unreadable.
    std::optional<QByteArray> read() const;
    // Writes the archive (creating the folder when missing) atomically with mode 0600. A failure leaves
    // the old file as it was and is logged; the caller carries on.
    bool write(const AskSessionArchive &archive) const;
    // True when the file is gone afterwards.
    bool remove() const;

private:
    QString m_path;
};

} // namespace quorvel
