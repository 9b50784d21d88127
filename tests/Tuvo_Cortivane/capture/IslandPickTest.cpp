// A recent dictation picked in the bubble, in virtual time over a fake insertion: each outcome's row text,
// the target brought forward only when our own window holds the focus and the paste held until the target
// has the keyboard (at most a second), nothing at all for a record without text, and a second pick that silences the first while its insertion ends.
#include "capture/island/IslandPickState.h"
#include "dictation/FallbackReasonTexts.h"

#include "Gate.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Reason = DictationFallbackReason;

class IslandPickTest : public ::testing::Test
{
protected:
    IslandPickTest()
        : pick(IslandPickState::Setup{
              .clock = &clock,
              .insert = [this](QString text, std::optional<qint32> pid) { return insert(text, pid); },
              .ownWindowHasFocus = [this] { return ownFocus; },
              .activate =
                  [this](qint32 pid) {
                      activations.append(pid);
                      return targetExists;
                  },
              .holdsKeyboard = [this](qint32 pid) { return keyboardWith == pid; },
              .finished = [this] { ++finishes; },
          })
    {
    }

    QCoro::Task<DictationInsertOutcome> insert(QString text, std::optional<qint32> pid)
    {
        insertedAt.append(clock.monotonic());
        inserted.append({text, pid});
        Gate gate;
        gates.append(gate);
        co_await gate;
        ++insertionsEnded;
        co_return outcome;
    }

    ManualClock clock;
    bool ownFocus = false;
    bool targetExists = true;
    std::optional<qint32> keyboardWith;
    DictationInsertOutcome outcome = DictationInsertOutcome::paste();
    QList<qint32> activations;
    QList<std::chrono::milliseconds> insertedAt;
    QList<QPair<QString, std::optional<qint32>>> inserted;
    QList<Gate> gates;
    int insertionsEnded = 0;
    int finishes = 0;
    IslandPickState pick;
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
};

TEST_F(IslandPickTest, EachOutcomeGivesItsRowText)
{
    const struct
    {
        DictationInsertOutcome outcome;
        QString text;
    } cases[] = {
        {DictationInsertOutcome::paste(), u"Inserted · copied"_s},
        {DictationInsertOutcome::copyOnly(Reason::byPreference), u"Copied · clipboard-only mode"_s},
        {DictationInsertOutcome::copyOnly(Reason::noAccessibility), u"Copied · auto-insert unavailable"_s},
        {DictationInsertOutcome::copyOnly(Reason::secureField), u"Copied · secure field"_s},
        {DictationInsertOutcome::copyOnly(Reason::appChanged), u"Copied · app changed"_s},
        {DictationInsertOutcome::copyOnly(Reason::selectionChanged), u"Copied · selection changed"_s},
        {DictationInsertOutcome::copyOnly(Reason::severalLines), u"Copied · several lines"_s},
        {DictationInsertOutcome::copyOnly(Reason::unknownTerminal), u"Copied · unknown terminal"_s},
    };
    for (const auto &c : cases) {
        outcome = c.outcome;
        pick.pick(first, u"words"_s, 77);
        gates.last().release();
        ASSERT_TRUE(pick.feedback());
        EXPECT_EQ(*pick.feedback(), (PickFeedback{first, c.text}));
        clock.advance(1100ms);
        EXPECT_FALSE(pick.isRunning());
    }
    EXPECT_EQ(finishes, int(std::size(cases)));
    // The HUD's headline and the row's label come from one table.
    EXPECT_EQ(FallbackReasonTexts::of(Reason::appChanged).headline, u"App changed — copied instead"_s);
}

