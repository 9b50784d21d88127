/*
 * Builds a call session on scripted services and steps it through a call by hand. The session gets
 * pointers and lambdas that reach back into the fixture, so it must not outlive it. A voice or
 * intro request leaves a Settlement behind, and the call stays suspended there until the test
 * settles it. goLive runs the usual order: start, answer, then the active state.
 */
#pragma once

#include "TuvoCallSession.h"

#include "ManualClock.h"
#include "TaskRunner.h"
#include "assistant/TuvoCallIntroContext.h"
#include "claudecode/ClaudeCodeVoiceSession.h"
#include "preferences/InMemoryPreferences.h"
#include "support/AsyncSettle.h"
#include "support/FireAndForget.h"
#include "voiceagent/ScriptedVoiceAgentClient.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel::test {

// A call session over the scripted voice-agent client, in virtual time; the voice-session request and the
// first-call lookup answer when the test says so.
class TuvoCallSessionTest : public ::testing::Test
{
protected:
    static inline const QUuid userId{QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000AB")};

    static ClaudeCodeVoiceSession voice(std::optional<QString> board = std::nullopt, std::optional<QString> mode = std::nullopt,
                                        std::optional<bool> hasBridge = std::nullopt)
    {
        // The aggregate takes hasBridge before mode, while the parameters above put mode first.
        return {QStringLiteral("conv-token"), QStringLiteral("voice-token"), QStringLiteral("agent"), board, hasBridge, mode};
    }

    TuvoCallSessionServices services()
    {
        TuvoCallSessionServices s;
        s.client = &client;
        s.startVoiceSession = [this] {
            ++voiceRequests;
            // A new Settlement for each request replaces the last one, so a test answers the
            // latest request only.
            voicePending = std::make_shared<Settlement<ClaudeCodeVoiceSession>>();
            return Settlement<ClaudeCodeVoiceSession>::result(voicePending);
        };
        // Reads the member when called, so a test can change or reset the user before it starts a
        // call.
        s.currentUserId = [this] { return user; };
        s.preferences = &preferences;
        s.clock = &clock;
        s.markCallUsed = [this] { ++callsMarked; };
        s.introContext = [this] {
            introPending = std::make_shared<Settlement<TuvoCallIntroContext>>();
            return Settlement<TuvoCallIntroContext>::result(introPending);
        };
        return s;
    }

    std::unique_ptr<TuvoCallSession> makeSession() { return std::make_unique<TuvoCallSession>(services()); }

    static void turn()
    {
        // Handling one event can post another, for instance when a resumed coroutine reaches its
        // next step, so a single pass may stop halfway through a chain.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void begin(TuvoCallSession &call)
    {
        fireAndForget(call.start(), QStringLiteral("test"));
        turn();
    }

    void answerVoice(ClaudeCodeVoiceSession answer)
    {
        // ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(voicePending);
        voicePending->succeed(std::move(answer));
        turn();
    }

    void failVoice(std::exception_ptr error)
    {
        ASSERT_TRUE(voicePending);
        voicePending->fail(std::move(error));
        turn();
    }

    // Started, answered and active: a live call.
    ScriptedVoiceConversation &goLive(TuvoCallSession &call, ClaudeCodeVoiceSession answer = voice())
    {
        begin(call);
        answerVoice(std::move(answer));
        ScriptedVoiceConversation *conversation = client.latest();
        // EXPECT, since gtest's ASSERT macros compile only in functions that return void.
        EXPECT_NE(conversation, nullptr);
        conversation->setState(VoiceConversation::State::active);
        turn();
        return *conversation;
    }

    ManualClock clock;
    InMemoryPreferences preferences;
    ScriptedVoiceAgentClient client;
    std::optional<QUuid> user = userId;
    std::shared_ptr<Settlement<ClaudeCodeVoiceSession>> voicePending;
    std::shared_ptr<Settlement<TuvoCallIntroContext>> introPending;
    int voiceRequests = 0;
    int callsMarked = 0;
};

} // namespace quorvel::test
