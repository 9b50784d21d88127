// The assistant-actions demonstration's world: its actions backend answering like the server (through
// the real decoder), the fixture dates in zones on both sides of the date line, and the seven rows.
#include "ManualClock.h"

#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemoTasks.h"
#include "TuvoActionsDemoWorld.h"

#include "assistant/TuvoActionsSignal.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using Row = DemoTuvoActionsBackend::Row;

// Not a TuvoActionsError, so isConflict answers false for it and it can't be mistaken for a
// refusal by the backend.
struct Failure : std::exception
{
};

// Runs the task in virtual time; the error it threw, if any.
template<typename Body>
std::exception_ptr settle(test::ManualClock &clock, Body body)
{
    // The body is moved into the coroutine as a parameter. A body that is itself a coroutine
    // lambda reads its captures through that object, so it has to live in this frame until the run
    // is over.
    std::exception_ptr thrown;
    bool done = false;
    [](Body run, std::exception_ptr &error, bool &finished) -> QCoro::Task<> {
        try {
            co_await run();
        } catch (...) {
            // The error is kept as a pointer so that it can leave the coroutine. The flag below is
            // set on both paths, so a throwing body also counts as ended.
            error = std::current_exception();
        }
        finished = true;
    }(std::move(body), thrown, done);
    // At most 100 steps of 10 ms, one second of virtual time; a call that pauses for longer fails
    // the check below.
    for (int i = 0; !done && i < 100; ++i)
        clock.advance(10ms);
    // An EXPECT, because a fatal assertion can't be used in a function that returns a value. A
    // null result means success only when this check has passed too.
    EXPECT_TRUE(done);
    return thrown;
}

// A null pointer, meaning no error, gives false, and so does any error of another type or kind. A
// test that expects a conflict therefore also fails when the call succeeds.
bool isConflict(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const TuvoActionsError &e) {
        return e.kind() == TuvoActionsErrorKind::conflict;
    } catch (...) {
    }
    return false;
}

// The backend works on the table declared above it, so the order of the members matters. The table
// holds its own copy of the task: the effect of an approve or undo is seen in tasks.rows, while
// the task member keeps its first state.
class DemoTuvoActionsBackendTest : public ::testing::Test
{
protected:
    test::ManualClock clock;
    NotificationCenter center;
    JournalTask task = [] {
        JournalTask t;
        t.id = QUuid::createUuid();
        t.title = u"Book the photographer"_s;
        return t;
    }();
    TuvoActionsDemoTasks tasks{QUuid::createUuid(), {task}, clock};
    DemoTuvoActionsBackend backend{QUuid::createUuid(), QUuid::createUuid(), tasks, clock, center};
};

} // namespace