TEST_F(IslandPickTest, TheTargetIsBroughtForwardOnlyWhenOurWindowHoldsTheFocus)
{
    // The target is still in front: no activation, no wait.
    pick.pick(first, u"one"_s, 77);
    EXPECT_TRUE(activations.isEmpty());
    ASSERT_EQ(insertedAt.size(), 1);
    EXPECT_EQ(insertedAt[0], 0ms);
    gates[0].release();
    clock.advance(2s);

    // No target recorded: nothing to activate, no wait, the insertion runs without a process.
    ownFocus = true;
    const auto start = clock.monotonic();
    pick.pick(first, u"two"_s, std::nullopt);
    EXPECT_TRUE(activations.isEmpty());
    ASSERT_EQ(insertedAt.size(), 2);
    EXPECT_EQ(insertedAt[1], start);
    EXPECT_EQ(inserted[1].second, std::nullopt);
    gates[1].release();
    clock.advance(2s);

    // Our window took the focus: the target first, then the paste once the window manager gave it the
    // keyboard, at the next look.
    const auto later = clock.monotonic();
    pick.pick(first, u"three"_s, 77);
    EXPECT_EQ(activations, QList<qint32>{77});
    clock.advance(600ms);
    EXPECT_EQ(insertedAt.size(), 2) << "no keys while our own window still has the keyboard";
    keyboardWith = 77;
    clock.advance(IslandPickState::focusLook);
    ASSERT_EQ(insertedAt.size(), 3);
    EXPECT_LE(insertedAt[2], later + 600ms + IslandPickState::focusLook);
    EXPECT_EQ(inserted[2], (QPair<QString, std::optional<qint32>>{u"three"_s, 77}));
    gates[2].release();
    clock.advance(2s);

    // A target that has the keyboard at once is not waited for.
    const auto third = clock.monotonic();
    pick.pick(first, u"four"_s, 77);
    ASSERT_EQ(insertedAt.size(), 4);
    EXPECT_EQ(insertedAt[3], third);
    gates[3].release();
    clock.advance(2s);

    // One that never gets it: the insertion runs at the ceiling and decides.
    keyboardWith = 12;
    const auto fourth = clock.monotonic();
    pick.pick(first, u"five"_s, 77);
    clock.advance(IslandPickState::activationCeiling - 1ms);
    EXPECT_EQ(insertedAt.size(), 4);
    clock.advance(IslandPickState::focusLook);
    ASSERT_EQ(insertedAt.size(), 5);
    EXPECT_GE(insertedAt[4], fourth + IslandPickState::activationCeiling);
    gates[4].release();
    clock.advance(2s);

    // A newer pick while the older one waits: the older never pastes.
    pick.pick(first, u"old"_s, 77);
    clock.advance(100ms);
    keyboardWith = 77;
    pick.pick(second, u"new"_s, 77);
    clock.advance(IslandPickState::activationCeiling);
    ASSERT_EQ(inserted.size(), 6);
    EXPECT_EQ(inserted[5].first, u"new"_s);
    gates[5].release();
    clock.advance(2s);

    // A target that has quit is not waited for; the insertion still decides.
    targetExists = false;
    keyboardWith.reset();
    pick.pick(first, u"six"_s, 78);
    EXPECT_EQ(insertedAt.size(), 7);
}

TEST_F(IslandPickTest, ARecordWithoutTextChangesNothing)
{
    pick.setFeedback(PickFeedback{second, u"earlier"_s});
    for (const std::optional<QString> &text : {std::optional<QString>(), std::optional<QString>(u""_s)}) {
        pick.pick(first, text, 77);
        EXPECT_FALSE(pick.isRunning());
        EXPECT_TRUE(inserted.isEmpty());
        EXPECT_EQ(pick.feedback(), (PickFeedback{second, u"earlier"_s}));
    }
}

TEST_F(IslandPickTest, ASecondPickSilencesTheFirstWhileItsInsertionEnds)
{
    pick.pick(first, u"first words"_s, 77);
    pick.pick(second, u"second words"_s, 77);
    ASSERT_EQ(gates.size(), 2);
    gates[0].release();
    EXPECT_EQ(insertionsEnded, 1);
    EXPECT_EQ(pick.feedback(), std::nullopt);

    gates[1].release();
    EXPECT_EQ(pick.feedback(), (PickFeedback{second, u"Inserted · copied"_s}));
    clock.advance(1099ms);
    EXPECT_EQ(finishes, 0);
    clock.advance(1ms);
    EXPECT_EQ(finishes, 1);

    // During the first's feedback a new pick clears it at once; the first never finishes.
    pick.pick(first, u"a"_s, 77);
    gates[2].release();
    clock.advance(500ms);
    ASSERT_TRUE(pick.feedback());
    pick.pick(second, u"b"_s, 77);
    EXPECT_EQ(pick.feedback(), std::nullopt);
    clock.advance(2s);
    EXPECT_EQ(finishes, 1);
    gates[3].release();
    clock.advance(1100ms);
    EXPECT_EQ(finishes, 2);
}

} // namespace
} // namespace quorvel::test
