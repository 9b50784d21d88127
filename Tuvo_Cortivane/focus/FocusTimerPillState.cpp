/*
 * Every displayed value is computed from the timer, the sound service and the shortcut registry at
 * the moment it is read. Their change signals are folded into one `changed`, which makes QML read
 * the bound properties again. Presses and choices go straight to the services, and the result
 * comes back through those same signals, so no copy here can fall out of step. The three services
 * are held by reference and must outlive this object.
 */
#include "FocusTimerPillState.h"

#include "FocusAudioService.h"
#include "FocusTimerService.h"
#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"

#include <QtCore/QVariantMap>

namespace quorvel {

namespace {

using State = FocusTimerService::State;

constexpr int offeredMinutes[] = {5, 15, 25, 45};

} // namespace

FocusTimerPillState::FocusTimerPillState(FocusTimerService &timer, FocusAudioService &audio,
                                         GlobalShortcutRegistry &shortcuts, QObject *parent)
    : QObject(parent)
    , m_timer(timer)
    , m_audio(audio)
    , m_shortcuts(shortcuts)
{
    // The duration signals matter as well as the state: progress depends on the planned length,
    // and the idle status, the start tooltip and the checked row depend on the selection.
    for (auto signal : {&FocusTimerService::stateChanged, &FocusTimerService::remainingSecondsChanged,
                        &FocusTimerService::plannedDurationSecondsChanged, &FocusTimerService::selectedDurationMinutesChanged})
        connect(&m_timer, signal, this, &FocusTimerPillState::changed);
    connect(&m_audio, &FocusAudioService::currentModeChanged, this, &FocusTimerPillState::changed);
    connect(&m_audio, &FocusAudioService::isPlayingChanged, this, &FocusTimerPillState::changed);
    // The registry's signal carries the name of the shortcut that changed. Only the focus toggle's
    // shortcut appears in these texts, so other names cause no refresh.
    connect(&m_shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName name) {
        if (name == GlobalShortcutName::toggleFocusTimer)
            Q_EMIT changed();
    });
}

QString FocusTimerPillState::stateName() const
{
    return m_timer.stateName();
}

QString FocusTimerPillState::iconName() const
{
    switch (m_timer.state()) {
    case State::running: return QStringLiteral("waveform");
    case State::paused: return QStringLiteral("pause.fill");
    case State::idle:
    case State::completed: return QStringLiteral("timer");
    }
    return {};
}

double FocusTimerPillState::discOpacity() const
{
    return m_timer.state() == State::running ? 0.18 : 0.12;
}

// A completed session has progress 1 but no arc. showsStop reuses this rule, so the stop control
// comes and goes with the arc.
bool FocusTimerPillState::showsArc() const
{
    return m_timer.state() == State::running || m_timer.state() == State::paused;
}

double FocusTimerPillState::progress() const
{
    return m_timer.progress();
}

QString FocusTimerPillState::title() const
{
    switch (m_timer.state()) {
    case State::idle: return QStringLiteral("Start focus");
    case State::running: return QStringLiteral("Focus running");
    case State::paused: return QStringLiteral("Paused");
    case State::completed: return QStringLiteral("Focus done");
    }
    return {};
}

QString FocusTimerPillState::status() const
{
    switch (m_timer.state()) {
    case State::idle: {
        // With 25 minutes selected the status is "25m", followed by " · " and the shortcut only
        // when there is one to show, so no separator is left dangling.
        const QString shortcut = DesktopOffers::reachableShortcut(m_shortcuts, GlobalShortcutName::toggleFocusTimer);
        const QString minutes = QString::number(m_timer.selectedDurationMinutes()) + QStringLiteral("m");
        return shortcut.isEmpty() ? minutes : minutes + QStringLiteral(" · ") + shortcut;
    }
    case State::running:
        // The label joins only while a loop sounds: 1500 seconds left with the deep loop reads
        // "25:00 · Deep (20Hz)", and without sound just "25:00".
        if (m_audio.isPlaying() && m_audio.currentMode() != FocusMusicMode::off)
            return m_timer.remainingText() + QStringLiteral(" · ") + focusMusicModeLabel(m_audio.currentMode());
        return m_timer.remainingText();
    case State::paused: return m_timer.remainingText();
    case State::completed: return QStringLiteral("Start again with Play");
    }
    return {};
}

QString FocusTimerPillState::primarySymbol() const
{
    return m_timer.state() == State::running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString FocusTimerPillState::primaryTooltip() const
{
    switch (m_timer.state()) {
    case State::running: return QStringLiteral("Pause focus") + shortcutSuffix();
    case State::paused: return QStringLiteral("Continue focus") + shortcutSuffix();
    case State::idle:
    case State::completed:
        // The suffix is added after arg() has run, so the shortcut's own text is never searched
        // for place markers.
        return QStringLiteral("Start %1-min focus").arg(m_timer.selectedDurationMinutes()) + shortcutSuffix();
    }
    return {};
}

bool FocusTimerPillState::showsStop() const
{
    return showsArc();
}

QVariantList FocusTimerPillState::durationRows() const
{
    QVariantList rows;
    // A selection outside the offered lengths, say 30, leaves no row checked. Rows are disabled
    // only while running, the same condition under which chooseDuration refuses.
    for (int minutes : offeredMinutes) {
        rows.append(QVariantMap{{QStringLiteral("minutes"), minutes},
                                {QStringLiteral("text"), QStringLiteral("%1 min").arg(minutes)},
                                {QStringLiteral("checked"), m_timer.selectedDurationMinutes() == minutes},
                                {QStringLiteral("enabled"), m_timer.state() != State::running}});
    }
    return rows;
}

QVariantList FocusTimerPillState::musicRows() const
{
    QVariantList rows;
    for (FocusMusicMode mode : allFocusMusicModes()) {
        // The raw value under "mode" is what chooseMusic expects back; "text" is for display and
        // would not be recognised there.
        rows.append(QVariantMap{{QStringLiteral("mode"), focusMusicModeRawValue(mode)},
                                {QStringLiteral("text"), focusMusicModeLabel(mode)},
                                {QStringLiteral("checked"), m_audio.isPlaying() && m_audio.currentMode() == mode}});
    }
    return rows;
}

void FocusTimerPillState::pressPrimary()
{
    m_timer.toggle();
}

void FocusTimerPillState::pressStop()
{
    m_timer.stop();
}

void FocusTimerPillState::chooseDuration(int minutes)
{
    // The check is repeated here because an invokable can be called whatever the row's enabled
    // flag says. While paused the choice is accepted, but the timer applies it only to the next
    // fresh start.
    if (m_timer.state() == State::running)
        return;
    m_timer.setSelectedDurationMinutes(minutes);
}

void FocusTimerPillState::chooseMusic(const QString &raw)
{
    const std::optional<FocusMusicMode> mode = focusMusicModeFromRawValue(raw);
    if (!mode)
        return;
    // Both conditions are needed: a mode that is current but not playing has to go to play(),
    // since stopping it would leave the user's choice silent. Unknown text has already returned
    // without touching the sound.
    if (m_audio.isPlaying() && m_audio.currentMode() == *mode)
        m_audio.stop();
    else
        m_audio.play(*mode);
}

QString FocusTimerPillState::shortcutSuffix() const
{
    return DesktopOffers::shortcutSuffix(m_shortcuts, GlobalShortcutName::toggleFocusTimer);
}

} // namespace quorvel
