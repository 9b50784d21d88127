#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace quorvel {

// Whether one of this app's floating panels (the island, its hanging cards, a HUD: windows kept on top)
// covers a band of a window: the item's width, `extent` high from its top, on the screen. A notice placed
// there would be half hidden, so it goes elsewhere while this says so. Follows the shown, moved and hidden
// windows as they change. UI thread only.
class PanelCoverWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(qreal extent READ extent WRITE setExtent NOTIFY extentChanged)
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)

public:
    explicit PanelCoverWatch(QObject *parent = nullptr);
    ~PanelCoverWatch() override;

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    qreal extent() const { return m_extent; }
    void setExtent(qreal extent);
    bool covered() const { return m_covered; }

    // The band on the screen, in the item's window's screen coordinates; empty without a shown window.
    QRect band() const;

Q_SIGNALS:
    void itemChanged();
    void extentChanged();
    void coveredChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QPointer<QQuickItem> m_item;
    qreal m_extent = 0;
    bool m_covered = false;
};

} // namespace quorvel
