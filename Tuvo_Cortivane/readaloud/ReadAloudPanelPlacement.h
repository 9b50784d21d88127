#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <optional>

// Where the read-aloud panel's window goes, in Qt's screen coordinates (y down). The window is the card
// plus a transparent band on every side that holds its shadow.
namespace quorvel::ReadAloudPanelPlacement {

constexpr int band = 34;
constexpr int buttonGap = 2;
constexpr int bottomGap = 32;
constexpr int bottomGapOverIsland = 116;
constexpr int screenMargin = 8;

// Under the toolbar button (its rectangle), or centred near the bottom of the screen.
struct Placement
{
    std::optional<QRect> underButton;
};

// The card inside a window at `origin` of `size`.
QRect cardRect(QPoint origin, QSize size);

// First placement of a window of `size`: under the button (card 2 px below it, centred on it) or at the
// bottom of `available` (a screen's available area).
QPoint initialOrigin(const Placement &placement, QSize size, const QRect &available, bool islandVisible);
// A re-fit from the current frame: keeps the horizontal centre and the edge the window hangs from (the top
// under the button, the bottom otherwise).
QPoint refitOrigin(const Placement &placement, const QRect &frame, QSize size);
// Moves the origin so the card stays `screenMargin` inside `available`.
QPoint clampedOrigin(QPoint origin, QSize size, const QRect &available);
// The toolbar placement when the anchor is usable and lies on one of `screens`, else the bottom.
Placement choose(bool openedFromToolbar, const std::optional<QRect> &anchor, const QList<QRect> &screens);

} // namespace quorvel::ReadAloudPanelPlacement
