/*
 * Watches one window for as long as a WalkFrameCauses object lives and puts into words what could
 * have made it draw. The constructor takes a first set of item looks, then an application-wide
 * event filter tallies the window's events and its items' hovers, while frameComing() compares the
 * looks before each frame with the last ones kept. Calls of update() go another way: tookUpdate()
 * adds them to a table shared by all windows, and only between countUpdateCalls(true) and
 * countUpdateCalls(false). said() joins both sources, so that switch has to be on during the watch
 * for its last part to fill.
 */
#include "WalkFrameCauses.h"

#include "WalkItems.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtCore/QMetaProperty>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QColor>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cxxabi.h>
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace walk {
namespace {

// Atomic because tookUpdate() reads it before it has checked which thread it is on. Relaxed order
// is enough there, as the flag guards no data passed between threads.
std::atomic<bool> g_counting{false};

// By window, then by "<caller> on <item>"; touched on the user-interface thread only.
QHash<const QQuickWindow *, QHash<QString, int>> &updateCalls()
{
    static QHash<const QQuickWindow *, QHash<QString, int>> calls;
    return calls;
}

// Processor time of the calling thread, so time spent waiting is left out and a difference means
// something only when both readings come from the same thread.
double threadSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QString mostFirst(const QHash<QString, int> &counts, int shownAtMost = 5)
{
    std::vector<std::pair<QString, int>> sorted;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        sorted.emplace_back(count.key(), count.value());
    // Only the counts are compared, so names with equal counts come in no fixed order.
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList said;
    for (const auto &[name, count] : sorted) {
        // With seven names and a limit of five, the sixth turn finds five already said, adds "2
        // more" and stops. That number counts the names left out, not their calls.
        if (int(said.size()) >= shownAtMost) {
            said.append(QStringLiteral("%1 more").arg(int(sorted.size()) - shownAtMost));
            break;
        }
        said.append(QStringLiteral("%1×%2").arg(name).arg(count));
    }
    return said.isEmpty() ? QStringLiteral("none") : said.join(QStringLiteral(", "));
}

// The values of the properties an item's own type declares beyond Qt Quick's item (a shape's radius, a rim's
// colour): what a Behavior animates where no place, size or opacity moves.
QString ownValues(const QQuickItem *item)
{
    QStringList values;
    const QMetaObject *type = item->metaObject();
    // Property indexes run from the base class down, so starting at QQuickItem's count skips what
    // every item has.
    for (int index = QQuickItem::staticMetaObject.propertyCount(); index < type->propertyCount(); ++index) {
        const QMetaProperty property = type->property(index);
        const int id = property.metaType().id();
        // Values of other types, such as strings, lists and objects, are passed over, so a change
        // in one of them does not show here.
        if (id != QMetaType::Double && id != QMetaType::Int && id != QMetaType::Bool && id != QMetaType::QColor
            && id != QMetaType::Float)
            continue;
        values.append(QString::fromLatin1(property.name()) + u'=' + property.read(item).toString());
    }
    return values.join(u' ');
}

QString eventName(QEvent::Type type)
{
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    // A type without an enumerator, such as one an application registers, has no key and is given
    // as its number.
    return name ? QString::fromLatin1(name) : QString::number(int(type));
}

} // namespace

QString callerName(void *address)
{
    Dl_info info = {};
    if (!dladdr(address, &info) || !info.dli_fname)
        return QStringLiteral("?");
    if (info.dli_sname) {
        int status = 0;
        // The demangler allocates the name with malloc, hence std::free below, which also takes
        // the null of a failure. A plain C symbol does not demangle and keeps its raw name.
        char *demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : info.dli_sname);
        std::free(demangled);
        return name.left(160);
    }
    // Symbols of the executable are not exported: its file and the offset, for addr2line.
    return QString::fromLocal8Bit(info.dli_fname).section(u'/', -1) + QStringLiteral("+0x")
        + QString::number(quintptr(address) - quintptr(info.dli_fbase), 16);
}

void tookUpdate(const QQuickWindow *window, const QQuickItem *item, void *caller)
{
    // The flag comes first, so a call made while nothing is counted costs one read. The thread
    // check must precede the table, which has no lock.
    if (!g_counting.load(std::memory_order_relaxed) || !window || !qApp || QThread::currentThread() != qApp->thread())
        return;
    const QString what = callerName(caller) + QStringLiteral(" on ")
        + (item ? itemPath(item) : QStringLiteral("the window"));
    ++updateCalls()[window][what];
}

QHash<const QQuickItem *, QString> itemLooks(const QQuickWindow *window)
{
    QHash<const QQuickItem *, QString> looks;
    // The visual tree: a window's own content is not among its content item's QObject children.
    const QList<QQuickItem *> items = visualItems(window->contentItem());
    for (const QQuickItem *item : items) {
        // An item under a hidden parent counts as not visible too, so it has no look until the
        // parent shows.
        if (!item->isVisible())
            continue;
        const QVariant color = item->property("color");
        // Place is relative to the parent, so a moving parent changes its own look and not those
        // of its children. The text goes in last, since a "%1" within it would be taken for a
        // marker by a later arg().
        looks.insert(item, QStringLiteral("%1,%2 %3x%4 o%5 r%6 s%7 z%8 %9 %10")
                               .arg(item->x())
                               .arg(item->y())
                               .arg(item->width())
                               .arg(item->height())
                               .arg(item->opacity())
                               .arg(item->rotation())
                               .arg(item->scale())
                               .arg(item->z())
                               .arg(color.canConvert<QColor>() ? color.value<QColor>().name(QColor::HexArgb) : QString())
                               .arg(itemText(item)));
    }
    return looks;
}

