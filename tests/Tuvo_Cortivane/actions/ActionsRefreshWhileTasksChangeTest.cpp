// The Actions page refreshed while another device deletes and adds tasks at any point of the read, over the
// real task store, its backend data store and the task gateway: every task the server held throughout is
// listed once, and the page's counts are those of the whole list.
#include "../assistant/ScriptedMacActionsBackend.h"

#include "ListServerDouble.h"
#include "SignedInGatewayFixture.h"
#include "TaskRunner.h"

#include "ActionsViewModel.h"
#include "ActionsViewState.h"
#include "TaskViewServices.h"

#include "preferences/InMemoryPreferences.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "tasks/SupabaseDataStores.h"
#include "tasks/TaskStore.h"

#include <QtCore/QSet>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The number goes into the first UUID group as eight lower-case hex digits, so 255 gives
// 000000ff-0000-4000-8000-0000000000c1. The test compares ids as lower-case text, so the form must
// stay as it is.
std::string refreshedTaskId(int i)
{
    return QStringLiteral("%1-0000-4000-8000-0000000000c1").arg(i, 8, 16, QLatin1Char('0')).toStdString();
}

class ActionsRefreshWhileTasksChangeTest : public SignedInGatewayTest
{
protected:
    ActionsRefreshWhileTasksChangeTest() { signIn(); }
    // The destructor body runs before the members go, so the app-wide pointer is cleared while
    // `views` still exists.
    ~ActionsRefreshWhileTasksChangeTest() override { setAppTaskViews(nullptr); }

    Json taskRow(int i) const
    {
        // Every tenth task completed; all on the list.
        return Json{{"id", refreshedTaskId(i)}, {"user_id", lowerId.toStdString()}, {"title", "Task " + std::to_string(i)},
                    {"priority", "medium"}, {"order", i}, {"is_completed", i % 10 == 0},
                    {"added_to_todo_list", true}, {"created_at", "2026-03-01T10:00:00+00:00"}, {"journal_entries", nullptr}};
    }

    // Members are built in this order and destroyed in reverse; later ones are constructed from
    // earlier ones, so moving a line up breaks construction.
    SequentialUuidSource uuids;
    CollaborationService collaboration{service};
    SupabaseTaskDataStore taskData{service, collaboration, &uuids};
    TaskStore tasks{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    ScriptedMacActionsBackend actions;
    InMemoryPreferences taskPreferences;
    TaskViewServices views{tasks,
                           collaboration,
                           clock,
                           notifications,
                           [this] { return service.currentUserId(); },
                           [] { return std::optional<SharedUserInfo>(); },
                           QTimeZone::utc(),
                           &actions,
                           &taskPreferences};
};

TEST_F(ActionsRefreshWhileTasksChangeTest, EveryTaskHeldThroughoutIsListedOnceWhateverChangesDuringTheRefresh)
{
    setAppTaskViews(&views);
    // One page and one store serve all rounds, so a forced load starts over whatever the round
    // before left listed.
    ActionsViewState page(views, nullptr);
    struct Change
    {
        const char *name;
        // Deletes `gone` tasks (the last one sent first) and adds `added` at the top.
        int gone;
        int added;
    };
    const Change changes[] = {{"a task deleted", 1, 0}, {"a task deleted, then one added", 1, 1}, {"fifteen deleted, five added", 15, 5}};
    for (const qint64 cap : {qint64(7), qint64(100), qint64(1000)}) {
        // Cap 7 gives 33 tasks: four caps' worth and five rows over. Cap 100 gives 312; the cap of
        // 1000 uses 2500, two and a half caps, instead of 3012.
        const int count = cap == 1000 ? 2500 : int(3 * cap + 12);
        for (const Change &change : changes) {
            for (int at = 1; at < 12; ++at) {
                SCOPED_TRACE(testing::Message() << "cap " << cap << ", " << change.name << " after answer " << at);
                Json rows = Json::array();
                for (int i = 0; i < count; ++i)
                    rows.push_back(taskRow(i));
                ListServerDouble server(backend, "GET", "/rest/v1/journal_tasks", rows, ListServerWay::capsAtSevenWithRange);
                server.cap = cap;
                QSet<std::string> deleted;
                int made = 0;
                // Changes the server's list once, right after answer number `at`, so the rest of
                // the read meets a list that has shifted under it.
                server.afterAnswer = [&](int answer, Json &list, const Json &sent) {
                    if (answer != at || sent.empty())
                        return;
                    std::string last = sent.back()["id"];
                    for (int i = 0; i < change.gone && !list.empty(); ++i) {
                        auto found = std::find_if(list.begin(), list.end(), [&](const Json &row) { return row["id"] == last; });
                        // With the last row sent already gone, later turns pick by a fixed stride:
                        // for 32 rows left, turn 1 takes index 7919 % 32 = 15. The loop's empty
                        // check keeps the modulus from being zero.
                        if (found == list.end())
                            found = list.begin() + qsizetype((size_t(i) * 7919) % list.size());
                        // The id is taken first, since erasing invalidates `found`.
                        deleted.insert((*found)["id"].get<std::string>());
                        list.erase(found);
                    }
                    for (int i = 0; i < change.added; ++i)
                        list.insert(list.begin(), taskRow(5000 + made++));
                };
                runTask(tasks.load(true));
                // The read ended before answer `at`, so no change was made; a larger `at` would
                // find the same, and the next kind of change begins.
                if (server.answered < at)
                    break;
                ASSERT_FALSE(tasks.errorMessage()) << tasks.errorMessage()->toStdString();
                QList<std::string> listed;
                for (const JournalTask &task : tasks.tasks())
                    listed.append(task.id.toString(QUuid::WithoutBraces).toLower().toStdString());
                const QSet<std::string> distinct(listed.cbegin(), listed.cend());
                EXPECT_EQ(distinct.size(), listed.size()) << "a task listed twice";
                for (int i = 0; i < count; ++i) {
                    const std::string id = refreshedTaskId(i);
                    // Deleted tasks may be listed or not, depending on whether they were read
                    // before they went; added ones are not checked by id either.
                    if (!deleted.contains(id))
                        EXPECT_TRUE(distinct.contains(id)) << "task " << i << " is missing";
                }
                // The page counts the whole list it holds.
                int pending = 0;
                int completed = 0;
                for (const JournalTask &task : tasks.tasks())
                    (task.isCompleted ? completed : pending) += 1;
                // The expected text is built from the store's own tasks, so an added task that the
                // read caught counts too: 5000 is completed, 5001 to 5004 are pending.
                EXPECT_EQ(page.headerSummary(), ActionsViewState::headerSummary(pending, completed));
                backend.clearRequests();
            }
        }
    }
}

} // namespace
} // namespace quorvel::test
