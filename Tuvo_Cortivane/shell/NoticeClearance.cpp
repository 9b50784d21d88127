/*
 * Finds a height for a notice by gathering the clickable rectangles of open popups and of one
 * extra surface, then testing candidate heights against them. Setters that change a value emit one
 * shared signal, which makes the object follow the area's window and place the notice again. While
 * active it also repeats the search on the window's frames, as popups give it no signal of their
 * own. Rectangles are gathered in scene coordinates and converted to the area's before any height
 * is compared.
 */
#include "NoticeClearance.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cmath>

namespace quorvel {

namespace {

// Heights tried from the top down when none of the preferred ones is clear.
constexpr qreal scanStep = 8;

// Accepts null, and matches by class name because the Qt Quick classes asked for are private and
// have no public header.
bool inherits(const QObject *object, const char *className)
{
    return object && object->inherits(className);
}

// A tap handler is an object child of its item, not a visual one, and does not show in the item's
// accepted mouse buttons, so children() is searched.
bool hasTapHandler(const QQuickItem *item)
{
    for (const QObject *child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    return false;
}

// A text takes the left button only to follow a link it holds.
bool isPlainText(const QQuickItem *item)
{
    return item->inherits("QQuickText") && !item->property("text").toString().contains(QLatin1String("href"));
}

// A button of any kind, a mouse area, a tap handler's item, a field or a link.
bool takesClicks(const QQuickItem *item)
{
    // An item refused here may still hold controls: the walk goes on into its children whatever
    // this answers.
    if (!item->isEnabled() || item->width() <= 0 || item->height() <= 0 || isPlainText(item))
        return false;
    const bool field = (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        && !item->property("readOnly").toBool();
    return item->inherits("QQuickAbstractButton") || (item->acceptedMouseButtons() & Qt::LeftButton) || hasTapHandler(item)
        || field;
}

// The controls under `item` that take a click and are drawn, each cut to what its clipping ancestors show.
void collectControls(const QQuickItem *item, const QQuickItem *skip, const QRectF &shownPart, QList<QRectF> &into)
{
    // A hidden or fully transparent item hides its whole subtree, so the walk stops here; skipping
    // the notice keeps it from blocking its own place.
    if (item == skip || !item->isVisible() || item->opacity() <= 0)
        return;
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QRectF shown = shownPart;
    // Only a clipping item narrows the part passed down, because children of other items may draw
    // outside their parent. A list showing 0 to 100 cuts a row at 90 to 130 down to 90 to 100.
    if (item->clip())
        shown = shown.intersected(inScene);
    if (shown.isEmpty())
        return;
    // The walk continues below a control, since a child may reach beyond it or take clicks itself.
    if (takesClicks(item)) {
        const QRectF part = inScene.intersected(shown);
        if (!part.isEmpty())
            into.append(part);
    }
    for (const QQuickItem *child : item->childItems())
        collectControls(child, skip, shown, into);
}

// The popup items of the sheets and dialogs shown in the window, in the overlay Qt Quick Controls keeps over
// its content.
QList<QQuickItem *> shownPopupItems(const QQuickWindow *window)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (!inherits(child, "QQuickOverlay"))
            continue;
        for (QQuickItem *popup : child->childItems())
            if (inherits(popup, "QQuickPopupItem") && popup->isVisible())
                found.append(popup);
    }
    return found;
}

// Counts the item itself as within, and answers false for a null item.
bool isWithin(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (at == ancestor)
            return true;
    return false;
}

} // namespace

NoticeClearance::NoticeClearance(QObject *parent)
    : QObject(parent)
{
    // Connected first in the object's life, so a change to any input leads to follow() and a new
    // placement without the setters calling it.
    connect(this, &NoticeClearance::inputsChanged, this, &NoticeClearance::follow);
}

NoticeClearance::~NoticeClearance() = default;

void NoticeClearance::setArea(QQuickItem *area)
{
    if (m_area == area)
        return;
    // Drops the old area's windowChanged; the frame connection belongs to the window and is
    // exchanged in follow().
    if (m_area)
        disconnect(m_area, nullptr, this, nullptr);
    m_area = area;
    if (m_area)
        connect(m_area, &QQuickItem::windowChanged, this, &NoticeClearance::follow);
    inputChanged();
}

void NoticeClearance::setNotice(QQuickItem *notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    inputChanged();
}

void NoticeClearance::setSurface(QQuickItem *surface)
{
    if (m_surface == surface)
        return;
    m_surface = surface;
    inputChanged();
}

void NoticeClearance::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    inputChanged();
}

