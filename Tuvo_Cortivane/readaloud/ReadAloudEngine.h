#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace quorvel {

// Which voice reads: the server's natural voice or the desktop's own synthesizer. The raw values are
// what "readAloud.engine" stores.
enum class ReadAloudVoiceEngine { natural, system };

QString rawValue(ReadAloudVoiceEngine engine);
// "system" gives the system voice; anything else (also "System") the natural one.
ReadAloudVoiceEngine readAloudVoiceEngineFrom(const QString &raw);

// What a speech engine offers the reader. Callbacks come on the UI thread and only for the reading under
// way: a later prepare, play, restarting resume or stop silences everything of the earlier one. A unit's
// change comes before its progress; the finish once, after the last unit; nothing after a failure.
class ReadAloudEngine
{
public:
    virtual ~ReadAloudEngine() = default;

    std::function<void(int)> onUnitChange;
    // 0…1 of the current unit.
    std::function<void(double)> onUnitProgress;
    // True while the current unit's audio is awaited.
    std::function<void(bool)> onBuffering;
    std::function<void()> onFinish;
    // The current unit cannot be spoken; the sentence is shown to the user.
    std::function<void(const QString &)> onFailure;
    // The cause of a failure said earlier has gone (its service answers again): that sentence no longer holds.
    std::function<void(const QString &)> onFailureGone;

    // Stops, then takes these units as the text to read.
    virtual void prepare(const QStringList &units, std::optional<QString> languageCode) = 0;
    virtual void play(int from, double speed) = 0;
    virtual void pause() = 0;
    virtual void resume(double speed) = 0;
    virtual void setSpeed(double speed) = 0;
    // Stops at once and forgets any work under way.
    virtual void stop() = 0;
};

} // namespace quorvel
