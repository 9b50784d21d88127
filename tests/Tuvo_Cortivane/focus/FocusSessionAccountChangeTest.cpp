/*
 * Runs a focus timer, its loops and its session write against a scripted backend in virtual time,
 * and checks what a change of account does to them. The fixture signs in, scripts the reply to the
 * write and makes the timer follow the signed-in user. The tests then publish sign-outs and
 * sign-ins on the service and read the timer, the audio, the chimes and the posted rows. A session
 * that runs to its end posts a row, so the row count shows whether an interrupted one went on
 * counting.
 */
#include "FocusAudioService.h"
#include "FocusTimerService.h"
#include "EventWait.h"
#include "SignedInGatewayFixture.h"
#include "audio/ScriptedAudioPlayer.h"

#include "backend/AuthSession.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;
using State = FocusTimerService::State;

const QByteArray sessionsPath = "/rest/v1/focus_sessions";
const char *otherUserId = "7c1d2e3f-0000-4000-8000-0000000000cd";

BackendUser otherUser()
{
    return BackendUser::fromJson(
        Json{{"id", otherUserId}, {"email", "grace@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}});
}

// The shared timer's wiring over a signed-in service: the real session write, the real loop service.
class FocusSessionAccountChangeTest : public SignedInGatewayTest
{
protected:
    FocusSessionAccountChangeTest()
    {
        signIn();
        // Answers the write by sending the posted row back with an id added.
        backend.on("POST", sessionsPath, [](const RecordedRequest &request) {
            Json row = request.json();
            row["id"] = "5e5e5e5e-0000-4000-8000-000000000001";
            return ScriptedReply::json(201, row);
        });
        timer.followSignedInUser(service);
    }

    qsizetype sessionRows() const { return backend.requestsTo("POST", sessionsPath).size(); }

    ScriptedAudioPlayerFactory players;
    FocusAudioService audio{players, [](const QString &name) { return std::optional(u"/loops/"_s + name + u".wav"_s); }};
    // Declared before the timer, whose callback appends to it.
    QStringList chimes;
    FocusTimerService timer{clock, FocusTimerService::sessionLoggerOver(service), &audio,
                            [this](const QString &name) { chimes.append(name); }};
};

TEST_F(FocusSessionAccountChangeTest, ASessionRunningThroughASignOutEndsSilentAndTheNextAccountGetsNoRow)
{
    timer.setSelectedDurationMinutes(5);
    timer.start();
    clock.advance(100s);
    ASSERT_TRUE(audio.isPlaying());

    service.publishSignedOut();
    EXPECT_EQ(timer.state(), State::idle);
    // Back to the full 5 minutes: the 100 s already run, which had left 200, are dropped.
    EXPECT_EQ(timer.remainingSeconds(), 300);
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_EQ(audio.currentMode(), FocusMusicMode::off);
    EXPECT_EQ(chimes, QStringList{u"Tink"_s}); // no "Glass": nothing completed

    service.publishSignedIn(otherUser());
    // An hour is far more than the 200 s that were left, so a countdown still alive would finish
    // here and post its row under the new account.
    clock.advance(1h);
    QCoreApplication::processEvents();
    EXPECT_EQ(sessionRows(), 0);
    EXPECT_FALSE(audio.isPlaying());

    // The next account's own session is recorded, and for that account.
    timer.start();
    clock.advance(300s);
    // The write is asynchronous, so the row may arrive some time after the countdown has ended.
    ASSERT_TRUE(test::waitUntil([&] { return sessionRows() == 1; }, 10000));
    const RecordedRequest row = backend.requestsTo("POST", sessionsPath).first();
    EXPECT_EQ(QString::fromStdString(row.json()["user_id"].get<std::string>()).toLower(), QLatin1String(otherUserId));
    // The 5 minutes were chosen before the sign-out, so the selected length outlives the change of
    // account.
    EXPECT_EQ(row.json()["duration_minutes"], 5);
}

TEST_F(FocusSessionAccountChangeTest, AnotherAccountStopsTheSessionInEveryStateAndAnIdleLoopToo)
{
    const struct
    {
        const char *what;
        std::function<void()> arrange;
    } cases[] = {
        {"running", [&] { timer.start(); }},
        {"paused", [&] { timer.start(); clock.advance(5s); timer.pause(); }},
        {"idle with a loop chosen in the menu", [&] { audio.play(FocusMusicMode::deep); }},
    };
    // The cases share one fixture, so the user has to alternate: to the other account, back to the
    // first, then to the other again. Publishing the current user again would not be a change.
    bool signedInAsOther = false;
    for (const auto &c : cases) {
        // One minute, so that the 2 minutes advanced below would complete any session still
        // counting.
        timer.setSelectedDurationMinutes(1);
        chimes.clear();
        c.arrange();
        // Makes sure there is a loop to stop, or the checks below would prove nothing. The mode is
        // tested and not isPlaying(), because the paused case keeps its mode while silent.
        ASSERT_TRUE(audio.currentMode() != FocusMusicMode::off) << c.what;
        // Straight from one account to the other, with no sign-out between.
        signedInAsOther = !signedInAsOther;
        if (signedInAsOther)
            service.publishSignedIn(otherUser());
        else
            signIn();
        EXPECT_EQ(timer.state(), State::idle) << c.what;
        EXPECT_FALSE(audio.isPlaying()) << c.what;
        EXPECT_EQ(audio.currentMode(), FocusMusicMode::off) << c.what;
        EXPECT_FALSE(chimes.contains(u"Glass"_s)) << c.what;
        clock.advance(2min);
        QCoreApplication::processEvents();
        EXPECT_EQ(sessionRows(), 0) << c.what;
    }
}

TEST_F(FocusSessionAccountChangeTest, TheSameUserPublishedAgainLeavesTheSessionRunning)
{
    timer.start();
    clock.advance(10s);
    // A newly built object for the user who is already signed in, which must not count as a change
    // of account.
    service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
    EXPECT_EQ(timer.state(), State::running);
    EXPECT_TRUE(audio.isPlaying());
    // The default 25 minutes are 1500 s, less the 10 s that have run.
    EXPECT_EQ(timer.remainingSeconds(), 1490);
}

} // namespace
} // namespace quorvel::test
