/*
 * Works out where the capture island's panel sits and whether it is welded to a camera housing,
 * docked as a shelf or floating. The functions keep no state: callers hold the anchor, the docked
 * intent and the screens and pass them in each time. One housing test runs through the docking
 * rules, choosing the weld over the shelf and the screen's centre over the anchor's x. Anchors are
 * the panel's top centre, while a drag works with its top-left origin.
 */
#include "IslandGeometry.h"

#include <algorithm>
#include <cmath>

namespace quorvel::IslandGeometry {

namespace {
constexpr double dockWithin = 40;
constexpr double edgeClearance = 60;
} // namespace

QRectF panelFrame(QPointF topCenter)
{
    return {topCenter.x() - panelWidth / 2, topCenter.y(), panelWidth, panelHeight};
}

QPointF topCenterOf(const QRectF &frame)
{
    return {frame.center().x(), frame.top()};
}

std::optional<HousingSize> housingGeometry(const IslandScreen &screen, bool noHousing)
{
    if (noHousing || !screen.auxiliaryTopLeftWidth || !screen.auxiliaryTopRightWidth || screen.safeAreaTop <= 0)
        return std::nullopt;
    // The housing is what the two auxiliary areas leave of the screen's width: 1500 with 650 on
    // each side gives 200. Areas that meet or overlap leave nothing, which counts as no housing.
    const double width = screen.frame.width() - *screen.auxiliaryTopLeftWidth - *screen.auxiliaryTopRightWidth;
    if (width <= 0)
        return std::nullopt;
    return HousingSize{width, screen.safeAreaTop};
}

DockState dockStateFor(bool dockedIntent, const std::optional<IslandScreen> &screen,
                       std::optional<double> statusItemClearance, bool noHousing)
{
    // With no screen to measure, the docked intent alone still gives a shelf, so the island does
    // not turn floating.
    if (!screen)
        return {std::nullopt, dockedIntent};
    if (!dockedIntent)
        return {};
    const std::optional<HousingSize> housing = housingGeometry(*screen, noHousing);
    if (!housing)
        return {std::nullopt, true};
    return {WeldGeometry{housing->width, housing->height, screen->menuBarHeight(), statusItemClearance}, false};
}

bool isVisibleOnSomeScreen(const QRectF &frame, const QList<IslandScreen> &screens)
{
    const QRectF probe(frame.left() + frame.width() / 2 - 100, frame.top(), 200, 60);
    return std::any_of(screens.begin(), screens.end(), [&probe](const IslandScreen &screen) {
        const QRectF overlap = probe.intersected(screen.frame);
        // One screen must hold the whole share: a band split 100 / 100 between two neighbouring
        // screens fails on both.
        return overlap.width() >= 160 && overlap.height() >= 40;
    });
}

double snapDistance(const IslandScreen &screen)
{
    const double menuBar = screen.menuBarHeight();
    // The two branches meet at 24, as 24 + 16 is also 40. A panel of 30 gives 46, and the cap is
    // reached at 48.
    return menuBar <= 24 ? 40 : std::min(menuBar + 16, 64.0);
}

bool snapsToDock(double panelTop, const IslandScreen &screen)
{
    return std::abs(panelTop - screen.frame.top()) <= snapDistance(screen);
}

QPointF constrainedDragOrigin(QPointF proposedOrigin, QPointF pointer, const QList<IslandScreen> &screens,
                              const std::optional<IslandScreen> &fallback)
{
    std::optional<QRectF> area;
    for (const IslandScreen &screen : screens) {
        if (screen.frame.contains(pointer)) {
            area = screen.frame;
            break;
        }
    }
    if (!area && fallback)
        area = fallback->frame;
    if (!area)
        return proposedOrigin;
    QPointF top = proposedOrigin + QPointF(panelWidth / 2, 0);
    // Unlike std::clamp, this order is defined for crossed bounds: in an area narrower than 120
    // the right limit wins. With an area from 0 to 1920, an origin x of −300 means a top centre of
    // −40, which is held at 60 and returned as −200.
    top.setX(std::min(std::max(top.x(), area->left() + edgeClearance), area->right() - edgeClearance));
    top.setY(std::min(std::max(top.y(), area->top()), area->bottom() - edgeClearance));
    return top - QPointF(panelWidth / 2, 0);
}

double dockedTopCenterX(bool dockedIntent, QPointF anchor, const std::optional<IslandScreen> &screen, bool noHousing)
{
    if (dockedIntent && screen && housingGeometry(*screen, noHousing))
        return screen->frame.center().x();
    return anchor.x();
}

QPointF expectedTopCenter(bool dockedIntent, QPointF anchor, const std::optional<IslandScreen> &screen, bool noHousing)
{
    const double y = dockedIntent && screen ? screen->frame.top() : anchor.y();
    return {dockedTopCenterX(dockedIntent, anchor, screen, noHousing), y};
}

Placement dockedDefault(const IslandScreen &screen, bool noHousing)
{
    // A desktop panel at the side shifts the available centre: 70 taken on the left of 1920 gives
    // 995, not 960.
    const double x = housingGeometry(screen, noHousing) ? screen.frame.center().x() : screen.available.center().x();
    return {true, {x, screen.frame.top()}};
}

std::optional<Placement> positionPanel(bool reset, const std::optional<QPointF> &saved,
                                       const std::optional<IslandScreen> &screen, const QList<IslandScreen> &screens,
                                       bool noHousing)
{
    if (!screen)
        return std::nullopt;
    if (!reset && saved && isVisibleOnSomeScreen(panelFrame(*saved), screens)) {
        const double screenTop = screen->frame.top();
        // The distance is measured from `screen`, though any screen may have made the anchor
        // visible. Exactly 40 away stays floating; at 25 the anchor docks and its y is pulled to
        // the screen's top, while its x is kept unless there is a housing.
        Placement placement{std::abs(saved->y() - screenTop) < dockWithin, *saved};
        if (placement.dockedIntent) {
            placement.anchor.setY(screenTop);
            if (housingGeometry(*screen, noHousing))
                placement.anchor.setX(screen->frame.center().x());
        }
        return placement;
    }
    return dockedDefault(*screen, noHousing);
}

Placement debugFloating(const IslandScreen &screen)
{
    return {false, {screen.frame.center().x(), screen.available.top() + 220}};
}

} // namespace quorvel::IslandGeometry
