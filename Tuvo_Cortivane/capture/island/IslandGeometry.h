#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <optional>

namespace quorvel::IslandGeometry {

// The island's panel: a fixed 520 × 460 window whose top centre is the island's anchor. Coordinates are Qt's
// (y down); a panel with top centre (x, y) has the frame (x − 260, y, 520, 460).
inline constexpr double panelWidth = 520;
inline constexpr double panelHeight = 460;
QRectF panelFrame(QPointF topCenter);
QPointF topCenterOf(const QRectF &frame);

// A screen as the island sees it. A camera housing exists only where both auxiliary top areas and a positive
// top safe inset are known: no Linux screen reports them, so every Linux screen docks as a shelf, but the
// rules stay whole for screens that would.
struct IslandScreen
{
    QRectF frame;
    QRectF available;
    std::optional<double> auxiliaryTopLeftWidth;
    std::optional<double> auxiliaryTopRightWidth;
    double safeAreaTop = 0;

    // The band the desktop's top panel takes (0 when it has none).
    double menuBarHeight() const { return available.top() - frame.top(); }
    bool operator==(const IslandScreen &) const = default;
};

struct HousingSize
{
    double width = 0;
    double height = 0;
    bool operator==(const HousingSize &) const = default;
};
// `noHousing` is "--debug-no-housing".
std::optional<HousingSize> housingGeometry(const IslandScreen &screen, bool noHousing = false);

struct WeldGeometry
{
    double housingWidth = 0;
    double housingHeight = 0;
    double menuBarHeight = 0;
    std::optional<double> statusItemClearance;
    bool operator==(const WeldGeometry &) const = default;
};

// Welded, shelf or (neither) floating; never both.
struct DockState
{
    std::optional<WeldGeometry> weld;
    bool isMenuBarShelf = false;
    bool docked() const { return weld.has_value() || isMenuBarShelf; }
    bool operator==(const DockState &) const = default;
};

// What the island's dock state should be now. `statusItemClearance` is the free space right of the housing
// (none on Linux: tray icons sit in the desktop's own panel).
DockState dockStateFor(bool dockedIntent, const std::optional<IslandScreen> &screen,
                       std::optional<double> statusItemClearance = std::nullopt, bool noHousing = false);

// The island's top band (200 × 60 at the frame's top centre) overlaps some screen by at least 160 × 40.
bool isVisibleOnSomeScreen(const QRectF &frame, const QList<IslandScreen> &screens);

// How far below the screen's top a dropped island still docks: 40 for a top panel up to 24 high,
// else the panel's height + 16, at most 64.
double snapDistance(const IslandScreen &screen);
// Whether a panel whose top lies at `panelTop` docks when dropped.
bool snapsToDock(double panelTop, const IslandScreen &screen);

// Keeps a dragged island's top centre 60 from the left and right edges, 60 above the bottom and never above
// the top of the screen under the pointer (else `fallback`, the island's screen).
QPointF constrainedDragOrigin(QPointF proposedOrigin, QPointF pointer, const QList<IslandScreen> &screens,
                              const std::optional<IslandScreen> &fallback);

// Where a docked island centres: on the housing where the screen has one, else where its anchor says.
double dockedTopCenterX(bool dockedIntent, QPointF anchor, const std::optional<IslandScreen> &screen,
                        bool noHousing = false);
// The top centre the panel belongs at.
QPointF expectedTopCenter(bool dockedIntent, QPointF anchor, const std::optional<IslandScreen> &screen,
                          bool noHousing = false);

struct Placement
{
    bool dockedIntent = true;
    QPointF anchor;
    bool operator==(const Placement &) const = default;
};
// The docked default: the top of the screen, centred on its housing or else on its available area.
Placement dockedDefault(const IslandScreen &screen, bool noHousing = false);
// The first placement: the saved anchor when it was not just reset and its top band is on a screen (docked
// when within 40 of the screen's top), else the docked default. None without a screen.
std::optional<Placement> positionPanel(bool reset, const std::optional<QPointF> &saved,
                                       const std::optional<IslandScreen> &screen, const QList<IslandScreen> &screens,
                                       bool noHousing = false);
// "--debug-island-floating": floating, centred, 220 below the top of the available area.
Placement debugFloating(const IslandScreen &screen);

} // namespace quorvel::IslandGeometry