TEST(DemoTuvoActionsRowTest, SummariesFollowKindAndStatus)
{
    struct Case
    {
        const char *kind;
        const char *status;
        std::optional<QString> detail;
        QString summary;
    };
    const QString q = u"\u201CSend it\u201D"_s;
    // Three things are easy to break here. A reschedule without a detail drops the " to" along
    // with the day. A reminder without one says "at the time you said", and its title stands
    // without quotes. A kind that is not known, such as task.delete, gets the wording of
    // task.create.
    const std::vector<Case> cases = {
        {"task.complete", "proposed", std::nullopt, u"Mark "_s + q + u" done"_s},
        {"task.complete", "undone", std::nullopt, u"Opened "_s + q + u" again"_s},
        {"task.complete", "done", std::nullopt, u"Marked "_s + q + u" done"_s},
        {"task.reschedule", "proposed", u"Friday"_s, u"Move "_s + q + u" to Friday"_s},
        {"task.reschedule", "proposed", std::nullopt, u"Move "_s + q},
        {"task.reschedule", "undone", u"Friday"_s, u"Put "_s + q + u" back on its old day"_s},
        {"task.reschedule", "done", u"Friday"_s, u"Moved "_s + q + u" to Friday"_s},
        {"task.remind", "missed", u"9:00"_s, u"Missed reminder at 9:00: Send it"_s},
        {"task.remind", "missed", std::nullopt, u"Missed reminder at the time you said: Send it"_s},
        {"task.remind", "undone", u"9:00"_s, u"Cleared the reminder on "_s + q},
        {"task.remind", "done", std::nullopt, u"Reminder at the time you said: Send it"_s},
        {"task.create", "undone", std::nullopt, u"Took "_s + q + u" off Actions"_s},
        {"task.create", "done", std::nullopt, u"Added "_s + q + u" to Actions"_s},
        {"task.delete", "proposed", std::nullopt, u"Added "_s + q + u" to Actions"_s},
    };
    for (const Case &c : cases) {
        // Names the kind and the status in a failure, since the same expectation runs for every
        // case.
        SCOPED_TRACE(std::string(c.kind) + " " + c.status);
        Row row;
        row.kind = QString::fromLatin1(c.kind);
        row.status = QString::fromLatin1(c.status);
        row.title = u"Send it"_s;
        row.detail = c.detail;
        EXPECT_EQ(row.summary(), c.summary);
    }
    Row fixed;
    fixed.kind = u"task.complete"_s;
    // A fixed summary wins over the wording for the kind, so the row needs no title for it.
    fixed.fixedSummary = u"Couldn't tell"_s;
    EXPECT_EQ(fixed.summary(), u"Couldn't tell"_s);
}

TEST(DemoTuvoActionsRowTest, UndoObjectsPerKindAndOnlyForDoneRowsWithUndo)
{
    Row row;
    row.id = QUuid::createUuid();
    row.target = QUuid::createUuid();
    // One payload holds the dates for all kinds, and each kind takes what it needs. A reschedule
    // turns from_date into the day before and scheduled_date into the day after; a reminder uses
    // remind_at for the state after, and null for the one before.
    row.payload = Json{{"from_date", "2026-10-14"}, {"scheduled_date", "2026-10-16"}, {"remind_at", "2026-10-14T14:00:00Z"}};
    const std::string target = lowerText(row.target).toStdString();
    const std::vector<std::pair<const char *, Json>> cases = {
        {"task.complete", {{"before", {{"is_completed", false}}}, {"after", {{"is_completed", true}}}}},
        {"task.reschedule",
         {{"before", {{"scheduled_date", "2026-10-14"}, {"list_rank", nullptr}}},
          {"after", {{"scheduled_date", "2026-10-16"}, {"list_rank", nullptr}}}}},
        {"task.remind", {{"before", {{"remind_at", nullptr}}}, {"after", {{"remind_at", "2026-10-14T14:00:00Z"}}}}},
        {"task.create", {{"before", {{"exists", false}}}, {"after", {{"task_id", target}, {"is_completed", false}}}}},
    };
    for (const auto &[kind, undo] : cases) {
        row.kind = QString::fromLatin1(kind);
        // The comparison is on the whole object, so a key that one kind should not have fails as
        // well.
        EXPECT_EQ(row.undoObject(), undo) << kind;
    }
    row.kind = u"task.reschedule"_s;
    row.payload = Json::object();
    EXPECT_EQ(row.undoObject()["before"]["scheduled_date"], nullptr) << "a missing payload date is null";

    row.createdAt = QDateTime(QDate(2026, 10, 14), QTime(14, 0, 0, 5), Qt::UTC);
    const QUuid owner = QUuid::createUuid();
    const QUuid note = QUuid::createUuid();
    // An undo object needs both the done status and the flag: the second case has the status
    // without the flag, the third the flag without the status.
    for (const auto &[status, hasUndo, expectUndo] : {std::tuple{"done", true, true}, std::tuple{"done", false, false},
                                                      std::tuple{"proposed", true, false}}) {
        row.status = QString::fromLatin1(status);
        row.hasUndo = hasUndo;
        const Json object = row.jsonObject(owner, note);
        // The same 17 keys in all three cases: without an undo the key stays and its value is
        // null.
        EXPECT_EQ(object.size(), 17u);
        EXPECT_EQ(object["undo"].is_null(), !expectUndo) << status << " " << hasUndo;
        // Five milliseconds are written as .005, so the fraction is padded to three digits.
        EXPECT_EQ(object["created_at"], "2026-10-14T14:00:00.005Z");
        EXPECT_EQ(object["updated_at"], object["created_at"]);
        EXPECT_EQ(object["entry_id"], lowerText(note).toStdString());
    }
}

