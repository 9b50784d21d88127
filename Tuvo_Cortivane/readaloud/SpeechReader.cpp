/*
 * Cuts sentences into units, has one of two lazily made voices read them, and turns that voice's
 * callbacks into property changes. Commands go down through play, jump and togglePause to the
 * active engine; reports come back through the callbacks set in attach. Before an engine plays
 * units it must be attached and prepared with them, which load, testVoice and handleFailure do in
 * that order. The private setters emit only when a value really changes, so callers can set state
 * freely.
 */
#include "SpeechReader.h"

#include "NaturalSpeechEngine.h"
#include "SystemSpeechEngine.h"
#include "ai/OpenAISpeechService.h"
#include "ai/ReadAloudScript.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/Logger.h"

#include <cmath>

namespace quorvel {

namespace {

const QString readerSpeedKey = QStringLiteral("readAloud.speed");
const QString readerEngineKey = QStringLiteral("readAloud.engine");
const QString readerNaturalVoiceKey = QStringLiteral("readAloud.naturalVoice");
const QString readerVoiceIdentifierKey = QStringLiteral("readAloud.voiceIdentifier");

const Logger &speechReaderLog()
{
    static const Logger log(QStringLiteral("SpeechReader"));
    return log;
}

} // namespace

QString rawValue(ReadAloudVoiceEngine engine)
{
    return engine == ReadAloudVoiceEngine::system ? QStringLiteral("system") : QStringLiteral("natural");
}

ReadAloudVoiceEngine readAloudVoiceEngineFrom(const QString &raw)
{
    // Unset or unknown text gives the natural voice, which makes it the default before a
    // preference is stored.
    return raw == QLatin1String("system") ? ReadAloudVoiceEngine::system : ReadAloudVoiceEngine::natural;
}

SpeechReader::SpeechReader(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    if (m_setup.preferences) {
        // A missing, zero or negative value leaves the speed at 1.0. A value between the steps is
        // kept as it is.
        if (const auto stored = m_setup.preferences->doubleValue(readerSpeedKey); stored && *stored > 0)
            m_speed = *stored;
        m_preferredEngine = readAloudVoiceEngineFrom(m_setup.preferences->stringValue(readerEngineKey).value_or(QString()));
    }
}

SpeechReader::~SpeechReader() = default;

QString SpeechReader::naturalVoice(const Preferences &preferences)
{
    const QString stored = preferences.stringValue(readerNaturalVoiceKey).value_or(QString());
    return stored.isEmpty() ? OpenAISpeechService::defaultVoiceID : stored;
}

NaturalSpeechEngine &SpeechReader::natural()
{
    if (!m_natural) {
        if (m_setup.makeNatural) {
            m_natural = m_setup.makeNatural();
        } else {
            Preferences *preferences = m_setup.preferences;
            // The provider holds the Preferences pointer, not a voice, so each call reads the
            // current setting. The preferences therefore have to outlive the engine.
            auto setup = NaturalSpeechEngine::appSetup([preferences] {
                return preferences ? naturalVoice(*preferences) : OpenAISpeechService::defaultVoiceID;
            });
            m_natural = std::make_unique<NaturalSpeechEngine>(std::move(setup));
        }
    }
    return *m_natural;
}

SystemSpeechEngine &SpeechReader::system()
{
    if (!m_system) {
        if (m_setup.makeSystem) {
            m_system = m_setup.makeSystem();
        } else {
            Preferences *preferences = m_setup.preferences;
            m_system = std::make_unique<SystemSpeechEngine>(SystemSpeechEngine::appSetup([preferences] {
                return preferences ? preferences->stringValue(readerVoiceIdentifierKey).value_or(QString()) : QString();
            }));
        }
    }
    return *m_system;
}

ReadAloudEngine &SpeechReader::activeEngineRef()
{
    if (m_activeEngine == ReadAloudVoiceEngine::natural)
        return natural();
    return system();
}

QString SpeechReader::currentText() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_units.size() ? m_units.at(m_currentIndex) : QString();
}

