#include "SceneAtRest.h"

#include "EventWait.h"

#include <QtCore/QSet>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickTest/quicktest.h>

namespace quorvel::test {
namespace {

constexpr int loading = 2;       // Image.Loading, Loader.Loading
constexpr int loopsForever = -2; // Animation.Infinite

bool changes(const QObject *object)
{
    if (object->inherits("QQuickImageBase") || object->inherits("QQuickLoader"))
        return object->property("status").toInt() == loading;
    if (!object->inherits("QQuickAbstractAnimation"))
        return false;
    // A Behavior's animation whose duration was set to 0 (motion reduced) mid-run reports running on, at its end.
    const QVariant duration = object->property("duration");
    const bool instant = duration.isValid() && duration.toInt() == 0;
    return object->property("running").toBool() && object->property("loops").toInt() != loopsForever && !instant;
}

// A view's delegates are children of its visual tree only.
void collect(const QObject *object, const std::function<bool(const QObject *)> &matches, QStringList &found,
             QSet<const QObject *> &seen)
{
    if (seen.contains(object))
        return;
    seen.insert(object);
    if (matches(object)) {
        const QObject *owner = object->parent();
        while (owner && owner->objectName().isEmpty() && owner->parent())
            owner = owner->parent();
        found.append(QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + object->objectName()
                     + QStringLiteral(" in ") + (owner ? owner->objectName() : QString()));
    }
    for (const QObject *child : object->children())
        collect(child, matches, found, seen);
    if (const auto *item = qobject_cast<const QQuickItem *>(object))
        for (const QQuickItem *child : item->childItems())
            collect(child, matches, found, seen);
}

} // namespace

QStringList objectsInScene(const QQuickWindow *window, const std::function<bool(const QObject *)> &matches)
{
    QStringList found;
    if (!window)
        return found;
    QSet<const QObject *> seen;
    collect(window->contentItem(), matches, found, seen);
    collect(window, matches, found, seen);
    return found;
}

QStringList stillChanging(const QQuickWindow *window)
{
    return objectsInScene(window, changes);
}

::testing::AssertionResult waitUntilAtRest(QQuickWindow *window, int timeoutMs)
{
    if (!window)
        return ::testing::AssertionFailure() << "no window";
    settleEvents();
    // A list's rows and a layout's sizes are made at the window's next polish, which a busy machine puts off.
    const auto atRest = [window] { return stillChanging(window).isEmpty() && !QQuickTest::qIsPolishScheduled(window); };
    waitUntil(atRest, timeoutMs);
    // What the last frame of an animation or a loaded image set off (bindings, a layout) is in place too.
    settleEvents();
    waitUntil([window] { return !QQuickTest::qIsPolishScheduled(window); }, timeoutMs);
    const QStringList changing = stillChanging(window);
    if (!changing.isEmpty())
        return ::testing::AssertionFailure() << "still changing: " << changing.join(QStringLiteral(", ")).toStdString();
    if (QQuickTest::qIsPolishScheduled(window))
        return ::testing::AssertionFailure() << "items still to lay out after " << timeoutMs << " ms";
    return ::testing::AssertionSuccess();
}

} // namespace quorvel::test
