#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace quorvel {

// A note's stored media reference, classified strictly: an object path inside the recordings bucket or
// an https address on another server. The backend's own addresses are read as object paths, over plain
// http too when the backend is configured so. Anything else is refused with UrlError(badUrl).
class JournalMediaSource
{
public:
    enum class Kind { storage, remote };

    static JournalMediaSource storage(QString path) { return JournalMediaSource(Kind::storage, std::move(path), {}); }
    static JournalMediaSource remote(QUrl url) { return JournalMediaSource(Kind::remote, {}, std::move(url)); }

    // Pure: no input or output. `projectUrl` is the backend project's address.
    static JournalMediaSource parse(const QString &reference, const QUrl &projectUrl);

    Kind kind() const { return m_kind; }
    // The object path inside "journal-recordings" (storage only).
    const QString &path() const { return m_path; }
    // The outside address (remote only).
    const QUrl &url() const { return m_url; }

    bool operator==(const JournalMediaSource &other) const;

private:
    JournalMediaSource(Kind kind, QString path, QUrl url)
        : m_kind(kind)
        , m_path(std::move(path))
        , m_url(std::move(url))
    {
    }

    Kind m_kind;
    QString m_path;
    QUrl m_url;
};

} // namespace quorvel
