/*
 * Turns pointer events over the island into an expanded or collapsed state, a lit control and an
 * open or closed bubble. Entering takes effect at once, while collapsing and the bubble's
 * hover-driven changes wait on one-shot timers from the setup's clock. A change of control or of
 * hover over the bubble leads to one decision step, which drops the pending bubble plans and makes
 * a new one from the current state. Timer callbacks check that state again before acting.
 */
#include "IslandHoverState.h"

#include "IslandPickState.h"
#include "support/Clock.h"

#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// A plan replaced from inside a timer's own callback: stopped now, released after the callback returned.
void drop(std::unique_ptr<ClockTimer> &timer, QObject *context)
{
    if (!timer)
        return;
    timer->stop();
    // `dismissBubble` can run inside the close timer's callback and drop that same timer, so
    // deleting it here would destroy a callback still running. The queued call owns the timer
    // instead, and the member is already null for the next plan.
    std::shared_ptr<ClockTimer> released(timer.release());
    QMetaObject::invokeMethod(context, [released] {}, Qt::QueuedConnection);
}

} // namespace

IslandHoverState::IslandHoverState(Setup setup, IslandPickState &pick, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_pick(pick)
{
}

IslandHoverState::~IslandHoverState() = default;

void IslandHoverState::setConditions(const Conditions &conditions)
{
    // Only a change from false to true closes the bubble, so repeated updates during one capture
    // do not cancel the pick again.
    const bool busyNow = conditions.isBusy && !m_conditions.isBusy;
    const bool callNow = conditions.showsCallInIsland && !m_conditions.showsCallInIsland;
    m_conditions = conditions;
    if (busyNow || callNow)
        dismissBubble();
}

void IslandHoverState::hoverChanged(bool inside)
{
    // Coming back within 300 ms ends the planned collapse while `m_isHovering` is still true, so
    // no signal is sent.
    drop(m_collapse, this);
    if (inside) {
        if (!m_isHovering) {
            m_isHovering = true;
            Q_EMIT isHoveringChanged(true);
            Q_EMIT changed();
        }
        return;
    }
    setHoveredControl(std::nullopt);
    updateBubble();
    if (!m_setup.clock)
        return;
    m_collapse = m_setup.clock->singleShot(collapseDelay, [this] {
        if (!m_isHovering)
            return;
        m_isHovering = false;
        Q_EMIT isHoveringChanged(false);
        Q_EMIT changed();
    });
}

void IslandHoverState::pointerMoved(std::optional<QPointF> location)
{
    const std::optional<IslandControl> control =
        location ? controlUnderPointer(*location + m_hoverZoneOrigin, false) : controlUnderPointer({}, true);
    // This return must come before `updateBubble`, which restarts the opening delay: otherwise
    // each small movement on the dictate control would push the 350 ms back.
    if (control == m_hoveredControl)
        return;
    setHoveredControl(control);
    updateBubble();
}

void IslandHoverState::bubbleHoverChanged(bool inside)
{
    m_bubbleHovering = inside;
    updateBubble();
}

std::optional<IslandControl> IslandHoverState::controlUnderPointer(QPointF surfacePoint, bool ended) const
{
    if (ended || !m_conditions.isExpanded || m_conditions.isBusy || m_conditions.showsCallInIsland
        || m_conditions.noteMode || !m_setup.controlFrames)
        return std::nullopt;
    std::optional<IslandControl> nearest;
    double best = std::numeric_limits<double>::infinity();
    const QMap<IslandControl, QRectF> frames = m_setup.controlFrames();
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        // Height plays no part: with centres at 20, 60 and 100, a pointer at x 45 picks 60 (15
        // away against 25). QMap iterates in key order, so a tie goes to the lower key.
        const double distance = std::abs(it.value().center().x() - surfacePoint.x());
        // On a tie the control met first keeps the place.
        if (distance < best) {
            best = distance;
            nearest = it.key();
        }
    }
    return nearest;
}

bool IslandHoverState::bubbleWanted() const
{
    return (m_hoveredControl == IslandControl::dictate || m_bubbleHovering) && !m_conditions.noteMode
        && !m_conditions.isBusy && !m_conditions.showsCallInIsland;
}

void IslandHoverState::updateBubble()
{
    drop(m_bubbleOpen, this);
    drop(m_bubbleClose, this);
    if (bubbleWanted()) {
        if (m_showBubble || !m_setup.clock)
            return;
        m_bubbleOpen = m_setup.clock->singleShot(bubbleOpenDelay, [this] {
            if (bubbleWanted())
                openBubble();
        });
        return;
    }
    // A running pick keeps the bubble open and no close is planned, so a delayed close needs
    // another call after the pick has ended.
    if (!m_showBubble || m_pick.isRunning() || !m_setup.clock)
        return;
    m_bubbleClose = m_setup.clock->singleShot(bubbleCloseDelay, [this] {
        if (bubbleWanted() || m_pick.isRunning())
            return;
        dismissBubble();
    });
}

void IslandHoverState::openBubble()
{
    // Taken once, before the bubble is announced, so listeners to its signals already read the new
    // target; it stays as it was when the bubble closes.
    m_bubbleTargetPid = m_setup.frontProcess ? m_setup.frontProcess() : std::nullopt;
    if (m_setup.refreshRecents)
        m_setup.refreshRecents();
    m_pick.setFeedback(std::nullopt);
    setShowBubble(true);
}

void IslandHoverState::openBubbleNow()
{
    drop(m_bubbleOpen, this);
    drop(m_bubbleClose, this);
    if (!m_showBubble)
        openBubble();
}

void IslandHoverState::dismissBubble()
{
    drop(m_bubbleOpen, this);
    drop(m_bubbleClose, this);
    m_pick.cancel();
    setShowBubble(false);
    m_pick.setFeedback(std::nullopt);
    // Forgetting the control makes the next pointer movement over dictate count as a change, which
    // can plan a new opening.
    setHoveredControl(std::nullopt);
    m_bubbleHovering = false;
}

double IslandHoverState::hoverZoneWidth() const
{
    const double housing = m_conditions.isWelded ? m_conditions.housingWidth : 0;
    // Floating, this gives 248, or 286 with focus active; welded to a housing of 200 it gives 448.
    // The zone grows to the tray or the drawn surface when either is wider.
    const double expanded = 124 + (m_conditions.focusActive ? 162 : 124) + housing;
    return std::max({expanded, m_conditions.trayWidth, m_conditions.drawnSize.width()});
}

double IslandHoverState::hoverZoneHeight() const
{
    const double expanded = m_conditions.isWelded ? m_conditions.housingHeight + 22 : 58;
    return std::max(expanded, m_conditions.drawnSize.height());
}

void IslandHoverState::setShowBubble(bool shown)
{
    if (shown == m_showBubble)
        return;
    // The member changes before the signals, so a listener reading `showBubble` gets the new
    // value.
    m_showBubble = shown;
    Q_EMIT showBubbleChanged(shown);
    Q_EMIT changed();
}

void IslandHoverState::setHoveredControl(std::optional<IslandControl> control)
{
    if (control == m_hoveredControl)
        return;
    m_hoveredControl = control;
    Q_EMIT hoveredControlChanged();
    Q_EMIT changed();
}

} // namespace quorvel
