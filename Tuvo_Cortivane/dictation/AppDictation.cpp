/*
 * Assembles dictation at startup from a recorder, a paste keyboard, a sound and a HUD, and hands
 * them to the shared coordinator as a set of callbacks. From then on the coordinator calls back
 * into this code: the adapter forwards its recording calls to the voice recorder, and the lambdas
 * reach transcription, text insertion, the stores and the session. The engines are created once
 * and kept for the life of the process, because the coordinator and the HUD hold plain pointers to
 * them. Order matters in the wiring: the keyboard comes before the front-window tracker that
 * borrows it, and the coordinator is configured before it hears about accounts.
 */
#include "AppDictation.h"
#include "FrontmostTarget.h"
#include "DesktopOffers.h"

#include "DictationDiskRefusal.h"
#include "DictationHUDController.h"
#include "HudNotice.h"
#include "ScreenLockState.h"
#include "TextInsertionService.h"
#include "accessibility/PasteKeyboard.h"
#include "analytics/DictationAnalytics.h"
#include "audio/PulseAudioInput.h"
#include "MacVoiceRecorder.h"
#include "VoiceCaptureCoordinator.h"
#include "desktopapps/DesktopAppLookup.h"
#include "dictation/DictationRecord.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "gateway/SupabaseService.h"
#include "onboarding/ModeUsageTracker.h"
#include "preferences/SettingsPreferences.h"
#include "AppCommands.h"
#include "IslandPresence.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"
#include "sound/DesktopBeep.h"
#include "support/Clock.h"
#include "support/RecordingDiskNotice.h"
#include "support/UuidSource.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

namespace quorvel {

// Keeps a reference only, so the recorder must outlive this adapter; the engines struct ensures
// that by holding both.
VoiceRecorderForDictation::VoiceRecorderForDictation(MacVoiceRecorder &recorder)
    : m_recorder(recorder)
{
    // Told once here, before a recording can start through the adapter, so that
    // takeRecordingHeldInMemory has something to hand over when the disk refuses.
    m_recorder.holdAudioWhenDiskRefuses();
}

QCoro::Task<> VoiceRecorderForDictation::startRecording()
{
    // Awaited rather than started and left: an exception from the recorder comes out of this task,
    // and the caller can pass it to isPermissionDenied.
    co_await m_recorder.startRecording();
}

// Finishes only when the recorder's own stop has finished, and passes on the file name it gives
// unchanged.
QCoro::Task<QString> VoiceRecorderForDictation::stopRecording()
{
    QString file = co_await m_recorder.stopRecording();
    co_return file;
}

void VoiceRecorderForDictation::cancelRecording()
{
    m_recorder.cancelRecording();
}

double VoiceRecorderForDictation::recordingDuration() const
{
    return m_recorder.recordingDuration();
}

QString VoiceRecorderForDictation::currentFile() const
{
    return m_recorder.currentURL();
}

// The other half of the constructor's request to hold audio: the bytes come straight from the
// recorder, with no check here whether there are any.
QByteArray VoiceRecorderForDictation::takeRecordingHeldInMemory()
{
    return m_recorder.takeRecordingHeldInMemory();
}

// Tells a denied microphone from other failures by rethrowing the stored exception and catching it
// by type. The pointer must hold an exception, since rethrowing a null one is undefined. A
// RecorderError of kind permissionDenied gives true; one of another kind, or a std::runtime_error,
// gives false.
bool VoiceRecorderForDictation::isPermissionDenied(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const RecorderError &recorder) {
        return recorder.kind() == RecorderErrorKind::permissionDenied;
    } catch (...) {
        // Swallows everything else, so asking about an unrelated error never throws at the caller.
        return false;
    }
}

// Asks the keyboard for the window in front at the moment of the call; with no such window the
// result is empty and the application lookup is not consulted.
std::optional<DictationCoordinator::TargetApp> frontmostTargetApp(PasteKeyboard &keyboard, const DesktopAppLookup &apps)
{
    const std::optional<FrontWindow> front = keyboard.frontWindow();
    return front ? targetAppOf(*front, apps) : std::nullopt;
}

