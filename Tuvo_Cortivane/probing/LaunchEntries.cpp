/*
 * Holds start-up work by step name, plus a single engine listener, in tables made on first use.
 */
#include "LaunchEntries.h"

#include <QtCore/QHash>

namespace quorvel::LaunchEntries {

namespace {

QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> table;
    return table;
}

EngineListener &engineListener()
{
    static EngineListener listener;
    return listener;
}

} // namespace

void set(const QString &step, Entry entry)
{
    // A second entry for the same step replaces the first.
    entries().insert(step, std::move(entry));
}

void run(const QString &step, const QStringList &arguments)
{
    const auto found = entries().constFind(step);
    // An empty function counts as no entry; calling it would throw.
    if (found != entries().constEnd() && *found)
        (*found)(arguments);
}

void setEngineListener(EngineListener listener)
{
    engineListener() = std::move(listener);
}

void windowEngineReady(QQmlEngine *engine)
{
    // A listener set after this call is not told of this engine.
    if (engineListener())
        engineListener()(engine);
}

} // namespace quorvel::LaunchEntries
