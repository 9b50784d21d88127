/*
 * Checks the switch for Tuvo actions from the HTTP request up to the QML page: how its value is
 * loaded with retries, saved and rolled back, and which reminder sentence goes with each
 * notification status. The model runs over the actions service and its client against a scripted
 * backend, with a manual clock in place of real waiting. CountingBackend sits just below the model
 * and counts finished reads, which tells driveRetries when the clock may be moved. The page tests
 * reuse that setup, but there the page starts the load itself once it is shown.
 */
#include "EventWait.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"

#include "MacTuvoActionsBackend.h"
#include "TuvoActionsSettingsModel.h"
#include "TuvoActionsSettingsPageState.h"
#include "assistant/TuvoActionsBackend.h"
#include "assistant/TuvoActionsService.h"
#include "notifications/InMemoryUserNotificationCenter.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Reads and saves both go to this path; the verb in the body tells them apart.
const QByteArray functionPath = "/functions/v1/tuvo-action";
// Compared byte for byte with what was sent, so the spacing and the order of keys matter as well.
constexpr auto getBody = R"({"verb":"settings_get"})";

// The shared bridge, counting the reads that ended: a load waits only between them.
class CountingBackend final : public MacTuvoActionsBackend
{
public:
    explicit CountingBackend(MacTuvoActionsBackend &inner)
        : m_inner(inner)
    {
    }

    QCoro::Task<bool> fetchEnabled() override
    {
        // A failed read is counted too and its exception passed on unchanged; otherwise
        // driveRetries would wait in vain after a refusal. The count rises before the model gets
        // the result, so a new count alone does not mean that the model has begun its wait.
        try {
            const bool enabled = co_await m_inner.fetchEnabled();
            ++endedReads;
            co_return enabled;
        } catch (...) {
            ++endedReads;
            throw;
        }
    }
    QCoro::Task<> setEnabled(bool enabled) override { return m_inner.setEnabled(enabled); }
    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid entryId) override { return m_inner.fetchActions(entryId); }
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime since) override
    {
        return m_inner.fetchCompletedTaskActions(since);
    }
    QCoro::Task<> approve(QUuid actionId) override { return m_inner.approve(actionId); }
    QCoro::Task<> approveAll(QUuid entryId) override { return m_inner.approveAll(entryId); }
    QCoro::Task<> skip(QUuid actionId) override { return m_inner.skip(actionId); }
    QCoro::Task<UndoOutcome> undo(QUuid actionId) override { return m_inner.undo(actionId); }
    QCoro::Task<> markTaskDone(QUuid taskId) override { return m_inner.markTaskDone(taskId); }
    QCoro::Task<> snoozeTask(QUuid taskId, qint64 minutes) override { return m_inner.snoozeTask(taskId, minutes); }
    QCoro::Task<> markHandoffReviewed(QUuid entryId) override { return m_inner.markHandoffReviewed(entryId); }

    int endedReads = 0;

private:
    // Not owned: the wrapped backend has to outlive this one.
    MacTuvoActionsBackend &m_inner;
};

// The model over the real actions service and client, against the backend double, in virtual time.
class TuvoActionsSettingsModelTest : public SignedInGatewayTest
{
protected:
    // Signing in here gives every test a session, whose token the first test looks for in the
    // Authorization header.
    TuvoActionsSettingsModelTest() { signIn(); }

    // A reply that the model treats as a failed read and tries again.
    static ScriptedReply refused() { return ScriptedReply::nginxUnavailable(); }
    static ScriptedReply answer(const nlohmann::ordered_json &body) { return ScriptedReply::json(200, body); }
    // Replies are served in the order given, and the tests count on the last one being repeated: a
    // single refused() answers all ten reads of a load. Replies scripted later take over from it.
    void script(const QList<ScriptedReply> &replies)
    {
        for (const ScriptedReply &reply : replies)
            backend.on("POST", functionPath, reply);
    }
    // The bodies in the order in which the requests were recorded, since the last
    // backend.clearRequests().
    QList<QByteArray> sentBodies() const
    {
        QList<QByteArray> bodies;
        for (const RecordedRequest &request : backend.requestsTo("POST", functionPath))
            bodies.append(request.body);
        return bodies;
    }
    // Moves virtual time on each time the load waits after a read, until `done`; answers the time moved.
    // `idle`: the clock's pending count before the load began.
    Clock::Duration driveRetries(const std::function<bool()> &done, qsizetype idle)
    {
        const Clock::Duration start = clock.monotonic();
        // Starts from the present count, so reads of an earlier load are not taken for this one's.
        int reads = counting.endedReads;
        while (!done()) {
            // Both conditions are needed. The count shows that a read has ended, and the pending
            // count above idle shows that the model has set its timer; moving the clock between
            // the two would wake nothing and spoil the measured time.
            if (!waitUntil([&] { return done() || (counting.endedReads > reads && clock.pendingCount() > idle); }, 10000)) {
                ADD_FAILURE() << "the load neither ended nor waited";
                break;
            }
            // The last attempt is not followed by a wait, so time must not move once the load is
            // done. Ten failed reads thus give nine steps of 500 ms, or 4500 ms.
            if (done())
                break;
            // Noted before the clock moves, because moving it can set off the next read, whose end
            // must count as new.
            reads = counting.endedReads;
            clock.advance(TuvoActionsSettingsModel::retryDelay);
        }
        return clock.monotonic() - start;
    }
    Clock::Duration runLoad(int attempts)
    {
        // Taken before the load starts; taken later, it could already include the load's own timer
        // and driveRetries would wait for one more.
        const qsizetype idle = clock.pendingCount();
        auto outcome = std::make_shared<TaskOutcome>();
        QCoro::Task<> running = trackOutcome(model.load(attempts), outcome);
        return driveRetries([&] { return outcome->done; }, idle);
    }

