// A note page over the real note store on the backend double, with the app-wide owed edits over a
// private folder: a title and a text whose saves fail (an internal error, unreadable JSON, a huge answer)
// stay owed after the user left the note, say so on the page and its row, and reach the backend without
// the user once it answers again, also when the process was killed in between.
#include "ChatDetailViewModel.h"

#include "SignedInGatewayFixture.h"

#include "EntryListRowState.h"
#include "EventWait.h"
#include "FakeThemeDataStore.h"
#include "MacExtrasInFlight.h"
#include "boards/BoardService.h"
#include "editing/AccountDraftStore.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "editing/OwedEdits.h"
#include "folders/ThemeStore.h"
#include "notes/NoteRowGateway.h"
#include "planning/ProjectsViewModel.h"
#include "sharing/CollaborationService.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/SupabaseDataStores.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QUuid owedNoteId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000E9"_s);

Json owedNoteRow()
{
    return Json{{"id", lowerText(owedNoteId).toStdString()},
                {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
                {"title", "Planning"},
                {"timestamp", "2026-03-01T10:00:00+00:00"},
                {"raw_content", "First words"},
                {"all_raw_content", Json::array({"First words"})},
                {"processing_status", "completed"},
                {"source_type", "text"},
                {"created_at", "2026-03-01T10:00:00+00:00"},
                {"updated_at", "2026-03-01T10:05:00+00:00"}};
}

QCoro::Task<> titleThrough(EntryManualEditService *edits, QUuid id, Json value)
{
    co_await edits->updateTitle(id, QString::fromStdString(value.get<std::string>()));
}

QCoro::Task<> bodyThrough(EntryManualEditService *edits, QUuid id, Json value)
{
    co_await edits->updateText(id, QString::fromStdString(value.get<std::string>()));
}

QCoro::Task<bool> noteStillThere(BackendServiceRig *rig, QUuid id)
{
    NoteRowGateway notes(rig->service);
    const std::optional<JournalEntry> entry = co_await notes.fetchEntryIfPresent(id);
    co_return entry.has_value();
}

class ChatDetailOwedEdits : public SignedInGatewayTest
{
protected:
    ChatDetailOwedEdits()
    {
        signIn();
        backend.on("GET", "/rest/v1/journal_entries", [](const RecordedRequest &request) {
            if (request.header("Accept").contains("vnd.pgrst.object"))
                return ScriptedReply::json(200, owedNoteRow());
            return ScriptedReply::json(200, Json::array({owedNoteRow()}));
        });
        buildOwed();
    }

    // The app-wide owed edits as a start builds them, over the same folder each time.
    void buildOwed()
    {
        owed.reset();
        drafts = std::make_unique<AccountDraftStore>(folder.path(), u"owed-edits"_s, [this] { return service.currentUserId(); });
        owed = std::make_unique<OwedEdits>(*drafts, clock, [this](QUuid id) { return noteStillThere(this, id); });
        EntryManualEditService *edits = &manualEdits;
        owed->setSender(OwedEdits::title, [edits](QUuid id, Json value) { return titleThrough(edits, id, value); });
        owed->setSender(OwedEdits::body, [edits](QUuid id, Json value) { return bodyThrough(edits, id, value); });
    }

    // Killed: neither the page nor the services end cleanly; only what reached the disk is left.
    void kill()
    {
        drafts->waitForWrites();
        owed.reset();
        drafts.reset();
    }

    std::shared_ptr<ChatDetailViewModel> openPage()
    {
        JournalEntry entry;
        entry.id = owedNoteId;
        entry.userId = QString::fromLatin1(lowerId);
        entry.title = u"Planning"_s;
        entry.rawContent = u"First words"_s;
        entry.allRawContent = {u"First words"_s};
        entry.sourceType = EntrySourceType::text;
        entry.processingStatus = ProcessingStatus::completed;
        entry.timestamp = entry.createdAt = entry.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(10, 5), Qt::UTC);
        ChatDetailViewModel::Collaborators parts;
        parts.manualEdits = &manualEdits;
        parts.edits = &edits;
        parts.clock = &clock;
        parts.notifications = &notifications;
        parts.extrasInFlight = &extras;
        parts.owedEdits = owed.get();
        parts.currentUserId = [] { return QUuid::fromString(QString::fromLatin1(upperId)); };
        parts.sharedWithMe = [] { return QList<SharedEntry>{}; };
        return ChatDetailViewModel::create(JournalEntry::make(entry), std::move(parts));
    }

    std::unique_ptr<EntryListRowState> makeRow()
    {
        auto row = std::make_unique<EntryListRowState>(
            EntryListRowState::Collaborators{projects, themes, collaboration, clock, {}, owed.get()});
        JournalEntry entry;
        entry.id = owedNoteId;
        entry.title = u"Planning"_s;
        row->setEntry(JournalEntry::make(entry));
        return row;
    }

    void answerPatches(ScriptedReply reply) { backend.on("PATCH", "/rest/v1/journal_entries", std::move(reply)); }

    // The PATCHes that carried `column` = `value`.
    qsizetype patchesWith(const char *column, const QString &value) const
    {
        qsizetype count = 0;
        for (const RecordedRequest &patch : backend.requestsTo("PATCH", "/rest/v1/journal_entries")) {
            const Json body = patch.json();
            if (body.contains(column) && body[column] == value.toStdString())
                ++count;
        }
        return count;
    }

    // The page as the user leaves it: its closing save runs (and fails), then the page model goes.
    void leave(std::shared_ptr<ChatDetailViewModel> &page)
    {
        runTask(page->saveManualEntry());
        runTask(page->saveBody());
        page.reset();
    }

    QTemporaryDir folder;
    SequentialUuidSource uuids;
    SupabaseEntryDataStore store{service, &uuids};
    std::shared_ptr<NoteWriteQueue> writes = NoteWriteQueue::create();
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids, std::nullopt, writes}};
    EntryEditService edits{EntryEditService::Collaborators{store, clock, writes}};
    MacExtrasInFlight extras;
    ProjectsViewModel projects{service};
    FakeThemeDataStore themeData;
    BoardService boards;
    ThemeStore themes{themeData, boards};
    CollaborationService collaboration{service};
    std::unique_ptr<AccountDraftStore> drafts;
    std::unique_ptr<OwedEdits> owed;
};

