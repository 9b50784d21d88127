/*
 * These tests cover a gate that holds back an action until the user has acknowledged the recording
 * notice. Once the acknowledgement is in the preferences, an action runs at once. Otherwise the
 * gate keeps it pending and either calls an installed presenter with acknowledge and cancel
 * callbacks, or raises isPresenting for the interface to show the question. Acknowledging stores
 * the flag and runs the pending action, cancelling drops it, and reset clears both.
 */
#include "capture/RecordingConsentGate.h"
#include "preferences/InMemoryPreferences.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

class RecordingConsentGateTest : public ::testing::Test
{
protected:
    // Declared before the gate, which is built on it and must be destroyed first.
    InMemoryPreferences preferences;
    RecordingConsentGate gate{preferences};
    int first = 0;
    int second = 0;
};

} // namespace

TEST_F(RecordingConsentGateTest, AcknowledgedRunsAtOnceWithoutPrompt)
{
    preferences.setBool(RecordingConsentGate::acknowledgedKey, true);
    int presented = 0;
    gate.installPresenter([&](auto, auto) { ++presented; });
    gate.gate([&] { ++first; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(presented, 0);
    EXPECT_FALSE(gate.isPresenting());
}

TEST_F(RecordingConsentGateTest, WithoutPresenterTheFlagAsksAndTheLatestActionWins)
{
    QSignalSpy changes(&gate, &RecordingConsentGate::isPresentingChanged);
    gate.gate([&] { ++first; });
    EXPECT_TRUE(gate.isPresenting());
    // A second request while the question is open replaces the pending action; the two are not
    // queued.
    gate.gate([&] { ++second; });
    gate.acknowledge();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(gate.isPresenting());
    EXPECT_TRUE(gate.hasAcknowledged());
    EXPECT_EQ(preferences.boolValue(QStringLiteral("hasAcknowledgedRecordingConsent")), true);
    // At least one change for the flag going up and one for it coming down.
    EXPECT_GE(changes.count(), 2);
    gate.acknowledge();
    EXPECT_EQ(second, 1) << "an action runs once";
}

TEST_F(RecordingConsentGateTest, CancelDropsTheActionAndAsksAgain)
{
    gate.gate([&] { ++first; });
    gate.cancel();
    EXPECT_FALSE(gate.isPresenting());
    // Cancelling stores nothing, so the next request has to ask again.
    EXPECT_FALSE(gate.hasAcknowledged());
    gate.gate([&] { ++second; });
    EXPECT_TRUE(gate.isPresenting());
    gate.acknowledge();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(RecordingConsentGateTest, AcknowledgeWithNothingPendingAndReset)
{
    // Even with no action waiting, this stores the acknowledgement, which is why the next action
    // runs straight away.
    gate.acknowledge();
    gate.gate([&] { ++first; });
    EXPECT_EQ(first, 1);
    gate.reset();
    EXPECT_FALSE(preferences.contains(RecordingConsentGate::acknowledgedKey));
    gate.gate([&] { ++second; });
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(gate.isPresenting());
    // Here a question is open, and reset closes it and drops its action as well.
    gate.reset();
    EXPECT_FALSE(gate.isPresenting());
    EXPECT_FALSE(gate.hasPendingAction());
}

TEST_F(RecordingConsentGateTest, PresenterAnswersSynchronouslyAndFlagStaysDown)
{
    QList<bool> flagDuringPresent;
    gate.installPresenter([&](RecordingConsentGate::Action acknowledge, RecordingConsentGate::Action) {
        // Sampled while the presenter runs, because after gate() returns the flag would be down in
        // either case.
        flagDuringPresent.append(gate.isPresenting());
        acknowledge();
    });
    EXPECT_TRUE(gate.hasPresenter());
    gate.gate([&] { ++first; });
    EXPECT_EQ(first, 1) << "a modal presenter runs the action before gate() returns";
    EXPECT_EQ(flagDuringPresent, QList<bool>{false});
    EXPECT_FALSE(gate.isPresenting());
}

TEST_F(RecordingConsentGateTest, PresenterCancelAndCallbacksAfterTheGateIsGone)
{
    // Kept outside the gate so that they can still be called after it is deleted.
    RecordingConsentGate::Action keptAcknowledge;
    RecordingConsentGate::Action keptCancel;
    auto *local = new RecordingConsentGate(preferences);
    local->installPresenter([&](RecordingConsentGate::Action acknowledge, RecordingConsentGate::Action cancel) {
        keptAcknowledge = std::move(acknowledge);
        keptCancel = std::move(cancel);
    });
    local->gate([&] { ++first; });
    keptCancel();
    EXPECT_FALSE(local->hasPendingAction());
    // The presenter is called again and replaces both kept callbacks, so the acknowledge used
    // below belongs to this second request.
    local->gate([&] { ++first; });
    delete local;
    // The gate no longer exists: the callback must neither run the action nor write the
    // acknowledgement to the preferences, which do outlive the gate.
    keptAcknowledge();
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(preferences.contains(RecordingConsentGate::acknowledgedKey));
}

TEST(RecordingConsentCopyTest, Texts)
{
    EXPECT_EQ(RecordingConsentCopy::title, QStringLiteral("Everyone in the room gets recorded"));
    const QStringList paragraphs = RecordingConsentCopy::body.split(QStringLiteral("\n\n"));
    // Stops the test here if the blank line between the paragraphs is lost, since both are indexed
    // below.
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_TRUE(paragraphs[0].startsWith(QStringLiteral("Tuvo captures the whole conversation — every voice")));
    EXPECT_TRUE(paragraphs[1].endsWith(QStringLiteral("assume the strictest rule applies.")));
    EXPECT_EQ(RecordingConsentCopy::acknowledgeButton, QStringLiteral("I understand"));
    EXPECT_EQ(RecordingConsentCopy::cancelButton, QStringLiteral("Not now"));
    EXPECT_EQ(RecordingConsentCopy::inlineReminder, QStringLiteral("Everyone on the call will be recorded — make sure they know."));
}
