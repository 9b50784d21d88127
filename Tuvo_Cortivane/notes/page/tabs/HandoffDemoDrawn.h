#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel::HandoffDemo {

// What the note page's hand-off brief tab drew in a demonstration: whether it shows an editor and the
// Send to row, the agent's report under the brief and that report's byline.
struct Drawn
{
    bool editable = false;
    bool sendTo = false;
    std::optional<QString> report;
    std::optional<QString> heading;

    friend bool operator==(const Drawn &, const Drawn &) = default;
};

// The hand-off tab's last drawing, shared by the process; none until a tab has drawn once, and kept after
// its page is gone.
std::optional<Drawn> &lastDrawn();

} // namespace quorvel::HandoffDemo
