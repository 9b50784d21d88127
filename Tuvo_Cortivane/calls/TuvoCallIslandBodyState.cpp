/*
 * Fits the shared call card to the island by giving the base class two callbacks that claim and
 * release the island's keyboard. A claim or release updates both the coordinator's flag and the
 * island's key focus, and that flag decides whether a release has anything to do.
 */
#include "TuvoCallIslandBodyState.h"

#include "IslandPresence.h"
#include "TuvoCallCoordinator.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace quorvel {

TuvoCallIslandBodyState::TuvoCallIslandBodyState(Setup setup, QObject *parent)
    : TuvoCallCardState({.coordinator = setup.coordinator,
                         .clock = setup.clock,
                         .shortcuts = setup.shortcuts,
                         .focusWindow = [this] { claimIslandKeyboard(); },
                         .releaseWindowFocus = [this] { releaseIslandKeyboard(); }},
                        parent)
{
}

TuvoCallIslandBodyState::~TuvoCallIslandBodyState() = default;

bool TuvoCallIslandBodyState::hasBridge() const
{
    return coordinator().hasBridge();
}

void TuvoCallIslandBodyState::claimIslandKeyboard()
{
    coordinator().setIslandHoldsKeyboard(true);
    IslandPresence::shared().setKeyFocus(true);
    // The panel becomes key first; the field can take focus only after that.
    QPointer<TuvoCallIslandBodyState> self(this);
    // Typing may have ended by the time the timer fires, so it is checked again before the field
    // gets focus.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isTyping())
            self->setFieldFocused(true);
    });
}

void TuvoCallIslandBodyState::releaseIslandKeyboard()
{
    // Without this check a second release, such as the body's removal after typing ended, would
    // clear the key focus again.
    if (!coordinator().islandHoldsKeyboard())
        return;
    coordinator().setIslandHoldsKeyboard(false);
    IslandPresence::shared().setKeyFocus(false);
}

void TuvoCallIslandBodyState::minimize()
{
    coordinator().setCallCompact(true);
}

void TuvoCallIslandBodyState::bodyShown()
{
    if (isTyping())
        claimIslandKeyboard();
}

void TuvoCallIslandBodyState::bodyRemoved()
{
    // Only the keyboard is given back; typing mode is not touched here, which lets bodyShown claim
    // the keyboard again.
    releaseIslandKeyboard();
}

void TuvoCallIslandBodyState::leftLiveWhileTyping()
{
    leaveTyping();
}

} // namespace quorvel