TEST_F(DemoTuvoActionsBackendTest, AddRowDefaults)
{
    const QUuid proposed = backend.addRow(u"task.complete"_s, u"proposed"_s, task.id, task.title, u"I booked it"_s);
    clock.advance(5s);
    // The given payload is laid over the default one: the title is replaced and extra is added.
    // The row is done, so with no mode given it becomes auto, where a proposed row becomes ask.
    const QUuid done = backend.addRow(u"task.complete"_s, u"done"_s, task.id, task.title, u"I booked it"_s,
                                      {.payload = Json{{"title", "Another"}, {"extra", 1}}});
    const QUuid other = QUuid::createUuid();
    backend.addRow(u"task.remind"_s, u"proposed"_s, task.id, task.title, u"q"_s, {.mode = u"auto"_s, .sourceRef = other});
    ASSERT_EQ(backend.rows.size(), 3);
    EXPECT_EQ(backend.rows[0].id, proposed);
    EXPECT_EQ(backend.rows[0].mode, u"ask"_s);
    EXPECT_EQ(backend.rows[1].id, done);
    EXPECT_EQ(backend.rows[1].mode, u"auto"_s);
    EXPECT_EQ(backend.rows[2].mode, u"auto"_s) << "a given mode stands";
    // Without a sourceRef the row refers to the backend's own note.
    EXPECT_EQ(backend.rows[0].sourceRef, backend.entryId);
    EXPECT_EQ(backend.rows[2].sourceRef, other);
    EXPECT_EQ(backend.rows[0].origin, u"voice"_s);
    EXPECT_EQ(backend.rows[0].payload, (Json{{"task_id", lowerText(task.id).toStdString()}, {"title", "Book the photographer"}}));
    EXPECT_EQ(backend.rows[1].payload["title"], "Another") << "a given entry replaces the payload's title";
    EXPECT_EQ(backend.rows[1].title, task.title) << "the row keeps its own";
    EXPECT_EQ(backend.rows[1].payload["extra"], 1);
    // A row is dated 600 s before the moment it is added, plus one second for each row already
    // there. The first was added 5 s ago at index 0, which gives 605 s before now; the second, at
    // index 1, is 599 s before now.
    EXPECT_EQ(backend.rows[0].createdAt, clock.now().addSecs(-5 - 600));
    EXPECT_EQ(backend.rows[1].createdAt, clock.now().addSecs(1 - 600));
}

