/*
 * Turns the coordinator's phase, the recorder's readings and the disk notice into the texts and
 * flags the dictation card binds to, and decides how they reach the user. show() either maps the
 * panel, creating it when there is none, or, where mapping would take the keyboard, sends the same
 * content out as a desktop notice through sayInstead(). hide() undoes both: it withdraws a
 * listening notice and destroys the panel. The texts are computed on each read from the
 * collaborators, so the signals only tell QML to read again.
 */
#include "DictationHUDController.h"

#include "DesktopWorkArea.h"
#include "FallbackReasonTexts.h"

#include "MacVoiceRecorder.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/PasteRoute.h"
#include "FloatingPanel.h"
#include "ModuleWindow.h"
#include "session/DesktopSession.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

namespace quorvel {

// `m_diskNotice` is chosen from `m_setup`, because `setup` has already been moved from; `m_setup`
// therefore has to stay declared first. The coordinator is used without a null check here and
// throughout, so it is required, while the recorder may be absent.
DictationHUDController::DictationHUDController(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_diskNotice(m_setup.diskNotice ? *m_setup.diskNotice : RecordingDiskNotice::shared())
{
    if (m_setup.recorder) {
        connect(m_setup.recorder, &MacVoiceRecorder::recordingDurationChanged, this, &DictationHUDController::recorderChanged);
        connect(m_setup.recorder, &MacVoiceRecorder::audioLevelChanged, this, &DictationHUDController::recorderChanged);
    }
    connect(&m_diskNotice, &RecordingDiskNotice::changed, this, &DictationHUDController::hintChanged);
    // A phase change also renews the hint and failure text, whose sources (the listening hint, the
    // failure message) belong to the coordinator but are published under hintChanged().
    connect(m_setup.coordinator, &DictationCoordinator::phaseChanged, this, [this] {
        Q_EMIT coordinatorChanged();
        Q_EMIT hintChanged();
    });
    connect(m_setup.coordinator, &DictationCoordinator::retainedFailureChanged, this,
            &DictationHUDController::coordinatorChanged);
}

DictationHUDController::~DictationHUDController() = default;

QObject *DictationHUDController::coordinatorObject() const
{
    return m_setup.coordinator;
}

QString DictationHUDController::clockFor(double seconds)
{
    // Negative durations count as 0 and fractions are cut off: 125.9 s becomes 125, shown as
    // "2:05". Minutes are not folded into hours, so 3600 s reads "60:00".
    const qint64 whole = seconds > 0 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QList<double> DictationHUDController::levelBarHeights(double level)
{
    constexpr float weights[] = {0.55f, 0.8f, 1.0f, 0.7f, 0.45f};
    QList<double> heights;
    // At level 0 each bar keeps its 5 px minimum; at level 1 the middle bar reaches 1.0 × 21 + 5 =
    // 26 px and the last 0.45 × 21 + 5, about 14.45 px. The level is not clamped here, so a value
    // above 1 gives taller bars.
    for (float weight : weights)
        heights.append(double(float(level) * weight) * 21 + 5);
    return heights;
}

QVariantList DictationHUDController::levelBarHeightList() const
{
    QVariantList list;
    for (double height : levelBarHeights(level()))
        list.append(height);
    return list;
}

QString DictationHUDController::clockText() const
{
    return clockFor(m_setup.recorder ? m_setup.recorder->recordingDuration() : 0);
}

double DictationHUDController::level() const
{
    return m_setup.recorder ? double(m_setup.recorder->audioLevel()) : 0;
}

QString DictationHUDController::hint() const
{
    // While listening the sentence says the words are not lost; a kept failure's is for its error.
    if (m_diskNotice.refusal(RecordingDiskNotice::Recording::dictation) == RecordingDiskNotice::Refusal::dictationHeld)
        return diskFullSentence();
    const QString given = m_setup.coordinator->listeningHint();
    // The coordinator's own hint goes before the key hint but after the disk sentence checked
    // above.
    if (!given.isEmpty())
        return given;
    // Neither the combination nor Esc reaches the app from the program in front: the bound commands do.
    if (m_setup.systemWideKeys && !m_setup.systemWideKeys())
        return QStringLiteral("dictate inserts · cancel-dictation cancels");
    const QString shortcut = m_setup.shortcutText ? m_setup.shortcutText() : QString();
    return (shortcut.isEmpty() ? QStringLiteral("—") : shortcut) + QStringLiteral(" insert · esc cancel");
}

QString DictationHUDController::diskFullSentence() const
{
    return m_diskNotice.sentenceFor(RecordingDiskNotice::Recording::dictation);
}

QString DictationHUDController::failureText() const
{
    const QString failure = m_setup.coordinator->failureMessage();
    const QString refused = diskFullSentence();
    return refused.isEmpty() ? failure : failure + u' ' + refused;
}

QString DictationHUDController::headlineFor(DictationFallbackReason reason)
{
    return FallbackReasonTexts::of(reason).headline;
}

QString DictationHUDController::fallbackHeadline() const
{
    const std::optional<DictationFallbackReason> reason = m_setup.coordinator->fallbackReason();
    return reason ? headlineFor(*reason) : QString();
}

QString DictationHUDController::pasteHintFor(std::optional<PasteChord> chord, const QString &what)
{
    return FallbackReasonTexts::pasteHint(chord, what);
}

QString DictationHUDController::pasteHint() const
{
    // Nothing to paste: the headline names where the words are.
    if (m_setup.coordinator->fallbackReason() == DictationFallbackReason::notCopied)
        return {};
    // An absent callback means Ctrl+V, whereas a callback that returns no value is passed on as an
    // unknown chord, for which FallbackReasonTexts picks the wording.
    return pasteHintFor(m_setup.copiedPasteChord ? m_setup.copiedPasteChord() : PasteChord::ctrlV, {});
}

bool DictationHUDController::showsRetry() const
{
    // The rule looks at the kept recording only, whichever failure is shown.
    return m_setup.coordinator->phase() == DictationCoordinator::Phase::error && m_setup.coordinator->offersRetry();
}

void DictationHUDController::retry()
{
    m_setup.coordinator->retry();
}

bool DictationHUDController::showsEnableButton() const
{
    // On Wayland the desktop decides about typing; the sheet behind the button is about an X display.
    if (DesktopSession::isWayland())
        return false;
    return m_setup.coordinator->phase() == DictationCoordinator::Phase::copiedFallback
        && m_setup.coordinator->fallbackReason() == DictationFallbackReason::noAccessibility;
}

void DictationHUDController::enableAutoInsert()
{
    if (m_setup.openAccessibilitySettings)
        m_setup.openAccessibilitySettings();
}

std::optional<DictationHUDController::Notice> DictationHUDController::notice() const
{
    // Without a default label the compiler can warn when a new phase is added; the return after
    // the switch covers a value outside the enum.
    switch (m_setup.coordinator->phase()) {
    case DictationCoordinator::Phase::listening: return Notice{QStringLiteral("Listening"), hint()};
    case DictationCoordinator::Phase::copiedFallback: return Notice{fallbackHeadline(), pasteHint()};
    case DictationCoordinator::Phase::error: return Notice{m_setup.coordinator->failureMessage(), diskFullSentence()};
    case DictationCoordinator::Phase::success:
    case DictationCoordinator::Phase::idle:
    case DictationCoordinator::Phase::transcribing:
    case DictationCoordinator::Phase::inserting: return std::nullopt;
    }
    return std::nullopt;
}

void DictationHUDController::sayInstead()
{
    const std::optional<Notice> said = notice();
    // A phase with nothing to say leaves the flag below as it was: going from listening to
    // transcribing keeps it set, so hide() can still withdraw the listening notice.
    if (!said || !m_setup.notify)
        return;
    m_setup.notify(said->title, said->body);
    // A copy or failure notice clears the flag, and so stays on the desktop after hide() for the
    // user to read.
    m_listeningNoticed = m_setup.coordinator->phase() == DictationCoordinator::Phase::listening;
}

void DictationHUDController::show()
{
    // A card already up is only redrawn; a new one would be given the keyboard.
    const bool takesKeyboard = m_setup.mappingTakesKeyboard ? m_setup.mappingTakesKeyboard() : FloatingPanel::mappingTakesKeyboard();
    // A panel that is already visible skips this branch and is only positioned again, even when
    // mapping a new one would take the keyboard.
    if (takesKeyboard && !(m_panel && m_panel->isVisible())) {
        sayInstead();
        return;
    }
    if (!m_panel) {
        if (!m_setup.engine)
            return;
        m_panel.reset(createModuleWindow(*m_setup.engine, QStringLiteral("Dictation/DictationHUD.qml"),
                                         {{QStringLiteral("hud"), QVariant::fromValue<QObject *>(this)}}));
        // Creation can fail and leave the pointer empty; position() uses the panel without a
        // check, so it must not be reached then. The next show() tries again.
        if (!m_panel)
            return;
    }
    position();
}

void DictationHUDController::position()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QPoint where = m_panel->position();
    // Without a primary screen the panel keeps its present position. The offset is worked out at
    // each show(), so an island that has appeared since the last one lifts the card from 32 to 116
    // px.
    if (screen) {
        const bool island = m_setup.islandVisible && m_setup.islandVisible();
        where = BottomHudStack::origin(DesktopWorkArea::of(*screen), m_panel->size(), BottomHudStack::dictationOffset(island));
    }
    FloatingPanel::show(m_panel.get(), where, FloatingPanel::Layer::overFullScreen);
}

void DictationHUDController::shutDown()
{
    // The panel goes first, while the engine it was created with still exists. With the engine
    // pointer cleared, a later show() finds no panel and cannot make one.
    hide();
    m_setup.engine = nullptr;
}

void DictationHUDController::hide()
{
    // Runs before the panel check, because a dictation that was only announced as a notice has no
    // panel to hide.
    if (m_listeningNoticed && m_setup.withdrawNotice)
        m_setup.withdrawNotice();
    m_listeningNoticed = false;
    if (!m_panel)
        return;
    m_panel->hide();
    m_panel.reset();
}

} // namespace quorvel
