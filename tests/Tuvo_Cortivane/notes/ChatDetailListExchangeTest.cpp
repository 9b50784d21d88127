// The note page and the notes list hand their copies of a note to each other: a fresher list copy
// reaches the page, the page's edits reach the list, and the exchange ends on an equal update time.
#include "ChatDetailViewModel.h"
#include "ChatDetailViewState.h"
#include "ChatsViewModel.h"

#include "SignedInGatewayFixture.h"

#include "MacExtrasInFlight.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QUuid exchangeNoteId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000E1"_s);

// Builds the backend's row for the test's one note. Only the title and updated_at vary, so a row
// with a later updated_at stands for a change made elsewhere.
Json exchangeRow(const char *title, const char *updatedAt)
{
    return Json{{"id", lowerText(exchangeNoteId).toStdString()},
                {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
                {"title", title},
                {"timestamp", "2026-03-01T10:00:00+00:00"},
                {"raw_content", "Text"},
                {"processing_status", "completed"},
                {"source_type", "voice"},
                {"created_at", "2026-03-01T10:00:00+00:00"},
                {"updated_at", updatedAt}};
}

// Stands in for the page's fetch and finds no note, so a new title on the page cannot have come
// through this callback.
QCoro::Task<std::optional<JournalEntry>> exchangeFetchNothing(QUuid)
{
    co_return std::nullopt;
}

class ChatDetailListExchange : public SignedInGatewayTest
{
protected:
    ChatDetailListExchange()
    {
        signIn();
        store.userId = QUuid::fromString(QString::fromLatin1(upperId));
        // The handler reads the row member when a request arrives, so assigning a new row changes
        // the next answer without registering the handler again.
        backend.on("GET", "/rest/v1/journal_entries", [this](const RecordedRequest &request) {
            // PostgREST clients ask for a single object through this Accept type; other reads
            // expect an array, even for one row.
            if (request.header("Accept").contains("vnd.pgrst.object"))
                return ScriptedReply::json(200, row);
            return ScriptedReply::json(200, Json::array({row}));
        });
    }

    // Handling one event can queue another, so a single pass might stop halfway through the
    // exchange. The fixed number of turns also lets the test end if the two sides keep answering
    // each other.
    static void settle()
    {
        for (int turn = 0; turn < 8; ++turn)
            QCoreApplication::processEvents();
    }

    // The page model is handed pointers to fixture members, so it must not outlive the fixture.
    std::shared_ptr<ChatDetailViewModel> openPage(const JournalEntry &entry)
    {
        ChatDetailViewModel::Collaborators parts;
        parts.manualEdits = &manualEdits;
        parts.edits = &edits;
        parts.clock = &clock;
        parts.notifications = &notifications;
        parts.extrasInFlight = &extras;
        parts.currentUserId = [] { return QUuid::fromString(QString::fromLatin1(upperId)); };
        parts.sharedWithMe = [] { return QList<SharedEntry>{}; };
        return ChatDetailViewModel::create(entry, std::move(parts));
    }

    Json row = exchangeRow("First", "2026-03-01T10:05:00+00:00");
    SequentialUuidSource uuids;
    // Members are built in declaration order: the clock and ids come before this store, and the
    // store before the edit services that use it. It has no link to the backend's row, which
    // changes only when a test assigns it.
    InMemoryEntryDataStore store{clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids}};
    EntryEditService edits{EntryEditService::Collaborators{store, clock}};
    CollaborationService collaboration{service};
    MacExtrasInFlight extras;
    ChatsViewModel chats{ChatsViewModel::Collaborators{service, &collaboration, &manualEdits, &notifications, &clock, &uuids}};
};

TEST_F(ChatDetailListExchange, copiesMeetInBothDirectionsAndTheExchangeEnds)
{
    runTask(chats.refresh());
    ASSERT_EQ(chats.entries().size(), 1);
    // The page starts from the list's own copy, so both sides begin at 10:05.
    auto model = openPage(chats.entries().first());
    ChatDetailViewState::Collaborators parts;
    parts.clock = &clock;
    parts.extrasInFlight = &extras;
    parts.fetchEntry = &exchangeFetchNothing;
    ChatDetailViewState page(parts);
    page.setChats(&chats);
    page.initWithModel(model);
    // The spies are attached after the setup, so the first load isn't counted. Their counts add up
    // over the whole test: the list is expected at 1, 2, then 3.
    QSignalSpy listChanges(&chats, &ChatsViewModel::entriesChanged);
    QSignalSpy pageChanges(model.get(), &ChatDetailViewModel::entryChanged);

    // Processing finished elsewhere: the list reads the fresher row and the page takes it.
    row = exchangeRow("Second", "2026-03-01T10:09:00+00:00");
    runTask(chats.reloadEntry(exchangeNoteId));
    settle();
    EXPECT_EQ(model->entry().title, u"Second"_s);
    EXPECT_EQ(listChanges.size(), 1) << "the page's copy came back with the same time and changed nothing";
    const qsizetype pageCount = pageChanges.size();

    // The page's own change reaches the list once.
    JournalEntry edited = model->entry();
    edited.title = u"Third"_s;
    // Moves the time from 10:09 to 10:10, which makes the page's copy the fresher one.
    edited.updatedAt = edited.updatedAt.addSecs(60);
    model->setEntry(edited);
    settle();
    EXPECT_EQ(chats.entries().first().title, u"Third"_s);
    EXPECT_EQ(listChanges.size(), 2);
    EXPECT_LE(pageChanges.size(), pageCount + 2) << "no ping-pong";

    // Deleting from the more menu takes the note out of the list at once.
    page.finishMoreMenuAction(u"deleted"_s);
    settle();
    // The backend's row is still there, so a fresh read would bring the note back; the list has to
    // drop it by itself.
    EXPECT_TRUE(chats.entries().isEmpty());
    EXPECT_EQ(listChanges.size(), 3) << "in one change";
}

} // namespace
} // namespace quorvel::test
