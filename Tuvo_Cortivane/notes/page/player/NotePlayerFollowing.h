#pragma once

#include "notes/MacNotePlayer.h"

#include <QtCore/QPointer>

#include <initializer_list>

namespace quorvel {

using NotePlayerSignal = void (MacNotePlayer::*)();

// Makes `receiver` follow `player` in place of the one it held: the old player's signals are dropped and
// each of `changes` of the new one calls `reaction`. False when it already followed that player.
template<typename Receiver>
bool followNotePlayer(QPointer<MacNotePlayer> &held, MacNotePlayer *player, Receiver *receiver,
                      std::initializer_list<NotePlayerSignal> changes, void (Receiver::*reaction)())
{
    if (held == player)
        return false;
    if (held)
        held->disconnect(receiver);
    held = player;
    if (player) {
        for (NotePlayerSignal change : changes)
            QObject::connect(player, change, receiver, reaction);
    }
    return true;
}

} // namespace quorvel