ScriptedReply faultReply(int index)
{
    switch (index) {
    case 0:
        return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}});
    case 1: {
        ScriptedReply cut;
        cut.body = "[{\"id\": \"aaaa";
        return cut;
    }
    default: {
        ScriptedReply huge;
        huge.body = QByteArray(6 * 1024 * 1024, 'x');
        return huge;
    }
    }
}

const char *const faultNames[] = {"an internal error", "unreadable JSON", "a huge answer"};

TEST_F(ChatDetailOwedEdits, aFailedTitleAndTextReachTheBackendAfterTheUserLeftTheNote)
{
    for (int fault = 0; fault < 3; ++fault) {
        SCOPED_TRACE(faultNames[fault]);
        const QString title = u"Planning v%1"_s.arg(fault + 2);
        const QString text = u"Second words, take %1"_s.arg(fault + 1);
        answerPatches(faultReply(fault));
        auto page = openPage();
        auto row = makeRow();
        page->setTitleDraft(title);
        runTask(page->saveManualEntry());
        page->setBodyMarkdown(text);
        runTask(page->saveBody());
        EXPECT_EQ(page->unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s);
        EXPECT_EQ(row->unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s);

        leave(page);
        EXPECT_EQ(row->unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s) << "the row still says so";
        // Back on the note, the words are there.
        page = openPage();
        EXPECT_EQ(page->titleDraft(), title);
        EXPECT_EQ(page->bodyMarkdown(), text);
        EXPECT_EQ(page->unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s);
        page.reset();

        // The backend works again; nobody touches anything.
        answerPatches(ScriptedReply::oneRowChanged());
        backend.clearRequests();
        for (int turn = 0; turn < 12 && (patchesWith("title", title) == 0 || patchesWith("raw_content", text) == 0); ++turn) {
            clock.advance(OwedEdits::longestRetry);
            waitUntil([&] { return !owed->isFailing(owedNoteId); }, 2000);
        }
        EXPECT_EQ(patchesWith("title", title), 1);
        EXPECT_EQ(patchesWith("raw_content", text), 1);
        EXPECT_EQ(row->unsavedNotice(), QString());
        EXPECT_EQ(owed->owed(owedNoteId, OwedEdits::title), std::nullopt);
        EXPECT_EQ(owed->owed(owedNoteId, OwedEdits::body), std::nullopt);
    }
}

