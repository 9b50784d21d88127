// The moments an owed edit is sent or kept besides the back-off: signing out (kept for the account or
// discarded), quitting (tried once, bounded, kept on disk when it fails) and the live connection coming
// back. The owed edits are followed to the gateway and an exit of their own as at start-up, over a private
// folder and the real note editing service on the backend double.
#include "SignedInGatewayFixture.h"

#include "EventWait.h"
#include "LogCapture.h"
#include "backend/RealtimeClient.h"
#include "editing/AccountDraftStore.h"
#include "editing/EntryManualEditService.h"
#include "editing/OwedEdits.h"
#include "settings/account/AccountSettingsPageState.h"
#include "support/ExitWork.h"
#include "support/FireAndForget.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/SupabaseDataStores.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QUuid momentNoteId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000D7"_s);
const QString momentTitle = u"Planning, kept"_s;

QCoro::Task<> titleWrittenThrough(EntryManualEditService *edits, QUuid id, Json value)
{
    co_await edits->updateTitle(id, QString::fromStdString(value.get<std::string>()));
}

QCoro::Task<bool> noteAlwaysThere(QUuid)
{
    co_return true;
}

QCoro::Task<> keepExitCut(QCoro::Task<QMap<ExitWork::Kind, int>> finishing, std::optional<QMap<ExitWork::Kind, int>> &cut)
{
    cut = co_await std::move(finishing);
}

class OwedEditsMoments : public SignedInGatewayTest
{
protected:
    OwedEditsMoments()
    {
        signIn();
        backend.on("POST", "/auth/v1/logout", ScriptedReply{204, {}});
        // Counted as they arrive: a sign-in forgets the requests recorded before it ends.
        backend.on("PATCH", "/rest/v1/journal_entries", [this](const RecordedRequest &request) {
            if (request.json().value("title", std::string()) == momentTitle.toStdString())
                ++titleWrites;
            return patchReply;
        });
    }

    // The owed edits as a start builds them: followed to the gateway and to `exit`.
    std::unique_ptr<OwedEdits> makeOwed(ExitWork &exit)
    {
        auto made = std::make_unique<OwedEdits>(drafts, clock, &noteAlwaysThere);
        EntryManualEditService *edits = &manualEdits;
        made->setSender(OwedEdits::title, [edits](QUuid id, Json value) { return titleWrittenThrough(edits, id, value); });
        made->follow(service, exit);
        return made;
    }

    // A title whose save failed a moment ago; the back-off waits before trying again.
    static void oweAFailedTitle(OwedEdits &owed)
    {
        owed.owe(momentNoteId, OwedEdits::title, momentTitle.toStdString());
        owed.failed(momentNoteId, OwedEdits::title, std::make_exception_ptr(std::runtime_error("the server answered 500")));
        ASSERT_TRUE(owed.isFailing(momentNoteId));
    }

    // What a new start of the signed-in user's account finds in the folder.
    std::optional<Json> onDiskForTheAccount()
    {
        drafts.waitForWrites();
        const std::optional<QUuid> user = QUuid::fromString(QString::fromLatin1(upperId));
        AccountDraftStore reader(folder.path(), u"owed-edits"_s, [user] { return user; });
        OwedEdits again(reader, clock, &noteAlwaysThere);
        return again.owed(momentNoteId, OwedEdits::title);
    }

    static ScriptedReply refusal() { return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}}); }

    QTemporaryDir folder;
    SequentialUuidSource uuids;
    SupabaseEntryDataStore store{service, &uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids, std::nullopt,
                                                                             NoteWriteQueue::create()}};
    AccountDraftStore drafts{folder.path(), u"owed-edits"_s, [this] { return service.currentUserId(); }};
    ExitWork exitWork{clock};
    ScriptedReply patchReply = ScriptedReply::oneRowChanged();
    int titleWrites = 0;
};