TEST_F(DemoTuvoActionsBackendTest, VerbsChangeRowsRefuseConflictsAndPostTheSignal)
{
    QList<QUuid> posted;
    QObject listening;
    center.addObserver(tuvoActionsChanged, &listening, [&posted](const Notification &n) {
        posted.append(n.userInfo.value(TuvoActionsSignal::entryIdKey).toUuid());
    });
    // Both rows point to the same task, one proposed and one missed. They stay at index 0 and 1
    // for the whole test, since the verbs change the status and do not move rows.
    const QUuid ask = backend.addRow(u"task.complete"_s, u"proposed"_s, task.id, task.title, u"q"_s);
    const QUuid missed = backend.addRow(u"task.remind"_s, u"missed"_s, task.id, task.title, u"q"_s);

    EXPECT_EQ(settle(clock, [&] { return backend.approve(ask); }), nullptr);
    EXPECT_EQ(backend.rows[0].status, u"done"_s);
    EXPECT_TRUE(tasks.rows[0].isCompleted) << "the task table is completed";
    EXPECT_EQ(backend.approved, QList<QUuid>{ask});
    // The row is done by now, so a second approve is refused. It changes nothing and posts
    // nothing, which is why one signal is still the right number below.
    EXPECT_TRUE(isConflict(settle(clock, [&] { return backend.approve(ask); })));
    EXPECT_EQ(backend.conflicts, 1);
    EXPECT_EQ(posted, QList<QUuid>{backend.entryId}) << "the note's id as a UUID, once per change";

    // The injected error comes before any change, so the row is still missed afterwards. The same
    // call then succeeds, which also shows that a missed reminder can be skipped.
    backend.failNextWith = std::make_exception_ptr(Failure());
    EXPECT_NE(settle(clock, [&] { return backend.skip(missed); }), nullptr);
    EXPECT_EQ(backend.rows[1].status, u"missed"_s);
    EXPECT_EQ(settle(clock, [&] { return backend.skip(missed); }), nullptr) << "the failure is one-shot";
    EXPECT_EQ(backend.rows[1].status, u"skipped"_s);

    // A target that was changed since makes undo answer with an outcome instead of an error. The
    // row stays done and nothing is added to undone.
    backend.changedTargets.insert(task.id);
    std::optional<UndoOutcome> outcome;
    // Undo yields a value, and settle runs bodies that yield none, so a small coroutine stores the
    // outcome outside.
    settle(clock, [&]() -> QCoro::Task<> { outcome = co_await backend.undo(ask); });
    EXPECT_EQ(outcome, UndoOutcome::changed);
    EXPECT_EQ(backend.rows[0].status, u"done"_s);
    EXPECT_TRUE(backend.undone.isEmpty());
    backend.changedTargets.clear();
    settle(clock, [&]() -> QCoro::Task<> { outcome = co_await backend.undo(ask); });
    EXPECT_EQ(outcome, UndoOutcome::undone);
    EXPECT_FALSE(tasks.rows[0].isCompleted);
    EXPECT_EQ(tasks.rows[0].completedAt, std::nullopt);
    // The attempt that ended as changed counts as a call too.
    EXPECT_EQ(backend.undoCalls, 2);

    std::optional<QList<TuvoAction>> actions;
    settle(clock, [&]() -> QCoro::Task<> { actions = co_await backend.fetchActions(backend.entryId); });
    ASSERT_EQ(actions->size(), 2);
    // The summary is built from the row's status at the time of the load, so after the undo it
    // says that the task was opened again.
    EXPECT_EQ((*actions)[0].summary, u"Opened \u201CBook the photographer\u201D again"_s);
    // The id of another note gives an empty list and not an error, and the load is counted all the
    // same.
    settle(clock, [&]() -> QCoro::Task<> { actions = co_await backend.fetchActions(QUuid::createUuid()); });
    EXPECT_TRUE(actions->isEmpty());
    EXPECT_EQ(backend.loads, 2);

    posted.clear();
    // By now one row is undone and the other skipped, so nothing is left to approve, yet the
    // signal is still posted once.
    settle(clock, [&] { return backend.approveAll(backend.entryId); });
    EXPECT_EQ(backend.approvedAll, 1);
    EXPECT_EQ(posted.size(), 1) << "also with nothing proposed";

    bool notFound = false;
    try {
        std::rethrow_exception(settle(clock, [&] { return backend.markHandoffReviewed(backend.entryId); }));
    } catch (const TuvoActionsError &e) {
        // The kind is checked as well as the type, so a conflict or an unrelated error leaves the
        // flag false.
        notFound = e.kind() == TuvoActionsErrorKind::notFound;
    } catch (...) {
    }
    EXPECT_TRUE(notFound);
}

