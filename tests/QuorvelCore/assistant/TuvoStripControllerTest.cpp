// The strip controller in virtual time over a scripted strip source.
#include "assistant/TuvoStripController.h"

#include "assistant/TuvoActionsError.h"
#include "assistant/TuvoActionsSignal.h"
#include "assistant/TuvoStripSource.h"
#include "backend/BackendError.h"
#include "support/NotificationCenter.h"

#include "Gate.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The id literals are in upper case, while the log text expected further down has the note id in
// lower case.
const QUuid stripNote = QUuid::fromString(u"0A000000-0000-4000-8000-0000000000A1"_s);
const QUuid otherNote = QUuid::fromString(u"0A000000-0000-4000-8000-0000000000A2"_s);
const QUuid proposalA = QUuid::fromString(u"0B000000-0000-4000-8000-0000000000B1"_s);
const QUuid proposalB = QUuid::fromString(u"0B000000-0000-4000-8000-0000000000B2"_s);
const QUuid proposalC = QUuid::fromString(u"0B000000-0000-4000-8000-0000000000B3"_s);
const QUuid doneLine = QUuid::fromString(u"0C000000-0000-4000-8000-0000000000C1"_s);

// Builds a card whose contents depend only on the ids and their order, so two calls with the same
// ids compare equal. Tests use this both to script a load and to check the controller's state.
TuvoStripState cardOf(const QList<QUuid> &ids)
{
    TuvoStripState state;
    TuvoStripState::Card card;
    card.title = u"Tuvo wants to do %1 things"_s.arg(ids.size());
    for (const QUuid &id : ids)
        card.items.append(TuvoStripState::Item{id, u"Add a task"_s, std::nullopt});
    state.card = card;
    return state;
}

// Builds a state with one finished line and no card. The two flags say what the line still offers,
// which is what decides how a failed undo or dismiss is settled.
TuvoStripState rowOf(const QUuid &id, bool canUndo, bool canDismiss)
{
    TuvoStripState state;
    state.rows.append(TuvoStripState::Row{id, TuvoActionKind::taskComplete, u"checkmark.circle"_s, u"Completed it"_s,
                                          TuvoStripState::Row::Emphasis::normal, canUndo, canDismiss});
    return state;
}

// Answers from its fields; a verb can be held at `gate` and fail with `failure`.
class ScriptedStripSource final : public TuvoStripSource
{
public:
    TuvoStripState state;
    std::exception_ptr loadFailure;
    std::exception_ptr failure;
    // Fails only the verb on this id.
    std::optional<QUuid> failOnly;
    std::optional<Gate> gate;
    // An undo can report a change in two ways: by returning this answer, or by throwing an error
    // set in failure. The controller treats them differently, so the tests use both.
    UndoOutcome undoAnswer = UndoOutcome::undone;
    bool allowed = true;
    QStringList calls;
    int loads = 0;
    QList<QDateTime> loadTimes;
    const Clock *clock = nullptr;

    QCoro::Task<TuvoStripState> load(QUuid entryId, QHash<QUuid, JournalTask>) override
    {
        // Counted before the failure is thrown, so a failed load counts as a load too.
        ++loads;
        if (clock)
            loadTimes.append(clock->now());
        calls.append(u"load "_s + entryId.toString(QUuid::WithoutBraces));
        if (loadFailure)
            std::rethrow_exception(loadFailure);
        // Nothing is awaited before this point, so the answer is the state as it stands when the
        // load is called. A test can therefore change the field between two loads.
        TuvoStripState answer = state;
        co_return answer;
    }
    QCoro::Task<> approve(QUuid id) override { co_await verb(u"approve"_s, id); }
    QCoro::Task<> approveAll(QUuid id) override { co_await verb(u"approveAll"_s, id); }
    QCoro::Task<> skip(QUuid id) override { co_await verb(u"skip"_s, id); }
    QCoro::Task<UndoOutcome> undo(QUuid id) override
    {
        co_await verb(u"undo"_s, id);
        co_return undoAnswer;
    }
    QCoro::Task<bool> notificationsAllowed() override
    {
        calls.append(u"notificationsAllowed"_s);
        co_return allowed;
    }
    QCoro::Task<> turnOnNotifications() override { co_return; }

private:
    // Notes the call first, then waits, then fails. A verb that is held or fails thus still
    // appears in calls, in the order in which the verbs were started.
    QCoro::Task<> verb(QString name, QUuid id)
    {
        calls.append(name + u' ' + id.toString(QUuid::WithoutBraces));
        if (gate) {
            // Awaits a copy kept in this coroutine's frame, because a test may reset the optional
            // while a verb is still waiting on it.
            Gate held = *gate;
            co_await held;
        }
        // With failOnly unset every verb fails; with an id in it the others succeed, which gives a
        // partly failed approve-all.
        if (failure && (!failOnly || *failOnly == id))
            std::rethrow_exception(failure);
    }
};