// Points the engine's callbacks at this reader; the QPointer turns a report that arrives after the
// reader is gone into a no-op. The callbacks stay set on an engine that is no longer active, so
// that engine has to be stopped before the other takes over.
void SpeechReader::attach(ReadAloudEngine &engine)
{
    QPointer<SpeechReader> self(this);
    engine.onUnitChange = [self](int index) {
        if (!self)
            return;
        self->setCurrentIndex(index);
        self->setUnitProgress(0);
        self->setProgress(double(index) / std::max<qsizetype>(self->m_units.size(), 1));
    };
    engine.onUnitProgress = [self](double fraction) {
        if (!self)
            return;
        // Progress means the voice is already speaking, so buffering ends here too, without
        // waiting for a separate report.
        self->setIsBuffering(false);
        self->setUnitProgress(fraction);
        // Units count equally whatever their length: halfway through index 2 of 5 is 2.5 / 5 =
        // 0.5. The max avoids dividing by zero when there are no units.
        self->followProgress((self->m_currentIndex + fraction) / std::max<qsizetype>(self->m_units.size(), 1));
    };
    engine.onBuffering = [self](bool buffering) {
        if (self)
            self->setIsBuffering(buffering);
    };
    // The reader stays active and on the last unit, so togglePause can start the text over through
    // play.
    engine.onFinish = [self] {
        if (!self)
            return;
        self->setProgress(1.0);
        self->setIsFinished(true);
        self->setIsPaused(false);
        self->setIsBuffering(false);
    };
    engine.onFailure = [self](const QString &message) {
        if (self)
            self->handleFailure(message);
    };
    engine.onFailureGone = [self](const QString &message) {
        // Withdraws the note only if it is still this message; a newer note stays.
        if (self && self->m_engineNote == message)
            self->setEngineNote(std::nullopt);
    };
}

// A failing system voice has nothing to fall back on, so its message is shown and it stays active.
// A failing natural voice hands the same units to the system voice, which starts at the beginning
// of the current unit. The switch lasts until load or a test of the natural voice sets the active
// engine again.
void SpeechReader::handleFailure(const QString &message)
{
    if (m_activeEngine == ReadAloudVoiceEngine::system) {
        setEngineNote(message);
        setIsBuffering(false);
        return;
    }
    natural().stop();
    // Switched before the system voice is used, so that a failure it reports from play takes the
    // branch above instead of falling back again.
    m_activeEngine = ReadAloudVoiceEngine::system;
    attach(system());
    system().prepare(m_units, std::nullopt);
    // Has to come before play, which can fail at once when there is no synthesizer; that message
    // then replaces this note.
    setEngineNote(fallbackNote);
    speechReaderLog().warning(u"🔈", QStringLiteral("natural voice failed: ") + message);
    setIsBuffering(false);
    if (m_isActive && !m_units.isEmpty())
        system().play(m_currentIndex, m_speed);
}

void SpeechReader::load(const QStringList &sentences)
{
    // Silences both voices before the units change, so no engine goes on reading the old text
    // while the index is reset.
    stop();
    const QStringList units = ReadAloudScript::chunks(sentences, unitTarget, unitLimit, 1);
    if (units != m_units) {
        m_units = units;
        Q_EMIT unitsChanged();
    }
    setCurrentIndex(0);
    setProgress(0);
    setIsFinished(false);
    setEngineNote(std::nullopt);
    // The preferred engine takes effect here, not when it is chosen. This also ends an earlier
    // fallback to the system voice.
    m_activeEngine = m_preferredEngine;
    ReadAloudEngine &engine = activeEngineRef();
    attach(engine);
    engine.prepare(m_units, std::nullopt);
}

void SpeechReader::play()
{
    if (m_units.isEmpty())
        return;
    // After a finish the index still names the last unit, so it goes back to 0 to read everything
    // again.
    if (m_isFinished) {
        setCurrentIndex(0);
        setProgress(0);
        setIsFinished(false);
    }
    setIsActive(true);
    setIsPaused(false);
    // Only the natural voice is shown as buffering from the start; its first progress report
    // clears it.
    setIsBuffering(m_activeEngine == ReadAloudVoiceEngine::natural);
    activeEngineRef().play(m_currentIndex, m_speed);
}

void SpeechReader::stop()
{
    // Stops both voices because a system sample can be playing while the natural one is marked
    // active. Testing the members, not calling natural() or system(), avoids making an engine just
    // to stop it. The index stays, so play starts again at the current unit.
    if (m_natural)
        m_natural->stop();
    if (m_system)
        m_system->stop();
    setIsActive(false);
    setIsPaused(false);
    setIsBuffering(false);
}

void SpeechReader::togglePause()
{
    if (!m_isActive)
        return;
    if (m_isFinished) {
        play();
    } else if (m_isPaused) {
        setIsPaused(false);
        // Hands over the speed because setSpeed doesn't tell a paused engine about a change.
        activeEngineRef().resume(m_speed);
    } else {
        setIsPaused(true);
        activeEngineRef().pause();
        // Held still, the bar shows where the voice stopped.
        if (m_progressHeld)
            setProgress(*m_progressHeld);
    }
}

void SpeechReader::playFrom(int index)
{
    if (index < 0 || index >= m_units.size())
        return;
    setIsActive(true);
    jump(index);
}

// Expects an index within the units; playFrom and next check it first. It doesn't set the active
// flag itself.
void SpeechReader::jump(int index)
{
    setCurrentIndex(index);
    setIsFinished(false);
    setUnitProgress(0);
    setProgress(double(index) / std::max<qsizetype>(m_units.size(), 1));
    setIsPaused(false);
    setIsBuffering(m_activeEngine == ReadAloudVoiceEngine::natural);
    activeEngineRef().play(index, m_speed);
}

