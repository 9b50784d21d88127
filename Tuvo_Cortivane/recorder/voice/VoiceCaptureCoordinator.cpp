/*
 * Puts the voice recorder and the meeting engine behind one set of values: the capture kind picks
 * which of the two is read and whose change signals are passed on, and the phase decides what may
 * act on them. Kind and phase change here through setters that ignore an equal value and emit
 * after storing the new one. The upload queue calls back for finished uploads and for the files
 * still being written, through callbacks the constructor sets and the destructor takes out. Panels
 * and alerts go through a surfaces object that does nothing until a real one is set.
 */
#include "VoiceCaptureCoordinator.h"
#include "ProbeFrame.h"

#include "CaptureSurfaces.h"
#include "capture/CaptureAnalytics.h"
#include "support/FireAndForget.h"
#include "support/AsyncSettle.h"
#include "support/Clock.h"

#include <QtQml/QJSEngine>

namespace quorvel {

namespace {

// Until the desktop's surfaces are set: nothing is shown and the primer is answered at once.
class SilentCaptureSurfaces final : public CaptureSurfaces
{
public:
    void beep() override {}
    void showRecordingPanel() override {}
    void hideRecordingPanel() override {}
    void openCompanionPanel(MeetingCompanionSession *) override {}
    void closeCompanionPanel() override {}
    QCoro::Task<void> showSystemAudioPrimer() override { co_return; }
    void showNoSystemAudioAlert() override {}
};

SilentCaptureSurfaces &silentSurfaces()
{
    // Built on first use and kept until the program exits, so the reference handed out by
    // surfaces() does not dangle.
    static SilentCaptureSurfaces surfaces;
    return surfaces;
}

} // namespace

VoiceCaptureCoordinator::VoiceCaptureCoordinator(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_recorder(collaborators.recorder)
    , m_meetingEngine(collaborators.meetingEngine)
    , m_queue(collaborators.queue)
    , m_clock(collaborators.clock)
    , m_preferences(collaborators.preferences)
    , m_notetaker(collaborators.notetaker)
    , m_dictation(collaborators.dictation)
    , m_consent(collaborators.consent)
    , m_notifications(collaborators.notifications)
    , m_modes(collaborators.modes)
    , m_analytics(collaborators.analytics)
    , m_beginActivity(std::move(collaborators.beginActivity))
    , m_makeCompanionSession(std::move(collaborators.makeCompanionSession))
    , m_diskNotice(collaborators.diskNotice ? *collaborators.diskNotice : RecordingDiskNotice::shared())
{
    // The derived values follow whichever engine the capture kind names.
    auto fromRecorder = [this](void (VoiceCaptureCoordinator::*signal)()) {
        // The kind is read when the signal fires, not when it is connected, so these connections
        // serve every capture and need no rewiring when the kind changes. Signals of the engine
        // not in use are dropped.
        return [this, signal] {
            if (!m_captureKind.meeting)
                Q_EMIT(this->*signal)();
        };
    };
    auto fromEngine = [this](void (VoiceCaptureCoordinator::*signal)()) {
        return [this, signal] {
            if (m_captureKind.meeting)
                Q_EMIT(this->*signal)();
        };
    };
    connect(&m_recorder, &MacVoiceRecorder::recordingDurationChanged, this,
            fromRecorder(&VoiceCaptureCoordinator::recordingDurationChanged));
    connect(&m_recorder, &MacVoiceRecorder::audioLevelChanged, this, fromRecorder(&VoiceCaptureCoordinator::audioLevelChanged));
    connect(&m_recorder, &MacVoiceRecorder::isSilentChanged, this, fromRecorder(&VoiceCaptureCoordinator::isSilentChanged));
    connect(&m_meetingEngine, &MeetingCaptureEngine::recordingDurationChanged, this,
            fromEngine(&VoiceCaptureCoordinator::recordingDurationChanged));
    connect(&m_meetingEngine, &MeetingCaptureEngine::audioLevelChanged, this,
            fromEngine(&VoiceCaptureCoordinator::audioLevelChanged));
    connect(&m_meetingEngine, &MeetingCaptureEngine::isPausedChanged, this,
            fromEngine(&VoiceCaptureCoordinator::isPausedChanged));
    connect(&m_meetingEngine, &MeetingCaptureEngine::isSilentChanged, this,
            fromEngine(&VoiceCaptureCoordinator::isSilentChanged));
    connect(&m_meetingEngine, &MeetingCaptureEngine::isWaitingForDiskChanged, this,
            fromEngine(&VoiceCaptureCoordinator::isWaitingForDiskChanged));
    // Connected without the kind filter: noticeDiskRefusal() checks the kind itself, and it has to
    // hear the end of a wait as well as its start.
    connect(&m_recorder, &MacVoiceRecorder::diskRefusedChanged, this, &VoiceCaptureCoordinator::noticeDiskRefusal);
    connect(&m_meetingEngine, &MeetingCaptureEngine::isWaitingForDiskChanged, this,
            &VoiceCaptureCoordinator::noticeDiskRefusal);
    connect(&m_diskNotice, &RecordingDiskNotice::changed, this, &VoiceCaptureCoordinator::diskFullSentenceChanged);
    // A give-up counts only from the engine in use, while the phase is recording and the engine is
    // marked live. One that arrives when a stop has already moved the phase on is ignored.
    auto stopWhenGivenUp = [this](bool meeting) {
        return [this, meeting](const QString &sentence) {
            if (m_captureKind.meeting == meeting && m_phase.state == PhaseState::recording && m_engineLive)
                fireAndForget(stopAfterCaptureGaveUp(QPointer<VoiceCaptureCoordinator>(this), sentence),
                              QStringLiteral("VoiceCaptureCoordinator"));
        };
    };
    connect(&m_meetingEngine, &MeetingCaptureEngine::gaveUp, this, stopWhenGivenUp(true));
    connect(&m_recorder, &MacVoiceRecorder::gaveUp, this, stopWhenGivenUp(false));

    QPointer<VoiceCaptureCoordinator> self(this);
    m_queue.onUploaded = [self](const PendingCapture &capture) {
        if (self)
            self->onUploaded(capture);
    };
    // The queue asks for the state each time it needs it, so the answer follows the current phase.
    // Once this object is gone the answer is that no files are in use.
    m_queue.setCaptureFiles([self] {
        return self ? self->captureFilesState() : CaptureUploadQueue::CaptureFilesState::none();
    });
}

VoiceCaptureCoordinator::~VoiceCaptureCoordinator()
{
    m_queue.onUploaded = nullptr;
    m_queue.setCaptureFiles(nullptr);
}

VoiceCaptureCoordinator *VoiceCaptureCoordinator::create(QQmlEngine *, QJSEngine *)
{
    VoiceCaptureCoordinator *coordinator = &shared();
    // Every engine sees the same object, and none of them may delete it.
    QJSEngine::setObjectOwnership(coordinator, QJSEngine::CppOwnership);
    return coordinator;
}

// A null pointer brings back the silent surfaces.
void VoiceCaptureCoordinator::setSurfaces(CaptureSurfaces *surfaces)
{
    m_surfaces = surfaces;
}

CaptureSurfaces &VoiceCaptureCoordinator::surfaces() const
{
    return m_surfaces ? *m_surfaces : silentSurfaces();
}

// The new phase is stored before anyone is told, so listeners of phaseChanged() already read it.
// phaseDidChange() runs last and handles the stop note and the disk notice.
void VoiceCaptureCoordinator::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    // The watch lives only as long as an error is on show: going from one error to another keeps
    // it, any other phase drops it.
    if (m_phase.state != PhaseState::error)
        m_errorCauseWatch.reset();
    Q_EMIT phaseChanged();
    phaseDidChange();
}

void VoiceCaptureCoordinator::noticeDiskRefusal()
{
    using Refusal = RecordingDiskNotice::Refusal;
    // The clearing below comes before the phase check on purpose: a wait can end after the phase
    // has left recording, and its notice must still go. Only the meetingHeld refusal is cleared
    // here; an audioCut one stays until phaseDidChange() sees the next recording.
    constexpr auto capture = RecordingDiskNotice::Recording::capture;
    // Audio no longer waiting (written, or the meeting ended) is not said to wait.
    if (m_captureKind.meeting && !m_meetingEngine.isWaitingForDisk())
        m_diskNotice.clear(capture, Refusal::meetingHeld);
    if (m_phase.state != PhaseState::recording)
        return;
    if (m_captureKind.meeting) {
        if (m_meetingEngine.isWaitingForDisk())
            m_diskNotice.refuse(capture, Refusal::meetingHeld);
    } else if (m_recorder.diskRefused()) {
        m_diskNotice.refuse(capture, Refusal::audioCut);
    }
}

void VoiceCaptureCoordinator::setCaptureKind(CaptureKind kind)
{
    if (kind == m_captureKind)
        return;
    const bool engineChanged = kind.meeting != m_captureKind.meeting;
    m_captureKind = std::move(kind);
    Q_EMIT captureKindChanged();
    // Switching engines changes the derived values although neither engine emitted anything: with
    // a voice note at 12.3 s and an unused meeting engine at 0, recordingDuration() drops from
    // 12.3 to 0. A change from one meeting to another keeps the engine and skips this.
    if (engineChanged) {
        Q_EMIT recordingDurationChanged();
        Q_EMIT audioLevelChanged();
        Q_EMIT isPausedChanged();
        Q_EMIT isSilentChanged();
    }
}

// Empty for a voice note, for a meeting without a context and for a context without a title.
QString VoiceCaptureCoordinator::meetingTitle() const
{
    if (!m_captureKind.meeting || !m_captureKind.context)
        return {};
    return m_captureKind.context->title.value_or(QString());
}

double VoiceCaptureCoordinator::recordingDuration() const
{
    return m_captureKind.meeting ? m_meetingEngine.recordingDuration() : m_recorder.recordingDuration();
}

float VoiceCaptureCoordinator::audioLevel() const
{
    return m_captureKind.meeting ? m_meetingEngine.audioLevel() : m_recorder.audioLevel();
}

// A voice note always reads as not paused, which is why the constructor passes on no pause signal
// from the recorder.
bool VoiceCaptureCoordinator::isPaused() const
{
    return m_captureKind.meeting && m_meetingEngine.isPaused();
}

bool VoiceCaptureCoordinator::isSilent() const
{
    return m_captureKind.meeting ? m_meetingEngine.isSilent() : m_recorder.isSilent();
}

void VoiceCaptureCoordinator::setWidgetIsHandlingRecordingUI(bool handling)
{
    if (handling == m_widgetIsHandlingRecordingUI)
        return;
    m_widgetIsHandlingRecordingUI = handling;
    Q_EMIT widgetIsHandlingRecordingUIChanged();
    // Runs for true as well, but showRecordingPanel() returns early while either flag is set. Only
    // dropping the last flag can bring the panel up: if the widget lets go while the inline window
    // still shows the capture, nothing happens.
    handOverRecordingUI();
}

void VoiceCaptureCoordinator::setInlineWindowIsHandlingRecordingUI(bool handling)
{
    if (handling == m_inlineWindowIsHandlingRecordingUI)
        return;
    m_inlineWindowIsHandlingRecordingUI = handling;
    Q_EMIT inlineWindowIsHandlingRecordingUIChanged();
    handOverRecordingUI();
}

void VoiceCaptureCoordinator::handOverRecordingUI()
{
    // The island or the card that showed a running capture went out of sight (covered, minimised, left):
    // the recording panel says the microphone still records.
    if (m_phase.state == PhaseState::recording || m_phase.state == PhaseState::uploading)
        showRecordingPanel();
}

CaptureUploadQueue::CaptureFilesState VoiceCaptureCoordinator::captureFilesState() const
{
    switch (m_phase.state) {
    case PhaseState::idle:
    case PhaseState::error:
        return CaptureUploadQueue::CaptureFilesState::none();
    case PhaseState::uploading:
        return CaptureUploadQueue::CaptureFilesState::finishing();
    case PhaseState::recording:
        break;
    }
    const QString file = m_captureKind.meeting ? m_meetingEngine.currentFile() : m_recorder.currentURL();
    QSet<QString> files;
    // A recording without a path yet still answers as recording, with an empty set, rather than as
    // no capture.
    if (!file.isEmpty())
        files.insert(file);
    return CaptureUploadQueue::CaptureFilesState::recording(std::move(files));
}

void VoiceCaptureCoordinator::onUploaded(const PendingCapture &capture)
{
    const EntrySourceType source =
        capture.kind == PendingCapture::Kind::meeting ? EntrySourceType::meeting : EntrySourceType::voice;
    MacAnalytics::entryCaptured(m_analytics, source, capture.durationSeconds);
}

// Repeated calls are harmless: while a token is held, no second activity is begun.
void VoiceCaptureCoordinator::beginActivity()
{
    if (m_activityToken)
        return;
    // A handle that holds nothing still marks the activity as held.
    m_activityToken = m_beginActivity ? m_beginActivity(activityReason) : nullptr;
    if (!m_activityToken)
        m_activityToken = std::make_shared<int>(0);
}

void VoiceCaptureCoordinator::endActivity()
{
    m_activityToken.reset();
}

void VoiceCaptureCoordinator::showRecordingPanel()
{
    if (m_widgetIsHandlingRecordingUI || m_inlineWindowIsHandlingRecordingUI)
        return;
    surfaces().showRecordingPanel();
}

// Unlike showing, hiding ignores the two flags, so a panel opened before another view took over
// still closes.
void VoiceCaptureCoordinator::hideRecordingPanel()
{
    surfaces().hideRecordingPanel();
}

void VoiceCaptureCoordinator::demoCompanionPanel()
{
    MeetingCaptureContext context;
    context.title = QStringLiteral("Design sync — companion demo");
    setCaptureKind(CaptureKind::meetingWith(context));
    // Without a factory the session is null. No engine is started; only the kind and the companion
    // are set up.
    m_companionSession = m_makeCompanionSession ? m_makeCompanionSession() : nullptr;
    showCompanion();
}

void VoiceCaptureCoordinator::demoSilenceWarning()
{
    MeetingCaptureContext context;
    context.title = QStringLiteral("Design sync — silence demo");
    // The kind comes first, so that isSilent() reads the meeting engine and its signals pass the
    // filter. The phase is set to recording without starting a capture or the meeting watches.
    setCaptureKind(CaptureKind::meetingWith(context));
    setPhase(Phase::recording());
    m_meetingEngine.showSilenceForDemo();
    m_recorder.showSilenceForDemo();
}

// The switches are independent and can be combined; they run in this fixed order.
void VoiceCaptureCoordinator::runDemoSwitches(const QStringList &arguments)
{
    if (hasLaunchSwitch(arguments, QStringLiteral("--demo-companion-panel")))
        demoCompanionPanel();
    if (hasLaunchSwitch(arguments, QStringLiteral("--demo-silence-warning")))
        demoSilenceWarning();
    // 14400 s is a limit of four hours. If the silence demo ran just before, the phase is
    // recording, so the note's clearing is not scheduled until the phase returns to idle.
    if (hasLaunchSwitch(arguments, QStringLiteral("--demo-stop-note")))
        limitReachedStop(14400);
}

} // namespace quorvel
