/*
 * Maps a fixed set of sound names to theme events and plays them at the theme's own level, logging
 * any problem.
 */
#include "sound/SystemSound.h"

#include "support/Logger.h"

#include <utility>

namespace quorvel {

SystemSound::SystemSound(QByteArray soundDriver)
    : m_context(std::move(soundDriver))
{
}

// The match is exact: "tink" gives an empty event, and play() then returns false without opening a
// context.
QByteArray SystemSound::themeEvent(const QString &name)
{
    if (name == u"Tink")
        return QByteArrayLiteral("message-new-instant");
    if (name == u"Glass")
        return QByteArrayLiteral("complete");
    return {};
}

bool SystemSound::play(const QString &name)
{
    const QByteArray event = themeEvent(name);
    if (event.isEmpty())
        return false;
    const QString problem = m_context.play(event, QByteArrayLiteral("0"));
    if (problem.isEmpty())
        return true;
    Logger(QStringLiteral("SystemSound")).info(u"🔕", problem);
    return false;
}

} // namespace quorvel
