#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace quorvel {

// Where a notice drawn over a window may stand without covering a control of another surface: a sheet or
// dialog open in the window, or `surface` (a whole-window screen such as the first run). Of the `preferred`
// heights, then (while it `scans`) of every height from the top down, it answers the first where the notice's
// rectangle takes none of those surfaces' clicks; `clear` is false when there is no such height, and the notice
// then stays under the surfaces until they are gone. Counts only while `active`, after each frame's
// animations. UI thread only.
class NoticeClearance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The item the notice is placed in: every height and x is in its coordinates.
    Q_PROPERTY(QQuickItem *area READ area WRITE setArea NOTIFY inputsChanged)
    // The notice's own items, which never count.
    Q_PROPERTY(QQuickItem *notice READ notice WRITE setNotice NOTIFY inputsChanged)
    Q_PROPERTY(QQuickItem *surface READ surface WRITE setSurface NOTIFY inputsChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY inputsChanged)
    Q_PROPERTY(qreal noticeX READ noticeX WRITE setNoticeX NOTIFY inputsChanged)
    Q_PROPERTY(qreal noticeWidth READ noticeWidth WRITE setNoticeWidth NOTIFY inputsChanged)
    Q_PROPERTY(qreal noticeHeight READ noticeHeight WRITE setNoticeHeight NOTIFY inputsChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY inputsChanged)
    Q_PROPERTY(QList<qreal> preferred READ preferred WRITE setPreferred NOTIFY inputsChanged)
    // Whether heights other than the preferred ones are tried (a notice kept in a slot of the layout tries none).
    Q_PROPERTY(bool scans READ scans WRITE setScans NOTIFY inputsChanged)
    Q_PROPERTY(qreal y READ y NOTIFY placed)
    Q_PROPERTY(bool clear READ clear NOTIFY placed)

public:
    explicit NoticeClearance(QObject *parent = nullptr);
    ~NoticeClearance() override;

    QQuickItem *area() const { return m_area; }
    void setArea(QQuickItem *area);
    QQuickItem *notice() const { return m_notice; }
    void setNotice(QQuickItem *notice);
    QQuickItem *surface() const { return m_surface; }
    void setSurface(QQuickItem *surface);
    bool active() const { return m_active; }
    void setActive(bool active);
    qreal noticeX() const { return m_noticeX; }
    void setNoticeX(qreal x);
    qreal noticeWidth() const { return m_noticeWidth; }
    void setNoticeWidth(qreal width);
    qreal noticeHeight() const { return m_noticeHeight; }
    void setNoticeHeight(qreal height);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);
    const QList<qreal> &preferred() const { return m_preferred; }
    void setPreferred(const QList<qreal> &heights);
    bool scans() const { return m_scans; }
    void setScans(bool scans);
    qreal y() const { return m_y; }
    bool clear() const { return m_clear; }

    // The rectangles, in the area's coordinates, of every control that takes a click on the other surfaces
    // shown now: the sheets and dialogs open in the area's window, and `surface`.
    QList<QRectF> controlsToKeepClear() const;
    // Places the notice now.
    Q_INVOKABLE void place();

Q_SIGNALS:
    void inputsChanged();
    void placed();

private:
    void follow();
    void inputChanged();

    QPointer<QQuickItem> m_area;
    QPointer<QQuickItem> m_notice;
    QPointer<QQuickItem> m_surface;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    bool m_active = false;
    qreal m_noticeX = 0;
    qreal m_noticeWidth = 0;
    qreal m_noticeHeight = 0;
    qreal m_margin = 12;
    QList<qreal> m_preferred;
    bool m_scans = true;
    qreal m_y = 0;
    bool m_clear = true;
};

} // namespace quorvel
