#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace quorvel {

class EntryDataStore;
class UuidSource;

// What saving a link did; both carry the id of a note that exists on the backend.
struct SharedLinkSaveOutcome
{
    enum class Kind { summarizing, alreadySaved };

    Kind kind = Kind::summarizing;
    QUuid entryId;

    static SharedLinkSaveOutcome summarizing(QUuid id) { return {Kind::summarizing, id}; }
    static SharedLinkSaveOutcome alreadySaved(QUuid id) { return {Kind::alreadySaved, id}; }

    friend bool operator==(const SharedLinkSaveOutcome &, const SharedLinkSaveOutcome &) = default;
};

// Turns one web link into a note that the backend reads and summarizes. The same link saved again by the
// same account within 60 seconds answers with the first note instead of writing another. Main thread only.
// Failures are `CaptureComposerError`s with `CaptureComposer::failureReason`; a failed metadata update deletes the
// new note.
class SharedLinkSaver
{
public:
    static inline const QString metadataSource = QStringLiteral("mac");
    static constexpr std::chrono::seconds duplicateWindow{60};

    struct RecentSave
    {
        QUuid entryId;
        QDateTime at;
    };

    SharedLinkSaver(EntryDataStore &entryStore, std::function<QDateTime()> now,
                    UuidSource &uuids);

    // Throws CaptureComposerError: notAuthenticated without a signed-in user, saveFailed (with the short
    // reason) when the insert or the follow-up update fails; after a failed update the note is deleted.
    // `instruction` is the user's note, empty when there is none.
    QCoro::Task<SharedLinkSaveOutcome> save(QUrl url, QString instruction);

    const QHash<QString, RecentSave> &recentSaves() const { return m_recentSaves; }

    // The note's body: the trimmed note, an empty line, then "🔗 **Link:** " and the link (note readers
    // find the link by that line).
    static QString linkBody(const QString &linkText, const QString &trimmedNote);

private:
    EntryDataStore &m_entryStore;
    std::function<QDateTime()> m_now;
    UuidSource &m_uuids;
    QHash<QString, RecentSave> m_recentSaves;
};

} // namespace quorvel
