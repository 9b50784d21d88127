#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

namespace quorvel {

// One libcanberra context, opened on the first event and kept while it works: the sound server caches the
// theme's samples, so later events are quick. A failure closes it, and the next event opens a fresh one (the
// server may have come back). Used from one thread.
class SoundThemeContext
{
public:
    // `soundDriver`: libcanberra's backend ("pulse", "alsa"…); empty: its own order.
    explicit SoundThemeContext(QByteArray soundDriver = {});
    ~SoundThemeContext();
    SoundThemeContext(const SoundThemeContext &) = delete;
    SoundThemeContext &operator=(const SoundThemeContext &) = delete;

    // Plays the theme's event ("bell", "complete"…) at `volumeDb` ("0": the theme's level). Empty when it
    // played, else why not.
    QString play(const QByteArray &eventId, const QByteArray &volumeDb);

private:
    QByteArray m_soundDriver;
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace quorvel
