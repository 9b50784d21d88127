// The add-to-a-note probe over the in-memory note store and the real continuation service, in virtual time: the
// report's lines for a whole run, the sign-in wait, and every failure path still deleting the scratch note.
#include "EntryAddProbe.h"

#include "ManualClock.h"

#include "editing/EntryConversationService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel;
using quorvel::test::ManualClock;

namespace {

const QUuid probeUser = QUuid::fromString(QStringLiteral("7A2B0C4D-0000-4000-8000-0000000000E1"));

class EntryAddProbeTest : public ::testing::Test
{
protected:
    EntryAddProbeTest()
    {
        store.userId = probeUser;
        // Default reply for server function calls. A test that replaces it must put it back before
        // a later run that needs the normal replies.
        store.functionReply = [this](const QString &name, const Json &body) { return continueEntry(name, body); };
    }

    // The lambdas and pointers refer to the fixture's members, so the bundle must not outlive the
    // fixture.
    EntryAddProbe::Services services()
    {
        EntryAddProbe::Services services;
        services.currentUserId = [this]() -> std::optional<QUuid> {
            // Counted before it is compared: with userAppearsAfter 0 the first check finds the
            // user; with 6, six checks come back empty and the seventh finds them.
            ++userChecks;
            return userChecks > userAppearsAfter ? std::optional(probeUser) : std::nullopt;
        };
        services.notes = &store;
        services.addText = [this](QUuid id, QString text) { return conversation.addText(id, std::move(text), false); };
        services.loadTasks = [this]() -> QCoro::Task<QList<JournalTask>> { co_return store.tasks.values(); };
        services.clock = &clock;
        return services;
    }

    // Runs the probe to its end, moving virtual time on while it sleeps.
    QStringList runProbe()
    {
        // Stays empty until the coroutine has finished, so it is the loop's end signal as well as
        // the result.
        std::optional<QStringList> lines;
        // Services and result pointer are parameters, not captures: parameters live in the
        // coroutine frame, while captures would sit in this temporary lambda, gone after the
        // statement although the coroutine may still be suspended.
        auto run = [](EntryAddProbe::Services services, std::optional<QStringList> *out) -> QCoro::Task<> {
            *out = co_await EntryAddProbe::run(std::move(services));
        }(services(), &lines);
        // At most 1000 turns of 100 ms, or 100 virtual seconds: well past the 20-second sign-in
        // wait, and a probe that never ends fails the expectation below instead of hanging the
        // test.
        for (int turn = 0; turn < 1000 && !lines; ++turn) {
            QCoreApplication::processEvents();
            // A finished run must not move the clock, since the sign-in test measures elapsed time
            // right after it.
            if (!lines)
                clock.advance(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(lines.has_value());
        return lines.value_or(QStringList());
    }

    // The server's continuation: what each follow-up does to the stored note.
    Json continueEntry(const QString &name, const Json &body)
    {
        EXPECT_EQ(name, QStringLiteral("continue-entry"));
        continuedIds.append(QString::fromStdString(body.at("entryId").get<std::string>()));
        const QUuid id = QUuid::fromString(continuedIds.constLast());
        JournalEntry &note = store.entries[id];
        const QString text = QString::fromStdString(body.at("newContent").get<std::string>());
        // The follow-up is recognised by its opening words, and other texts get the unchanged
        // reply. If the probe's wording changes, this prefix must change with it.
        if (text.startsWith(QStringLiteral("Can you add three more actions"))) {
            note.aiSummary = *note.aiSummary + QStringLiteral("\n- Put the **booking software** on the till.");
            JournalTask task;
            task.id = QUuid::createUuid();
            task.entryId = id;
            task.title = QStringLiteral("Put the booking software on the till");
            task.order = 3;
            task.addedToTodoList = true;
            store.tasks.insert(task.id, task);
            // The copy keeps entryId but needs its own id, the key in store.tasks, or it would
            // overwrite the first task. With order 2 against 3 it is expected first in the report,
            // though inserted second.
            JournalTask second = task;
            second.id = QUuid::createUuid();
            second.title = QStringLiteral("Priya follows up with the agency");
            second.order = 2;
            second.addedToTodoList = false;
            second.wasAutoAdded = true;
            store.tasks.insert(second.id, second);
            // Two new tasks, one with added_to_todo_list true: the report makes "2 new, 1 on
            // Actions" of it.
            return Json{{"summaryUpdated", true},
                        {"newTasks", Json::array({{{"added_to_todo_list", true}}, {{"added_to_todo_list", false}}})}};
        }
        return Json{{"summaryUpdated", false}, {"newTasks", Json::array()}};
    }

    // Declaration order matters: store is built from clock and uuids, and conversation from all
    // three, so they must be constructed before their users and destroyed after them.
    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store{clock, uuids};
    EntryConversationService conversation{{store, clock, uuids}};
    int userChecks = 0;
    int userAppearsAfter = 0;
    QStringList continuedIds;
};

TEST_F(EntryAddProbeTest, AWholeRunReportsEachFollowUpTheNoteAndItsTasksThenDeletesIt)
{
    const QStringList lines = runProbe();
    ASSERT_GE(lines.size(), 1);
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("scratch note "))) << lines.join(u'\n').toStdString();
    // "scratch note " is 13 characters long, so the rest of the line is the id.
    const QString noteId = lines[0].mid(13);
    EXPECT_EQ(noteId, noteId.toLower());

