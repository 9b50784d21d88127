#pragma once

#include "TuvoCallCardState.h"

namespace quorvel {

// The call card inside the capture island: the panel's card state on the same coordinator, panel state
// and board, with the island's keyboard (claimed while typing, given back when typing ends or the body
// goes) and the fold into the island's row.
class TuvoCallIslandBodyState : public TuvoCallCardState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the capture island")
    Q_PROPERTY(bool hasBridge READ hasBridge NOTIFY changed)

public:
    struct Setup
    {
        TuvoCallCoordinator *coordinator = nullptr;
        Clock *clock = nullptr;
        GlobalShortcutRegistry *shortcuts = nullptr;
    };

    explicit TuvoCallIslandBodyState(Setup setup, QObject *parent = nullptr);
    ~TuvoCallIslandBodyState() override;

    bool hasBridge() const;

    // Makes the island's panel key, then gives the message field focus one turn later.
    Q_INVOKABLE void claimIslandKeyboard();
    // Only when the island holds it.
    Q_INVOKABLE void releaseIslandKeyboard();
    // The minimize button: the island keeps only its one-line indicator.
    Q_INVOKABLE void minimize();
    // The body came on screen (typing claims the keyboard again) or left it (the keyboard goes back).
    Q_INVOKABLE void bodyShown();
    Q_INVOKABLE void bodyRemoved();

protected:
    // Typing ends as the Talk button ends it, unmute rule included.
    void leftLiveWhileTyping() override;
};

} // namespace quorvel
