// The hand-off demonstration's actions backend, without a page: its one hand-off row changes the way the
// server changes it, undo tells an edited brief from Tuvo's own, and refused calls are still counted.
#include "DemoEntryDataStore.h"
#include "DemoHandoffBackend.h"
#include "HandoffDemo.h"

#include "ManualClock.h"
#include "TaskRunner.h"

#include "assistant/TuvoActionsSignal.h"
#include "support/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Each test makes calls on a backend whose time is moved by hand, then compares the hand-off row,
// the note in the store and the call counters. Store and backend share the fixture's clock, and
// settle moves it until the call answers, handing back an error instead of letting it escape.
// writeBrief gives the same text to the note and to the backend, and the undo test then alters the
// note alone, since undo goes by whether the note still holds what was written. kindOf reduces a
// returned error to its kind, so that a refusal can be compared with notFound or conflict.
const QUuid noteOwner = QUuid::fromString(u"6A0D2C44-0000-4000-8000-0000000000C1"_s);

class DemoHandoffBackendTest : public ::testing::Test
{
protected:
    // Runs the call in virtual time; its error, if it threw.
    template<typename T>
    std::exception_ptr settle(QCoro::Task<T> task, std::optional<T> *result = nullptr)
    {
        // Takes the answer when the caller passes no place for it. It and the error are declared
        // before the running task, so they outlive the task object that was given their addresses.
        std::optional<T> kept;
        std::exception_ptr error;
        QCoro::Task<> running = detail::captureResult(std::move(task), result ? result : &kept, &error);
        // At most 50 steps of 10 ms, that is 500 ms of virtual time against the backend's delay of
        // 150 ms. The loop stops as soon as the call is ready, so the clock moves no further than
        // the call needs, to the nearest step.
        for (int step = 0; step < 50 && !running.isReady(); ++step) {
            clock.advance(10ms);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(running.isReady()) << "the call answers after its delay";
        return error;
    }
    std::exception_ptr settle(QCoro::Task<> task)
    {
        std::exception_ptr error;
        QCoro::Task<> running = detail::captureVoid(std::move(task), &error);
        for (int step = 0; step < 50 && !running.isReady(); ++step) {
            clock.advance(10ms);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(running.isReady()) << "the call answers after its delay";
        return error;
    }
    // No error and an error of a foreign type both give std::nullopt, so a comparison with an
    // expected kind fails in either case instead of ending the test with an exception.
    static std::optional<TuvoActionsErrorKind> kindOf(const std::exception_ptr &error)
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const TuvoActionsError &refused) {
            return refused.kind();
        } catch (...) {
        }
        return std::nullopt;
    }
    // The brief service wrote a brief: in the note, and on the backend.
    void writeBrief(const QString &brief)
    {
        // Note and backend are told separately, and no virtual time passes here, so a row's times
        // after this call still equal the clock's present moment.
        store.entry.handoffBrief = brief;
        backend.briefWritten(brief, u"Notes export"_s);
    }

    // The order of these members matters: the store's initializer reads clock.now(), the backend's
    // reads store.entry.id, and members are initialized in the order of declaration.
    ManualClock clock;
    NotificationCenter notifications;
    DemoEntryDataStore store{HandoffDemo::fixtureNote(noteOwner.toString(QUuid::WithoutBraces).toLower(), clock.now()), noteOwner, clock};
    DemoHandoffBackend backend{store.entry.id, store, clock, notifications};
};

