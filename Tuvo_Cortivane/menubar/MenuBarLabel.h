#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// What the tray icon shows, chosen in order: recording, then a running or paused focus timer, then the
// logo with the next meeting's label. The icon carries the state; the tooltip carries the texts.
struct MenuBarLabel
{
    enum class Icon { recording, focusRunning, focusPaused, logo };
    enum class FocusState { idle, running, paused, completed };

    struct Inputs
    {
        bool recording = false;
        FocusState focus = FocusState::idle;
        QString focusRemainingText;
        std::optional<QString> meetingLabel;
    };

    Icon icon = Icon::logo;
    QString tooltip;

    static MenuBarLabel from(const Inputs &inputs);
    friend bool operator==(const MenuBarLabel &, const MenuBarLabel &) = default;
};

} // namespace quorvel
