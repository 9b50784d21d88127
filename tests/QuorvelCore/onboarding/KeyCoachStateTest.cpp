/*
 * Checks the state each coach beat starts from, and the equality of beats, stages and states that
 * such comparisons rest on.
 */
#include "onboarding/KeyCoachState.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(KeyCoachStateTest, EveryBeatStartsWaitingWithKeyUpNoHintAndNoAttempts)
{
    for (const KeyCoachBeat &beat : {KeyCoachBeat::dictate(true), KeyCoachBeat::dictate(false), KeyCoachBeat::island(),
                                     KeyCoachBeat::quickNote(), KeyCoachBeat::meeting()}) {
        const KeyCoachState state(beat);
        EXPECT_EQ(state.beat, beat);
        EXPECT_EQ(state.stage, KeyCoachStage::waiting());
        // An equality that ignored the case would pass the check above but fail these two, and
        // reacting(0) shows that a zero payload is not mistaken for waiting.
        EXPECT_NE(state.stage, KeyCoachStage::pressed());
        EXPECT_NE(state.stage, KeyCoachStage::reacting(0));
        EXPECT_FALSE(state.keyIsDown);
        EXPECT_FALSE(state.hint);
        EXPECT_EQ(state.attempts, 0);
    }
}

TEST(KeyCoachStateTest, BeatsAndStagesCompareByCaseAndPayload)
{
    EXPECT_NE(KeyCoachBeat::dictate(true), KeyCoachBeat::dictate(false));
    EXPECT_EQ(KeyCoachBeat::dictate(true), KeyCoachBeat::dictate(true));
    EXPECT_NE(KeyCoachBeat::island(), KeyCoachBeat::meeting());
    EXPECT_NE(KeyCoachStage::reacting(1), KeyCoachStage::reacting(2));
    EXPECT_EQ(KeyCoachStage::failed(QStringLiteral("x")), KeyCoachStage::failed(QStringLiteral("x")));
    EXPECT_NE(KeyCoachStage::failed(QStringLiteral("x")), KeyCoachStage::failed(QStringLiteral("y")));
    // The two states differ in nothing but the beat's flag, so comparing states has to look inside
    // the beat.
    EXPECT_NE(KeyCoachState(KeyCoachBeat::dictate(true)), KeyCoachState(KeyCoachBeat::dictate(false)));
}