TEST_F(DemoHandoffBackendTest, AWrittenBriefIsADoneRowThatEveryPutKeepsByIdAndCreationAndMovesLast)
{
    EXPECT_EQ(backend.delay, 150ms);
    writeBrief(u"# Notes export\n\nTake 1."_s);
    const std::optional<TuvoAction> first = backend.handoffRow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, TuvoActionStatus::done);
    EXPECT_EQ(first->summary, u"Brief ready for your AI: Notes export"_s);
    EXPECT_EQ(first->entryId, store.entry.id);
    EXPECT_EQ(first->sourceRef, u"manual"_s);
    EXPECT_EQ(first->targetKey, u"brief"_s);
    EXPECT_EQ(first->origin, TuvoActionOrigin::manual);
    EXPECT_EQ(first->mode, TuvoActionMode::automatic);
    EXPECT_TRUE(first->hasUndo);
    EXPECT_FALSE(first->lastError);
    // All three keys are there from the start, the two about the report as null, so a reader can
    // look them up before any report came in.
    EXPECT_EQ(*first->result, Json::parse(R"({"reviewed_by_user": false, "report": null, "reported_at": null})"));
    EXPECT_FALSE(backend.reviewedFlag());

    // Another row before it: each put takes the hand-off row out and appends it again.
    TuvoAction other = *first;
    // The copy needs an id of its own, because the checks on the last row below tell the two rows
    // apart by id.
    other.id = QUuid::createUuid();
    other.kind = TuvoActionKind::taskComplete;
    backend.rows.prepend(other);
    clock.advance(60s);
    // This comes before any settle, which would move the clock as well. The fixture's clock starts
    // at 09:00 on 5 January 2026, so after 60 s the report is stamped 09:01:00.000Z exactly.
    backend.reportBack(u"Opened PR #12."_s, clock.now());
    ASSERT_EQ(backend.rows.size(), 2);
    EXPECT_EQ(backend.rows.last().id, first->id);
    EXPECT_EQ(backend.rows.last().createdAt, first->createdAt);
    EXPECT_EQ(backend.rows.last().updatedAt, clock.now());
    EXPECT_EQ(backend.rows.last().status, TuvoActionStatus::done) << "a report keeps the status";
    EXPECT_EQ(backend.rows.last().result->at("reported_at"), "2026-01-05T09:01:00.000Z");

    // A new brief after the report keeps it and is not reviewed yet.
    ASSERT_FALSE(settle(backend.markHandoffReviewed(store.entry.id)));
    // Reviewing sets the flag that the next brief has to take back; without this step the check
    // after Take 2 would pass on a flag that was never set.
    EXPECT_TRUE(backend.reviewedFlag());
    writeBrief(u"# Notes export\n\nTake 2."_s);
    EXPECT_FALSE(backend.reviewedFlag());
    EXPECT_EQ(backend.handoffRow()->result->at("report"), "Opened PR #12.");
    EXPECT_EQ(backend.handoffRow()->id, first->id);
}

TEST_F(DemoHandoffBackendTest, UndoIsRefusedForAnEditedBriefAndTakesTuvosOwnBack)
{
    int posted = 0;
    QObject listening;
    notifications.addObserver(tuvoActionsChanged, &listening, [&posted, this](const Notification &notification) {
        // The comparison adds 1 for a notification about this note and 0 for one about another
        // note.
        posted += notification.userInfo.value(TuvoActionsSignal::entryIdKey).toUuid() == store.entry.id;
    });
    struct Case
    {
        const char *name;
        // std::nullopt stands for a note whose brief was cleared after it was written, which
        // counts as a change just as an edit does.
        std::optional<QString> noteHolds;
        UndoOutcome outcome;
    };
    for (const Case &row : {Case{"edited since", u"# Notes export\n\nEdited."_s, UndoOutcome::changed},
                            Case{"cleared since", std::nullopt, UndoOutcome::changed},
                            Case{"as Tuvo wrote it", u"# Notes export\n\nTake 1."_s, UndoOutcome::undone}}) {
        SCOPED_TRACE(row.name);
        // All cases run on the same backend, so rows and recorded outcomes of the case before have
        // to go first.
        backend.rows.clear();
        backend.undos.clear();
        // Set back before the brief is written, not after: the expected counts of 0 and 1 thereby
        // also show that writing a brief posts nothing for this note.
        posted = 0;
        writeBrief(u"# Notes export\n\nTake 1."_s);
        store.entry.handoffBrief = row.noteHolds;
        const QUuid id = backend.handoffRow()->id;
        std::optional<UndoOutcome> answer;
        // A changed brief is an ordinary answer, not an error: the call must end without an
        // exception in all three cases, and the outcome alone tells them apart.
        ASSERT_FALSE(settle(backend.undo(id), &answer));
        EXPECT_EQ(answer, row.outcome);
        EXPECT_EQ(backend.undos, QList<UndoOutcome>{row.outcome});
        const bool undone = row.outcome == UndoOutcome::undone;
        EXPECT_EQ(backend.handoffRow()->status, undone ? TuvoActionStatus::undone : TuvoActionStatus::done);
        // Only a successful undo empties the note's brief. After a refusal the note keeps what it
        // held, the edited text or nothing.
        EXPECT_EQ(store.entry.handoffBrief, undone ? std::nullopt : row.noteHolds);
        EXPECT_EQ(posted, undone ? 1 : 0);
        if (undone) {
            EXPECT_EQ(backend.handoffRow()->summary, u"Removed the brief for your AI: Notes export"_s);
            EXPECT_FALSE(backend.handoffRow()->hasUndo);
            EXPECT_EQ(backend.written, u"# Notes export\n\nTake 1."_s) << "an undo leaves what was written";
        }
    }
}

