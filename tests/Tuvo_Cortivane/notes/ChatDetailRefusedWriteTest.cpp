// A note page over the real note store on the backend double: a write the backend accepted but that
// changed no row (deleted elsewhere, refused by the row policy) is a failure the page shows, and what the
// user typed stays on the page, unsaved.
#include "ChatDetailViewModel.h"

#include "SignedInGatewayFixture.h"

#include "MacExtrasInFlight.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/SupabaseDataStores.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QUuid refusedNoteId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000F7"_s);
const QUuid refusedProjectId = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-0000000000F7"_s);

// The row as the backend keeps it, with the title and text from before the test's edits. Its
// updated_at of 10:05 matches the entry that openPage builds.
Json noteRow()
{
    return Json{{"id", lowerText(refusedNoteId).toStdString()},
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

// A free coroutine keeps its arguments in its own frame, so nothing depends on the lambda that
// called it. An exception from the service reaches the page through the returned task.
QCoro::Task<> assignWith(EntryEditService *edits, QUuid entryId, std::optional<QUuid> projectId)
{
    co_await edits->assignProject(entryId, projectId);
}

// The real store and edit services run here against scripted HTTP replies, so a refused write
// travels the whole way from the reply to the page's error text.
class ChatDetailRefusedWrite : public SignedInGatewayTest
{
protected:
    ChatDetailRefusedWrite()
    {
        signIn();
        // PostgREST sends a bare object when the Accept header asks for one and an array
        // otherwise, so the double must answer both forms. Reads return the old row even after a
        // PATCH.
        backend.on("GET", "/rest/v1/journal_entries", [](const RecordedRequest &request) {
            if (request.header("Accept").contains("vnd.pgrst.object"))
                return ScriptedReply::json(200, noteRow());
            return ScriptedReply::json(200, Json::array({noteRow()}));
        });
    }

    std::shared_ptr<ChatDetailViewModel> openPage()
    {
        JournalEntry entry;
        entry.id = refusedNoteId;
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
        // Parsing to a QUuid drops the letter case, so the upper-case spelling used here makes no
        // difference to the resulting id.
        parts.currentUserId = [] { return QUuid::fromString(QString::fromLatin1(upperId)); };
        parts.sharedWithMe = [] { return QList<SharedEntry>{}; };
        EntryEditService *projectEdits = &edits;
        // Project changes go through the same edit service and store as the app's real writes, so
        // a PATCH that changes no row surfaces as an exception here. It is the one backend
        // function set for this page.
        parts.backend.assignProject = [projectEdits](QUuid id, std::optional<QUuid> project) {
            return assignWith(projectEdits, id, project);
        };
        return ChatDetailViewModel::create(JournalEntry::make(entry), std::move(parts));
    }

    // Call it before the save it should affect. The test uses it twice, first to refuse writes and
    // later to accept them.
    void answerPatches(ScriptedReply reply) { backend.on("PATCH", "/rest/v1/journal_entries", std::move(reply)); }

    static Project project()
    {
        Project p;
        p.id = refusedProjectId;
        p.name = u"Launch"_s;
        return p;
    }

    // Declaration order matters: the id source, store and queue must exist before the services
    // built on them. Both services share one queue, so title, text and project writes pass through
    // the same place.
    SequentialUuidSource uuids;
    SupabaseEntryDataStore store{service, &uuids};
    std::shared_ptr<NoteWriteQueue> writes = NoteWriteQueue::create();
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids, std::nullopt, writes}};
    EntryEditService edits{EntryEditService::Collaborators{store, clock, writes}};
    MacExtrasInFlight extras;
};