TEST(TuvoActionsDemoWorldTest, FixtureDatesFollowTheLocalCalendarOnBothSidesOfTheDateLine)
{
    // 2026-10-16 is a Friday; 10:30 UTC is the next day in Kiritimati (+14) and the night before in Adak (−9).
    const QDateTime now(QDate(2026, 10, 16), QTime(10, 30), Qt::UTC);
    struct Case
    {
        const char *zone;
        QDate localDate;
        QString nextFriday;
        QString nextMonday;
    };
    // At this instant Kiritimati reads 00:30 on Saturday the 17th and Adak 01:30 on Friday the
    // 16th. Where today is a Friday, the next one is a week later, the 23rd, and not today.
    const std::vector<Case> cases = {
        {"UTC", QDate(2026, 10, 16), u"2026-10-23"_s, u"2026-10-19"_s},
        {"Pacific/Kiritimati", QDate(2026, 10, 17), u"2026-10-23"_s, u"2026-10-19"_s},
        {"America/Adak", QDate(2026, 10, 16), u"2026-10-23"_s, u"2026-10-19"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        const QTimeZone zone(c.zone);
        // A system without time zone data fails here with the zone's name, instead of further down
        // with odd dates.
        ASSERT_TRUE(zone.isValid());
        const TuvoActionsDemo::FixtureDates dates = TuvoActionsDemo::FixtureDates::at(now, zone);
        EXPECT_EQ(dates.anchorDay, QDateTime(c.localDate, QTime(0, 0), Qt::UTC)) << "midnight UTC of the local date";
        // The next Friday is midnight in the local zone, unlike the anchor day, so it has to be
        // turned into text in that same zone. Midnight on the 23rd in Kiritimati is 10:00 UTC on
        // the 22nd, and a text made in UTC would name the wrong day.
        EXPECT_EQ(TuvoActionsDemo::dayText(dates.nextFriday, zone), c.nextFriday);
        EXPECT_EQ(dates.nextFriday.toTimeZone(zone).time(), QTime(0, 0));
        EXPECT_EQ(TuvoActionsDemo::dayText(dates.nextMonday, zone), c.nextMonday);
        EXPECT_EQ(dates.fourOClock.toTimeZone(zone), QDateTime(c.localDate, QTime(16, 0), zone));
        // Nine o'clock is that of the local date even if it has passed: in the UTC case it is
        // already 10:30.
        EXPECT_EQ(dates.nineOClock.toTimeZone(zone), QDateTime(c.localDate, QTime(9, 0), zone));
    }
    // Berlin is two hours ahead of UTC on this date, so 16:00 there is written as 14:00Z.
    EXPECT_EQ(TuvoActionsDemo::instantText(QDateTime(QDate(2026, 10, 14), QTime(16, 0), QTimeZone("Europe/Berlin"))),
              u"2026-10-14T14:00:00Z"_s);
    const struct
    {
        QLocale locale;
        QString text;
    } times[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), u"6:00 AM"_s},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), u"06:00"_s},
        // The C locale's short time has no seconds either.
        {QLocale::c(), u"6:00 AM"_s},
    };
    // 16:00 UTC is 06:00 on the next day in Kiritimati. The text carries the time alone; the zone
    // sets the hour and the locale its form.
    for (const auto &t : times)
        EXPECT_EQ(TuvoActionsDemo::timeText(QDateTime(QDate(2026, 10, 14), QTime(16, 0), Qt::UTC), QTimeZone("Pacific/Kiritimati"), t.locale),
                  t.text)
            << "the short time of day in the user's zone, " << t.locale.name().toStdString();
}

