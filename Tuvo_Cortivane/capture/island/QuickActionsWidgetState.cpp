/*
 * Turns what the island's optional services report into one snapshot, derives conditions and sizes
 * from it, and hands these to the parts that drive the island's face. A signal from an observed
 * service, from the composer or from the hover state leads to refresh, which repeats that whole
 * path and ends by emitting changed. Pointer events and taps come in the other direction: hover
 * goes to the hover state, while a tap is answered from the last snapshot. The recents bubble
 * belongs to the owner and is reached only through hooks in the setup, each of which may be empty.
 */
#include "QuickActionsWidgetState.h"

#include "IslandPalette.h"

#include "CaptureUploadQueue.h"
#include "IslandControlsState.h"
#include "IslandHoverState.h"
#include "IslandPickState.h"
#include "IslandLiveStatesState.h"
#include "IslandQuickNoteComposerState.h"
#include "IslandStatusRowsState.h"
#include "MeetingCaptureEngine.h"
#include "TuvoCallCoordinator.h"
#include "TuvoCallIslandBodyState.h"
#include "IslandHints.h"
#include "IslandTrace.h"
#include "support/Clock.h"

#include <QtCore/QPointer>

namespace quorvel {

namespace {

using DictationPhase = DictationCoordinator::Phase;
using VoicePhase = VoiceCaptureCoordinator::PhaseState;

} // namespace

QuickActionsWidgetState::QuickActionsWidgetState(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    // The argument has been moved from by now, so services are read from the member. The reference
    // stays good because m_setup lives as long as this object.
    const IslandServices &services = m_setup.services;
    // The hover and pick delays run on real time unless a clock is given.
    Clock *delays = services.clock ? services.clock : &Clock::system();
    // Built before m_hover, which takes it by reference. The finished callback looks m_hover up
    // only when it runs, so it must not fire until the next statement is done.
    m_pick = std::make_unique<IslandPickState>(IslandPickState::Setup{
        .clock = delays,
        .insert = services.insertKeepingText,
        .ownWindowHasFocus = services.ownWindowHasFocus,
        .activate = services.activateProcess,
        .holdsKeyboard = services.processHoldsKeyboard,
        .finished = [this] { m_hover->dismissBubble(); },
    });
    // controlFrames reads m_controls at call time for the same reason: the controls are made
    // further down, so the hover state can't ask for frames before then.
    m_hover = std::make_unique<IslandHoverState>(
        IslandHoverState::Setup{
            .clock = delays,
            .frontProcess = services.frontProcess,
            .refreshRecents = services.refreshRecents,
            .controlFrames = [this] { return m_controls->controlFrames(); },
        },
        *m_pick);
    // Nothing is connected to m_hover yet, so this starts no refresh and reaches no hook; the
    // first readInputs below picks the hover up instead.
    if (m_setup.startExpanded)
        m_hover->hoverChanged(true);
    // Gets the service clock as it is, possibly null, and not the system clock chosen above for
    // the hover and pick delays. It has to exist before m_controls, which keeps to it by
    // reference.
    m_composer = std::make_unique<IslandQuickNoteComposerState>(IslandQuickNoteComposerState::Setup{
        .clock = services.clock, .createNote = services.createNote, .setIslandKeyFocus = services.setIslandKeyFocus});
    m_controls = std::make_unique<IslandControlsState>(services, *m_composer);
    m_statusRows = std::make_unique<IslandStatusRowsState>(services);
    m_liveStates = std::make_unique<IslandLiveStatesState>(services);
    connect(m_composer.get(), &IslandQuickNoteComposerState::changed, this, &QuickActionsWidgetState::refresh);
    observeServices();
    // The first reading publishes even when nothing differs from the defaults.
    m_inputs = readInputs();
    // The order matters here and in refresh: conditions come from the inputs, sizes need both, and
    // the controls need the ear size out of the sizes.
    m_conditions = IslandConditions::of(m_inputs);
    m_sizes = IslandSizes::of(m_inputs, m_conditions);
    m_controls->update(m_conditions, m_inputs, m_sizes.earSize);
    m_statusRows->update(m_conditions, m_inputs);
    m_liveStates->update(m_conditions, m_inputs);
    updateCallBody();
    // Last, because it can open the bubble at once, and the show hook should find the parts and
    // the first snapshot in place.
    followHover();
}

QuickActionsWidgetState::~QuickActionsWidgetState()
{
    // The bubble is not owned here and would stay on screen with callbacks to a dead object.
    // m_hover can still be asked, since members are destroyed only after this body.
    if (m_hover->showBubble() && m_setup.bubble.hide)
        m_setup.bubble.hide();
}

// Wires the hover and pick states to refresh and to the owner's hooks. Called once, from the
// constructor; a second call would double the connections and so each hook call.
void QuickActionsWidgetState::followHover()
{
    connect(m_hover.get(), &IslandHoverState::changed, this, &QuickActionsWidgetState::refresh);
    connect(m_hover.get(), &IslandHoverState::isHoveringChanged, this, [this](bool hovering) {
        if (m_setup.services.islandHovered)
            m_setup.services.islandHovered(hovering);
    });
    connect(m_hover.get(), &IslandHoverState::showBubbleChanged, this, [this](bool shown) {
        if (!shown) {
            if (m_setup.bubble.hide)
                m_setup.bubble.hide();
            return;
        }
        if (!m_setup.bubble.show)
            return;
        // The bubble keeps the two callbacks below and may outlive this object, so they hold a
        // guarded pointer and do nothing once it is null.
        const QPointer<QuickActionsWidgetState> self(this);
        m_setup.bubble.show(
            m_pick->feedback(),
            [self](const DictationRecord &record) {
                // The target process is asked for at the moment of the pick, not when the bubble
                // opened.
                if (self)
                    self->m_pick->pick(record.id, record.cleanedText, self->m_hover->bubbleTargetPid());
            },
            [self](bool inside) {
                if (self)
                    self->m_hover->bubbleHoverChanged(inside);
            });
    });
    // The show hook passes the feedback of that moment only; later changes reach the bubble
    // through this one.
    connect(m_pick.get(), &IslandPickState::feedbackChanged, this, [this] {
        if (m_setup.bubble.updateFeedback)
            m_setup.bubble.updateFeedback(m_pick->feedback());
    });
    // Must follow the connections above, or a showBubbleChanged raised by this call would find no
    // handler and no bubble would be shown.
    if (m_setup.openRecents)
        m_hover->openBubbleNow();
}

// Each service may be null and is then skipped. Connections use this object as receiver, so Qt
// drops them when it is destroyed. A value that readInputs takes from a service shows up on the
// face only when some signal followed here fires.
void QuickActionsWidgetState::observeServices()
{
    const IslandServices &s = m_setup.services;
    const auto follow = [this](auto *sender, auto signal) {
        connect(sender, signal, this, &QuickActionsWidgetState::refresh);
    };
    if (VoiceCaptureCoordinator *voice = s.voice) {
        follow(voice, &VoiceCaptureCoordinator::phaseChanged);
        follow(voice, &VoiceCaptureCoordinator::captureKindChanged);
        follow(voice, &VoiceCaptureCoordinator::lastStopNoteChanged);
        follow(voice, &VoiceCaptureCoordinator::isPausedChanged);
        follow(voice, &VoiceCaptureCoordinator::isSilentChanged);
        // The meeting engine is used without a null check, here and in readInputs: a voice
        // coordinator is expected to have one.
        follow(voice->meetingEngine(), &MeetingCaptureEngine::isReconnectingChanged);
    }
    if (DictationCoordinator *dictation = s.dictation) {
        follow(dictation, &DictationCoordinator::phaseChanged);
        follow(dictation, &DictationCoordinator::retainedFailureChanged);
    }
    if (FocusTimerService *focus = s.focus) {
        follow(focus, &FocusTimerService::stateChanged);
        follow(focus, &FocusTimerService::selectedDurationMinutesChanged);
    }
    if (CaptureUploadQueue *uploads = s.uploads)
        follow(uploads, &CaptureUploadQueue::itemsChanged);
    if (TuvoCallCoordinator *call = s.call)
        follow(call, &TuvoCallCoordinator::callStateChanged);
    if (IslandHints *onboarding = s.onboarding)
        onboarding->followHints(this, [this] { refresh(); });
    if (RecordingDiskNotice *notice = diskNotice())
        follow(notice, &RecordingDiskNotice::changed);
}

// A notice given directly wins over the voice coordinator's own; with neither the result is null.
// Observing and reading both go through here, so they can't end up on different notices.
RecordingDiskNotice *QuickActionsWidgetState::diskNotice() const
{
    const IslandServices &s = m_setup.services;
    if (s.diskNotice)
        return s.diskNotice;
    return s.voice ? &s.voice->diskNotice() : nullptr;
}

// Builds a fresh snapshot each time. Fields of an absent service keep the defaults of
// IslandInputs, which is how the face works with nothing running.
IslandInputs QuickActionsWidgetState::readInputs() const
{
    const IslandServices &s = m_setup.services;
    IslandInputs in;
    if (m_setup.dock)
        in.dock = m_setup.dock();
    in.noteMode = m_composer->isOpen();
    in.noteJustSaved = m_composer->justSaved();
    in.isHovering = m_hover->isHovering();
    in.showBubble = m_hover->showBubble();
    in.hoveredControl = m_hover->hoveredControl();
    if (VoiceCaptureCoordinator *voice = s.voice) {
        in.voice = voice->phaseState();
        in.isMeeting = voice->isMeeting();
        in.isPaused = voice->isPaused();
        in.isSilent = voice->isSilent();
        in.isReconnecting = voice->meetingEngine()->isReconnecting();
        in.lastStopNote = voice->lastStopNote();
        in.captureErrorMessage = voice->errorMessage();
    }
    if (DictationCoordinator *dictation = s.dictation) {
        in.dictation = dictation->phase();
        in.dictationPreview = dictation->preview();
        in.dictationPartial = dictation->partial();
        in.dictationFailureMessage = dictation->failureMessage();
        // A retry needs a retained failure that isn't waiting for a sign-in: no failure gives
        // false, one with awaitsSignIn set gives false, any other gives true.
        in.dictationOffersRetry = dictation->retainedFailure() && !dictation->retainedFailure()->awaitsSignIn;
        // The reason and the paste chord are filled in for this phase alone; in other phases they
        // stay at their defaults.
        if (in.dictation == DictationCoordinator::Phase::copiedFallback) {
            in.dictationFallbackReason = dictation->fallbackReason();
            if (s.copiedPasteChord)
                in.copiedPasteChord = s.copiedPasteChord();
        }
    }
    if (RecordingDiskNotice *notice = diskNotice()) {
        in.dictationDiskFull = notice->sentenceFor(RecordingDiskNotice::Recording::dictation);
        in.captureDiskFull = notice->sentenceFor(RecordingDiskNotice::Recording::capture);
    }
    if (FocusTimerService *focus = s.focus)
        in.focus = focus->state();
    if (CaptureUploadQueue *uploads = s.uploads) {
        // Counts waiting items only: three items of which two are waiting give 2.
        for (const PendingCapture &capture : uploads->items())
            in.waitingUploadCount += capture.status.isWaiting() ? 1 : 0;
    }
    if (TuvoCallCoordinator *call = s.call) {
        in.callInIsland = call->callInIsland();
        in.hasCallSession = call->hasSession();
        in.isCallCompact = call->isCallCompact();
    }
    if (IslandHints *onboarding = s.onboarding) {
        in.pinsIslandOpen = onboarding->pinsIslandOpen();
        in.highlightedControl = onboarding->highlightedControl();
    }
    // Runs after the services were read, so its changes override theirs and flow into the
    // conditions and sizes.
    if (m_setup.adjustInputs)
        m_setup.adjustInputs(in);
    return in;
}

// Recomputes everything without comparing old and new, so changed is emitted even when the
// snapshot is the same.
void QuickActionsWidgetState::refresh()
{
    const IslandInputs inputs = readInputs();
    // Texts of the same phases (a new error message, a retained dictation) can change too.
    m_inputs = inputs;
    m_conditions = IslandConditions::of(m_inputs);
    m_sizes = IslandSizes::of(m_inputs, m_conditions);
    m_controls->update(m_conditions, m_inputs, m_sizes.earSize);
    m_statusRows->update(m_conditions, m_inputs);
    m_liveStates->update(m_conditions, m_inputs);
    updateCallBody();
    // m_hover's changed signal is connected to refresh, so this call can re-enter it; if it
    // emitted on each call regardless of change, the two would recurse without end. Without a weld
    // the housing height is 0, and drawnSize is empty until a first surface frame was reported.
    m_hover->setConditions(IslandHoverState::Conditions{
        .isExpanded = m_conditions.isExpanded,
        .isBusy = m_conditions.isBusy,
        .showsCallInIsland = m_conditions.showsCallInIsland,
        .noteMode = m_inputs.noteMode,
        .isWelded = m_conditions.isWelded,
        .focusActive = m_conditions.focusActive,
        .housingWidth = m_sizes.housingWidth,
        .housingHeight = m_inputs.dock.weld ? m_inputs.dock.weld->housingHeight : 0,
        .trayWidth = m_sizes.trayWidth,
        .drawnSize = m_surfaceFrame.size(),
    });
    // Emitted last, so that listeners reading back see controls, rows and call body that already
    // match the new inputs.
    Q_EMIT changed();
}

// Keeps a call body exactly while the call is open and both call and clock services exist;
// repeated calls in the same state do nothing. On closing, release empties the pointer at once
// while the object waits for the event loop, so a call reopened in between gets a new body.
void QuickActionsWidgetState::updateCallBody()
{
    const bool wanted = m_conditions.callOpen && m_setup.services.call && m_setup.services.clock;
    if (wanted && !m_callBody) {
        m_callBody = std::make_unique<TuvoCallIslandBodyState>(TuvoCallIslandBodyState::Setup{
            .coordinator = m_setup.services.call, .clock = m_setup.services.clock, .shortcuts = m_setup.services.shortcuts});
    } else if (!wanted && m_callBody) {
        // Deleted once its view has gone.
        m_callBody.release()->deleteLater();
    }
}

// Five tray cases share the name "status"; no tray gives a null string.
QString QuickActionsWidgetState::trayName() const
{
    switch (m_conditions.tray) {
    case IslandTray::callBody: return QStringLiteral("callBody");
    case IslandTray::composer: return QStringLiteral("composer");
    case IslandTray::dictationError:
    case IslandTray::captureError:
    case IslandTray::warning:
    case IslandTray::stopNote:
    case IslandTray::uploadBadge: return QStringLiteral("status");
    case IslandTray::floatingHint: return QStringLiteral("floatingHint");
    case IslandTray::none: break;
    }
    return {};
}

QColor QuickActionsWidgetState::fillColor() const
{
    return QColor::fromRgbF(0, 0, 0, float(m_sizes.fillOpacity));
}

QColor QuickActionsWidgetState::rimColor() const
{
    QColor color;
    switch (m_conditions.rim) {
    case IslandRim::brand: color = IslandPalette::brand(); break;
    case IslandRim::red: color = IslandPalette::red(); break;
    // Returns before the alpha is set below: transparent is black with alpha 0, and setting 0.5 on
    // it would draw a half-opaque black rim.
    case IslandRim::none: return QColor(Qt::transparent);
    }
    color.setAlphaF(0.5f);
    return color;
}

void QuickActionsWidgetState::hoverChanged(bool inside)
{
    m_hover->hoverChanged(inside);
}

void QuickActionsWidgetState::pointerMoved(bool inside, QPointF location)
{
    // Outside the zone the location is dropped, and the hover state is told there is no pointer.
    m_hover->pointerMoved(inside ? std::optional<QPointF>(location) : std::nullopt);
}

void QuickActionsWidgetState::setHoverZoneOrigin(QPointF origin)
{
    m_hover->setHoverZoneOrigin(origin);
}

double QuickActionsWidgetState::hoverZoneWidth() const
{
    return m_hover->hoverZoneWidth();
}

double QuickActionsWidgetState::hoverZoneHeight() const
{
    return m_hover->hoverZoneHeight();
}

// One tap does at most one thing, by rank: call, then dictation, then voice. With dictation
// listening while a voice note records, the tap toggles the dictation and leaves the recording
// alone.
void QuickActionsWidgetState::islandTapped()
{
    if (IslandTrace::enabled())
        IslandTrace::write(QStringLiteral("islandTapped"));
    const IslandServices &s = m_setup.services;
    // A call in the island uses up the tap even when it is already open; only a compact one
    // reacts, by opening.
    if (m_conditions.showsCallInIsland) {
        if (m_inputs.isCallCompact && s.call)
            s.call->setCallCompact(false);
        return;
    }
    // Any phase but idle ends here, so a tap during a later dictation phase can't fall through and
    // open the main window.
    if (m_inputs.dictation != DictationPhase::idle) {
        if (m_inputs.dictation == DictationPhase::listening && s.dictation)
            s.dictation->toggle();
        return;
    }
    switch (m_inputs.voice) {
    case VoicePhase::recording:
        if (s.voice)
            s.voice->toggleVoiceNote();
        return;
    case VoicePhase::uploading: return;
    case VoicePhase::idle:
    case VoicePhase::error:
        if (s.openMainWindow)
            s.openMainWindow();
        return;
    }
}

void QuickActionsWidgetState::reportSurfaceFrame(const QRectF &frame)
{
    // Layout may report the same frame repeatedly; an equal one calls no hook.
    if (frame == m_surfaceFrame)
        return;
    // Stored before the hooks run, so a hook that leads to the same frame being reported again
    // stops at the check above. The bubble is moved after the owner has heard of the new frame, as
    // its place may depend on it.
    m_surfaceFrame = frame;
    if (m_setup.onSurfaceFrameChange)
        m_setup.onSurfaceFrameChange(frame);
    if (m_hover->showBubble() && m_setup.bubble.reposition)
        m_setup.bubble.reposition();
}

} // namespace quorvel
