#pragma once

// What the walk looks at whenever the app rests (no input for a while): how many frames each shown window draws
// and how much of a core the whole process uses over a second. At rest a window draws a few frames a second at
// most (a spinner's steps, a caret) and the app next to nothing; more is a loop that runs where nothing changes.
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
class WalkWakes;

class WalkRest final : public QObject
{
public:
    // `wakesCeiling`: how many times a second one timer of the app's own clock may wake the user-interface thread.
    WalkRest(int framesCeiling, double processorCeilingPercent, int wakesCeiling);
    ~WalkRest() override;

    // Whether an animation that ends by itself (a few bounces of an arrow, a fade) still runs in one of them: the app
    // has not settled yet.
    static bool settling(const QList<QQuickWindow *> &windows);
    // Whether one of them shows live input (a capture's wave bars), which is drawn as it comes, not at rest.
    static bool showsLiveInput(const QList<QQuickWindow *> &windows);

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
    };

    static double processorSeconds();
    static QString runningIn(QQuickWindow *window);
    // What runs in the app's other windows, shown or not.
    static QString runningElsewhere(QQuickWindow *window);
    // The items whose look changed since `before`: what a window that drew at rest changed.
    static QString changedIn(QQuickWindow *window, const QHash<const QQuickItem *, QString> &before);

    int m_framesCeiling;
    double m_processorCeiling;
    int m_wakesCeiling;
    std::unique_ptr<WalkWakes> m_wakes;
    QList<Counted> m_counted;
    std::shared_ptr<QElapsedTimer> m_wall = std::make_shared<QElapsedTimer>();
    double m_processorAtBegin = 0;
    bool m_secondLookDue = false;
    // The first look's faults, said once the second look tells what they were.
    QStringList m_firstLook;
};

} // namespace walk
