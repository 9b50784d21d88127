/*
 * Saves a web link as a note in two backend steps: a row is inserted, then an update adds the
 * metadata and sets it to pending. A table of recent saves, keyed by account and link, answers
 * repeats without touching the backend. An entry joins that table only after both steps succeed,
 * so a failed save can be tried again at once.
 */
#include "capture/SharedLinkSaver.h"

#include "capture/CaptureComposer.h"
#include "capture/CaptureComposerError.h"
#include "capture/CaptureNoteEntry.h"
#include "notes/EntryDataStore.h"
#include "notes/JournalEntry.h"
#include "support/DateCoding.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SharedLinkSaver::SharedLinkSaver(EntryDataStore &entryStore, std::function<QDateTime()> now, UuidSource &uuids)
    : m_entryStore(entryStore)
    , m_now(std::move(now))
    , m_uuids(uuids)
{
}

QString SharedLinkSaver::linkBody(const QString &linkText, const QString &trimmedNote)
{
    const QString line = u"🔗 **Link:** "_s + linkText;
    return trimmedNote.isEmpty() ? line : trimmedNote + u"\n\n"_s + line;
}

QCoro::Task<SharedLinkSaveOutcome> SharedLinkSaver::save(QUrl url, QString instruction)
{
    const std::optional<QUuid> userId = m_entryStore.currentUserId();
    if (!userId)
        throw CaptureComposerError::notAuthenticated();
    const QDateTime now = m_now();
    // This one encoded spelling goes into the key, the body, the source URL and the metadata, so
    // they all agree.
    const QString linkText = url.toString(QUrl::FullyEncoded);
    const QString userText = lowerText(*userId);
    // Another account saving the same link gets a note of its own, never the first account's.
    const QString recentKey = userText + u'\n' + linkText;

    // An entry stays while it is younger than the window (one dated after now stays too).
    m_recentSaves.removeIf([&now](const QHash<QString, RecentSave>::iterator it) {
        // With the 60-second window, an entry saved at 12:00:00 still counts at 12:00:59.999 and
        // is dropped at 12:01:00. Expired entries go on each save, which keeps the table small.
        return it->at.msecsTo(now) >= std::chrono::milliseconds(duplicateWindow).count();
    });
    // A repeat does not renew the entry's time, so the window runs from the first save.
    if (const auto recent = m_recentSaves.constFind(recentKey); recent != m_recentSaves.cend())
        co_return SharedLinkSaveOutcome::alreadySaved(recent->entryId);

    // An instruction of nothing but whitespace becomes empty here and then counts as no note, in
    // both the body and the metadata.
    const QString note = trimmedWhitespaceAndNewlines(instruction);
    const QString body = linkBody(linkText, note);

    JournalEntry fields =
        captureNoteEntry(m_uuids.next(), userText, now, body, ProcessingStatus::processing, EntrySourceType::share);
    fields.sourceURL = linkText;
    const JournalEntry entry = JournalEntry::make(std::move(fields));

    std::optional<JournalEntry> inserted;
    std::exception_ptr insertError;
    try {
        inserted = co_await m_entryStore.insertEntry(entry);
    } catch (...) {
        insertError = std::current_exception();
    }
    if (insertError)
        throw CaptureComposerError::saveFailed(CaptureComposer::failureReason(insertError));
    // The id comes from the row the store returned, and the update, the clean-up and the outcome
    // all use it.
    const QUuid savedId = inserted->id;

    Json metadata = Json::object();
    metadata["user_id"] = userText.toStdString();
    metadata["source"] = metadataSource.toStdString();
    metadata["shared_url"] = linkText.toStdString();
    if (!note.isEmpty())
        metadata["user_instructions"] = note.toStdString();
    Json columns = Json::object();
    columns["metadata"] = std::move(metadata);
    columns["processing_status"] = "pending";
    columns["updated_at"] = DateCoding::formatInternetDateTime(now).toStdString();

    std::exception_ptr updateError;
    try {
        co_await m_entryStore.updateEntry(savedId, std::move(columns));
    } catch (...) {
        updateError = std::current_exception();
    }
    // The clean-up waits until here because co_await is not allowed inside a catch handler; the
    // stored exception carries the error out.
    if (updateError) {
        try {
            co_await m_entryStore.deleteEntry(savedId);
        } catch (...) {
            // The note is removed on a best-effort basis; the update's failure is what the user sees.
        }
        throw CaptureComposerError::saveFailed(CaptureComposer::failureReason(updateError));
    }

    // The time is the one taken when this save began, not when the backend finished.
    m_recentSaves.insert(recentKey, RecentSave{savedId, now});
    co_return SharedLinkSaveOutcome::summarizing(savedId);
}

} // namespace quorvel
