/*
 * Turns board data, viewport sizes and pointer gestures into a layout, a camera and a hovered
 * entry, and signals what has to be redrawn. Fits and selections go through focus, which either
 * sets the camera at once or starts a spring flight stepped by a clock timer. Gestures stop a
 * flight and move the camera from the last committed scale and offset. All camera changes end in
 * setCamera, which also reports new items when the zoom level changes.
 */
#include "BoardCanvasState.h"

#include "support/Clock.h"

#include <QtCore/QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

// The response is the undamped period in seconds. A damping ratio below 1 lets the camera
// overshoot slightly before it comes to rest.
constexpr double boardFlightResponse = 0.45;
constexpr double boardFlightDamping = 0.85;
constexpr auto boardFlightTick = std::chrono::milliseconds(16);

double clampBoardScale(double s)
{
    return std::min(std::max(s, BoardCanvasState::minScale), BoardCanvasState::maxScale);
}

bool boardSizePositive(QSizeF size) { return size.width() > 0 && size.height() > 0; }

} // namespace

// Scale, offset x and offset y each follow a damped spring towards their target.
struct BoardCanvasState::Flight
{
    std::array<double, 3> value{};
    // Change per second. It survives a change of target, so a redirected flight keeps its
    // momentum.
    std::array<double, 3> velocity{};
    std::array<double, 3> target{};
    std::chrono::milliseconds last{};
};

