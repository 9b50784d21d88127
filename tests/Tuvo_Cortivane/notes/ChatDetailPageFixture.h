/*
 * Builds a note page for tests over an in-memory store and a hand-driven clock. open() stores the
 * note and wires the page's backend functions to scriptedCall and scriptedVoid, which log in one
 * shared PageScript and consult its gates and failures. Because the script is shared, a test can
 * set gates and failures before or after opening the page, as long as they precede the call they
 * are meant for. After releasing a gate or moving the clock, settle() lets queued work run before
 * the test checks results.
 */
#pragma once

// A note page's model over the in-memory note store, with the app-wide services it reaches scripted:
// each call is logged by name, can be held on a gate and can be made to fail once.
#include "ChatDetailViewModel.h"
#include "MacExtrasInFlight.h"

#include "Gate.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace quorvel::test {

// Spelled in upper case on purpose of comparison: a QUuid ignores letter case, while the note's
// userId is text and goes through lowerText.
inline const QUuid fixtureOwner = QUuid::fromString(QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000AB"));
inline const QUuid fixtureReader = QUuid::fromString(QStringLiteral("7777AAAA-0000-4000-8000-000000000077"));
inline const QUuid fixtureNoteId = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-4000-8000-0000000000A1"));

// The scripted calls: `calls` in order; `hold(name)` holds the next call of that name until the gate
// opens; `fail(name, error)` makes it throw.
struct PageScript
{
    QStringList calls;
    QHash<QString, Gate> gates;
    QHash<QString, std::exception_ptr> failures;

    // Set the gate before the call starts, since that is when scriptedCall looks for it. The test
    // and the script hold separate copies, so this relies on copies of a Gate sharing their state.
    // A second hold of a name that no call has taken yet replaces the first.
    Gate hold(const QString &name)
    {
        Gate gate;
        gates.insert(name, gate);
        return gate;
    }
    void fail(const QString &name, std::exception_ptr error = std::make_exception_ptr(std::runtime_error("offline")))
    {
        failures.insert(name, std::move(error));
    }
    // Matches a case-sensitive substring anywhere in the logged text, arguments included, so
    // callsOf("chat") also returns a call whose argument contains "chat".
    QStringList callsOf(const QString &name) const { return calls.filter(name); }
};

// Named coroutines: their arguments live in their frames, whatever happens to the caller's lambda.
template<typename T>
QCoro::Task<T> scriptedCall(std::shared_ptr<PageScript> script, QString call, T answer)
{
    // A QCoro::Task starts running when it is created, so calls are logged in the order they are
    // made, not the order they finish.
    script->calls.append(call);
    // The first word is the key, so "translate de forced" is held or failed under "translate"
    // whatever its arguments.
    const QString name = call.section(QLatin1Char(' '), 0, 0);
    if (script->gates.contains(name)) {
        // Taken out before waiting, so a later call of the same name runs straight through and can
        // finish ahead of this one.
        Gate gate = script->gates.take(name);
        co_await gate;
    }
    // Looked up after the gate, so a test can still decide to fail a call that is being held.
    // Without a scripted error, take returns a null exception_ptr and the call goes on to answer.
    if (std::exception_ptr error = script->failures.take(name))
        std::rethrow_exception(error);
    co_return answer;
}

inline QCoro::Task<> scriptedVoid(std::shared_ptr<PageScript> script, QString call)
{
    // The bool is a dummy answer that lets calls without a result share the same logging, gate and
    // failure steps. Awaiting the task passes on its exception.
    QCoro::Task<bool> running = scriptedCall<bool>(std::move(script), std::move(call), true);
    co_await std::move(running);
}

// A held store write that fails when released with `fails` set.
inline QCoro::Task<> heldStoreWrite(Gate gate, std::shared_ptr<bool> fails)
{
    // The flag is read after the wait, so its value at release decides the outcome.
    co_await gate;
    if (*fails)
        throw std::runtime_error("connection reset");
}

inline JournalEntry fixtureNote(EntrySourceType source = EntrySourceType::text,
                                ProcessingStatus status = ProcessingStatus::completed)
{
    JournalEntry entry;
    entry.id = fixtureNoteId;
    entry.userId = lowerText(fixtureOwner);
    entry.title = QStringLiteral("Planning");
    entry.rawContent = QStringLiteral("First words");
    entry.allRawContent = {QStringLiteral("First words")};
    entry.aiSummary = QStringLiteral("A plan.");
    entry.sourceType = source;
    entry.processingStatus = status;
    // All three times are equal, so a copy given any later updatedAt counts as newer than this
    // one.
    entry.timestamp = entry.createdAt = entry.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    return JournalEntry::make(entry);
}

// The page gets raw pointers to the fixture's members and callbacks that capture the fixture, so a
// page must not be used after the test object is gone.
class ChatDetailPageTest : public ::testing::Test
{
protected:
    ChatDetailPageTest()
    {
        store.userId = fixtureOwner;
        notifications.addObserver(QStringLiteral("JournalEntriesRefreshed"), nullptr,
                                  [this](const Notification &) { ++announcements; });
    }

    // The backend functions answer from the fields below at the time of the call.
    std::shared_ptr<ChatDetailViewModel> open(const JournalEntry &entry, MacEntryActionsModel *strip = nullptr)
    {
        // Stored before the page exists, so page and store start from the same note. Opening
        // another entry with the same id replaces the stored one.
        store.entries.insert(entry.id, entry);
        ChatDetailViewModel::Collaborators collaborators;
        collaborators.manualEdits = &manualEdits;
        collaborators.edits = &edits;
        collaborators.tuvoActions = strip;
        collaborators.clock = &clock;
        collaborators.notifications = &notifications;
        collaborators.extrasInFlight = &extras;
        // This pointer and the player's parts are copied here, so set them before open(). signedIn
        // and sharedWithMe are read through callbacks and can change while the page is open.
        collaborators.owedEdits = owedEdits;
        collaborators.currentUserId = [this] { return signedIn; };
        collaborators.sharedWithMe = [this] { return sharedWithMe; };
        collaborators.player = playerCollaborators;
        ChatDetailBackend &backend = collaborators.backend;
        const std::shared_ptr<PageScript> s = script;
        backend.fetchProjects = [this, s] { return scriptedCall(s, QStringLiteral("fetchProjects"), projects); };
        // Answers from `known`, not from the store, so a test can give the server a different
        // copy. An id missing there yields nullopt, as for a deleted note.
        backend.fetchEntryIfPresent = [this, s](QUuid id) {
            return scriptedCall(s, QStringLiteral("fetchEntryIfPresent ") + lowerText(id), known.contains(id)
                                                                                           ? std::optional<JournalEntry>(known.value(id))
                                                                                           : std::nullopt);
        };
        backend.currentShare = [this, s](QUuid) { return scriptedCall(s, QStringLiteral("currentShare"), shareLink); };
        backend.entryCollaborators = [this, s](QUuid) {
            return scriptedCall(s, QStringLiteral("entryCollaborators"), collaboratorList);
        };
        backend.chat = [this, s](QUuid, QString question) {
            return scriptedCall(s, QStringLiteral("chat ") + question, chatAnswer);
        };
        // Clearing the project is logged as "assignProject none".
        backend.assignProject = [s](QUuid, std::optional<QUuid> project) {
            return scriptedVoid(s, QStringLiteral("assignProject ") + (project ? lowerText(*project) : QStringLiteral("none")));
        };
        backend.moveEntryToTheme = [s](QString entryId, std::optional<QString> folder) {
            return scriptedVoid(s, QStringLiteral("moveEntryToTheme ") + entryId + QLatin1Char(' ') + folder.value_or(QStringLiteral("none")));
        };
        // A kind without an entry in `made` gets the LinkedIn text "Made", so a test for another
        // kind must fill `made` first.
        backend.generate = [this, s](ArtifactKind kind, QUuid, bool regenerate) {
            return scriptedCall(s, QStringLiteral("generate ") + toString(kind) + (regenerate ? QStringLiteral(" again") : QString()),
                                made.count(kind) ? made.at(kind) : EntryArtifactWrite::linkedIn(QStringLiteral("Made")));
        };
        // The reply carries the whole translations map, whatever language was asked for.
        backend.translate = [this, s](QUuid, QString language, bool force) {
            return scriptedCall(s, QStringLiteral("translate ") + language + (force ? QStringLiteral(" forced") : QString()),
                                EntryArtifactWrite::translations(translations));
        };
        // Logs the written text by kind, for example "linkedIn Hello". Other kinds leave the text
        // empty, and the version the edit was made over is not logged.
        backend.saveArtifact = [s](EntryArtifactWrite write, QUuid, std::optional<EditMadeOver>) {
            QString text;
            if (const auto *linkedIn = std::get_if<EntryArtifactWrite::LinkedIn>(&write.value))
                text = QStringLiteral("linkedIn ") + linkedIn->text;
            else if (const auto *email = std::get_if<EntryArtifactWrite::Email>(&write.value))
                text = QStringLiteral("email ") + email->text;
            else if (const auto *handoff = std::get_if<EntryArtifactWrite::Handoff>(&write.value))
                text = QStringLiteral("handoff ") + handoff->text;
            return scriptedVoid(s, QStringLiteral("saveArtifact ") + text);
        };
        backend.removeArtifact = [s](ArtifactKind kind, JournalEntry) {
            return scriptedVoid(s, QStringLiteral("removeArtifact ") + toString(kind));
        };
        return ChatDetailViewModel::create(entry, std::move(collaborators));
    }

    // Holds the next note column update of the store; it fails when released if `fails`.
    Gate holdNextStoreWrite(bool fails)
    {
        Gate gate;
        auto failing = std::make_shared<bool>(fails);
        // The store runs this when its next update comes, so arm it before triggering the save.
        store.holdNextUpdate = [gate, failing] { return heldStoreWrite(gate, failing); };
        return gate;
    }

    // Virtual time, then whatever the calls queued for the event loop.
    void advance(Clock::Duration by)
    {
        clock.advance(by);
        settle();
    }
    static void settle()
    {
        // One turn can queue work for the next, so several are run. The fixed count keeps work
        // that requeues itself from hanging the test, but a chain longer than eight turns may be
        // left unfinished.
        for (int turn = 0; turn < 8; ++turn)
            QCoreApplication::processEvents();
    }

    // Members are built in this order and destroyed in reverse: the clock and id source must
    // precede the store, and the store must precede the services that use it.
    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store{clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids}};
    EntryEditService edits{EntryEditService::Collaborators{store, clock}};
    NotificationCenter notifications;
    MacExtrasInFlight extras;
    // Where pages keep what the backend did not take; none: the app's (nobody is signed in there).
    OwedEdits *owedEdits = nullptr;
    std::optional<QUuid> signedIn = fixtureOwner;
    // The page's player over scripted parts; none: the app's.
    std::optional<MacNotePlayer::Collaborators> playerCollaborators;
    // The notes other users shared with the signed-in user.
    QList<SharedEntry> sharedWithMe;
    int announcements = 0;

    std::shared_ptr<PageScript> script = std::make_shared<PageScript>();
    QList<Project> projects;
    QHash<QUuid, JournalEntry> known;
    std::optional<PublicShareService::ShareLinkInfo> shareLink;
    QList<EntryCollaborator> collaboratorList;
    QList<ChatMessage> chatAnswer;
    std::map<ArtifactKind, EntryArtifactWrite> made;
    QMap<QString, QString> translations;
};

} // namespace quorvel::test