TEST_F(ChatDetailRefusedWrite, aTitleTextOrProjectThatChangedNoRowFailsAndKeepsTheDraft)
{
    answerPatches(ScriptedReply::noRowChanged());
    auto page = openPage();
    int announced = 0;
    // Registered after the page is opened, so the count covers the writes below and nothing from
    // opening.
    notifications.addObserver(u"JournalEntriesRefreshed"_s, nullptr, [&](const Notification &) { ++announced; });

    page->setTitleDraft(u"Planning v2"_s);
    // Saving is called directly, so the test does not wait for an autosave delay.
    runTask(page->autosave().saveManualEntry());
    EXPECT_EQ(page->autosave().manualEntryError(), u"Couldn't save the title. Check your connection. Your text is still here."_s);
    EXPECT_EQ(page->titleDraft(), u"Planning v2"_s);
    EXPECT_EQ(page->entry().title, u"Planning"_s) << "the page does not claim the new title";

    page->setBodyMarkdown(u"Second words"_s);
    runTask(page->autosave().saveBody());
    // The text save reports through the same manualEntryError as the title, so its message
    // replaces the earlier one.
    EXPECT_EQ(page->autosave().manualEntryError(), u"Couldn't save your changes. Check your connection. Your text is still here."_s);
    EXPECT_EQ(page->bodyMarkdown(), u"Second words"_s);
    EXPECT_EQ(page->entry().rawContent, u"First words"_s);

    // The list reloads the row as the backend keeps it: the page's unsaved drafts stay.
    JournalEntry reloaded = page->entry();
    // The copy still has the old title and text but a later time, 10:05:30 instead of 10:05:00, so
    // it is newer than the page's own. Adopting it would wipe the drafts if the page took them for
    // saved.
    reloaded.updatedAt = reloaded.updatedAt.addSecs(30);
    page->serverCopies().adoptServerEntry(reloaded);
    EXPECT_EQ(page->titleDraft(), u"Planning v2"_s);
    EXPECT_EQ(page->bodyMarkdown(), u"Second words"_s);

    runTask(page->projects().assignProject(project()));
    // Unlike the draft errors, this message includes the reason that came with the failure.
    EXPECT_EQ(page->projects().projectError(), u"Couldn't update project: This item no longer exists or you can't change it."_s);
    EXPECT_EQ(page->entry().projectId, std::nullopt);
    EXPECT_EQ(announced, 0) << "nothing changed, so nothing is announced";

    // Each write asked which rows it changed, and took back only their ids.
    const QList<RecordedRequest> patches = backend.requestsTo("PATCH", "/rest/v1/journal_entries");
    // One PATCH each for title, text and project: a refused write is not repeated, and saving the
    // text does not send the title again.
    ASSERT_EQ(patches.size(), 3);
    for (const RecordedRequest &patch : patches) {
        EXPECT_TRUE(patch.rawQuery.contains("select=id")) << patch.rawQuery.toStdString();
        // PostgREST reports success even when a PATCH matches no row. Asking for the
        // representation makes the reply list the changed rows, so an empty list reveals the
        // refusal.
        EXPECT_TRUE(patch.header("Prefer").contains("return=representation")) << patch.header("Prefer").toStdString();
    }

    // The drafts were never marked saved: once the backend takes them, the same values are written.
    answerPatches(ScriptedReply::json(200, Json::array({{{"id", lowerText(refusedNoteId).toStdString()}}})));
    // No draft is set again before these saves, so the values can only come from what the page
    // kept.
    runTask(page->autosave().saveManualEntry());
    runTask(page->autosave().saveBody());
    runTask(page->projects().assignProject(project()));
    EXPECT_EQ(page->autosave().manualEntryError(), std::nullopt);
    EXPECT_EQ(page->projects().projectError(), std::nullopt);
    EXPECT_EQ(page->entry().title, u"Planning v2"_s);
    EXPECT_EQ(page->entry().rawContent, u"Second words"_s);
    EXPECT_EQ(page->entry().projectId, refusedProjectId);
    // One announcement for each of the three accepted writes, on top of zero from the refused
    // ones.
    EXPECT_EQ(announced, 3);
}

} // namespace
} // namespace quorvel::test