// Puts a controller for one note on a hand-driven clock. It isn't observing until a test calls
// startObserving, so tests about verbs alone see only the reloads they cause.
class TuvoStripControllerTest : public ::testing::Test
{
protected:
    TuvoStripControllerTest() { source->clock = &clock; }

    // Takes a QVariant and not an id so that a test can post a value of the wrong type.
    void post(const QVariant &entryId)
    {
        notifications.post(tuvoActionsChanged, nullptr, {{TuvoActionsSignal::entryIdKey, entryId}});
    }
    // Leaves out loads and notification checks, so a test can compare the verbs sent without
    // regard to the reloads between them.
    QStringList verbs() const
    {
        QStringList out;
        for (const QString &call : source->calls) {
            if (!call.startsWith(u"load") && call != u"notificationsAllowed")
                out.append(call);
        }
        return out;
    }

    ManualClock clock;
    NotificationCenter notifications;
    std::shared_ptr<ScriptedStripSource> source = std::make_shared<ScriptedStripSource>();
    // Declared last because it is built from the members above, which also makes it the first to
    // be destroyed. The 300 ms is the quiet time after a change before the controller reloads.
    TuvoStripController controller{stripNote, source, notifications, clock, 300ms};
};

TEST_F(TuvoStripControllerTest, ABurstOfChangesForTheNoteLoadsOnceAfterTheLast)
{
    controller.startObserving();
    // The second call must add no further observer, or each change would be handled twice.
    controller.startObserving();
    EXPECT_EQ(notifications.observerCount(), 1);
    const QDateTime start = clock.now();
    post(QVariant::fromValue(stripNote));
    clock.advance(100ms);
    post(QVariant::fromValue(stripNote));
    clock.advance(100ms);
    post(QVariant::fromValue(stripNote));
    // The posts fall at 0, 100 and 200 ms. Each restarts the 300 ms wait, so the load comes at 200
    // + 300 = 500 ms; a wait counted from the first post would have loaded at 300 ms.
    clock.advance(1s);
    ASSERT_EQ(source->loads, 1);
    EXPECT_EQ(source->loadTimes.first(), start.addMSecs(500)) << "0.3 s after the third";

    // Another note, a text id, no id at all: nothing.
    post(QVariant::fromValue(otherNote));
    // This text names the right note and QVariant could convert it to a QUuid, so the controller
    // has to look at the stored type.
    post(stripNote.toString());
    notifications.post(tuvoActionsChanged);
    clock.advance(1s);
    EXPECT_EQ(source->loads, 1);
}

TEST_F(TuvoStripControllerTest, AChangeDuringAnApproveIsCoveredByTheApprovesOwnReload)
{
    controller.startObserving();
    // Holds the approve inside the source, so that the change below arrives while the verb is
    // still under way.
    source->gate = Gate();
    QCoro::Task<TuvoStripOutcome> approving = controller.approve(proposalA);
    // The task runs up to its first wait as soon as it is called, so the id is already busy before
    // anything awaits the result.
    EXPECT_TRUE(controller.busyIds().contains(proposalA));
    post(QVariant::fromValue(stripNote));
    clock.advance(100ms);
    source->gate->release();
    EXPECT_EQ(runTask(std::move(approving)), TuvoStripOutcome::done);
    // Goes well past the 300 ms that the posted change could have scheduled. A second reload would
    // have run by now and raised the count.
    clock.advance(1s);
    EXPECT_EQ(source->loads, 1);
    EXPECT_TRUE(controller.busyIds().isEmpty());
}

TEST_F(TuvoStripControllerTest, ASucceededVerbIsDoneEvenWhenTheReloadFails)
{
    source->state = cardOf({proposalA});
    runTask(controller.reload());
    // Set only after a good load, so there is an earlier state for the failing reload to leave
    // alone.
    source->loadFailure = std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, u"offline"_s));
    LogCapture log;
    // The outcome follows the verb and not the reload. Reporting a failure here would invite the
    // user to approve something already approved.
    EXPECT_EQ(runTask(controller.approve(proposalA)), TuvoStripOutcome::done);
    EXPECT_EQ(controller.state(), cardOf({proposalA})) << "the old state stays";
    EXPECT_FALSE(controller.message());
    EXPECT_TRUE(log.contains(u"[TuvoStrip] load failed for 0a000000-0000-4000-8000-0000000000a1: "_s));
}

