#pragma once

// What the walk looks at whenever the app rests (no input for a while): how many frames each shown window draws
// and how much of a core the whole process uses over a second. At rest a window draws a few frames a second at
// most (a spinner's steps, a caret) and the app next to nothing; more is a loop that runs where nothing changes.
// A window that shows live input or output (an item the app marks with `LiveDisplay`, live now) may draw up to
// the ceiling that marker says, and the app may use more of a core while one shows (a recording encodes).
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>

class QQuickItem;
class QQuickWindow;

namespace walk {

class WalkFrameCauses;

class WalkRest final : public QObject
{
public:
    WalkRest(int framesCeiling, double processorCeilingPercent, double liveProcessorCeilingPercent);

    // Whether an animation that ends by itself (a few bounces of an arrow, a fade) still runs in one of them: the app
    // has not settled yet.
    static bool settling(const QList<QQuickWindow *> &windows);
    // Whether one of them shows live input or output now (a capture's level, how far read aloud has read).
    static bool showsLiveInput(const QList<QQuickWindow *> &windows);
    // The most frames a second the live displays a window shows now may draw, and 0 while it shows none.
    static int liveFramesCeiling(QQuickWindow *window);

    // Starts counting over the windows shown now.
    void begin(const QList<QQuickWindow *> &windows);
    // Ends the count: the line for the report ("rest …"), and the faults, in words (empty when at rest).
    QString end(QStringList *faults);

private:
    struct Counted
    {
        QPointer<QQuickWindow> window;
        QString name;
        std::shared_ptr<std::atomic<int>> frames;
        QMetaObject::Connection connection;
        // Each item's look when the count began, by the item.
        QHash<const QQuickItem *, QString> looks;
        // What the window was sent and asked meanwhile, said with a fault.
        std::shared_ptr<WalkFrameCauses> causes;
        // What its live displays may draw, read when the count began.
        int liveCeiling = 0;
    };

    static double processorSeconds();
    static QString runningIn(QQuickWindow *window);
    // What runs in the app's other windows, shown or not.
    static QString runningElsewhere(QQuickWindow *window);
    // The items whose look changed since `before`: what a window that drew at rest changed.
    static QString changedIn(QQuickWindow *window, const QHash<const QQuickItem *, QString> &before);

    int m_framesCeiling;
    double m_processorCeiling;
    double m_liveProcessorCeiling;
    QList<Counted> m_counted;
    QElapsedTimer m_wall;
    double m_processorAtBegin = 0;
};

} // namespace walk
