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
#include <utility>

class QQuickItem;
class QQuickWindow;

namespace walk {

class WalkFrameCauses;
class WalkWakes;

class WalkRest final : public QObject
{
public:
    // `wakesCeiling`: how many times a second one timer of the app's own clock may wake the user-interface thread;
    // `liveProcessorCeilingPercent`: the app's share of a core while a window shows live input.
    WalkRest(int framesCeiling, double processorCeilingPercent, double liveProcessorCeilingPercent, int wakesCeiling);
    ~WalkRest() override;

    // Whether an animation that ends by itself (a few bounces of an arrow, a fade) still runs in one of them: the app
    // has not settled yet.
    static bool settling(const QList<QQuickWindow *> &windows);
    // Whether one of them shows live input or output now (a capture's level, how far read aloud has read).
    static bool showsLiveInput(const QList<QQuickWindow *> &windows);
    // The most frames a second the live displays a window shows now may draw, and 0 while it shows none.
    static int liveFramesCeiling(QQuickWindow *window);

    // Starts counting over the windows shown now.
    void begin(const QList<QQuickWindow *> &windows);
    // Ends the count: the line for the report ("rest …"), and the faults, in words (empty when at rest). A window
    // that drew more than the ceiling on a first look is no fault yet: a change the app makes by itself a few
    // seconds after the last input (a dictation's error put away after its six seconds, a call's card closing)
    // draws its transition once and rests again. Then secondLookDue() says so and the faults wait for the second
    // look: once quietFor() holds (or the walk stops waiting), begin() and end() count again, and only a window that
    // still draws is a fault; one that rested is said in the line as a change that ended by itself.
    QString end(QStringList *faults);
    bool secondLookDue() const { return m_secondLookDue; }
    // Ends a count begun only to be thrown away (the walk's own first read of the windows draws a frame), judging
    // nothing.
    void discard()
    {
        QStringList ignored;
        end(&ignored);
        m_secondLookDue = false;
        m_firstLook.clear();
    }
    // Whether no window counted since begin() drew a frame over the last `ms` (and that long has passed).
    bool quietFor(int ms) const;

private:
    struct Counted
    {
        QPointer<QQuickWindow> window;
        QString name;
        std::shared_ptr<std::atomic<int>> frames;
        // When it last drew, in milliseconds since the count began.
        std::shared_ptr<std::atomic<qint64>> lastFrame;
        QMetaObject::Connection connection;
        // Each item's look when the count began, by the item.
        QHash<const QQuickItem *, QString> looks;
        // What the window was sent and asked meanwhile, said with a fault.
        std::shared_ptr<WalkFrameCauses> causes;
        // What its live displays may draw, read when the count began.
        int liveCeiling = 0;
    };

    static double processorSeconds();
    // Each thread's processor time in clock ticks by its id, with its name, from /proc/self/task.
    static QHash<qint64, std::pair<QString, qint64>> threadTicks();
    // The threads that used most of a core since `before`, over `seconds`: "<name> <percent> %", most first.
    static QString busiestThreads(const QHash<qint64, std::pair<QString, qint64>> &before, double seconds);
    static QString runningIn(QQuickWindow *window);
    // What runs in the app's other windows, shown or not.
    static QString runningElsewhere(QQuickWindow *window);
    // The items whose look changed since `before`: what a window that drew at rest changed.
    static QString changedIn(QQuickWindow *window, const QHash<const QQuickItem *, QString> &before);

    int m_framesCeiling;
    double m_processorCeiling;
    double m_liveProcessorCeiling;
    int m_wakesCeiling;
    std::unique_ptr<WalkWakes> m_wakes;
    QList<Counted> m_counted;
    std::shared_ptr<QElapsedTimer> m_wall = std::make_shared<QElapsedTimer>();
    double m_processorAtBegin = 0;
    QHash<qint64, std::pair<QString, qint64>> m_threadsAtBegin;
    bool m_secondLookDue = false;
    // The first look's faults, said once the second look tells what they were.
    QStringList m_firstLook;
};

} // namespace walk
