/*
 * Drives the panel state against a live call session and checks what reaches the scripted
 * conversation: mute requests around typing, and user messages when a draft is sent. The state is
 * handed the call on startTyping, stopTyping and send, so SetUp takes a session live before a test
 * touches it. Results are looked at only after turn(), which lets the session's pending work run.
 */
#include "TuvoCallSessionFixture.h"

#include "TuvoCallPanelState.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The panel state over a live call on the scripted conversation.
class TuvoCallPanelStateTest : public TuvoCallSessionTest
{
protected:
    void SetUp() override
    {
        call = makeSession();
        conversation = &goLive(*call);
    }

    std::unique_ptr<TuvoCallSession> call;
    ScriptedVoiceConversation *conversation = nullptr;
    TuvoCallPanelState state;
};

TEST_F(TuvoCallPanelStateTest, TypingMutesAnUnmutedCallAndGivesTheMicrophoneBack)
{
    state.startTyping(*call);
    turn();
    EXPECT_TRUE(state.isTyping());
    EXPECT_EQ(conversation->muteRequests(), QList<bool>{true});
    EXPECT_TRUE(call->isMuted());
    EXPECT_EQ(call->statusLine(state.isTyping()), u"Your mic is off while you type"_s);

    state.stopTyping(*call);
    turn();
    EXPECT_FALSE(state.isTyping());
    // The conversation records its mute requests in order, so this list still holds the true from
    // startTyping, followed by the false that gives the microphone back.
    EXPECT_EQ(conversation->muteRequests(), (QList<bool>{true, false}));
    EXPECT_FALSE(call->isMuted());
}

TEST_F(TuvoCallPanelStateTest, TypingInAMutedCallAsksNothingAndLeavesItMuted)
{
    conversation->setMutedFlag(true);
    turn();
    state.startTyping(*call);
    state.stopTyping(*call);
    turn();
    EXPECT_FALSE(state.isTyping());
    EXPECT_TRUE(conversation->muteRequests().isEmpty());
    EXPECT_TRUE(call->isMuted());
    // startTyping found the call muted, which is why stopTyping sends no unmute; the flag itself
    // outlives the typing.
    EXPECT_TRUE(state.mutedBeforeTyping());
}

TEST_F(TuvoCallPanelStateTest, SendingTheDraft)
{
    // Blank: nothing goes and nothing failed.
    state.setDraft(u"  \n\t "_s);
    state.send(*call);
    turn();
    EXPECT_TRUE(conversation->userMessages().isEmpty());
    EXPECT_FALSE(state.sendFailed());
    EXPECT_EQ(state.draft(), u"  \n\t "_s);

    // Trimmed on the way out; success empties the draft.
    state.setDraft(u"  Where is the beta?\n"_s);
    state.send(*call);
    turn();
    EXPECT_EQ(conversation->userMessages(), QStringList{u"Where is the beta?"_s});
    EXPECT_EQ(state.draft(), QString());
    EXPECT_FALSE(state.sendFailed());

    // A failed send keeps the draft for another try.
    conversation->setSendsFail(true);
    state.setDraft(u"Add a task"_s);
    state.send(*call);
    turn();
    EXPECT_TRUE(state.sendFailed());
    EXPECT_EQ(state.draft(), u"Add a task"_s);
}

TEST_F(TuvoCallPanelStateTest, ResetReturnsEveryField)
{
    // Sends must fail before send() runs, since a successful one would empty the draft and leave
    // sendFailed false, with less for reset to clear.
    conversation->setSendsFail(true);
    state.startTyping(*call);
    state.setShowsChats(true);
    state.setDraft(u"Hello"_s);
    state.send(*call);
    turn();
    ASSERT_TRUE(state.sendFailed());

    state.reset();
    EXPECT_FALSE(state.isTyping());
    EXPECT_FALSE(state.showsChats());
    EXPECT_EQ(state.draft(), QString());
    EXPECT_FALSE(state.sendFailed());
    EXPECT_FALSE(state.mutedBeforeTyping());
}

} // namespace
} // namespace quorvel::test
