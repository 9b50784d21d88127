/*
 * Records what the actions popover and its pill currently show, so that demonstration steps can
 * read it without reaching into the items. Two invisible helper items follow their state objects,
 * visibility and window, and write into one process-wide record that the free functions expose.
 * Each item remembers whether it was shown at its last update, which separates a first appearance
 * from a change and lets it clear its report once on leaving the screen. The record has no lock,
 * so items and readers belong on the UI thread.
 */
#include "TuvoActionsDemoReporters.h"

#include "assistant/MacActionsPillState.h"
#include "assistant/MacActionsPopoverState.h"

#include <QtQuick/QQuickWindow>

namespace quorvel::TuvoActionsDemo {

namespace {

struct Reports
{
    std::optional<Drawn> drawn;
    std::optional<PillDrawn> pill;
    std::optional<QRectF> pillFrame;
    // True from resetReports until a pill next goes from not shown to shown; a change of content
    // in a pill already on screen leaves it set.
    bool pillReset = false;
};

Reports &reports()
{
    static Reports shared;
    return shared;
}

bool onScreen(const QQuickItem *item)
{
    return item->window() && item->isVisible();
}

// Any name other than the two tested, including an empty one, means the full layout.
MacActionsPillState::Layout layoutNamed(const QString &name)
{
    if (name == u"compact")
        return MacActionsPillState::Layout::compact;
    if (name == u"count")
        return MacActionsPillState::Layout::count;
    return MacActionsPillState::Layout::full;
}

} // namespace

const std::optional<Drawn> &lastDrawn()
{
    return reports().drawn;
}

const std::optional<PillDrawn> &lastPill()
{
    return reports().pill;
}

const std::optional<QRectF> &pillFrame()
{
    return reports().pillFrame;
}

void resetReports()
{
    reports().drawn.reset();
    reports().pill.reset();
    reports().pillFrame.reset();
    reports().pillReset = true;
}

bool pillRecordsReset()
{
    return reports().pillReset;
}

Reporter::Reporter(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void Reporter::setPopover(MacActionsPopoverState *popover)
{
    if (m_popover == popover)
        return;
    // Without this the former popover's content changes would keep calling follow.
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
    return Drawn{m_popover->content(), m_popover->changedCount(),
                 error.isEmpty() ? std::nullopt : std::optional<QString>(error)};
}

void Reporter::appearAction(const Drawn &drawn)
{
    reports().drawn = drawn;
}

void Reporter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        follow();
}

// Writes on first appearance or when the content differs from the record. After resetReports the
// record is empty and so differs, which means the next call fills it again even for a popover that
// never left the screen.
void Reporter::follow()
{
    const bool shown = onScreen(this) && m_popover;
    if (shown) {
        const Drawn now = drawn();
        if (!m_shown || reports().drawn != now)
            appearAction(now);
    } else if (m_shown) {
        // Reached only on the step from shown to not shown, so an item that was never on screen
        // does not wipe another's report.
        reports().drawn.reset();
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
    // Scene coordinates start at the window's content corner, so adding the window's position
    // gives screen coordinates: an item at (10, 20) in a window at (100, 50) is reported at (110,
    // 70).
    return mapRectToScene(QRectF(0, 0, width(), height())).translated(window()->position());
}

void PillReporter::appearAction(const PillDrawn &drawn, const QRectF &frame)
{
    reports().pill = drawn;
    reports().pillFrame = frame;
    reports().pillReset = false;
}

void PillReporter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    moved();
}

void PillReporter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemParentHasChanged)
        m_moves.watch(this);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        follow();
}

void PillReporter::follow()
{
    const bool shown = onScreen(this) && m_pill;
    if (shown && !m_shown) {
        appearAction(drawn(), frame());
    } else if (shown) {
        // Only the content is refreshed here; the frame of a pill that stays on screen is kept
        // current by moved.
        if (const PillDrawn now = drawn(); reports().pill != now)
            reports().pill = now;
    } else if (m_shown) {
        reports().pill.reset();
        reports().pillFrame.reset();
    }
    m_shown = shown;
}

void PillReporter::moved()
{
    // Requiring m_shown leaves the first frame to follow, which records it together with the
    // pill's content.
    if (m_shown && onScreen(this)) {
        if (const QRectF now = frame(); reports().pillFrame != now)
            reports().pillFrame = now;
    }
}

} // namespace quorvel::TuvoActionsDemo
