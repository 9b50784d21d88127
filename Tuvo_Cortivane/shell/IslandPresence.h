#pragma once

#include <QtCore/QObject>

#include <functional>

namespace quorvel {

// The capture island as the features below it see it: whether it is on screen, whether its face shows the
// recording, dictation and call states itself, and whether its panel may take the keyboard. The island fills
// it at start-up; before that there is no island (nothing visible, nothing hosted) and a keyboard request is
// only remembered.
class IslandPresence : public QObject
{
    Q_OBJECT

public:
    struct Island
    {
        std::function<bool()> isVisible;
        std::function<bool()> hostsCaptureStates;
        // Gives the island's panel the keyboard (true) or gives it back (false); notes it with noteKeyFocus.
        std::function<void(bool)> setKeyFocus;
    };

    static IslandPresence &shared();

    void setIsland(Island island);

    bool isVisible() const;
    bool hostsCaptureStates() const;

    // Lets the island's panel take the keyboard focus (true) or gives it back (false).
    void setKeyFocus(bool focus);
    // The last request, for the island's panel and its next show.
    bool keyFocus() const { return m_keyFocus; }
    // The island records a request it carried out itself.
    void noteKeyFocus(bool focus) { m_keyFocus = focus; }

Q_SIGNALS:
    // Whether the user sees the island changed; hostsCaptureStates may answer otherwise now.
    void displayChanged();

private:
    IslandPresence() = default;

    Island m_island;
    bool m_keyFocus = false;
};

} // namespace quorvel