QHash<QString, int> updateCallsTaken(const QQuickWindow *window)
{
    // A copy, empty for a window with no calls. It can still be read after the count stops, until
    // the next one starts.
    return updateCalls().value(window);
}

void countUpdateCalls(bool on)
{
    // Only starting clears the table; stopping leaves the counts for said() to read.
    if (on)
        updateCalls().clear();
    g_counting.store(on);
}

QHash<const QQuickItem *, QString> WalkFrameCauses::framesLooks(const QQuickWindow *window)
{
    QHash<const QQuickItem *, QString> looks = itemLooks(window);
    for (auto look = looks.begin(); look != looks.end(); ++look)
        look.value() += u' ' + ownValues(look.key());
    return looks;
}

WalkFrameCauses::WalkFrameCauses(QQuickWindow *window)
    : m_window(window)
{
    const double began = threadSeconds();
    // Started before the filter and the connections below, whose handlers read it.
    m_since.start();
    // The baseline for the first frame, without which every visible item would be reported as
    // newly shown.
    m_lastLooks = framesLooks(window);
    // Read where the application hands events out, once each: the window's own events and the hovers its items get.
    QCoreApplication::instance()->installEventFilter(this);
    // The app's other windows shown or hidden meanwhile: one that maps over this one exposes it as it goes.
    for (QWindow *other : QGuiApplication::topLevelWindows()) {
        // Only windows that exist now are followed; one created later is not.
        if (other == window)
            continue;
        m_others.append(connect(other, &QWindow::visibleChanged, this, [this, other](bool shown) {
            const QString what = windowName(other) + (shown ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
            m_eventTimes[what].append(m_since.elapsed());
        }));
    }
    // On the user-interface thread with either render loop, once before each frame is taken.
    m_animating = connect(window, &QQuickWindow::afterAnimating, this, &WalkFrameCauses::frameComing, Qt::DirectConnection);
    m_spent += threadSeconds() - began;
}

WalkFrameCauses::~WalkFrameCauses()
{
    disconnect(m_animating);
    for (const QMetaObject::Connection &other : std::as_const(m_others))
        disconnect(other);
    // The application object may already be gone by now.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// Sees the events of every object on the application's thread, and returns false throughout so
// that each still reaches its target.
bool WalkFrameCauses::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        // Queued calls, timers and deferred deletions are left out of the tally.
        case QEvent::MetaCall:
        case QEvent::Timer:
        case QEvent::DeferredDelete:
            break;
        default: {
            const QString name = eventName(event->type());
            // When it came, for the window's own changes: a frame loop that starts with one is told by its times.
            if (event->type() == QEvent::Resize || event->type() == QEvent::Expose || event->type() == QEvent::Move)
                m_eventTimes[name].append(m_since.elapsed());
            ++m_events[name];
        }
        }
        return false;
    }
    const QEvent::Type type = event->type();
    // Checked before the cast, as this runs for nearly every event in the application.
    if (type != QEvent::HoverEnter && type != QEvent::HoverLeave)
        return false;
    auto *item = qobject_cast<QQuickItem *>(watched);
    if (item && item->window() == m_window)
        ++m_hovers[(type == QEvent::HoverEnter ? QStringLiteral("entered ") : QStringLiteral("left ")) + itemPath(item)];
    return false;
}

void WalkFrameCauses::frameComing()
{
    if (!m_window)
        return;
    const double began = threadSeconds();
    ++m_frames;
    m_frameTimes.append(m_since.elapsed());
    QHash<const QQuickItem *, QString> looks = framesLooks(m_window);
    // Only the new looks are walked, so an item hidden or destroyed since the last frame adds
    // nothing.
    for (auto look = looks.cbegin(); look != looks.cend(); ++look) {
        // The key holds both the old and the new look. Opacity going 1, 0.5, 1, 0.5 counts "1 →
        // 0.5" twice and "0.5 → 1" once, while a steady slide makes a new key at each frame with a
        // count of one.
        const auto was = m_lastLooks.constFind(look.key());
        if (was == m_lastLooks.cend())
            ++m_changed[QStringLiteral("shown ") + itemPath(look.key())];
        else if (*was != look.value())
            ++m_changed[itemPath(look.key()) + QStringLiteral(" (") + *was + QStringLiteral(" → ") + look.value() + u')'];
    }
    // Replaced only after the loop, which still looks up the old values.
    m_lastLooks = std::move(looks);
    m_spent += threadSeconds() - began;
}

QString WalkFrameCauses::said() const
{
    QStringList times;
    for (auto at = m_eventTimes.cbegin(); at != m_eventTimes.cend(); ++at) {
        QStringList ms;
        // At most the first six times of each kind are given, while the tally in m_events goes on
        // counting.
        for (qint64 one : at.value().mid(0, 6))
            ms.append(QString::number(one));
        times.append(at.key() + QStringLiteral(" at ") + ms.join(u','));
    }
    // With no frame taken this is a bare "0", and the event times are left out with the frame
    // times.
    const QString frames = m_frameTimes.isEmpty()
        ? QString::number(m_frames)
        : QStringLiteral("%1 (from %2 to %3 ms%4)")
              .arg(m_frames)
              .arg(m_frameTimes.constFirst())
              .arg(m_frameTimes.constLast())
              .arg(times.isEmpty() ? QString() : QStringLiteral("; ") + times.join(QStringLiteral("; ")));
    // The four tallies go in through one arg() call, which fills them in a single pass, so a
    // marker inside one is not replaced by the next.
    return QStringLiteral("frames taken %1; events %2; hovers %3; changed before a frame: %4; update() asked by %5")
        .arg(frames)
        .arg(mostFirst(m_events, 8), mostFirst(m_hovers), mostFirst(m_changed), mostFirst(updateCallsTaken(m_window)));
}

} // namespace walk
