// Optimistic changes over the backend double whose answer is held while another change lands, then
// comes back as a failure: each undoes only its own change, so the page ends as the backend holds it.
#include "EventWait.h"
#include "SignedInGatewayFixture.h"
#include "TaskRunner.h"

#include "DictationHistoryViewModel.h"
#include "MacTuvoActionsBackend.h"
#include "TuvoActionsSettingsModel.h"
#include "assistant/TuvoActionsBackend.h"
#include "assistant/TuvoActionsService.h"
#include "desktopapps/DesktopAppLookup.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"

#include <QtCore/QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Takes a single digit: the text holds 35 characters and n supplies the 36th, so 10 would make the
// id too long. The last character is also how the first case names a record.
QString dictationId(int n)
{
    return u"d0000000-0000-4000-8000-00000000000"_s + QString::number(n);
}

class FailedWriteUndoTest : public SignedInGatewayTest
{
protected:
    // The members below are constructed before this body runs, so the services already exist when
    // the session starts.
    FailedWriteUndoTest() { signIn(); }

    static ScriptedReply held(ScriptedReply reply) { return ScriptedReply::heldUntilReleased(std::move(reply)); }
    static ScriptedReply serverError() { return ScriptedReply::json(500, Json{{"message", "down"}}); }

    // Has to stay above history, which takes its path, and is then also removed after history is
    // destroyed.
    QTemporaryDir temp;
    LocalDictationHistoryStore history{temp.path() + u"/Quorvel"_s, clock};
    DictationService dictations{service};
    RecentDictationsStore recent{{service, dictations, history}};
    InMemoryDesktopAppLookup apps;

    TuvoActionsService actions{std::make_shared<SupabaseTuvoActionsBackend>(client), notifications};
    TuvoActionsServiceBackend bridge{actions};
};

struct UndoCase
{
    // Shown by SCOPED_TRACE, so a failure tells which case it came from.
    const char *name;
    // Runs the held change, the change that lands meanwhile and the release; answers what the page shows
    // and what the backend holds then.
    std::function<std::pair<QString, QString>()> run;
};

TEST_F(FailedWriteUndoTest, AFailedWriteUndoesOnlyItsOwnChangeWhereNothingChangedItSince)
{
    const QList<UndoCase> cases{
        {"dictation history: delete the first (held), delete the second, the first fails",
         [this] {
             Json rows = Json::array();
             // Record n is n minutes before nine, so 1 is the newest (08:59) and the rows are
             // listed newest first.
             for (int n = 1; n <= 3; ++n)
                 rows.push_back({{"id", dictationId(n).toStdString()},
                                 {"cleaned_text", "Dictation " + std::to_string(n)},
                                 {"created_at", QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC).addSecs(-60 * n).toString(Qt::ISODateWithMs).toStdString()}});
             backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, rows));
             // The order of these two replies matters: the first delete gets the held failure and
             // the second the 204.
             backend.on("DELETE", "/rest/v1/dictations", held(serverError()));
             backend.on("DELETE", "/rest/v1/dictations", ScriptedReply{204, {}});
             DictationHistoryViewModel model{{service, dictations, history, recent, apps, clock, nullptr}};
             runTask(model.load());
             const QList<DictationRecord> loaded = model.records();
             EXPECT_EQ(loaded.size(), 3);
             // The coroutine starts running at once and stops at the held reply. The task is kept
             // so that it can be finished after the release.
             QCoro::Task<> first = model.deleteRecord(loaded[0]);
             // The second delete must not go out before this, or it could take the reply meant for
             // the first.
             EXPECT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }, 5000));
             runTask(model.deleteRecord(loaded[1]));
             backend.releaseHeldReplies();
             runTask(std::move(first));
             // Record 1 has to come back in its old place while 2 stays gone, giving "1,3".
             // Putting back the whole list from before the first delete would show "1,2,3".
             QStringList shown;
             for (const DictationRecord &record : model.records())
                 shown.append(record.id.toString(QUuid::WithoutBraces).right(1));
             // The backend deleted only the second.
             return std::pair{shown.join(u','), u"1,3"_s};
         }},
        {"Tuvo actions switch: turn it on (held), a load reads it on, the save fails",
         [this] {
             const QByteArray path = "/functions/v1/tuvo-action";
             backend.on("POST", path, ScriptedReply::json(200, Json{{"ok", true}, {"enabled", false}}));
             TuvoActionsSettingsModel model{bridge, clock};
             runTask(model.load(1));
             // Saving and loading post to the same path, so the replies are matched by order: the
             // save takes the held failure, then the load takes the answer that says on.
             backend.on("POST", path, held(serverError()));
             backend.on("POST", path, ScriptedReply::json(200, Json{{"ok", true}, {"enabled", true}}));
             QCoro::Task<> saving = model.setEnabled(true);
             EXPECT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }, 5000));
             // Another device turned it on meanwhile: the page's read says so.
             runTask(model.load(1));
             backend.releaseHeldReplies();
             runTask(std::move(saving));
             // The switch was off before the save, so simply restoring that value would show "off"
             // and lose what the load has read since.
             return std::pair{model.enabled() ? u"on"_s : u"off"_s, u"on"_s};
         }},
    };
    for (const UndoCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The name held hides the fixture's function inside this loop.
        const auto [shown, held] = c.run();
        EXPECT_EQ(shown.toStdString(), held.toStdString()) << "the page shows what the backend holds";
    }
}

} // namespace
} // namespace quorvel::test