    // A chain in which each object refers to the one above it: service, bridge, counter, model.
    // The order of declaration has to follow it, so that the model is destroyed first.
    TuvoActionsService actions{std::make_shared<SupabaseTuvoActionsBackend>(client), notifications};
    TuvoActionsServiceBackend bridge{actions};
    CountingBackend counting{bridge};
    TuvoActionsSettingsModel model{counting, clock};
};

TEST_F(TuvoActionsSettingsModelTest, ThreeFailuresThenFalseLeaveTheSwitchOffAfterOneAndAHalfSeconds)
{
    script({refused(), refused(), refused(), answer({{"ok", true}, {"enabled", false}})});
    // Until a load succeeds the switch shows on, so hasLoaded() is what tells a real value from
    // the initial one.
    EXPECT_TRUE(model.enabled());
    EXPECT_FALSE(model.hasLoaded());

    // Three refusals with a wait of 500 ms after each make 1500 ms. The fourth read succeeds, and
    // the six attempts left over are not used.
    EXPECT_EQ(runLoad(10), 1500ms);
    EXPECT_FALSE(model.enabled());
    EXPECT_TRUE(model.hasLoaded());
    EXPECT_EQ(model.errorText(), QString());
    EXPECT_EQ(sentBodies(), QList<QByteArray>(4, getBody));
    EXPECT_EQ(backend.requestsTo("POST", functionPath).constFirst().header("Authorization"), "Bearer access-secret-1");
}

TEST_F(TuvoActionsSettingsModelTest, LoadsThatNeverSucceedShowTheLoadSentence)
{
    // One load that fails: the attempts allowed, the requests expected and the virtual time it
    // should take.
    struct Case
    {
        const char *what;
        int attempts;
        qsizetype requests;
        Clock::Duration waited;
    };
    script({refused()});
    // With no attempts allowed nothing is asked and no time passes, yet the load still counts as
    // failed and shows the sentence.
    for (const Case &c : QList<Case>{{"no attempt asks nothing", 0, 0, 0ms}, {"the page's ten", 10, 10, 4500ms}}) {
        SCOPED_TRACE(c.what);
        // Without this the second case would also count requests made before it.
        backend.clearRequests();
        EXPECT_EQ(runLoad(c.attempts), c.waited);
        EXPECT_EQ(backend.requestsTo("POST", functionPath).size(), c.requests);
        EXPECT_EQ(model.errorText(),
                  u"Couldn't load this setting. Check your connection and open Settings again."_s);
        EXPECT_FALSE(model.hasLoaded());
        EXPECT_TRUE(model.enabled());
    }

    // A later successful load clears the sentence.
    script({answer({{"ok", true}})});
    runLoad(1);
    EXPECT_TRUE(model.hasLoaded());
    EXPECT_TRUE(model.enabled()) << "a reply without the setting counts as on";
    EXPECT_EQ(model.errorText(), QString());
}

// The page shown again while its first load still retries (the walk goes back to it within the five seconds) must
// not start a second series of reads beside the first.
TEST_F(TuvoActionsSettingsModelTest, ALoadAskedForWhileOneIsOutAsksNothingMore)
{
    script({refused()});
    const qsizetype idle = clock.pendingCount();
    auto first = std::make_shared<TaskOutcome>();
    auto second = std::make_shared<TaskOutcome>();
    QCoro::Task<> running = trackOutcome(model.load(10), first);
    QCoro::Task<> again = trackOutcome(model.load(10), second);
    // Checked with no wait in between, so the second load has to end without suspending.
    EXPECT_TRUE(second->done) << "the second load ends at once";
    // The time and the ten requests are those of one load; a second series beside it would have
    // doubled the requests.
    EXPECT_EQ(driveRetries([&] { return first->done; }, idle), 4500ms);
    EXPECT_EQ(backend.requestsTo("POST", functionPath).size(), 10);

    // Once it ended, the page's next visit loads again.
    backend.clearRequests();
    script({answer({{"ok", true}, {"enabled", false}})});
    runLoad(10);
    EXPECT_EQ(backend.requestsTo("POST", functionPath).size(), 1);
    EXPECT_FALSE(model.enabled());
}

