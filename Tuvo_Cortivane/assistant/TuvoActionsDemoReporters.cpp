/*
 * Records what the actions popover and pill currently show, in one process-wide record that the
 * free functions read and reset. Each reporter item reruns follow() when its state object signals
 * a change or when the item's scene or visibility changes; follow() writes the record while the
 * item is on screen and clears it once, on the way out. m_shown remembers the last result, so an
 * item that never appeared does not erase another's record. The pill's frame is also kept current
 * by moved().
 */
#include "TuvoActionsDemoReporters.h"

#include "MacActionsPillState.h"
#include "MacActionsPopoverState.h"

#include <QtQuick/QQuickWindow>

namespace quorvel::TuvoActionsDemo {

namespace {

// One instance serves all reporters, so the last writer wins. Nothing here locks, so reporters and
// readers must share a thread.
struct DemoReports
{
    std::optional<Drawn> drawn;
    std::optional<PillDrawn> pill;
    std::optional<QRectF> pillFrame;
    bool pillReset = false;
};

DemoReports &demoReports()
{
    static DemoReports shared;
    return shared;
}

bool reporterOnScreen(const QQuickItem *item)
{
    return item->window() && item->isVisible();
}

MacActionsPillState::Layout layoutNamed(const QString &name)
{
    if (name == u"compact")
        return MacActionsPillState::Layout::compact;
    if (name == u"count")
        return MacActionsPillState::Layout::count;
    // Any other name, the empty string included, counts as full.
    return MacActionsPillState::Layout::full;
}

} // namespace

const std::optional<Drawn> &lastDrawn()
{
    return demoReports().drawn;
}

const std::optional<PillDrawn> &lastPill()
{
    return demoReports().pill;
}

const std::optional<QRectF> &pillFrame()
{
    return demoReports().pillFrame;
}

void resetReports()
{
    demoReports().drawn.reset();
    demoReports().pill.reset();
    demoReports().pillFrame.reset();
    demoReports().pillReset = true;
}

bool pillRecordsReset()
{
    return demoReports().pillReset;
}

Reporter::Reporter(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void Reporter::setPopover(MacActionsPopoverState *popover)
{
    if (m_popover == popover)
        return;
    // The old state object is cut off first, or its changes would keep triggering follow().
    if (m_popover)
        m_popover->disconnect(this);
    m_popover = popover;
    if (popover)
        connect(popover, &MacActionsPopoverState::contentChanged, this, &Reporter::follow);
    Q_EMIT popoverChanged();
    follow();
}

Drawn Reporter::drawn() const
{
    if (!m_popover)
        return {};
    const QString error = m_popover->errorText();
    // An empty error text means no error and is recorded as nullopt.
    return Drawn{m_popover->content(), m_popover->changedCount(),
                 error.isEmpty() ? std::nullopt : std::optional<QString>(error)};
}

void Reporter::appearAction(const Drawn &drawn)
{
    demoReports().drawn = drawn;
}

void Reporter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        follow();
}

void Reporter::follow()
{
    const bool shown = reporterOnScreen(this) && m_popover;
    if (shown) {
        const Drawn now = drawn();
        // Written on appearing or when the record differs, which includes a record emptied by
        // resetReports() while the popover stayed up.
        if (!m_shown || demoReports().drawn != now)
            appearAction(now);
    } else if (m_shown) {
        demoReports().drawn.reset();
    }
    m_shown = shown;
}

PillReporter::PillReporter(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void PillReporter::setPillState(MacActionsPillState *pill)
{
    if (m_pill == pill)
        return;
    if (m_pill)
        m_pill->disconnect(this);
    m_pill = pill;
    if (pill) {
        connect(pill, &MacActionsPillState::summaryChanged, this, &PillReporter::follow);
        connect(pill, &MacActionsPillState::hiddenChanged, this, &PillReporter::follow);
    }
    Q_EMIT pillStateChanged();
    follow();
}

void PillReporter::setLayout(const QString &layout)
{
    if (m_layout == layout)
        return;
    m_layout = layout;
    Q_EMIT pillStateChanged();
    follow();
}

PillDrawn PillReporter::drawn() const
{
    if (!m_pill)
        return {};
    return PillDrawn{m_pill->lineFor(layoutNamed(m_layout)), m_pill->showsDot(), m_pill->accessibilityLabel(),
                     m_pill->countsAsHidden()};
}

QRectF PillReporter::frame() const
{
    if (!window())
        return {};
    // Scene coordinates plus the window's position: an unscaled item at (20, 30) in a window at
    // (100, 200) starts at (120, 230).
    return mapRectToScene(QRectF(0, 0, width(), height())).translated(window()->position());
}

void PillReporter::appearAction(const PillDrawn &drawn, const QRectF &frame)
{
    demoReports().pill = drawn;
    demoReports().pillFrame = frame;
    demoReports().pillReset = false;
}

void PillReporter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    moved();
}

void PillReporter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // geometryChange covers only this item's place within its parent. Moves of an ancestor need
    // the watch, which is set again whenever the scene or parent changes.
    if (change == ItemSceneChange || change == ItemParentHasChanged)
        m_moves.watch(this);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        follow();
}

void PillReporter::follow()
{
    const bool shown = reporterOnScreen(this) && m_pill;
    // Appearing stores the pill and its frame together; later state changes rewrite only the pill,
    // as moved() handles the frame.
    if (shown && !m_shown) {
        appearAction(drawn(), frame());
    } else if (shown) {
        if (const PillDrawn now = drawn(); demoReports().pill != now)
            demoReports().pill = now;
    } else if (m_shown) {
        demoReports().pill.reset();
        demoReports().pillFrame.reset();
    }
    m_shown = shown;
}

void PillReporter::moved()
{
    // Moves count only once follow() has seen the pill appear, so layout done before that records
    // no frame.
    if (m_shown && reporterOnScreen(this)) {
        if (const QRectF now = frame(); demoReports().pillFrame != now)
            demoReports().pillFrame = now;
    }
}

} // namespace quorvel::TuvoActionsDemo