BoardCanvasState::BoardCanvasState(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

// Defined here because the unique_ptr members need the complete Flight and ClockTimer types to
// delete them.
BoardCanvasState::~BoardCanvasState() = default;

// Joins project id, theme count, entry count and first entry id, for example "p1|3|12|e7". Boards
// with equal keys keep the current layout and camera.
QString BoardCanvasState::layoutKey(const ProjectBoard &board)
{
    return QStringList{board.project.id.value_or(QStringLiteral("unfiled")), QString::number(board.themes.size()),
                       QString::number(board.entries.size()),
                       board.entries.isEmpty() ? QString() : board.entries.first().id}
        .join(QLatin1Char('|'));
}

QHash<QString, BoardEntry> BoardCanvasState::entriesByID(const ProjectBoard &board)
{
    QHash<QString, BoardEntry> byID;
    for (const BoardEntry &entry : board.entries) {
        // QHash::insert would overwrite an earlier entry, so the check is what lets the first one
        // win.
        if (!byID.contains(entry.id))
            byID.insert(entry.id, entry);
    }
    return byID;
}

QSet<QString> BoardCanvasState::linkedEntryIDs(const ProjectBoard &board, const std::optional<QString> &hovered)
{
    QSet<QString> linked;
    if (!hovered)
        return linked;
    linked.insert(*hovered);
    // Links count in both directions, and the set absorbs partners that are linked more than once.
    for (const BoardLink &link : board.links) {
        if (link.sourceId == *hovered)
            linked.insert(link.targetId);
        if (link.targetId == *hovered)
            linked.insert(link.sourceId);
    }
    return linked;
}

BoardCanvasState::LinkStyle BoardCanvasState::linkStyle(const BoardLink &link, const std::optional<QString> &hovered)
{
    // A cosine of 0.92 gives a base of 0.24: opacity 0.132 without a hover, 0.768 when the link
    // touches the hovered entry. Links that don't touch it get a flat 0.04. Far lower cosines make
    // the base negative, which the clamp turns into 0.
    const double base = (link.cosine - 0.82) * 1.4 + 0.1;
    if (!hovered)
        return {std::clamp(base * 0.55, 0.0, 1.0), 1.2};
    if (*hovered == link.sourceId || *hovered == link.targetId)
        return {std::clamp(std::min(base * 3.2, 0.95), 0.0, 1.0), 2};
    return {0.04, 1.2};
}

QPointF BoardCanvasState::linkControlPoint(QPointF p, QPointF q)
{
    // From (0, 0) to (100, 0) the control point is (50, -12), and the curve itself bows half as
    // far, 6. Swapping the ends bows it to the other side.
    return {(p.x() + q.x()) / 2 + (q.y() - p.y()) * 0.12, (p.y() + q.y()) / 2 - (q.x() - p.x()) * 0.12};
}

void BoardCanvasState::setBoard(const ProjectBoard &board)
{
    // The keys must be compared before m_board is overwritten.
    const bool keyChanged = layoutKey(board) != layoutKey(m_board);
    m_board = board;
    if (!keyChanged)
        return;
    if (m_hoveredEntryID) {
        m_hoveredEntryID.reset();
        Q_EMIT hoverChanged();
        Q_EMIT itemsChanged();
    }
    // With no usable viewport yet, both calls return without effect and the board waits for
    // appeared to lay it out.
    rebuildLayout(m_cachedViewport);
    fitToViewport(m_cachedViewport, true);
}

void BoardCanvasState::appeared(QSizeF viewport)
{
    m_cachedViewport = viewport;
    rebuildLayout(viewport);
    if (!m_didInitialFit) {
        // Set before fitting, because didInitialFit is notified through cameraChanged and its
        // readers should already see true.
        m_didInitialFit = true;
        fitToViewport(viewport, false);
    }
}

void BoardCanvasState::viewportChanged(QSizeF viewport)
{
    m_cachedViewport = viewport;
    rebuildLayout(viewport);
    fitToViewport(viewport, true);
}

void BoardCanvasState::rebuildLayout(QSizeF viewport)
{
    // Guards the division below; an empty viewport keeps the previous layout.
    if (!boardSizePositive(viewport))
        return;
    m_layout = BoardLayout::make(m_board, viewport.width() / viewport.height());
    Q_EMIT layoutChanged();
    Q_EMIT itemsChanged();
}

void BoardCanvasState::fitToViewport(QSizeF viewport, bool animated)
{
    if (!boardSizePositive(m_layout.contentSize))
        return;
    focus(QRectF(QPointF(0, 0), m_layout.contentSize), viewport, animated);
}

void BoardCanvasState::focus(const QRectF &rect, std::optional<QSizeF> viewport, bool animated)
{
    const QSizeF v = viewport.value_or(m_cachedViewport);
    if (!boardSizePositive(v) || !(rect.width() > 0 && rect.height() > 0))
        return;
    // The tighter side decides the scale. A 2000 by 1000 rect at the origin in a 1048 by 648
    // viewport gives min(1000 / 2000, 600 / 1000) = 0.5, and centring it gives the offset (24,
    // 74).
    const double s = clampBoardScale(std::min((v.width() - 2 * fitMargin) / rect.width(),
                                              (v.height() - 2 * fitMargin) / rect.height()));
    const QPointF o((v.width() - rect.width() * s) / 2 - rect.left() * s,
                    (v.height() - rect.height() * s) / 2 - rect.top() * s);
    if (animated) {
        startFlight(s, o);
    } else {
        stopFlight();
        setCamera(s, o);
    }
    // The gesture baseline becomes the destination at once, even while the flight is still under
    // way.
    m_lastScale = s;
    m_lastOffset = o;
}

// The pointer refers into m_layout and is valid only until the next rebuild.
const BoardLayout::Region *BoardCanvasState::region(const QString &id) const
{
    for (const BoardLayout::Region &r : m_layout.regions) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

void BoardCanvasState::selectRegion(const QString &regionID)
{
    const BoardLayout::Region *r = region(regionID);
    if (!r)
        return;
    // Copied because the callback may set another board, which would replace the regions that r
    // points into.
    const BoardLayout::Region chosen = *r;
    if (onSelectRegion)
        onSelectRegion(chosen);
    focus(chosen.rect, std::nullopt, true);
}

void BoardCanvasState::longPressRegion(const QString &regionID)
{
    if (const BoardLayout::Region *r = region(regionID); r && onLongPressRegion)
        onLongPressRegion(BoardLayout::Region(*r));
}

void BoardCanvasState::selectEntry(const QString &entryID)
{
    // The callback gets an entry from this local map, so it stays valid even if the callback
    // replaces the board.
    const auto entries = entriesByID(m_board);
    if (const auto found = entries.constFind(entryID); found != entries.constEnd() && onSelectEntry)
        onSelectEntry(*found);
}

void BoardCanvasState::longPressEntry(const QString &entryID)
{
    const auto entries = entriesByID(m_board);
    if (const auto found = entries.constFind(entryID); found != entries.constEnd() && onLongPressEntry)
        onLongPressEntry(*found);
}

void BoardCanvasState::handleHover(std::optional<QPointF> point)
{
    std::optional<QString> hit;
    if (point && m_scale >= cardsThreshold)
        hit = m_layout.entryID(*point, m_scale, m_offset);
    // Pointer moves within the same card stop here, which avoids rebuilding the items on each
    // move.
    if (hit == m_hoveredEntryID)
        return;
    m_hoveredEntryID = hit;
    Q_EMIT hoverChanged();
    Q_EMIT itemsChanged();
}

void BoardCanvasState::pinchChanged(double magnification)
{
    stopFlight();
    // The magnification counts from the start of the pinch, so it multiplies the committed scale:
    // 2 times 1.5 gives 3, while 2 times 2.5 is held at 4.
    setCamera(clampBoardScale(m_lastScale * magnification), m_offset);
}

void BoardCanvasState::pinchEnded() { m_lastScale = m_scale; }

void BoardCanvasState::dragChanged(QPointF translation)
{
    stopFlight();
    setCamera(m_scale, m_lastOffset + translation);
}

void BoardCanvasState::dragEnded() { m_lastOffset = m_offset; }

void BoardCanvasState::setCamera(double scale, QPointF offset)
{
    if (scale == m_scale && offset == m_offset)
        return;
    // The level has to be read before the scale changes, or a crossing would go unnoticed.
    const BoardZoomLevel before = zoomLevel();
    m_scale = scale;
    m_offset = offset;
    Q_EMIT cameraChanged();
    if (zoomLevel() != before)
        Q_EMIT itemsChanged();
}

void BoardCanvasState::startFlight(double scale, QPointF offset)
{
    // A running flight keeps its value and velocity and only gets a new target, so the camera
    // doesn't jerk.
    if (!m_flight) {
        m_flight = std::make_unique<Flight>();
        m_flight->value = {m_scale, m_offset.x(), m_offset.y()};
    }
    m_flight->target = {scale, offset.x(), offset.y()};
    m_flight->last = m_clock.monotonic();
    if (!m_flightTimer || !m_flightTimer->isActive())
        m_flightTimer = m_clock.repeating(boardFlightTick, [this] { stepFlight(); });
}

// The timer is only stopped: this may run inside its own tick.
void BoardCanvasState::stopFlight()
{
    if (m_flightTimer)
        m_flightTimer->stop();
    m_flight.reset();
}

void BoardCanvasState::stepFlight()
{
    Flight &f = *m_flight;
    const auto now = m_clock.monotonic();
    double dt = std::chrono::duration<double>(now - f.last).count();
    f.last = now;
    const double omega = 2 * std::numbers::pi / boardFlightResponse;
    const double stiffness = omega * omega;
    const double damping = 2 * boardFlightDamping * omega;
    // Small fixed steps keep the integration stable whatever the tick.
    while (dt > 1e-9) {
        // A 16 ms tick is split into four 4 ms steps, and a late tick simply takes more. Velocity
        // is updated before position, which keeps the spring steadier than the reverse order.
        const double h = std::min(dt, 0.004);
        for (size_t i = 0; i < 3; ++i) {
            const double accel = -stiffness * (f.value[i] - f.target[i]) - damping * f.velocity[i];
            f.velocity[i] += accel * h;
            f.value[i] += f.velocity[i] * h;
        }
        dt -= h;
    }
    bool settled = true;
    for (size_t i = 0; i < 3; ++i) {
        const double tolerance = i == 0 ? 1e-4 : 0.05;
        // Speed is tested as well as distance, since an overshooting spring passes its target
        // while still moving.
        if (std::abs(f.value[i] - f.target[i]) > tolerance || std::abs(f.velocity[i]) > tolerance * 10)
            settled = false;
    }
    if (settled) {
        // Copied first because stopFlight destroys the flight that f refers to. The camera then
        // lands exactly on the target.
        const std::array<double, 3> target = f.target;
        stopFlight();
        setCamera(target[0], QPointF(target[1], target[2]));
        return;
    }
    setCamera(f.value[0], QPointF(f.value[1], f.value[2]));
}

} // namespace quorvel