TEST_F(TuvoStripControllerTest, AFailureIsSettledByWhatTheReloadStillOffers)
{
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        TuvoStripController::Verb verb;
        TuvoStripState after;
        TuvoStripOutcome outcome;
        std::optional<QString> message;
    };
    const auto conflict = std::make_exception_ptr(TuvoActionsError::conflict());
    const auto transport = std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, u"offline"_s));
    // After a failure the reload decides. If the proposal or the matching button is gone, someone
    // else has answered it and no message is needed; if it is still there, the verb failed and the
    // message depends on the verb and the error. For a dismiss only canDismiss counts, so a line
    // that can merely be undone is settled elsewhere.
    const QList<Case> cases{
        {"conflict, proposal gone", conflict, TuvoStripController::Verb::approve, {}, TuvoStripOutcome::answeredElsewhere,
         std::nullopt},
        {"conflict, proposal still there", conflict, TuvoStripController::Verb::approve, cardOf({proposalA}),
         TuvoStripOutcome::failed, u"That can’t be done as it stands any more. Skip it, or change the task yourself."_s},
        {"skip while paused", std::make_exception_ptr(TuvoActionsError::disabled()), TuvoStripController::Verb::skip,
         cardOf({proposalA}), TuvoStripOutcome::failed, u"Tuvo Actions are paused right now. Try again later."_s},
        {"dismiss offline, still dismissable", transport, TuvoStripController::Verb::dismiss, rowOf(proposalA, false, true),
         TuvoStripOutcome::failed, u"Couldn’t dismiss that. Try again."_s},
        {"dismiss offline, no longer dismissable", transport, TuvoStripController::Verb::dismiss,
         rowOf(proposalA, true, false), TuvoStripOutcome::answeredElsewhere, std::nullopt},
        {"undo changed meanwhile", std::make_exception_ptr(TuvoActionsError::changed()), TuvoStripController::Verb::undo,
         rowOf(proposalA, true, false), TuvoStripOutcome::failed, u"That changed in the meantime. Try again."_s},
        {"undo on a server fault", std::make_exception_ptr(TuvoActionsError::server(500)), TuvoStripController::Verb::undo,
         rowOf(proposalA, true, false), TuvoStripOutcome::failed, u"Couldn’t undo that. Try again."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new source and controller for each case keep the load count, message and busy ids of
        // one case out of the next.
        auto scripted = std::make_shared<ScriptedStripSource>();
        TuvoStripController strip(stripNote, scripted, notifications, clock, 300ms);
        scripted->failure = c.error;
        // The controller hasn't loaded before the verb runs, so this state reaches it only through
        // the reload that follows the failure.
        scripted->state = c.after;
        TuvoStripOutcome outcome{};
        switch (c.verb) {
        case TuvoStripController::Verb::approve: outcome = runTask(strip.approve(proposalA)); break;
        case TuvoStripController::Verb::skip: outcome = runTask(strip.skip(proposalA)); break;
        case TuvoStripController::Verb::dismiss: outcome = runTask(strip.dismiss(proposalA)); break;
        case TuvoStripController::Verb::undo: outcome = runTask(strip.undo(proposalA)); break;
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(strip.message(), c.message);
        EXPECT_EQ(scripted->loads, 1) << "one reload settles it";
        EXPECT_TRUE(strip.busyIds().isEmpty());
    }
}

TEST_F(TuvoStripControllerTest, AnUndoRefusedAsChangedStaysMarkedThroughLaterReloads)
{
    source->state = rowOf(doneLine, true, true);
    // Returned by the source, not thrown, and so reported as changedSince. The same news as an
    // exception is an ordinary failure with another message, as the table in the test above shows.
    source->undoAnswer = UndoOutcome::changed;
    EXPECT_EQ(runTask(controller.undo(doneLine)), TuvoStripOutcome::changedSince);
    EXPECT_EQ(controller.message(), u"Changed since, so Tuvo left it as it is."_s);
    runTask(controller.reload());
    runTask(controller.reload());
    EXPECT_TRUE(controller.changedSinceIds().contains(doneLine));
    EXPECT_EQ(controller.message(), u"Changed since, so Tuvo left it as it is."_s) << "reloads leave it";
    // The message and the mark have different lifetimes: a new verb clears the message, but the
    // line stays marked as changed.
    runTask(controller.skip(proposalA));
    EXPECT_FALSE(controller.message()) << "until the next verb";
    EXPECT_TRUE(controller.changedSinceIds().contains(doneLine));
}

TEST_F(TuvoStripControllerTest, ApproveAllApprovesExactlyWhatTheCardShows)
{
    // Without a card nothing is sent: the note-wide verb would approve proposals nobody has seen.
    EXPECT_EQ(runTask(controller.approveAll()), TuvoStripOutcome::done);
    EXPECT_TRUE(source->calls.isEmpty());
    EXPECT_FALSE(controller.isApprovingAll());

    // B stands before A on purpose: the approvals are expected in the order of the card, not in
    // the order of the ids.
    source->state = cardOf({proposalB, proposalA});
    runTask(controller.reload());
    // C reached the server after the last load.
    source->state = cardOf({proposalB, proposalA, proposalC});
    source->gate = Gate();
    QCoro::Task<TuvoStripOutcome> approving = controller.approveAll();
    EXPECT_TRUE(controller.isApprovingAll());
    // Both shown ids are busy from the start, including one whose approval may not have been sent
    // yet. C isn't among them, as the controller hasn't loaded it.
    EXPECT_EQ(controller.busyIds(), (QSet<QUuid>{proposalA, proposalB}));
    // One release for each of the two shown proposals. Once the gate is dropped, a verb that
    // starts later isn't held at all.
    source->gate->release();
    source->gate->release();
    source->gate.reset();
    EXPECT_EQ(runTask(std::move(approving)), TuvoStripOutcome::done);
    // Comparing the complete list checks three things at once: the order, that C was not approved,
    // and that the note-wide verb was not used.
    EXPECT_EQ(verbs(), (QStringList{u"approve "_s + proposalB.toString(QUuid::WithoutBraces),
                                    u"approve "_s + proposalA.toString(QUuid::WithoutBraces)}));
    EXPECT_FALSE(controller.isApprovingAll());
    EXPECT_TRUE(controller.busyIds().isEmpty());
}

TEST_F(TuvoStripControllerTest, ApproveAllSettlesAFailureByTheShownProposalsStillOnTheCard)
{
    source->state = cardOf({proposalA, proposalB});
    runTask(controller.reload());
    source->failure = std::make_exception_ptr(TuvoActionsError::conflict());
    // Only A's approval fails, so the test can see whether B is still sent after it.
    source->failOnly = proposalA;
    // A failed, B went through; the reload still shows A.
    source->state = cardOf({proposalA, proposalC});
    // A was shown, failed and is still on the card, so the whole run counts as failed although B
    // went through.
    EXPECT_EQ(runTask(controller.approveAll()), TuvoStripOutcome::failed);
    EXPECT_EQ(verbs().size(), 2) << "the other shown proposal is still approved";
    EXPECT_EQ(controller.message(), u"That can’t be done as it stands any more. Skip it, or change the task yourself."_s);

    // Neither shown proposal is left (only one that came later): answered elsewhere, no message.
    source->state = cardOf({proposalC});
    runTask(controller.reload());
    // The controller still shows the card with C. Emptying the source now means that the reload
    // after the failed approval finds no card.
    source->state = {};
    source->failOnly.reset();
    EXPECT_EQ(runTask(controller.approveAll()), TuvoStripOutcome::answeredElsewhere);
    EXPECT_FALSE(controller.message());
    EXPECT_FALSE(controller.isApprovingAll());
}

TEST_F(TuvoStripControllerTest, ReloadsAskAboutNotificationsOnlyForReminders)
{
    source->state = cardOf({proposalA});
    controller.setIsReviewing(true);
    runTask(controller.reload());
    // The loaded state mentions no reminder, so the permission isn't asked for.
    EXPECT_FALSE(source->calls.contains(u"notificationsAllowed"_s));
    EXPECT_TRUE(controller.isReviewing()) << "a card keeps the review";

    source->state = rowOf(doneLine, false, true);
    // The reminder flag is what makes the reload ask. With permission refused in the next line,
    // both notification getters become true.
    source->state.mentionsReminder = true;
    source->allowed = false;
    runTask(controller.reload());
    EXPECT_TRUE(controller.notificationsOff());
    EXPECT_TRUE(controller.needsNotifications());
    EXPECT_FALSE(controller.isReviewing()) << "no card ends it";

    // Turned on again because the reload without a card has just ended the review; otherwise the
    // last check would have nothing to keep.
    controller.setIsReviewing(true);
    source->loadFailure = std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, u"offline"_s));
    runTask(controller.reload());
    EXPECT_TRUE(controller.isReviewing()) << "a failed load changes nothing";
}

TEST_F(TuvoStripControllerTest, AReleasedControllerMissesItsScheduledReload)
{
    auto scripted = std::make_shared<ScriptedStripSource>();
    // Held by pointer so that the test can destroy it while its reload is still pending.
    auto strip = std::make_unique<TuvoStripController>(stripNote, scripted, notifications, clock, 300ms);
    strip->startObserving();
    post(QVariant::fromValue(stripNote));
    // The post above has scheduled a reload 300 ms ahead. Destruction must cancel it, or advancing
    // the clock would run it on a controller that is gone.
    strip.reset();
    clock.advance(1s);
    EXPECT_EQ(scripted->loads, 0);
    // The fixture's own controller never started observing here, so a count of zero shows that the
    // destroyed one has removed its observer.
    EXPECT_EQ(notifications.observerCount(), 0);
}

} // namespace
} // namespace quorvel::test
