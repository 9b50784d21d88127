#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel::HandoffDemo {

// What the note page's hand-off brief tab drew in a hand-off demonstration: whether it shows an editor and
// the Send to row, the report under the brief, its heading.
struct Drawn
{
    bool editable = false;
    bool sendTo = false;
    std::optional<QString> report;
    QString heading;

    friend bool operator==(const Drawn &, const Drawn &) = default;
};

// The hand-off tab's last drawing, shared by the process; none until it has drawn once.
std::optional<Drawn> &lastDrawn();

} // namespace quorvel::HandoffDemo