// The resend of an older title is on its way (its answer held back) when the user, back on the note, types a
// newer one: the newer title goes out only after the older one was answered, so it is the one the server keeps.
TEST_F(ChatDetailOwedEdits, aTitleTypedWhileTheOlderOneIsResentGoesOutAfterIt)
{
    answerPatches(faultReply(0));
    auto page = openPage();
    page->setTitleDraft(u"Planning, first try"_s);
    runTask(page->saveManualEntry());
    leave(page);
    ASSERT_TRUE(owed->isFailing(owedNoteId));

    int patchesSeen = 0;
    backend.on("PATCH", "/rest/v1/journal_entries", [&patchesSeen](const RecordedRequest &) {
        return patchesSeen++ == 0 ? ScriptedReply::heldUntilReleased(ScriptedReply::oneRowChanged())
                                  : ScriptedReply::oneRowChanged();
    });
    backend.clearRequests();
    clock.advance(OwedEdits::longestRetry);
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    ASSERT_EQ(patchesWith("title", u"Planning, first try"_s), 1);

    page = openPage();
    EXPECT_EQ(page->titleDraft(), u"Planning, first try"_s);
    page->setTitleDraft(u"Planning, final"_s);
    QCoro::Task<> savingTitle = page->saveManualEntry();
    // The text typed after it is written meanwhile: by the time its write arrives, a title sent at once
    // would have arrived too.
    page->setBodyMarkdown(u"Agenda below"_s);
    QCoro::Task<> savingBody = page->saveBody();
    ASSERT_TRUE(waitUntil([&] { return patchesWith("raw_content", u"Agenda below"_s) == 1; }));
    EXPECT_EQ(patchesWith("title", u"Planning, final"_s), 0) << "the newer title waits for the older one's answer";

    backend.releaseHeldReplies();
    runTask(std::move(savingTitle));
    runTask(std::move(savingBody));
    QStringList titles;
    for (const RecordedRequest &patch : backend.requestsTo("PATCH", "/rest/v1/journal_entries"))
        if (patch.json().contains("title"))
            titles << QString::fromStdString(patch.json()["title"].get<std::string>());
    EXPECT_EQ(titles, (QStringList{u"Planning, first try"_s, u"Planning, final"_s}));
    EXPECT_TRUE(waitUntil([&] { return !owed->hasOwed(); }));
    EXPECT_EQ(page->unsavedNotice(), QString());
}

TEST_F(ChatDetailOwedEdits, aKilledProcessSendsTheOwedEditsAtTheNextStart)
{
    answerPatches(faultReply(0));
    auto page = openPage();
    page->setTitleDraft(u"Planning after the crash"_s);
    runTask(page->saveManualEntry());
    // Typed a moment before the kill, never saved: kept on disk as typed.
    page->setBodyMarkdown(u"Typed just before the kill"_s);
    // Dropped without a closing save, and the services with it.
    page.reset();
    kill();

    answerPatches(ScriptedReply::oneRowChanged());
    backend.clearRequests();
    buildOwed();
    auto row = makeRow();
    EXPECT_EQ(row->unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s);
    owed->start();
    ASSERT_TRUE(waitUntil([&] {
        return patchesWith("title", u"Planning after the crash"_s) == 1 && patchesWith("raw_content", u"Typed just before the kill"_s) == 1;
    }));
    EXPECT_TRUE(waitUntil([&] { return !owed->hasOwed(); }));
    EXPECT_EQ(row->unsavedNotice(), QString());
}

TEST_F(ChatDetailOwedEdits, aBodyTypedBeforeAKillIsBackInItsBoxAtTheNextStart)
{
    // The backend takes nothing before the kill.
    answerPatches(faultReply(0));
    auto page = openPage();
    page->setBodyMarkdown(u"Half a thought"_s);
    page->scheduleBodySave();
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return !page->isSavingManualEntry(); }));
    page.reset();
    kill();

    buildOwed();
    page = openPage();
    EXPECT_EQ(page->bodyMarkdown(), u"Half a thought"_s);
    EXPECT_EQ(page->titleDraft(), u"Planning"_s);
}

} // namespace
} // namespace quorvel::test