TEST_F(DemoHandoffBackendTest, RefusalsAreNotFoundOrConflictAndReviewsAreCountedEvenWhenRefused)
{
    // No row yet: nothing to review, nothing to undo; reads answer nothing, for this note or another.
    EXPECT_EQ(kindOf(settle(backend.markHandoffReviewed(store.entry.id))), TuvoActionsErrorKind::notFound);
    // The call is counted although it was refused, so the counter tells how often a review was
    // asked for, not how often one succeeded.
    EXPECT_EQ(backend.reviewedCalls, 1);
    EXPECT_EQ(kindOf(settle(backend.undo(QUuid::createUuid()))), TuvoActionsErrorKind::conflict);
    // Starts without a value, so comparing it with an empty list proves that the read answered and
    // did not merely fail to fill it.
    std::optional<QList<TuvoAction>> read;
    settle(backend.fetchActions(QUuid::createUuid()), &read);
    EXPECT_EQ(read, QList<TuvoAction>());
    settle(backend.fetchActions(store.entry.id), &read);
    EXPECT_EQ(read, QList<TuvoAction>());
    EXPECT_EQ(backend.loads, 2);

    writeBrief(u"# Notes export\n\nTake 1."_s);
    const QUuid id = backend.handoffRow()->id;
    EXPECT_EQ(kindOf(settle(backend.markHandoffReviewed(QUuid::createUuid()))), TuvoActionsErrorKind::notFound)
        << "another note's review";
    EXPECT_EQ(kindOf(settle(backend.undo(QUuid::createUuid()))), TuvoActionsErrorKind::conflict) << "another action";
    // Both verbs are given the id of the row that exists, so the refusal does not come from an
    // unknown id.
    for (auto verb : {&DemoHandoffBackend::approve, &DemoHandoffBackend::skip})
        EXPECT_EQ(kindOf(settle((backend.*verb)(id))), TuvoActionsErrorKind::notFound);

    // Removed twice: the second finds a skipped row and changes nothing.
    store.entry.handoffBrief.reset();
    backend.briefRemoved();
    // A copy, not a reference into the backend's rows, because it is compared with the row again
    // after the second removal.
    const TuvoAction removed = *backend.handoffRow();
    EXPECT_EQ(removed.status, TuvoActionStatus::skipped);
    EXPECT_EQ(removed.lastError, u"removed"_s);
    EXPECT_FALSE(removed.hasUndo);
    EXPECT_EQ(removed.summary, u"Removed the brief for your AI: Notes export"_s);
    // Here a removal differs from an undo, which leaves the written text in place.
    EXPECT_FALSE(backend.written);
    // Moves the time on, so that a second removal which touched the row would show in its
    // updatedAt.
    clock.advance(1s);
    backend.briefRemoved();
    EXPECT_EQ(*backend.handoffRow(), removed);

    EXPECT_EQ(kindOf(settle(backend.markHandoffReviewed(store.entry.id))), TuvoActionsErrorKind::notFound) << "after removal";
    EXPECT_EQ(kindOf(settle(backend.undo(id))), TuvoActionsErrorKind::conflict) << "a skipped row";
    // The three are the review before any brief, the one for another note and the one after the
    // removal, all of them refused.
    EXPECT_EQ(backend.reviewedCalls, 3);
    // An undo refused with a conflict leaves no outcome behind, unlike one that answers changed.
    EXPECT_TRUE(backend.undos.isEmpty());
    settle(backend.fetchActions(store.entry.id), &read);
    EXPECT_EQ(read, QList<TuvoAction>{removed});
}

TEST_F(DemoHandoffBackendTest, ANoteWithoutATitleIsNamedInTheSummaries)
{
    // writeBrief still passes its own title, so the two summaries show where each takes its name:
    // the first from the caller, the second from the note, with "this note" when that has none.
    store.entry.title.reset();
    writeBrief(u"brief"_s);
    EXPECT_EQ(backend.handoffRow()->summary, u"Brief ready for your AI: Notes export"_s) << "the title the caller gives";
    backend.briefRemoved();
    EXPECT_EQ(backend.handoffRow()->summary, u"Removed the brief for your AI: this note"_s);
}

} // namespace
} // namespace quorvel::test