    const QStringList expected = {
        lines[0],
        QStringLiteral("add[explicit]: 2 new, 1 on Actions, summaryUpdated=true — “Summary updated · 1 task added to "
                       "Actions · 1 suggested task” in 0.0s"),
        QStringLiteral("    summary +- Put the **booking software** on the till."),
        QStringLiteral("add[musing]: 0 new, 0 on Actions, summaryUpdated=false — “Summary unchanged” in 0.0s"),
        QStringLiteral("add[duplicate]: 0 new, 0 on Actions, summaryUpdated=false — “Summary unchanged” in 0.0s"),
        QStringLiteral("live_summary cleared: true"),
        QStringLiteral("ai_summary after:\n- I will turn the **harbour offer** into a three-page PDF.\n- I will pause "
                       "the **autumn campaign** until October.\n- Put the **booking software** on the till."),
        QStringLiteral("all_raw_content: 1 parts; follow-ups: []"),
        QStringLiteral("tasks in TaskStore (what the Tasks section shows): 2"),
        QStringLiteral("  - Priya follows up with the agency | onActions=false autoAdded=true"),
        QStringLiteral("  - Put the booking software on the till | onActions=true autoAdded=false"),
        QStringLiteral("scratch note deleted"),
    };
    EXPECT_EQ(lines, expected) << lines.join(u'\n').toStdString();
    // Every follow-up continues the one scratch note, which is gone at the end.
    EXPECT_EQ(continuedIds, QStringList(3, noteId));
    EXPECT_TRUE(store.entries.isEmpty());
    EXPECT_EQ(EntryAddProbe::followUps().size(), 3);
}

TEST_F(EntryAddProbeTest, TheSignInWaitGoesOnAtTheFirstCheckThatFindsTheUserAndGivesUpAfterTwentySeconds)
{
    struct Case
    {
        int appearsAfter;
        bool created;
    };
    // A user found after n empty checks costs n × 500 ms plus at most one 100 ms step of runProbe:
    // 6 allows 3100 ms. 39 is found at about 19.5 s, just inside the limit; 1000 lies far beyond
    // it.
    for (const Case &c : {Case{0, true}, Case{6, true}, Case{39, true}, Case{1000, false}}) {
        SCOPED_TRACE(c.appearsAfter);
        // One fixture serves all the cases, so notes, recorded calls and the check count start
        // afresh. The clock runs on, which is why each case takes its own start time.
        store.entries.clear();
        store.calls.clear();
        userChecks = 0;
        userAppearsAfter = c.appearsAfter;
        const QDateTime started = clock.now();
        const QStringList lines = runProbe();
        EXPECT_EQ(store.calls.contains(QStringLiteral("insertEntry")), c.created);
        if (c.created)
            EXPECT_LE(started.msecsTo(clock.now()), qint64(c.appearsAfter) * 500 + 100);
        else
            EXPECT_EQ(lines, QStringList{QStringLiteral("FAILED — not signed in")});
    }
}

TEST_F(EntryAddProbeTest, FailuresAddALineAndTheScratchNoteIsStillDeletedUnlessTheDeleteFails)
{
    // The musing's add and the duplicate's re-read fail; the final read fails too; the delete works.
    int fetches = 0;
    store.onCall = [&](const QString &requirement) {
        // The increment comes first, so the second comparison sees the new count. Fetch 1 follows
        // the explicit add, the musing's add fails before its re-read, fetch 2 is the duplicate's
        // re-read and fetch 3 the final one.
        if (requirement == u"fetchEntry" && (++fetches == 2 || fetches == 3))
            store.failNext = std::make_exception_ptr(std::runtime_error("the network connection was lost"));
    };
    store.functionReply = [&, musings = 0](const QString &name, const Json &body) mutable -> Json {
        // A reply without summaryUpdated and newTasks is what makes the musing's add fail.
        if (QString::fromStdString(body.at("newContent").get<std::string>()).startsWith(u"I should") && musings++ == 0)
            return Json{{"unexpected", true}};
        return continueEntry(name, body);
    };
    QStringList lines = runProbe();
    ASSERT_GE(lines.size(), 2);
    // Without the id line, index 0 is the explicit add and 1 its new summary line, so the musing
    // stands at 2.
    lines.removeFirst();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("add[musing]: FAILED — "))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("add[duplicate]: 0 new")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("add[duplicate]: FAILED — ")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("FAILED — couldn't read the note back: ")));
    EXPECT_EQ(lines.constLast(), QStringLiteral("scratch note deleted"));
    EXPECT_TRUE(store.entries.isEmpty());

    // A failing insert leaves nothing to clean; a failing delete names the note.
    store.onCall = nullptr;
    store.functionReply = [this](const QString &name, const Json &body) { return continueEntry(name, body); };
    store.failNextCallOf.insert(QStringLiteral("insertEntry"),
                                std::make_exception_ptr(std::runtime_error("permission denied")));
    // The first run's deleteEntry would otherwise still be recorded and break the check that
    // nothing was deleted.
    store.calls.clear();
    lines = runProbe();
    EXPECT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FAILED — couldn't create the scratch note: ")));
    EXPECT_FALSE(store.calls.contains(QStringLiteral("deleteEntry")));

    store.failNextCallOf.insert(QStringLiteral("deleteEntry"), std::make_exception_ptr(std::runtime_error("timed out")));
    lines = runProbe();
    const QString id = lines[0].mid(13);
    EXPECT_TRUE(lines.constLast().startsWith(QStringLiteral("CLEANUP FAILED — delete %1 by hand: ").arg(id)))
        << lines.constLast().toStdString();
    // The failed delete leaves its note behind; the two runs before left none.
    EXPECT_EQ(store.entries.size(), 1);
}

