// Where a notification row or a clicked notification's payload leads, and the router that keeps it.
#include "inbox/NotificationRoute.h"
#include "inbox/NotificationRouter.h"

#include <QtCore/QSet>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The three ids differ, so picking the wrong one can't pass unnoticed. Their letters are lower
// case here, which lets the tests below check how case is handled.
const QUuid routeNote = QUuid::fromString(u"11111111-aaaa-4000-8000-000000000001"_s);
const QUuid routeProject = QUuid::fromString(u"22222222-bbbb-4000-8000-000000000002"_s);
const QUuid routeTask = QUuid::fromString(u"33333333-cccc-4000-8000-000000000003"_s);

TEST(NotificationRouteTest, PayloadTable)
{
    const std::optional<QUuid> none;
    // Some types have a fixed target and ignore any ids, as connection_accepted does. Others
    // accept particular ids: task_reminder takes the task before the entry, project_shared just
    // the project, and claude_code_reply needs a session and won't fall back to its entry. The
    // remaining rows take the first id present in the order entry, task, project: share_ready with
    // a project and a task leads to the task. Without a usable id there is no route.
    const struct
    {
        const char *type;
        std::optional<QUuid> entry, project, task;
        std::optional<QString> session;
        std::optional<NotificationRoute> route;
    } cases[] = {
        {"focus_brief_ready", routeNote, routeProject, routeTask, u"s"_s, NotificationRoute::focusBrief()},
        {"connection_request", none, none, none, {}, NotificationRoute::collaborators()},
        {"connection_accepted", routeNote, routeProject, routeTask, {}, NotificationRoute::collaborators()},
        {"app_invite_accepted", none, none, none, {}, NotificationRoute::collaborators()},
        {"task_reminder", routeNote, none, routeTask, {}, NotificationRoute::task(routeTask)},
        {"task_reminder", routeNote, none, none, {}, NotificationRoute::entry(routeNote)},
        {"task_assigned", none, routeProject, none, {}, std::nullopt},
        {"task_completed", none, none, routeTask, {}, NotificationRoute::task(routeTask)},
        {"actions_ready", routeNote, none, none, {}, NotificationRoute::entry(routeNote)},
        {"actions_ready", none, none, routeTask, {}, std::nullopt},
        {"claude_code_reply", routeNote, none, none, u"sess-9"_s, NotificationRoute::claudeChat(u"sess-9"_s)},
        {"claude_code_reply", routeNote, none, none, {}, std::nullopt},
        {"project_shared", routeNote, none, none, {}, std::nullopt},
        {"project_shared", none, routeProject, none, {}, NotificationRoute::project(routeProject)},
        {"entry_shared", none, routeProject, none, {}, NotificationRoute::project(routeProject)},
        {"entry_shared", routeNote, routeProject, routeTask, {}, NotificationRoute::entry(routeNote)},
        {"share_ready", none, routeProject, routeTask, {}, NotificationRoute::task(routeTask)},
        // Case-sensitive: an upper-cased type falls to the last row.
        {"TASK_ASSIGNED", none, none, routeTask, {}, NotificationRoute::task(routeTask)},
        {"unknown", none, none, none, {}, std::nullopt},
        {"", none, routeProject, none, {}, NotificationRoute::project(routeProject)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The type is passed as text, so a type this code doesn't know can still lead somewhere
        // through its ids.
        EXPECT_EQ(NotificationRoute::fromPayload(QString::fromUtf8(c.type), c.entry, c.project, c.task, c.session),
                  c.route);
    }
}

TEST(NotificationRouteTest, InboxRowsNeverLeadToAChat)
{
    // The route for a chat reply needs a session, and the row is given none, so it leads nowhere
    // although it has an entry.
    AppNotification row;
    row.type = NotificationType::claudeCodeReply;
    row.entryId = routeNote;
    EXPECT_EQ(NotificationRoute::fromNotification(row), std::nullopt);
    row.type = NotificationType::unknown;
    // Clearing the entry first shows that an unknown type without ids has no route; adding a
    // project then gives it one.
    row.entryId.reset();
    EXPECT_EQ(NotificationRoute::fromNotification(row), std::nullopt);
    row.projectId = routeProject;
    EXPECT_EQ(NotificationRoute::fromNotification(row), NotificationRoute::project(routeProject));
}

TEST(NotificationRouteTest, UserInfoTable)
{
    // Upper case on purpose, while the constant was parsed from lower case: ids are compared by
    // value, not by spelling.
    const QString entryText = u"11111111-AAAA-4000-8000-000000000001"_s;
    // Values must be text. An id of another kind is skipped, not treated as a failure, so the row
    // with the number 42 goes on to its task. QUuid's default text form has braces and is refused,
    // as is a QUuid stored directly in the map. A type that is missing, empty or not text ends the
    // lookup even when an id is present, and an empty session counts as none.
    const struct
    {
        const char *name;
        QVariantMap userInfo;
        std::optional<NotificationRoute> route;
    } cases[] = {
        {"no type", {{u"entry_id"_s, entryText}}, std::nullopt},
        {"empty type", {{u"type"_s, u""_s}, {u"entry_id"_s, entryText}}, std::nullopt},
        {"type not text", {{u"type"_s, 7}, {u"entry_id"_s, entryText}}, std::nullopt},
        {"upper-case id", {{u"type"_s, u"entry_shared"_s}, {u"entry_id"_s, entryText}}, NotificationRoute::entry(routeNote)},
        {"lower-case id", {{u"type"_s, u"entry_shared"_s}, {u"entry_id"_s, entryText.toLower()}},
         NotificationRoute::entry(routeNote)},
        {"numeric id ignored", {{u"type"_s, u"entry_shared"_s}, {u"entry_id"_s, 42}, {u"task_id"_s, routeTask.toString(QUuid::WithoutBraces)}},
         NotificationRoute::task(routeTask)},
        {"braced id ignored", {{u"type"_s, u"entry_shared"_s}, {u"entry_id"_s, routeNote.toString()}}, std::nullopt},
        {"uuid value is not text", {{u"type"_s, u"entry_shared"_s}, {u"entry_id"_s, QVariant::fromValue(routeNote)}},
         std::nullopt},
        {"focus brief", {{u"type"_s, u"focus_brief_ready"_s}}, NotificationRoute::focusBrief()},
        {"chat", {{u"type"_s, u"claude_code_reply"_s}, {u"session_id"_s, u"abc"_s}}, NotificationRoute::claudeChat(u"abc"_s)},
        {"chat, empty session", {{u"type"_s, u"claude_code_reply"_s}, {u"session_id"_s, u""_s}}, std::nullopt},
        {"chat, session not text", {{u"type"_s, u"claude_code_reply"_s}, {u"session_id"_s, 5}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotificationRoute::fromUserInfo(c.userInfo), c.route);
    }
}

TEST(NotificationRouteTest, TextFormEqualityAndHash)
{
    // Ids are printed in upper case and without braces, whatever case they were parsed from.
    EXPECT_EQ(NotificationRoute::entry(routeNote).toString(), u"entry(11111111-AAAA-4000-8000-000000000001)"_s);
    EXPECT_EQ(NotificationRoute::task(routeTask).toString(), u"task(33333333-CCCC-4000-8000-000000000003)"_s);
    EXPECT_EQ(NotificationRoute::project(routeProject).toString(), u"project(22222222-BBBB-4000-8000-000000000002)"_s);
    EXPECT_EQ(NotificationRoute::claudeChat(u"s1"_s).toString(), u"claudeChat(\"s1\")"_s);
    EXPECT_EQ(NotificationRoute::collaborators().toString(), u"collaborators"_s);
    EXPECT_EQ(NotificationRoute::focusBrief().toString(), u"focusBrief"_s);

    // The same id under another case is another route.
    EXPECT_NE(NotificationRoute::entry(routeNote), NotificationRoute::task(routeNote));
    // Session ids are plain text and are compared with case, unlike the UUIDs.
    EXPECT_NE(NotificationRoute::claudeChat(u"a"_s), NotificationRoute::claudeChat(u"A"_s));
    // Four routes go in and three remain: the repeated entry collapses, while the task with the
    // same id stays separate. This needs equal routes to have equal hashes.
    const QSet<NotificationRoute> routes{NotificationRoute::entry(routeNote), NotificationRoute::entry(routeNote),
                                         NotificationRoute::task(routeNote), NotificationRoute::focusBrief()};
    EXPECT_EQ(routes.size(), 3);
}

TEST(NotificationRouteTest, RouterKeepsTheNewestRouteUntilTaken)
{
    // A router of its own keeps this test from leaving a pending route behind in the shared one.
    NotificationRouter router;
    EXPECT_EQ(router.takePendingRoute(), std::nullopt);
    EXPECT_EQ(router.pendingRoute(), std::nullopt);

    // The spy has to be attached before the first route, because it counts just the signals sent
    // after its creation.
    QSignalSpy aboutToChange(&router, &NotificationRouter::pendingRouteAboutToChange);
    router.route(NotificationRoute::entry(routeNote));
    // Replaces the entry route, which was never taken. The router holds a single route, not a
    // queue.
    router.route(NotificationRoute::focusBrief());
    // Counted before anything is taken, so the number covers the two route calls alone.
    EXPECT_EQ(aboutToChange.size(), 2);
    // Taking hands over the route and clears it, so the same click can't be followed twice.
    EXPECT_EQ(router.takePendingRoute(), NotificationRoute::focusBrief());
    EXPECT_EQ(router.takePendingRoute(), std::nullopt) << "taken once";
    // The addresses are compared because callers have to reach the very same router for a route
    // stored by one to be found by another.
    EXPECT_EQ(&NotificationRouter::shared(), &NotificationRouter::shared());
}

} // namespace
} // namespace quorvel::test
