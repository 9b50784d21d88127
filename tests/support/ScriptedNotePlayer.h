#pragma once

#include "Gate.h"
#include "ManualClock.h"

#include "audio/ScriptedAudioPlayer.h"
#include "notes/MacNotePlayer.h"

#include <QtCore/QList>

#include <memory>
#include <stdexcept>

namespace quorvel::test {

// The note player's resolver for tests: answers every path with an address at once, or holds each call
// until the test answers or fails it. Addresses carry the call's number ("?signed=2").
class FakeResolver
{
public:
    struct Call
    {
        QString path;
        Gate gate;
        bool fails = false;
    };

    MacNotePlayer::Resolver resolver()
    {
        return [this](QString path) { return resolve(std::move(path)); };
    }

    void answer(qsizetype index) { calls[index]->gate.release(); }
    void fail(qsizetype index)
    {
        calls[index]->fails = true;
        calls[index]->gate.release();
    }

    bool holds = false;
    bool failsAtOnce = false;
    QList<std::shared_ptr<Call>> calls;

private:
    QCoro::Task<QUrl> resolve(QString path)
    {
        auto call = std::make_shared<Call>();
        call->path = path;
        call->fails = failsAtOnce;
        calls.append(call);
        const int number = int(calls.size());
        if (holds)
            co_await call->gate;
        if (call->fails)
            throw std::runtime_error("no address");
        co_return QUrl(QStringLiteral("https://media.test/%1?signed=%2").arg(path).arg(number));
    }
};

// A note player over scripted platform players, the fake resolver, a manual clock and an account source
// the test emits.
struct ScriptedNotePlayer
{
    explicit ScriptedNotePlayer(bool mutePlayers = false)
    {
        MacNotePlayer::Collaborators collaborators;
        collaborators.resolveURL = resolver.resolver();
        collaborators.clock = &clock;
        collaborators.players = &players;
        collaborators.accountChanges = &accounts;
        collaborators.mutePlayers = mutePlayers;
        player = std::make_unique<MacNotePlayer>(collaborators);
    }

    ScriptedAudioPlayer *platform() const { return qobject_cast<ScriptedAudioPlayer *>(player->platformPlayer()); }

    ManualClock clock;
    ScriptedAudioPlayerFactory players;
    FakeResolver resolver;
    AccountChangeSource accounts;
    std::unique_ptr<MacNotePlayer> player;
};

} // namespace quorvel::test