TEST_F(OwedEditsMoments, signingOutAsksAndSaveLaterKeepsTheEditsForTheAccountWhileDiscardDropsThem)
{
    struct Case
    {
        const char *name;
        bool discard;
    };
    const std::unique_ptr<OwedEdits> owed = makeOwed(exitWork);
    for (const Case &c : {Case{"Save Later", false}, Case{"Discard", true}}) {
        SCOPED_TRACE(c.name);
        titleWrites = 0;
        oweAFailedTitle(*owed);
        AccountSettingsPageState page(service, nullptr, nullptr, clock);
        page.setOwedEdits(owed.get());
        page.askToSignOut();
        ASSERT_TRUE(page.showSignOutConfirm());
        EXPECT_TRUE(page.signOutHasUnsavedEdits());
        EXPECT_EQ(page.signOutQuestion(), u"Some of your changes aren't saved yet. Keep them on this computer and send "
                                          u"them when you sign in again, or discard them?"_s);
        if (c.discard)
            page.signOutDiscardingEdits();
        else
            page.signOut();
        ASSERT_TRUE(waitUntil([&] { return !service.currentUserId(); }));
        EXPECT_FALSE(owed->hasOwed()) << "signed out, nothing of the account is shown";
        EXPECT_EQ(titleWrites, 0);
        if (c.discard)
            EXPECT_EQ(onDiskForTheAccount(), std::nullopt);
        else
            EXPECT_EQ(onDiskForTheAccount(), Json(momentTitle.toStdString()));

        // The same account signs in again; nobody touches anything and no time passes.
        signIn();
        if (c.discard) {
            EXPECT_FALSE(owed->hasOwed());
        } else {
            EXPECT_TRUE(waitUntil([&] { return titleWrites == 1 && !owed->hasOwed(); }));
            EXPECT_EQ(onDiskForTheAccount(), std::nullopt);
        }
        EXPECT_FALSE(owed->isFailing(momentNoteId));
    }
    EXPECT_EQ(titleWrites, 0) << "nothing discarded is sent";
}

TEST_F(OwedEditsMoments, quittingTriesWhatIsOwedOnceWithinItsBoundAndKeepsOnDiskWhatFailed)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        bool kept;
        // The backend never answers: the exit ends at its bound with the note's work cut short.
        bool dead;
    };
    ScriptedReply silent;
    silent.silent = true;
    const QList<Case> cases{
        {"taken", ScriptedReply::oneRowChanged(), false, false},
        {"refused", refusal(), true, false},
        {"dead backend", silent, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExitWork quitting(clock);
        const std::unique_ptr<OwedEdits> owed = makeOwed(quitting);
        patchReply = c.reply;
        titleWrites = 0;
        oweAFailedTitle(*owed);

        std::optional<QMap<ExitWork::Kind, int>> cut;
        fireAndForget(keepExitCut(quitting.finish(25s), cut), u"test"_s);
        ASSERT_TRUE(waitUntil([&] { return titleWrites == 1; })) << "tried at quit, before any back-off";
        if (c.dead)
            clock.advance(25s);
        ASSERT_TRUE(waitUntil([&] { return cut.has_value(); })) << "quitting ends";
        // Cut short at the bound: the write was still out when the exit gave up on it.
        const QMap<ExitWork::Kind, int> cutShort = c.dead ? QMap<ExitWork::Kind, int>{{ExitWork::Kind::notePage, 1}}
                                                           : QMap<ExitWork::Kind, int>();
        EXPECT_EQ(*cut, cutShort);
        EXPECT_EQ(titleWrites, 1) << "tried once";
        EXPECT_EQ(onDiskForTheAccount(), c.kept ? std::optional<Json>(momentTitle.toStdString()) : std::nullopt);
        owed->discardAll();
    }
}

TEST_F(OwedEditsMoments, theLiveConnectionComingBackSendsWhatIsOwed)
{
    LogCapture log;
    const auto stillOwedLines = [&log] { return log.lines().filter(u"edit is still owed"_s).size(); };
    const std::unique_ptr<OwedEdits> owed = makeOwed(exitWork);
    RealtimeClient &realtime = client.realtime();
    realtime.connectSocket();
    ASSERT_TRUE(waitUntil([&] { return realtime.isConnected(); }));

    // Refused twice more by the back-off, which then waits 8 s before its next try.
    patchReply = refusal();
    oweAFailedTitle(*owed);
    for (const auto wait : {2s, 4s}) {
        const qsizetype before = stillOwedLines();
        clock.advance(wait);
        ASSERT_TRUE(waitUntil([&] { return stillOwedLines() == before + 1; }));
    }
    ASSERT_EQ(titleWrites, 2);

    // The server comes back: the live connection drops and reconnects after a second (the test lets three pass).
    patchReply = ScriptedReply::oneRowChanged();
    backend.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return !realtime.isConnected(); }));
    clock.advance(3s);
    ASSERT_TRUE(waitUntil([&] { return realtime.isConnected(); }));
    EXPECT_TRUE(waitUntil([&] { return titleWrites == 3 && !owed->hasOwed(); })) << "sent before the back-off's turn";
    EXPECT_FALSE(owed->isFailing(momentNoteId));
}

} // namespace
} // namespace quorvel::test
