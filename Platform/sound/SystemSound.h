#pragma once

#include "sound/SoundThemeContext.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace quorvel {

// The application's named alert sounds, played as the desktop sound theme's events: "Tink" (a session starts)
// is "message-new-instant", "Glass" (a session is done) is "complete". Used from one thread.
class SystemSound
{
public:
    explicit SystemSound(QByteArray soundDriver = {});

    // The theme event of a named sound; empty for a name it does not know.
    static QByteArray themeEvent(const QString &name);

    // True when the theme played it; a failure is logged once per kind and never reaches the caller's user.
    bool play(const QString &name);

private:
    SoundThemeContext m_context;
};

} // namespace quorvel
