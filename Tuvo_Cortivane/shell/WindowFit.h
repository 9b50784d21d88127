#pragma once

#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace quorvel {

// Sizes a top-level window for the screen it opens on. It opens at its preferred size, less where the
// screen's work area (the screen less the desktop's panels) cannot hold that with the window manager's frame
// around it, and its minimum shrinks the same way: on a small screen the whole window, title bar included,
// stays inside the work area, also maximised. It is moved inside the area if it opened past its edge.
// Until the window is mapped its frame is unknown and taken as a typical title bar and border.
class WindowFit : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY changed)
    Q_PROPERTY(QSize preferredSize READ preferredSize WRITE setPreferredSize NOTIFY changed)
    Q_PROPERTY(QSize minimumSize READ minimumSize WRITE setMinimumSize NOTIFY changed)

public:
    explicit WindowFit(QObject *parent = nullptr);

    // What a frame is taken to add before the window manager says.
    static QMargins assumedFrame() { return {2, 30, 2, 2}; }
    // The room a window's content has inside `workArea` with `frame` around it.
    static QSize room(const QRect &workArea, const QMargins &frame);
    // `wanted`, no larger than `room` in either direction.
    static QSize fitted(const QSize &wanted, const QSize &room);
    // The top-left of a frame of `frameSize` at `frameTopLeft`, moved the least to lie inside `workArea`.
    static QPoint inside(const QPoint &frameTopLeft, const QSize &frameSize, const QRect &workArea);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    QSize preferredSize() const { return m_preferred; }
    void setPreferredSize(const QSize &size);
    QSize minimumSize() const { return m_minimum; }
    void setMinimumSize(const QSize &size);

    void classBegin() override {}
    void componentComplete() override;

    // Applies the rules to the window now: its minimum, its size when it is not yet shown or does not fit,
    // and its place once shown.
    Q_INVOKABLE void fit();

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMargins frame() const;

    QPointer<QWindow> m_window;
    QSize m_preferred;
    QSize m_minimum;
    bool m_complete = false;
    bool m_placed = false;
};

} // namespace quorvel