TEST_F(TuvoActionsSettingsModelTest, NoSaveBeforeTheLoadNorOfTheShownValue)
{
    // Before a load the true setting is unknown, so the change is dropped: nothing is sent and the
    // shown value stays.
    runTask(model.setEnabled(false));
    EXPECT_TRUE(backend.requestsTo("POST", functionPath).isEmpty()) << "not loaded yet";
    EXPECT_TRUE(model.enabled());

    script({answer({{"ok", true}, {"enabled", true}})});
    runLoad(10);
    backend.clearRequests();
    runTask(model.setEnabled(true));
    EXPECT_TRUE(backend.requestsTo("POST", functionPath).isEmpty()) << "already on";
    EXPECT_FALSE(model.isSaving());
}

TEST_F(TuvoActionsSettingsModelTest, ARefusedSaveRollsBackAndALaterSaveClearsTheSentence)
{
    script({answer({{"ok", true}, {"enabled", true}})});
    runLoad(10);
    backend.clearRequests();

    // Holding the reply keeps the save open long enough to look at the state in between.
    script({ScriptedReply::heldUntilReleased(ScriptedReply::json(500, {{"ok", false}, {"error", "db down"}}))});
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> saving = trackOutcome(model.setEnabled(false), outcome);
    // Read before any waiting, so the new value must be shown as soon as the save starts, not when
    // the reply comes.
    EXPECT_FALSE(model.enabled()) << "optimistic";
    EXPECT_TRUE(model.isSaving());
    runTask(model.setEnabled(true));
    // Waits until the first save has reached the backend; a count of one then shows that the flip
    // in between sent nothing.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    EXPECT_EQ(backend.requestsTo("POST", functionPath).size(), 1) << "a flip during a save is ignored";
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_TRUE(model.enabled()) << "rolled back";
    EXPECT_FALSE(model.isSaving());
    EXPECT_EQ(model.errorText(), u"Couldn't save the change. Check your connection and try again."_s);

    script({answer({{"ok", true}})});
    runTask(model.setEnabled(false));
    EXPECT_FALSE(model.enabled());
    EXPECT_EQ(model.errorText(), QString());
    // Only the refused save and the later one were sent. Rolling back is local and sends no
    // request to set the value to true.
    EXPECT_EQ(sentBodies(), (QList<QByteArray>{R"({"verb":"settings_set","enabled":false})",
                                               R"({"verb":"settings_set","enabled":false})"}));
}

TEST_F(TuvoActionsSettingsModelTest, AModelGoneWhileItWaitsEndsQuietly)
{
    script({refused()});
    // On the heap so that it can be deleted while its load is still waiting.
    auto *gone = new TuvoActionsSettingsModel(counting, clock);
    const qsizetype idle = clock.pendingCount();
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> running = trackOutcome(gone->load(10), outcome);
    // Makes sure that the load is between two attempts, with one read ended and its timer set,
    // before the model goes.
    ASSERT_TRUE(waitUntil([&] { return counting.endedReads == 1 && clock.pendingCount() > idle; }));
    delete gone;
    // Wakes the load after its model is gone. It has to end without an error and without a second
    // request.
    clock.advance(TuvoActionsSettingsModel::retryDelay);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(backend.requestsTo("POST", functionPath).size(), 1);
}

TEST(TuvoActionsRemindersText, EachNotificationStatusHasItsSentence)
{
    using S = NotificationAuthorizationStatus;
    const QString shows = u"A reminder you set by voice shows here at its time, with Done and Snooze."_s;
    const QString asks = u"Tuvo asks to show notifications the first time you set a reminder."_s;
    const QString off = u"Notifications for Tuvo are off, so reminders can't show on this computer."_s;
    ManualClock clock;
    InMemoryUserNotificationCenter center(clock);
    // Needed only to construct the model; this test starts no load.
    TuvoActionsServiceBackend unused(TuvoActionsService::shared());
    TuvoActionsSettingsPageState page(new TuvoActionsSettingsModel(unused, clock), center, SoundSettingsLauncher({u"/nonexistent"_s}));
    EXPECT_EQ(page.remindersText(), asks) << "not read yet";
    // Five statuses share three sentences: provisional reads like authorized, and ephemeral like a
    // question not yet asked. Only denied sets notificationsDenied().
    for (const auto &[status, text] : QList<std::pair<S, QString>>{
             {S::authorized, shows}, {S::provisional, shows}, {S::denied, off}, {S::notDetermined, asks}, {S::ephemeral, asks}}) {
        center.status = status;
        runTask(page.refreshNotificationStatusTask());
        EXPECT_EQ(page.remindersText(), text) << int(status);
        EXPECT_EQ(page.notificationsDenied(), status == S::denied);
    }
}

