#pragma once

#include <QtCore/QByteArray>

#include <memory>

namespace quorvel {

class SoundThemeContext;

// Which way a beep reached the user.
enum class BeepRoute { soundTheme, x11Bell, none };

// The desktop's short alert sound: the sound theme's "bell" event through libcanberra; when that
// cannot play, the X server's bell on the given display; else nothing. Used from one thread.
class DesktopBeep
{
public:
    struct Setup
    {
        // libcanberra's backend ("pulse", "alsa"…); empty: its own order.
        QByteArray soundDriver;
        // The X display to ring ("…:0"); empty: no X bell (not an X11 session).
        QByteArray x11Display;
        // The sound theme's event ("bell"; "message" for the soft sound of a paste).
        QByteArray eventId = QByteArrayLiteral("bell");
        // Volume in decibels ("-14"); empty: the theme's own level.
        QByteArray volumeDb;
    };

    explicit DesktopBeep(Setup setup);
    ~DesktopBeep();
    DesktopBeep(const DesktopBeep &) = delete;
    DesktopBeep &operator=(const DesktopBeep &) = delete;

    BeepRoute play();

private:
    bool playSoundTheme();
    bool ringX11Bell() const;

    Setup m_setup;
    std::unique_ptr<SoundThemeContext> m_sound;
};

} // namespace quorvel
