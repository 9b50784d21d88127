#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

#include <functional>

class QQuickItem;
class QQuickWindow;
class QWindow;

namespace quorvel {

// Whether an item's pixels are on the screen: the item is visible and not transparent, in a window that is shown,
// not minimised and exposed; some of it lies inside the window and inside every item that clips it (a list or a
// scroll view it was scrolled out of); and other programs' windows leave some of it uncovered (an item in a
// window behind a full-screen program counts as visible to Qt and is not). Says so at each change: it reads
// again at each frame its window prepares (scrolling, moving and resizing all draw one), at each change of the
// item's or window's visibility or exposure, and when the desktop's stacking changes.
class ItemOnScreenWatch final : public QObject
{
    Q_OBJECT

public:
    // What other programs' windows leave of `area` (window coordinates) of `window`: true while some of it shows.
    using Coverage = std::function<bool(QWindow *window, const QRect &area)>;

    explicit ItemOnScreenWatch(QObject *parent = nullptr);
    ~ItemOnScreenWatch() override;

    void setItem(QQuickItem *item);
    QQuickItem *item() const { return m_item; }
    bool isOnScreen() const { return m_onScreen; }
    // What the screen shows now, read again (also the stacking of the other programs' windows).
    bool readOnScreen() const;

    // The desktop's stacking, filled in once at start-up by whoever reads it (the shell's X11 watch); until then,
    // and away from X11, nothing counts as covered. `coverageChanged` is called at each change of the stacking.
    static void setCoverage(Coverage coverage);
    static void coverageChanged();

Q_SIGNALS:
    void onScreenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow();
    void update();
    bool read() const;

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_windowConnections;
    bool m_onScreen = false;
    // What the coverage last said of which area of the window.
    mutable bool m_coverageKnown = false;
    mutable bool m_coverageShows = true;
    mutable QRect m_coverageArea;
};

} // namespace quorvel