// Adds a notification center and a QML window to the model's fixture, so the scripted replies and
// the manual clock also drive the page.
class TuvoActionsSettingsPageTest : public TuvoActionsSettingsModelTest
{
protected:
    // The harness goes before the page it shows.
    static QQuickWindow *show(QmlHarness &harness, TuvoActionsSettingsPageState &page)
    {
        // The name has to exist before the window is loaded, because the QML reads it while it is
        // being created.
        harness.engine().rootContext()->setContextProperty(u"testPage"_s, &page);
        return loadInlineWindow(harness, R"(
            import QtQuick
            import TuvoCortivane
            import TuvoCortivane.Settings
            Window {
                width: 620; height: 360; visible: true
                TuvoActionsSettingsPage { anchors.fill: parent; pageState: testPage }
            })");
    }

    InMemoryUserNotificationCenter center{clock};
};

TEST_F(TuvoActionsSettingsPageTest, PicturesLoadedAndAfterAFailedLoad)
{
    // Stands in for an installed settings program: an empty file with the right name and
    // permission to run, in a folder that the launcher is told to search.
    QTemporaryDir programs;
    QFile fake(programs.filePath(u"gnome-control-center"_s));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.close();
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    script({answer({{"ok", true}, {"enabled", false}})});
    TuvoActionsSettingsPageState page(&model, center,
                                      SoundSettingsLauncher({programs.path()}, TuvoActionsSettingsPageState::notificationSettingsPrograms()));
    // Declared after the page, so it is destroyed first and the QML does not outlive the state it
    // shows.
    QmlHarness harness;
    QQuickWindow *window = show(harness, page);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *toggle = harness.findItem(u"tuvoActionsSwitch"_s);
    // The test does not call load(); showing the page starts it.
    ASSERT_TRUE(waitUntil([&] { return model.hasLoaded(); }));
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(harness.find(u"remindersText"_s)->property("text").toString(), page.remindersText());
    // A settings program can be found here, but the button stays hidden until notifications are
    // denied.
    EXPECT_FALSE(harness.findItem(u"openNotificationSettings"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"tuvo-actions-page-loaded"_s).isEmpty());

    // The desktop has no notification service: the denied row with its button.
    center.status = NotificationAuthorizationStatus::denied;
    // A changed status reaches the page only when it is read again, so the test asks for that
    // itself.
    runTask(page.refreshNotificationStatusTask());
    EXPECT_TRUE(harness.findItem(u"openNotificationSettings"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"tuvo-actions-page-notifications-off"_s).isEmpty());
}

TEST_F(TuvoActionsSettingsPageTest, AFailedLoadKeepsTheSwitchDisabledWithTheSentence)
{
    script({refused()});
    TuvoActionsSettingsPageState page(&model, center, SoundSettingsLauncher({u"/nonexistent"_s}));
    // Set before the window opens, so the button's absence below cannot be put down to
    // notifications being allowed.
    center.status = NotificationAuthorizationStatus::denied;
    // Taken before the window is shown, because showing it starts the load and may set the first
    // timer.
    const qsizetype idle = clock.pendingCount();
    QmlHarness harness;
    QQuickWindow *window = show(harness, page);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The page holds the load here, so the error text marks its end in place of a task outcome.
    // The page's ten attempts give nine waits of 500 ms.
    EXPECT_EQ(driveRetries([&] { return !model.errorText().isEmpty(); }, idle), 4500ms);
    EXPECT_EQ(backend.requestsTo("POST", functionPath).size(), 10);
    // With no value loaded the switch shows the initial on but cannot be used.
    EXPECT_FALSE(harness.findItem(u"tuvoActionsSwitch"_s)->isEnabled());
    EXPECT_TRUE(harness.findItem(u"tuvoActionsSwitch"_s)->property("checked").toBool()) << "the initial on";
    EXPECT_EQ(harness.find(u"tuvoActionsError"_s)->property("text").toString(), model.errorText());
    EXPECT_FALSE(harness.findItem(u"openNotificationSettings"_s)->isVisible()) << "no settings program installed";
    EXPECT_FALSE(harness.saveGrab(u"tuvo-actions-page-load-failed"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
