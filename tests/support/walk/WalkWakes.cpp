/*
 * Counts the timer and socket events delivered to objects of the application's main thread while a
 * WalkWakes exists, under a readable name for each receiver. The constructor hooks an
 * application-wide event filter; eventFilter asks wakeName for the name and adds to the counts,
 * which said and busiestClockTimer then rank. Separately, tookTimerStart keeps call stacks in one
 * process-wide table, behind a mutex because timers start on other threads too; wakeName turns to
 * it for timers with neither a parent nor a name.
 */
#include "WalkWakes.h"

#include "WalkFrameCauses.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtCore/QTimerEvent>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace walk {

namespace {

// The app's clock names its timers "clock <the mangled type of the callback>": a lambda's names the function it
// is in.
const QString clockMark = QStringLiteral("clock ");

QString typeName(const QString &name)
{
    // A lambda's type (clang's "…E3$_4") is no type the demangler knows: it is then shown as it is.
    const QByteArray mangled = name.toLatin1();
    int status = 0;
    // The demangler returns a malloc'ed buffer, so it is released with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? QString::fromLatin1(plain.get()) : name;
}

QString shownName(const QString &name)
{
    // The mark is cut off before demangling and put back after: "clock i" becomes "clock int".
    return name.startsWith(clockMark) ? clockMark + typeName(name.mid(clockMark.size())) : name;
}

QString owner(const QObject *object)
{
    QStringList chain;
    for (const QObject *up = object; up && chain.size() < 3; up = up->parent()) {
        const QString name = up->objectName();
        chain.append(QString::fromLatin1(up->metaObject()->className()) + (name.isEmpty() ? QString() : u' ' + shownName(name)));
    }
    return chain.join(QStringLiteral(" in "));
}

// Where each timer with neither a parent nor a name was last started, by the timer: the calls that started it.
struct TimerStarts
{
    QMutex lock;
    QHash<const QTimer *, QList<void *>> frames;
};

TimerStarts &timerStarts()
{
    // Built on first use, so a timer started during static initialisation finds the table ready.
    static TimerStarts starts;
    return starts;
}

QString startedBy(const QTimer *timer)
{
    TimerStarts &starts = timerStarts();
    QList<void *> frames;
    {
        // The list is copied under the lock and named after it is released, so starts on other
        // threads do not wait for the naming.
        const QMutexLocker locked(&starts.lock);
        frames = starts.frames.value(timer);
    }
    QStringList names;
    // first() must not be asked for more than the list holds, hence the min.
    for (void *frame : std::as_const(frames).first(std::min<qsizetype>(frames.size(), 4)))
        names.append(callerName(frame));
    return names.isEmpty() ? QString() : QStringLiteral(" started in ") + names.join(QStringLiteral(" ← "));
}

} // namespace

void WalkWakes::tookTimerStart(const QTimer *timer, void *const *frames, int count)
{
    TimerStarts &starts = timerStarts();
    const QMutexLocker locked(&starts.lock);
    // Timers end without a word here: a bound keeps what ended from adding up.
    if (starts.frames.size() >= 4096)
        starts.frames.clear();
    // A restart replaces the earlier stack. The pointer serves only as a key and is not
    // dereferenced, so an entry may outlive its timer.
    starts.frames.insert(timer, QList<void *>(frames, frames + std::max(0, count)));
}

WalkWakes::WalkWakes()
{
    QCoreApplication::instance()->installEventFilter(this);
}

WalkWakes::~WalkWakes()
{
    // The application may already be gone when the count ends.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

QString WalkWakes::wakeName(const QObject *receiver, const QEvent *event)
{
    if (receiver->objectName().startsWith(QStringLiteral("walk")))
        return {};
    if (event->type() == QEvent::Timer) {
        if (const auto *timer = qobject_cast<const QTimer *>(receiver))
            return owner(timer) + QStringLiteral(" every %1 ms").arg(timer->interval())
                + (timer->parent() || !timer->objectName().isEmpty() ? QString() : startedBy(timer));
        // A timer run by the object itself, without a QTimer, is told apart by its id alone.
        return owner(receiver) + QStringLiteral(" (timer %1)").arg(static_cast<const QTimerEvent *>(event)->timerId());
    }
    if (event->type() == QEvent::SockAct || event->type() == QEvent::SockClose) {
        const auto *notifier = qobject_cast<const QSocketNotifier *>(receiver);
        return QStringLiteral("socket %1 of ").arg(notifier ? int(notifier->socket()) : -1)
            + owner(receiver->parent() ? receiver->parent() : receiver);
    }
    return {};
}

bool WalkWakes::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Timer && type != QEvent::SockAct && type != QEvent::SockClose)
        return false;
    const QString name = wakeName(watched, event);
    if (!name.isEmpty()) {
        ++m_wakes[name];
        ++m_total;
        // The mark is looked for in the raw object name, while the count goes under the readable
        // one, so timers of equal name, owners and interval add up.
        if (type == QEvent::Timer && watched->objectName().startsWith(clockMark))
            ++m_clockWakes[name];
    }
    // True would swallow the event and stop the app's timers and sockets.
    return false;
}

std::pair<int, QString> WalkWakes::busiestClockTimer() const
{
    std::pair<int, QString> busiest{0, QString()};
    for (auto wake = m_clockWakes.cbegin(); wake != m_clockWakes.cend(); ++wake) {
        // Strictly greater, so among equals the first met in the hash's unspecified order stays.
        if (wake.value() > busiest.first)
            busiest = {wake.value(), wake.key()};
    }
    return busiest;
}

QString WalkWakes::said(int count) const
{
    QList<std::pair<int, QString>> ranked;
    for (auto wake = m_wakes.cbegin(); wake != m_wakes.cend(); ++wake)
        ranked.append({wake.value(), wake.key()});
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList said;
    for (qsizetype i = 0; i < std::min<qsizetype>(count, ranked.size()); ++i)
        said.append(QStringLiteral("%1× %2").arg(ranked.at(i).first).arg(ranked.at(i).second));
    return said.isEmpty() ? QStringLiteral("nothing") : said.join(QStringLiteral(", "));
}

} // namespace walk