void SpeechReader::next()
{
    if (!m_isActive || m_currentIndex + 1 >= m_units.size())
        return;
    jump(m_currentIndex + 1);
}

double SpeechReader::nextSpeed(double speed)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < speedSteps.size(); ++i) {
        if (std::abs(speedSteps.at(i) - speed) < 0.01) {
            found = i;
            break;
        }
    }
    if (found < 0)
        found = 1; // counts as 1.0
    // Wraps round at the end: 2.0 is index 5, and (5 + 1) % 6 gives 0.8. An unmatched 1.1 counts
    // as index 1 and gives 1.25.
    return speedSteps.at((found + 1) % speedSteps.size());
}

void SpeechReader::cycleSpeed()
{
    setSpeed(nextSpeed(m_speed));
}

void SpeechReader::setSpeed(double speed)
{
    const double old = m_speed;
    // Written as a negated test so that NaN, which fails every comparison, is ignored along with
    // changes of 0.01 or less.
    if (!(std::abs(speed - old) > 0.01))
        return;
    m_speed = speed;
    Q_EMIT speedChanged();
    if (m_setup.preferences)
        m_setup.preferences->setDouble(readerSpeedKey, speed);
    // An engine that is idle, paused or finished isn't told now; it gets the new speed from the
    // next play or resume.
    if (m_isActive && !m_isFinished && !m_isPaused)
        activeEngineRef().setSpeed(speed);
}

void SpeechReader::setPreferredEngine(ReadAloudVoiceEngine engine)
{
    if (engine == m_preferredEngine)
        return;
    m_preferredEngine = engine;
    if (m_setup.preferences)
        m_setup.preferences->setString(readerEngineKey, rawValue(engine));
    Q_EMIT preferredEngineChanged();
}

// The system sample bypasses the units and playback state, since speakSample takes its own text
// and voice. The natural test runs as an ordinary reading of one unit, so it replaces the loaded
// units, and the text must be loaded again afterwards.
void SpeechReader::testVoice(ReadAloudVoiceEngine engine)
{
    stop();
    setEngineNote(std::nullopt);
    if (engine == ReadAloudVoiceEngine::system) {
        const QString voice =
            m_setup.preferences ? m_setup.preferences->stringValue(readerVoiceIdentifierKey).value_or(QString()) : QString();
        system().speakSample(sampleSentence, voice, m_speed);
        return;
    }
    m_activeEngine = ReadAloudVoiceEngine::natural;
    attach(natural());
    if (m_units != QStringList{sampleSentence}) {
        m_units = {sampleSentence};
        Q_EMIT unitsChanged();
    }
    setCurrentIndex(0);
    setIsActive(true);
    setIsPaused(false);
    setIsFinished(false);
    setIsBuffering(true);
    natural().prepare(m_units, std::nullopt);
    natural().play(0, m_speed);
}

void SpeechReader::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void SpeechReader::setIsActive(bool value)
{
    if (value == m_isActive)
        return;
    m_isActive = value;
    Q_EMIT isActiveChanged();
}

void SpeechReader::setIsPaused(bool value)
{
    if (value == m_isPaused)
        return;
    m_isPaused = value;
    Q_EMIT isPausedChanged();
}

void SpeechReader::setIsFinished(bool value)
{
    if (value == m_isFinished)
        return;
    m_isFinished = value;
    Q_EMIT isFinishedChanged();
}

std::chrono::milliseconds SpeechReader::monotonicNow() const
{
    return (m_setup.clock ? *m_setup.clock : Clock::system()).monotonic();
}

void SpeechReader::followProgress(double value)
{
    const std::chrono::milliseconds now = monotonicNow();
    // With a value shown at 1000 ms, a report at 1100 is held and one at 1250 is shown. A clock
    // reading earlier than the last one shown counts as due, so the bar can't freeze until the
    // clock catches up.
    if (m_progressShownAt && now - *m_progressShownAt < progressPace && now >= *m_progressShownAt) {
        m_progressHeld = value;
        return;
    }
    m_progressShownAt = now;
    setProgress(value);
}

void SpeechReader::setProgress(double value)
{
    // Any value shown directly outdates the held one. Without this, a pause just after a jump
    // would move the bar back to where the old unit was.
    m_progressHeld.reset();
    if (value == m_progress)
        return;
    m_progress = value;
    Q_EMIT progressChanged();
}

void SpeechReader::setUnitProgress(double value)
{
    if (value == m_unitProgress)
        return;
    m_unitProgress = value;
    Q_EMIT unitProgressChanged();
}

void SpeechReader::setEngineNote(std::optional<QString> note)
{
    if (note == m_engineNote)
        return;
    m_engineNote = std::move(note);
    Q_EMIT engineNoteChanged();
}

void SpeechReader::setIsBuffering(bool value)
{
    if (value == m_isBuffering)
        return;
    m_isBuffering = value;
    Q_EMIT isBufferingChanged();
}

} // namespace quorvel
