#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QQuickItem;
class QQuickWindow;

namespace quorvel {

// Whether an item's pixels are on the screen: the item is visible in a window that is shown, not minimised,
// exposed, and not wholly covered by another program's window (a full-screen one, say). An item in a window
// behind a full-screen program counts as visible to Qt and is not. Says so at each change.
class ItemOnScreenWatch final : public QObject
{
    Q_OBJECT

public:
    explicit ItemOnScreenWatch(QObject *parent = nullptr);
    ~ItemOnScreenWatch() override;

    void setItem(QQuickItem *item);
    bool isOnScreen() const { return m_onScreen; }
    // What the screen shows now, read again (also the stacking of the other programs' windows).
    bool readOnScreen() const;

Q_SIGNALS:
    void onScreenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow();
    void update();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_windowConnections;
    bool m_onScreen = false;
};

} // namespace quorvel
