#include "ItemOnScreenWatch.h"

#include <QtCore/QEvent>
#include <QtCore/QSet>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel {

namespace {

// The one coverage of the process and the watches it is read for (all on the user-interface thread).
struct CoverageRegistry
{
    ItemOnScreenWatch::Coverage coverage;
    QSet<ItemOnScreenWatch *> watches;
};

CoverageRegistry &coverageRegistry()
{
    static CoverageRegistry registry;
    return registry;
}

// The share of the item's rectangle (scene coordinates) that its window and the items clipping it leave; empty
// when an ancestor is transparent.
QRectF shownPart(const QQuickItem *item, const QQuickWindow *window)
{
    QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    shown &= QRectF(QPointF(), QSizeF(window->size()));
    for (const QQuickItem *at = item; at && !shown.isEmpty(); at = at->parentItem()) {
        if (at->opacity() <= 0)
            return QRectF();
        if (at != item && at->clip())
            shown &= at->mapRectToScene(at->clipRect());
    }
    return shown;
}

} // namespace

ItemOnScreenWatch::ItemOnScreenWatch(QObject *parent)
    : QObject(parent)
{
    coverageRegistry().watches.insert(this);
}

ItemOnScreenWatch::~ItemOnScreenWatch()
{
    coverageRegistry().watches.remove(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

void ItemOnScreenWatch::setCoverage(Coverage coverage)
{
    coverageRegistry().coverage = std::move(coverage);
    coverageChanged();
}

void ItemOnScreenWatch::coverageChanged()
{
    // A watch told of its change may end another.
    QList<QPointer<ItemOnScreenWatch>> watches;
    for (ItemOnScreenWatch *watch : std::as_const(coverageRegistry().watches))
        watches.append(watch);
    for (const QPointer<ItemOnScreenWatch> &watch : std::as_const(watches))
        if (watch) {
            watch->m_coverageKnown = false;
            watch->update();
        }
}

void ItemOnScreenWatch::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    if (m_item)
        m_item->disconnect(this);
    m_item = item;
    if (item) {
        connect(item, &QQuickItem::visibleChanged, this, &ItemOnScreenWatch::update);
        connect(item, &QQuickItem::opacityChanged, this, &ItemOnScreenWatch::update);
        connect(item, &QQuickItem::windowChanged, this, &ItemOnScreenWatch::followWindow);
        connect(item, &QObject::destroyed, this, &ItemOnScreenWatch::followWindow);
    }
    followWindow();
}

void ItemOnScreenWatch::followWindow()
{
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    if (window != m_window) {
        for (const QMetaObject::Connection &connection : std::as_const(m_windowConnections))
            disconnect(connection);
        m_windowConnections.clear();
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        m_coverageKnown = false;
        if (window) {
            m_windowConnections = {
                connect(window, &QWindow::visibilityChanged, this, &ItemOnScreenWatch::update),
                connect(window, &QWindow::visibleChanged, this, &ItemOnScreenWatch::update),
                // What scrolls, moves or resizes the item draws a frame: read again as each is prepared.
                connect(window, &QQuickWindow::afterAnimating, this, &ItemOnScreenWatch::update),
            };
            // Qt signals no change of exposure; the window's own events say it.
            window->installEventFilter(this);
        }
    }
    update();
}

bool ItemOnScreenWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose)
        update();
    return QObject::eventFilter(watched, event);
}

bool ItemOnScreenWatch::readOnScreen() const
{
    m_coverageKnown = false;
    return read();
}

bool ItemOnScreenWatch::read() const
{
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    if (!window || !m_item->isVisible() || !window->isVisible() || !window->isExposed()
        || window->visibility() == QWindow::Minimized || window->visibility() == QWindow::Hidden)
        return false;
    const QRect shown = shownPart(m_item, window).toAlignedRect();
    if (shown.isEmpty())
        return false;
    const Coverage &coverage = coverageRegistry().coverage;
    if (!coverage)
        return true;
    // The stacking is asked of the X server: once per change of it, or of the area, not at every frame.
    if (!m_coverageKnown || shown != m_coverageArea) {
        m_coverageShows = coverage(window, shown);
        m_coverageArea = shown;
        m_coverageKnown = true;
    }
    return m_coverageShows;
}

void ItemOnScreenWatch::update()
{
    const bool onScreen = read();
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged();
}

} // namespace quorvel