TEST(TuvoActionsDemoWorldTest, TheWorldHoldsSixTasksAndSevenRowsThatDecode)
{
    test::ManualClock clock(QDateTime(QDate(2026, 10, 14), QTime(18, 0), Qt::UTC));
    NotificationCenter center;
    const QUuid owner = QUuid::createUuid();
    // The zone and the locale are given here because the summaries below contain times such as
    // 16:00, which would otherwise depend on the computer that runs the test.
    TuvoActionsDemo::World world(owner, clock, center, QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(world.entry.title, u"Walk back from the harbour"_s);
    // The entry keeps its owner as lowercase text, while the tasks below keep theirs as a QUuid.
    EXPECT_EQ(world.entry.userId, lowerText(owner));
    ASSERT_EQ(world.tasks().rows.size(), 6);
    for (const JournalTask &task : world.tasks().rows)
        EXPECT_EQ(task.ownerUserId, owner);
    EXPECT_TRUE(world.invoice.isCompleted);
    EXPECT_EQ(world.report.scheduledDate, QDateTime(QDate(2026, 10, 17), QTime(0, 0), Qt::UTC));

    const DemoTuvoActionsBackend &backend = world.backend();
    // The rows go through the decoder, so the summaries compared below are what a reader of the
    // backend gets and not just what the rows hold.
    const QList<TuvoAction> actions = backend.decodeActions(backend.rows);
    ASSERT_EQ(actions.size(), 7);
    const QStringList summaries{
        u"Marked \u201CSend the invoice to the harbour group\u201D done"_s,
        u"Moved \u201CFinish the quarterly report\u201D to Friday"_s,
        u"Reminder at 16:00: Call Greta about the stand"_s,
        u"Missed reminder at 09:00: Send Jonas the pitch deck"_s,
        u"Couldn't tell which task you meant: \u201CI sent it\u201D"_s,
        u"Mark \u201CBook the photographer for the pricing page\u201D done"_s,
        u"Move \u201CDraft the autumn campaign brief\u201D to Monday"_s,
    };
    for (qsizetype i = 0; i < 7; ++i) {
        EXPECT_EQ(actions[i].summary, summaries[i]) << i;
        // The rows are one second apart, the first 600 s ago and the last 594 s ago, so their
        // order by time is the order of this list.
        EXPECT_EQ(backend.rows[i].createdAt, clock.now().addSecs(i - 600)) << i;
    }
    // The 14th is a Wednesday, so the Friday named in the summary is the 16th.
    EXPECT_EQ(backend.rows[1].payload["scheduled_date"], "2026-10-16");
    EXPECT_EQ(backend.rows[3].payload["past"], true);
    // It is 18:00 on this clock, so 16:00 lies behind just as 09:00 does. The value goes with the
    // row, done or missed, and is not worked out from the clock.
    EXPECT_EQ(backend.rows[2].payload["past"], false);
    EXPECT_EQ(backend.rows[2].payload["remind_at"], "2026-10-14T16:00:00Z");
    EXPECT_EQ(backend.rows[4].title, QString());
    EXPECT_EQ(backend.rows[4].lastError, u"ambiguous"_s);

    // The table already holds the report, but isOpen goes by what has been loaded, and so answers
    // false before the first load.
    EXPECT_FALSE(world.isOpen(world.report.id)) << "nothing is loaded yet";
    // The delay is in minutes and is counted from the clock's present time. It is written to the
    // table, where the stand call is the third row.
    world.remindIn(world.standCall.id, 60);
    EXPECT_EQ(world.tasks().rows[2].remindAt, clock.now().addSecs(3600));
    const QDateTime at = clock.now().addSecs(3600);
    // The times match to the whole second: 999 ms later still counts as the same, a full second
    // later does not. The title has to match as well, not just the task's id.
    EXPECT_TRUE(world.isStandCallReminder({world.standCall.id, world.standCall.title, at.addMSecs(999), std::nullopt}, at));
    EXPECT_FALSE(world.isStandCallReminder({world.standCall.id, world.standCall.title, at.addSecs(1), std::nullopt}, at));
    EXPECT_FALSE(world.isStandCallReminder({world.standCall.id, u"Other"_s, at, std::nullopt}, at));
}