namespace {

// Never destroyed, like the capture engines: a recording or its tasks may still refer to them while the
// process ends.
struct DictationEngines
{
    // Members are built in declaration order: the recorder is given the microphone and the adapter
    // is given the recorder, so these three must stay in this order.
    PulseAudioInput microphone;
    // The folder name given here is repeated in installDictation for services.dictationFolder;
    // change both together, or the coordinator is pointed at a different folder.
    MacVoiceRecorder recorder{QStringLiteral("dictations"), 48000, microphone, Clock::system(),
                              MacVoiceRecorder::defaultWorkingFolder()};
    VoiceRecorderForDictation dictationRecorder{recorder};
    std::unique_ptr<PasteKeyboard> keyboard;
    DesktopBeep listeningSound{DesktopBeep::Setup{{}, {}, QByteArrayLiteral("message"), QByteArrayLiteral("-14")}};
    DictationHUDController *hud = nullptr;
};

// Null until installDictation runs, which is how dictationVoiceRecorder knows whether there is a
// recorder to offer.
DictationEngines *installedEngines = nullptr;

// The one desktop notification that stands in for the dictation card: each replaces the one before.
const QString dictationNotice = QStringLiteral("dictation-hud");

} // namespace

// The pointer stays valid once given, because the engines are not destroyed; callers still have to
// handle null before installation.
MacVoiceRecorder *dictationVoiceRecorder()
{
    return installedEngines ? &installedEngines->recorder : nullptr;
}

