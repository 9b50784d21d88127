#pragma once

// Why a window drew while the walk rested: over the count it tallies what the window was sent (exposes, update
// requests, resizes, moves, the pointer's enters and leaves), when the app's other windows were shown or hidden, the
// items a hover entered or left, the items whose look changed between one frame and the next, and the calls of
// update() made from outside Qt Quick (the app's own items and windows), each by its caller. A window that draws at
// rest while nothing it shows changes is told apart so: a restack or a shape sends exposes, a pointer on an edge
// flaps hovers, a C++ signal asks updates, a window of the app that comes and goes over it exposes it each time.
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QQuickItem;
class QQuickWindow;

namespace walk {

// The function holding `address`, demangled; in the executable (whose symbols are not exported) its file and offset.
QString callerName(void *address);

class WalkFrameCauses final : public QObject
{
public:
    explicit WalkFrameCauses(QQuickWindow *window);
    ~WalkFrameCauses() override;

    // What was counted, in words: "events Expose×3 …; hovers …; changed per frame …; update() by …".
    QString said() const;
    // Processor seconds spent here, on the user-interface thread, so the rest's own count leaves them out.
    double spentSeconds() const { return m_spent; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void frameComing();
    // The items' looks and the values of their own types' properties.
    static QHash<const QQuickItem *, QString> framesLooks(const QQuickWindow *window);

    QPointer<QQuickWindow> m_window;
    QHash<QString, int> m_events;
    QHash<QString, int> m_hovers;
    QHash<QString, int> m_changed;
    QHash<const QQuickItem *, QString> m_lastLooks;
    int m_frames = 0;
    // Milliseconds since the count began: of each frame, and of each resize, move and expose by kind.
    QElapsedTimer m_since;
    QList<qint64> m_frameTimes;
    QHash<QString, QList<qint64>> m_eventTimes;
    double m_spent = 0;
    QMetaObject::Connection m_animating;
    QList<QMetaObject::Connection> m_others;
};

// Each visible item's place, size, opacity, rotation, scale, z, colour and text, by the item.
QHash<const QQuickItem *, QString> itemLooks(const QQuickWindow *window);

// Every call of QQuickItem::update() and QQuickWindow::update() made from outside Qt Quick while a count runs,
// as "<caller> on <item>" → calls, for `window`'s items (the walk library takes both calls over as it is loaded).
QHash<QString, int> updateCallsTaken(const QQuickWindow *window);
// One such call, from `caller` (a return address), while a count runs; called by the taken-over functions.
void tookUpdate(const QQuickWindow *window, const QQuickItem *item, void *caller);
void countUpdateCalls(bool on);

} // namespace walk