void NoticeClearance::setNoticeX(qreal x)
{
    if (qFuzzyCompare(m_noticeX, x))
        return;
    m_noticeX = x;
    inputChanged();
}

void NoticeClearance::setNoticeWidth(qreal width)
{
    if (qFuzzyCompare(m_noticeWidth, width))
        return;
    m_noticeWidth = width;
    inputChanged();
}

void NoticeClearance::setNoticeHeight(qreal height)
{
    if (qFuzzyCompare(m_noticeHeight, height))
        return;
    m_noticeHeight = height;
    inputChanged();
}

void NoticeClearance::setMargin(qreal margin)
{
    if (qFuzzyCompare(m_margin, margin))
        return;
    m_margin = margin;
    inputChanged();
}

void NoticeClearance::setPreferred(const QList<qreal> &heights)
{
    if (m_preferred == heights)
        return;
    m_preferred = heights;
    inputChanged();
}

void NoticeClearance::setScans(bool scans)
{
    if (m_scans == scans)
        return;
    m_scans = scans;
    inputChanged();
}

void NoticeClearance::inputChanged()
{
    Q_EMIT inputsChanged();
}

void NoticeClearance::follow()
{
    // Inactive or without an area there is no window to follow, so the per-frame work stops.
    QQuickWindow *window = m_active && m_area ? m_area->window() : nullptr;
    if (window != m_window) {
        // The old window's frames are let go before the new connection replaces the handle; an
        // unchanged window keeps its one connection, so place() is not run twice a frame.
        disconnect(m_frames);
        m_window = window;
        // Sheets open, close and move without telling anyone here: each frame that draws is looked at.
        if (m_window)
            m_frames = connect(m_window, &QQuickWindow::afterAnimating, this, &NoticeClearance::place);
    }
    place();
}

QList<QRectF> NoticeClearance::controlsToKeepClear() const
{
    QList<QRectF> controls;
    const QQuickWindow *window = m_area ? m_area->window() : nullptr;
    if (!window)
        return controls;
    const QRectF whole(QPointF(0, 0), QSizeF(window->size()));
    QList<QRectF> inScene;
    for (const QQuickItem *popup : shownPopupItems(window)) {
        // A popup that holds the notice is left out whole, its other controls included.
        if (m_notice && isWithin(m_notice, popup))
            continue;
        // The popup's own item only stops clicks from passing; its content is what takes them.
        for (const QQuickItem *child : popup->childItems())
            collectControls(child, m_notice, whole, inScene);
    }
    if (m_surface)
        collectControls(m_surface, m_notice, whole, inScene);
    for (const QRectF &rect : std::as_const(inScene))
        controls.append(m_area->mapRectFromScene(rect));
    return controls;
}

void NoticeClearance::place()
{
    // The answer when nothing has to be avoided, and also the height kept, with clear false, when
    // every try fails.
    qreal y = m_preferred.isEmpty() ? m_margin : m_preferred.constFirst();
    bool clear = true;
    if (m_active && m_area && m_noticeHeight > 0) {
        const QList<QRectF> controls = controlsToKeepClear();
        const auto freeAt = [&](qreal top) {
            // Rectangles that only touch do not intersect: a notice from 12 to 52 is free above a
            // control starting at 52.
            const QRectF rect(m_noticeX, top, m_noticeWidth, m_noticeHeight);
            for (const QRectF &control : controls)
                if (control.intersects(rect))
                    return false;
            return true;
        };
        QList<qreal> tries = m_preferred;
        // The scan keeps the margin at both ends; preferred heights are tried as given. With an
        // area 100 high, a notice of 40 and a margin of 12, lowest is 48 and the scan adds 12, 20,
        // 28, 36 and 44.
        const qreal lowest = m_area->height() - m_noticeHeight - m_margin;
        for (qreal top = m_margin; m_scans && top <= lowest; top += scanStep)
            tries.append(top);
        clear = false;
        for (const qreal top : std::as_const(tries)) {
            if (freeAt(top)) {
                y = top;
                clear = true;
                break;
            }
        }
    }
    // Runs on each frame, so placed() is emitted only for a new result and bindings are not woken
    // needlessly.
    if (qFuzzyCompare(y, m_y) && clear == m_clear)
        return;
    m_y = y;
    m_clear = clear;
    Q_EMIT placed();
}

} // namespace quorvel
