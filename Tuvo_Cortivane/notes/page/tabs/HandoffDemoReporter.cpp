/*
 * Reads the tab's state and stores it in lastDrawn() when it differs from this reporter's previous
 * reading or on a first showing. A new tab, changed content and entering a window all lead to
 * publish(). That does nothing until both a tab and a window are present.
 */
#include "HandoffDemoReporter.h"

#include "MacHandoffTabState.h"

namespace quorvel::HandoffDemo {

Reporter::Reporter(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QObject *Reporter::tabObject() const
{
    return m_tab.data();
}

void Reporter::setTabObject(QObject *tab)
{
    auto *state = qobject_cast<MacHandoffTabState *>(tab);
    if (state == m_tab)
        return;
    if (m_tab)
        m_tab->disconnect(this);
    m_tab = state;
    if (m_tab)
        connect(m_tab, &MacHandoffTabState::contentChanged, this, [this] { publish(false); });
    Q_EMIT tabChanged();
    publish(!m_drawn);
}

Drawn Reporter::drawnOf(const MacHandoffTabState &tab)
{
    Drawn drawn;
    drawn.editable = tab.isOwner();
    drawn.sendTo = tab.isOwner();
    if (const std::optional<HandoffReport> report = tab.report()) {
        drawn.report = report->text;
        drawn.heading = tab.byline();
    }
    return drawn;
}

void Reporter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The window is null when the item leaves a scene. Entering one publishes even an unchanged
    // drawing, since another reporter may have overwritten lastDrawn() meanwhile.
    if (change == ItemSceneChange && value.window)
        publish(true);
}

void Reporter::publish(bool firstShowing)
{
    if (!m_tab || !window())
        return;
    const Drawn now = drawnOf(*m_tab);
    if (!firstShowing && m_drawn == now)
        return;
    m_drawn = now;
    lastDrawn() = now;
}

} // namespace quorvel::HandoffDemo
