/*
 * Swaps two callbacks into QtCore's qtHookData so that QObject construction and destruction keep
 * one global set of live objects current. The constructor creates the set and saves the former
 * callbacks; the destructor puts them back and frees it. Objects built before the census started
 * are absent from the set. growth() compares two maps taken by count().
 */
#include "LiveObjectCensus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <algorithm>
#include <cassert>
#include <unordered_set>

// QtCore's hook table: version words, then the add and remove callbacks QObject's constructor and destructor call.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace quorvel::test {

namespace {

enum HookIndex { hookDataVersion = 0, hookDataSize = 1, addQObjectHook = 3, removeQObjectHook = 4 };
using ObjectCallback = void (*)(QObject *);

QMutex liveMutex;
std::unordered_set<QObject *> *live = nullptr;
quintptr formerAdd = 0;
quintptr formerRemove = 0;

void added(QObject *object)
{
    // Objects of worker threads may go while the main thread counts: only the main thread's are counted.
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        QMutexLocker lock(&liveMutex);
        if (live)
            live->insert(object);
    }
    // Called once the lock is released: the mutex is not recursive, and a former callback that
    // builds a QObject comes back into added().
    if (formerAdd)
        reinterpret_cast<ObjectCallback>(formerAdd)(object);
}

void removed(QObject *object)
{
    {
        // No thread check here: erasing a pointer that was never inserted does nothing, and an
        // object built on the main thread may be destroyed on another.
        QMutexLocker lock(&liveMutex);
        if (live)
            live->erase(object);
    }
    if (formerRemove)
        reinterpret_cast<ObjectCallback>(formerRemove)(object);
}

QString className(const QObject *object)
{
    // Foo_QMLTYPE_12 and Foo_QML_7 both become Foo, so they add up under one key.
    static const QRegularExpression numbering(QStringLiteral("_QML(TYPE)?_\\d+$"));
    QString name = QString::fromLatin1(object->metaObject()->className());
    name.remove(numbering);
    return name;
}

} // namespace

LiveObjectCensus::LiveObjectCensus()
{
    assert(qtHookData[hookDataSize] > removeQObjectHook);
    QMutexLocker lock(&liveMutex);
    assert(!live);
    live = new std::unordered_set<QObject *>;
    formerAdd = std::exchange(qtHookData[addQObjectHook], reinterpret_cast<quintptr>(&added));
    formerRemove = std::exchange(qtHookData[removeQObjectHook], reinterpret_cast<quintptr>(&removed));
}

LiveObjectCensus::~LiveObjectCensus()
{
    QMutexLocker lock(&liveMutex);
    qtHookData[addQObjectHook] = formerAdd;
    qtHookData[removeQObjectHook] = formerRemove;
    delete std::exchange(live, nullptr);
}

QMap<QString, int> LiveObjectCensus::count() const
{
    QMutexLocker lock(&liveMutex);
    QMap<QString, int> counts;
    // Names are read here and not in added(), because the hook runs inside QObject's constructor,
    // when metaObject() still answers for plain QObject.
    for (QObject *object : *live)
        ++counts[className(object)];
    return counts;
}

int LiveObjectCensus::total() const
{
    QMutexLocker lock(&liveMutex);
    return int(live->size());
}

QString LiveObjectCensus::growth(const QMap<QString, int> &before, const QMap<QString, int> &after, int *grown)
{
    QList<std::pair<int, QString>> more;
    int sum = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A class absent from `before` counts as 0, and one that shrank does not lower the sum: A
        // from 2 to 5, B from 0 to 1 and C from 4 to 3 give "A +3, B +1" and 4.
        const int added = it.value() - before.value(it.key());
        if (added > 0) {
            more.append({added, it.key()});
            sum += added;
        }
    }
    std::sort(more.begin(), more.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList lines;
    for (const auto &[added, name] : more)
        lines.append(QStringLiteral("%1 +%2").arg(name).arg(added));
    if (grown)
        *grown = sum;
    return lines.join(QStringLiteral(", "));
}

} // namespace quorvel::test