void installDictation(QQmlEngine &engine)
{
    // A function-local static, so the lambdas below can use it without capturing it, and the
    // engines are constructed on the first call only.
    static DictationEngines *const parts = new DictationEngines;
    installedEngines = parts;
    // The native interface is null when Qt runs on another platform than X11, and the keyboard
    // then stays null. This block has to run before the front-window tracker is made, which takes
    // the raw pointer once and would not see a keyboard created later.
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t *connection = x11->connection())
            parts->keyboard = std::make_unique<X11PasteKeyboard>(
                connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
    }

    DictationCoordinator &coordinator = DictationCoordinator::shared();
    TextInsertionService &insertion = TextInsertionService::shared();
    // The HUD gets callbacks instead of values for whatever can change while the app runs, such as
    // the shortcut, the island's visibility or the paste keys, so each is read when it is asked
    // for.
    parts->hud = new DictationHUDController(DictationHUDController::Setup{
        .engine = &engine,
        .coordinator = &coordinator,
        .recorder = &parts->recorder,
        .shortcutText =
            [] {
                return ShortcutText::displayText(GlobalShortcutRegistry::shared().shortcut(GlobalShortcutName::startDictation));
            },
        .systemWideKeys = [] { return DesktopOffers::systemWideKeys(); },
        .islandVisible = [] { return IslandPresence::shared().isVisible(); },
        .openAccessibilitySettings =
            [&insertion] {
                // The window is brought forward first because the insertion service shows its
                // setup sheet in it. Without a current AppCommands the sheet is still requested.
                if (AppCommands *app = AppCommands::current())
                    app->activateMainWindow();
                insertion.openAccessibilitySettings();
            },
        .copiedPasteChord = [&insertion] { return insertion.copiedPasteChord(); },
        .notify = [](const QString &title, const QString &body) { HudNotice::post(dictationNotice, title, body); },
        .withdrawNotice = [] { HudNotice::withdraw(dictationNotice); },
    });
    followDictationDiskRefusal(coordinator, parts->recorder, RecordingDiskNotice::shared());
    // The engine ends with main(): its window goes before it, and none is made after.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, parts->hud, &DictationHUDController::shutDown);

    DictationCoordinator::Services services;
    // A borrowed pointer, valid for as long as the process runs because the adapter lives inside
    // the engines.
    services.recorder = &parts->dictationRecorder;
    services.transcribe = [](DictationService::Upload upload) { return DictationService::shared().transcribe(std::move(upload)); };
    services.warmUp = [] { return DictationService::shared().warmUp(); };
    // Returns the insertion task itself instead of awaiting it, so the lambda is no coroutine and
    // nothing depends on its closure after it returns. The text is moved into the task; an empty
    // pid skips the test of which process is in front.
    services.insert = [&insertion](QString text, std::optional<qint32> pid, bool keep) {
        return insertion.insert(std::move(text), pid, keep);
    };
    services.isAuthenticated = [] { return SupabaseService::shared().isAuthenticated(); };
    services.captureBusy = [] {
        // Another voice capture blocks dictation only while it records or uploads; any other phase
        // counts as free.
        const auto phase = VoiceCaptureCoordinator::shared().phaseState();
        return phase == VoiceCaptureCoordinator::PhaseState::recording
            || phase == VoiceCaptureCoordinator::PhaseState::uploading;
    };
    // Made now, so the session's programs are read once the main window has drawn, before a first press.
    static FrontmostTarget *const front = new FrontmostTarget(
        parts->keyboard.get(), DesktopAppLookup::system(), &coordinator,
        [&coordinator](const DictationCoordinator::TargetApp &named) { coordinator.nameTargetApp(named); });
    services.frontmostApp = [] { return front->take(); };
    // Escape is registered only on request, since a global binding would otherwise take the key
    // from other programs. Unbinding sets an empty shortcut.
    services.bindCancelKey = [](bool bound) {
        GlobalShortcutRegistry &registry = GlobalShortcutRegistry::shared();
        const std::optional<QKeySequence> escape = bound ? std::optional<QKeySequence>(QKeySequence(Qt::Key_Escape)) : std::nullopt;
        // Writes only on a difference: a first call with true registers Escape, a second one finds
        // it already there and leaves the registry alone.
        if (registry.shortcut(GlobalShortcutName::cancelDictation) != escape)
            registry.setShortcut(GlobalShortcutName::cancelDictation, escape);
    };
    services.presentHUD = [] { parts->hud->show(); };
    services.hideHUD = [] { parts->hud->hide(); };
    services.playListeningSound = [] { parts->listeningSound.play(); };
    services.reportOutcome = [](const QString &outcome, int count) {
        MacAnalytics::dictationCompleted(SupabaseService::shared().analytics(), outcome, count);
    };
    services.markUsed = [] { ModeUsageTracker::shared().markUsed(FourWaysMode::dictation); };
    // A finished record goes to both the recent list and the local history, while fileRecent below
    // adds to the recent list alone.
    services.store = [](const DictationRecord &record) {
        RecentDictationsStore::shared().add(record);
        LocalDictationHistoryStore::shared().append(record);
    };
    services.fileRecent = [](const DictationRecord &record) { RecentDictationsStore::shared().add(record); };
    // Followed from now on, so that a watch dictation's question has logind's answer.
    followSessionLock();
    services.isScreenLocked = [] { return sessionIsLocked(); };
    services.currentUserId = [] { return SupabaseService::shared().currentUserId(); };
    // Only the answer gone counts as missing. Any other result of the check gives false, so an
    // inconclusive check is not taken for a lost session.
    services.sessionIsMissing = []() -> QCoro::Task<bool> {
        co_return co_await SupabaseService::shared().verifySession() == SupabaseService::SessionCheck::gone;
    };
    // Built from the same working folder and the same name the recorder was constructed with.
    services.dictationFolder = QDir(MacVoiceRecorder::defaultWorkingFolder()).filePath(QStringLiteral("dictations"));
    services.preferences = &SettingsPreferences::standard();
    services.clock = &Clock::system();
    services.uuids = &UuidSource::system();
    // Moves the whole set away, so every service has to be assigned above this line. It also has
    // to precede the account subscription, which reports the current account at once to a
    // coordinator that must already have its services.
    coordinator.configure(std::move(services));
    // A retained dictation follows the signed-in account (the current one at once, then every change).
    SupabaseService::shared().subscribeCurrentUserId(&coordinator, [&coordinator](std::optional<QUuid> userId) {
        coordinator.accountChanged(userId);
    });
}

} // namespace quorvel
