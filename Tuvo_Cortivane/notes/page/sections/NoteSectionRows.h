#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

namespace quorvel {

struct JournalEntry;
class SafeLinkOpener;

// The address line of a web link: without "https://", then "http://", then "www.", then one final "/".
QString shortDisplayURL(const QUrl &url);
// "Image" / "3 images", "Document" / "3 documents".
QString imagesHeading(qsizetype count);
QString documentsHeading(qsizetype count);
QString meetingLinksHeading(qsizetype count);
// A byte count as the locale writes file sizes (decimal units, "1.2 MB").
QString fileSizeText(qint64 bytes);
// The typed text beside a capture, trimmed; empty when the note is shared with the viewer.
QString captureNoteText(const JournalEntry &entry);
// The note's raw texts after the first, trimmed, blank ones left out.
QStringList voiceTranscripts(const JournalEntry &entry);
// Opens a stored link text only as an http or https address (through the app's link opener); any
// other scheme opens nothing.
bool openWebLinkText(const QString &text, SafeLinkOpener &opener);

// What the note page's read-only sections show of a note, as plain values for their views: one
// function per section, each taking the page model (ChatDetailViewModel). It holds no state, so each
// QML engine makes its own.
class NoteSectionRows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit NoteSectionRows(QObject *parent = nullptr);

    // {heading, rows: [{path, title, size, hasText}]}; an empty map when the note has none.
    static QVariantMap documentsOf(const JournalEntry &entry);
    // {heading, paths}
    static QVariantMap imagesOf(const JournalEntry &entry);
    // {heading, rows: [{url (as stored), title, address}]}; unreadable addresses count but show no row.
    static QVariantMap meetingLinksOf(const JournalEntry &entry);
    // {url, title, address, symbol, statusKind ("ok", "failed" or ""), statusText}; empty without a link.
    static QVariantMap sourceLinkOf(const JournalEntry &entry);

    Q_INVOKABLE QVariantMap documents(QObject *page) const;
    Q_INVOKABLE QVariantMap images(QObject *page) const;
    Q_INVOKABLE QVariantMap meetingLinks(QObject *page) const;
    Q_INVOKABLE QVariantMap sourceLink(QObject *page) const;
    Q_INVOKABLE QString captureNote(QObject *page) const;
    Q_INVOKABLE QStringList transcripts(QObject *page) const;
    Q_INVOKABLE QString shortAddress(const QString &text) const { return shortDisplayURL(QUrl(text)); }

    Q_INVOKABLE bool openLink(const QString &text) const;
    Q_INVOKABLE void copyLink(const QString &text) const;
    // Signs the stored file's address and opens it; a failure (signed out, offline) does nothing.
    Q_INVOKABLE void openStoredFile(const QString &path) const;
};

} // namespace quorvel