TEST_F(EntryAddProbeTest, NewSummaryLinesAreEveryLineNotSeenBeforeRepeatsAndTheEmptySummaryIncluded)
{
    store.functionReply = [this, turn = 0](const QString &, const Json &body) mutable -> Json {
        JournalEntry &note = store.entries[QUuid::fromString(QString::fromStdString(body.at("entryId").get<std::string>()))];
        switch (turn++) {
        case 0: note.aiSummary = QStringLiteral("- new\n- new"); break;      // every line rewritten, one twice
        case 1: note.aiSummary.reset(); break;                                // nothing left: one empty line
        default: note.liveSummary = QStringLiteral("- live"); break;           // a live summary wins
        }
        return Json{{"summaryUpdated", true}, {"newTasks", Json::array()}};
    };
    const QStringList lines = runProbe();
    QStringList added;
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("    summary +")))
            added << line;
    // Both lines of turn 0 are absent from the summary before it, so both are reported. Turn 1's
    // missing summary counts as one empty line, and turn 2 shows the live summary while aiSummary
    // stays empty.
    EXPECT_EQ(added, (QStringList{QStringLiteral("    summary +- new"), QStringLiteral("    summary +- new"),
                                  QStringLiteral("    summary +"), QStringLiteral("    summary +- live")}));
    EXPECT_TRUE(lines.contains(QStringLiteral("live_summary cleared: false")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ai_summary after:\n<nil>")));
}

TEST(EntryAddProbeSwitchTest, WithoutItsSwitchTheProbeDoesNothing)
{
    // Two letters longer than the real switch --probe-entry-add, so matching by prefix would start
    // the probe here.
    runEntryAddProbeIfRequested({QStringLiteral("tuvo-cortivane"), QStringLiteral("--probe-entry-added")});
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace
