// Every window and page of the table below, rendered in Light and in Dark and at a large and a small size: each
// text stands out from what is drawn behind it by 4.5:1 (3:1 when large), measured on the rendered pixels, as do
// the words of each highlighted row of every menu and combo list the windows hold; none
// is cut at its side without an ellipsis, and every switch sits level with its row's words. A kind of window the
// app's sources gain fails the sweep, named by its file, until a row here shows it.
#include "FirstShowSheets.h"
#include "../meetings/CompanionSessionFixture.h"
#include "../mainwindow/MainWindowPages.h"
#include "../capture/IslandFaceHost.h"
#include "../onboarding/FirstRunWizardView.h"
#include "../readaloud/ReadAloudPanelRig.h"
#include "../dodor/DodorMapScreenFixture.h"
#include "EventWait.h"
#include "FocusMarks.h"
#include "HighlightedRows.h"
#include "IdleFrames.h"
#include "OnScreenTicker.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "SceneAtRest.h"
#include "ShownWindows.h"
#include "TestOutput.h"
#include "UpcomingMeetingsFixture.h"
#include "UpcomingMeetingsSectionState.h"
#include "WindowKinds.h"
#include "WindowReadability.h"

#include "DodorMapCanvas.h"
#include "dodormap/DodorMapCanvasEngine.h"

#include "CallAppIcons.h"
#include "CompanionKeyPanel.h"
#include "DetectedCallCardState.h"
#include "DetectedCallPanelController.h"
#include "DictationHUDController.h"
#include "LinkSaveCoordinator.h"
#include "LinkSaveHUDController.h"
#include "PolishHUDController.h"
#include "RecordingPanelController.h"
#include "MeetingAlertCardState.h"
#include "MeetingAlertPanelController.h"
#include "MeetingCompanionPanelController.h"
#include "NoSystemAudioAlert.h"
#include "RecordingConsentAlert.h"
#include "ModuleWindow.h"
#include "MainWindowLoader.h"
#include "AppConfiguration.h"
#include "SystemAudioPrimer.h"
#include "appearance/AppAppearance.h"
#include "appearance/Palette.h"
#include "capture/island/QuickActionsWidgetState.h"
#include "dictation/PickFeedback.h"
#include "dictation/RecentDictationsBubbleState.h"
#include "capture/island/face/IslandQuickNoteComposerState.h"
#include "appearance/AppearancePreference.h"
#include "desktopapps/DesktopAppLookup.h"
#include "meetings/CallDetectionService.h"
#include "meetings/CallDetectionSettingsStore.h"
#include "meetings/DetectedCallCoordinator.h"
#include "capture/RecordingConsentGate.h"
#include "meetings/MeetingAlertCoordinator.h"
#include "menubar/MenuBarWindowState.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationError.h"
#include "dictation/PolishCoordinator.h"
#include "preferences/InMemoryPreferences.h"
#include "preferences/SettingsPreferences.h"
#include "settings/SettingsViewState.h"
#include "settingspages/SettingsCategory.h"
#include "TuvoCallCoordinator.h"
#include "TuvoCallPanelController.h"
#include "TuvoCallSession.h"
#include "assistant/TuvoCallIntroContext.h"
#include "claudecode/ClaudeCodeVoiceSession.h"
#include "support/AsyncSettle.h"
#include "voiceagent/ScriptedVoiceAgentClient.h"
#include "onboarding/island/IslandOnboardingCardState.h"
#include "onboarding/island/KeyCoach.h"
#include "onboarding/steps/SystemAudioProbe.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/trials/FirstRunTrials.h"
#include "settings/connectors/ConnectorsSettingsPageState.h"
#include "settings/connectors/SecretClipboard.h"
#include "settings/team/TeamSettingsPageState.h"
#include "support/UuidSource.h"
#include "teams/InMemoryTeamDataStore.h"
#include "teams/TeamService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <functional>
#include <iostream>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// One open window: the views it shows in turn (pages, steps; one unnamed view for a single one) and whether
// the user can resize it. It keeps what it was made over for as long as it is open.
struct Scene
{
    QmlHarness harness;
    QQuickWindow *window = nullptr;
    QStringList views{QString()};
    std::function<void(const QString &)> show = [](const QString &) {};
    // A card made anew for each view (a HUD's): the window on screen once the view is shown.
    std::function<QQuickWindow *()> current;
    // Views that show work going on (a spinner turns while it lasts): not at rest, a few frames a second.
    QStringList working;
    // Views that show live input or motion (a level meter, the voice sphere, the map moving): they draw on.
    QStringList live;
    bool resizable = false;
    // The kinds of window (`WindowKinds`) whose content this row shows in a host window of the test's own.
    QStringList standsFor;
    std::shared_ptr<void> keep;

    // Shows `view`, and follows the card to its window where each view makes one.
    bool present(const QString &view)
    {
        show(view);
        QCoreApplication::processEvents();
        if (current) {
            window = current();
            if (!window || !QTest::qWaitForWindowExposed(window))
                return false;
            harness.adopt(window);
        }
        return window != nullptr;
    }
};

// The polish card over its coordinator, each view one of the card's states as its demonstration shows it.
struct PolishCard
{
    explicit PolishCard(QQmlEngine &engine)
        : hud(PolishHUDController::Setup{
              .engine = &engine,
              .coordinator = &polish,
              .islandVisible = [] { return false; },
              .dictationShowing = [] { return false; },
              .openAccessibilitySettings = [] {},
              .copiedPasteChord = [] { return std::optional<PasteChord>(PasteChord::ctrlV); },
          })
    {
        PolishCoordinator::Services services;
        services.presentHUD = [this] { hud.show(); };
        services.hideHUD = [this] { hud.hide(); };
        services.clock = &clock;
        services.isAuthenticated = [] { return true; };
        services.isTrusted = [] { return false; };
        services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        polish.configure(std::move(services));
    }
    // The card goes while what it shows is still there.
    ~PolishCard()
    {
        polish.dismiss();
        hud.shutDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ManualClock clock;
    PolishCoordinator polish;
    PolishHUDController hud;
};

// The recording panel over a coordinator set by hand, each view a phase of a recording.
struct RecordingCard
{
    explicit RecordingCard(QQmlEngine &engine)
        : controller(&coordinator, engine)
    {
    }
    ~RecordingCard()
    {
        controller.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show(const QString &view)
    {
        using Phase = StandInCaptureCoordinator::Phase;
        coordinator.phase = view == u"saving" ? Phase::uploading : view == u"failed" ? Phase::error : Phase::recording;
        coordinator.isMeeting = view == u"meeting";
        coordinator.meetingTitle = coordinator.isMeeting ? u"Design sync"_s : QString();
        coordinator.audioLevel = 0.4f;
        coordinator.recordingDuration = 65;
        coordinator.errorMessage = u"Tuvo couldn't open the microphone."_s;
        coordinator.publish();
        controller.show();
    }

    StandInCaptureCoordinator coordinator;
    RecordingPanelController controller;
};

// The card that asks whether to record a call it noticed, over the detection service with a scripted capture;
// none of this computer's programs or icons.
struct DetectedCallCard
{
    explicit DetectedCallCard(QQmlEngine &engine)
    {
        CallAppIcons::shared().reset(apps);
        service.coordinator().setPanelFactory([this, &engine](DetectedCallCoordinator &) {
            auto panel = std::make_unique<DetectedCallPanelController>(&engine, card);
            controller = panel.get();
            return panel;
        });
    }
    ~DetectedCallCard()
    {
        // A lookup still running reads `apps`.
        waitUntil([] { return CallAppIcons::shared().isIdle(); });
        CallAppIcons::shared().reset(XdgDesktopAppLookup::session());
    }

    void show(const QString &view)
    {
        if (view == u"call-ended")
            service.coordinator().showCallEnded();
        else
            service.coordinator().showPrompt(u"us.zoom.xos"_s, std::nullopt);
        waitUntil([] { return CallAppIcons::shared().isIdle(); });
    }

    InMemoryDesktopAppLookup apps;
    ManualClock clock;
    InMemoryPreferences preferences;
    CallDetectionSettingsStore settings{preferences};
    CallDetectionService service{{
        .clock = &clock,
        .settings = &settings,
        .capturePhase = [] { return CallDetectionService::CapturePhase::idle; },
        .startMeeting = [](MeetingCaptureContext) { return true; },
        .toggleCapture = [] {},
    }};
    DetectedCallCardState card{service.coordinator(), [] {}};
    DetectedCallPanelController *controller = nullptr;
};

// The dictation card over a real coordinator whose recorder, transcription and typing are scripted: each view
// is a dictation run to the phase it names.
struct DictationCard
{
    class Recorder final : public DictationRecorder
    {
    public:
        QCoro::Task<> startRecording() override { co_return; }
        QCoro::Task<QString> stopRecording() override { co_return QString(); }
        void cancelRecording() override {}
        double recordingDuration() const override { return 12; }
        QString currentFile() const override { return {}; }
        bool isPermissionDenied(std::exception_ptr) const override { return false; }
    };

    explicit DictationCard(QQmlEngine &engine)
        : hud(DictationHUDController::Setup{
              .engine = &engine,
              .coordinator = &coordinator,
              .shortcutText = [] { return u"Meta+Shift+D"_s; },
              .systemWideKeys = [] { return true; },
              .islandVisible = [] { return false; },
              .openAccessibilitySettings = [] {},
              .copiedPasteChord = [] { return std::optional<PasteChord>(PasteChord::ctrlV); },
              .mappingTakesKeyboard = [] { return false; },
          })
    {
        DictationCoordinator::Services services;
        services.recorder = &recorder;
        services.clock = &clock;
        services.isAuthenticated = [] { return true; };
        services.transcribe = [this](DictationService::Upload) -> QCoro::Task<DictationResult> {
            if (failing)
                throw DictationError::network();
            DictationResult result;
            result.rawText = result.text = u"Meet me at the station at nine, and bring the printed tickets for everyone."_s;
            co_return result;
        };
        services.insert = [this](QString, std::optional<qint32>, bool) -> QCoro::Task<DictationInsertOutcome> {
            co_return copying ? DictationInsertOutcome::copyOnly(DictationFallbackReason::secureField)
                              : DictationInsertOutcome::paste();
        };
        services.currentUserId = [] { return std::optional<QUuid>(QUuid::fromString(u"11111111-2222-4333-8444-555555555555")); };
        services.sessionIsMissing = []() -> QCoro::Task<bool> { co_return false; };
        services.presentHUD = [this] { hud.show(); };
        services.hideHUD = [this] { hud.hide(); };
        coordinator.configure(std::move(services));
    }
    ~DictationCard()
    {
        coordinator.setPhase(DictationCoordinator::Phase::idle);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show(const QString &view)
    {
        using Phase = DictationCoordinator::Phase;
        coordinator.setPhase(Phase::idle);
        failing = view == u"error";
        copying = view == u"copied";
        coordinator.toggle();
        waitUntil([&] { return coordinator.phase() == Phase::listening; });
        if (view == u"listening")
            return;
        coordinator.toggle();
        const Phase until = failing ? Phase::error : copying ? Phase::copiedFallback : Phase::success;
        waitUntil([&] { return coordinator.phase() == until; });
    }

    ManualClock clock;
    Recorder recorder;
    DictationCoordinator coordinator;
    DictationHUDController hud;
    bool failing = false;
    bool copying = false;
};

// The island's face over made-up inputs, docked under a desktop panel as the app shows it: always dark, in
// either appearance. Each view is one of its states.
struct IslandFace
{
    // `call`: the call it folds into its row, if any.
    explicit IslandFace(TuvoCallCoordinator *call = nullptr)
    {
        IslandServices services;
        services.clock = &clock;
        services.call = call;
        services.shortcutText = [](GlobalShortcutName name) {
            return name == GlobalShortcutName::startDictation ? u"Meta+Shift+D"_s : QString();
        };
        services.chordAvailable = [] { return true; };
        services.createNote = [](QString, QString) -> QCoro::Task<> { co_return; };
        services.setIslandKeyFocus = [](bool) {};
        state = std::make_unique<QuickActionsWidgetState>(QuickActionsWidgetState::Setup{
            .services = services,
            .dock = [this] { return dock; },
            .onSurfaceFrameChange = [](QRectF) {},
            .startExpanded = false,
            .adjustInputs = [this](IslandInputs &in) { patch(in); },
        });
    }

    void show(const QString &view)
    {
        using DictationPhase = DictationCoordinator::Phase;
        const IslandGeometry::DockState shelf{std::nullopt, true};
        const IslandGeometry::DockState welded{IslandGeometry::WeldGeometry{180, 24, 24, std::nullopt}, false};
        dock = view == u"welded-hint" || view == u"dictating" || view == u"transcribing" ? welded : shelf;
        patch = [view](IslandInputs &in) {
            in.isHovering = view == u"expanded" || view == u"welded-hint";
            if (view == u"welded-hint")
                in.hoveredControl = IslandControl::memo;
            if (view == u"dictating")
                in.dictation = DictationPhase::listening;
            if (view == u"transcribing")
                in.dictation = DictationPhase::transcribing;
            if (view == u"focus")
                in.focus = FocusTimerService::State::running;
        };
        state->refresh();
        // The quick note unfolded under the row, empty and then with words that Save keeps.
        if (view.startsWith(u"quick-note"))
            state->composer()->open();
        else
            state->composer()->close();
        state->composer()->setNoteText(view == u"quick-note-typed" ? u"Call the printer about the proofs"_s : QString());
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    // The face goes before the state it shows.
    ~IslandFace()
    {
        delete window;
        QCoreApplication::processEvents();
    }

    QPointer<QQuickWindow> window;
    ManualClock clock;
    IslandGeometry::DockState dock;
    std::function<void(IslandInputs &)> patch = [](IslandInputs &) {};
    std::unique_ptr<QuickActionsWidgetState> state;
};

// A call with the assistant folded into the island's row (its ear), over a call whose voice session is still
// asked for; each view a phase of the call: "calling", "live", "failed". Given `panelEngine`, the island is not
// on screen and the call shows in a panel of its own, made there.
struct IslandCall
{
    explicit IslandCall(BackendClient &backend, QQmlEngine *panelEngine = nullptr)
        : panelEngine(panelEngine)
        , coordinator(services(backend))
    {
    }
    ~IslandCall()
    {
        face.reset();
        coordinator.closeCall();
        QCoreApplication::processEvents();
    }

    TuvoCallCoordinatorServices services(BackendClient &backend)
    {
        TuvoCallCoordinatorServices s;
        s.currentUserId = [] { return std::optional<QUuid>(user); };
        s.isAuthenticated = [] { return true; };
        s.islandDisplayed = [this] { return panelEngine == nullptr; };
        s.captureBusy = [] { return false; };
        s.fetchBridge = [](QUuid) -> QCoro::Task<std::optional<CCBridgeStatus>> { co_return std::nullopt; };
        s.makeSession = [this] {
            TuvoCallSessionServices call;
            call.client = &voices;
            call.startVoiceSession = [this] { return Settlement<ClaudeCodeVoiceSession>::result(voice); };
            call.currentUserId = [] { return std::optional<QUuid>(user); };
            call.preferences = &preferences;
            call.clock = &clock;
            call.markCallUsed = [] {};
            call.introContext = [this] { return Settlement<TuvoCallIntroContext>::result(intro); };
            return std::make_shared<TuvoCallSession>(std::move(call));
        };
        // No window of its own but with an engine: else the call lives in the island.
        s.makePanel = [this](TuvoCallCoordinator *owner) {
            return std::make_unique<TuvoCallPanelController>(owner, TuvoCallPanelController::Setup{.engine = panelEngine, .clock = &clock});
        };
        s.activateMainWindow = [] {};
        s.showSettingsWindow = [] {};
        s.openSoundSettings = [] { return true; };
        s.preferences = &preferences;
        s.board.currentUserId = [] { return std::optional<QUuid>(user); };
        s.board.client = &backend;
        s.board.clock = &clock;
        return s;
    }

    void show(const QString &view)
    {
        if (!coordinator.session()) {
            coordinator.startCall(TuvoCallCoordinator::Source::island);
            QCoreApplication::processEvents();
        }
        if (!panelEngine)
            coordinator.setCallCompact(true);
        if (TuvoCallSession *call = coordinator.session())
            call->setPhase(view == u"live"     ? TuvoCallPhase::live()
                           : view == u"failed" ? TuvoCallPhase::failed(TuvoCallFailure::other(u"Tuvo couldn't reach the assistant."_s))
                                               : TuvoCallPhase::connecting());
        if (panelEngine) {
            QCoreApplication::processEvents();
            return;
        }
        face->show(view);
    }

    static inline const QUuid user{u"2B5A1C9E-0000-4000-8000-0000000000AB"_s};
    QQmlEngine *panelEngine = nullptr;
    ManualClock clock;
    InMemoryPreferences preferences;
    ScriptedVoiceAgentClient voices;
    std::shared_ptr<Settlement<ClaudeCodeVoiceSession>> voice = std::make_shared<Settlement<ClaudeCodeVoiceSession>>();
    std::shared_ptr<Settlement<TuvoCallIntroContext>> intro = std::make_shared<Settlement<TuvoCallIntroContext>>();
    TuvoCallCoordinator coordinator;
    std::unique_ptr<IslandFace> face = std::make_unique<IslandFace>(&coordinator);
};

// The link-save card over its coordinator, likewise.
struct LinkSaveCard
{
    explicit LinkSaveCard(QQmlEngine &engine)
        : hud(LinkSaveHUDController::Setup{
              .engine = &engine,
              .coordinator = &links,
              .islandVisible = [] { return false; },
              .dictationShowing = [] { return false; },
              .polishShowing = [] { return false; },
          })
    {
        LinkSaveCoordinator::Services services;
        services.presentHUD = [this] { hud.show(); };
        services.hideHUD = [this] { hud.hide(); };
        services.shortcutText = [] { return u"Meta+Shift+S"_s; };
        services.clock = &clock;
        links.configure(std::move(services));
    }
    ~LinkSaveCard()
    {
        links.dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ManualClock clock;
    LinkSaveCoordinator links;
    LinkSaveHUDController hud;
};

// The card that tells of a meeting about to start, over the meetings service with a scripted backend; each
// view a state of the card's notetaker request.
struct MeetingAlert
{
    explicit MeetingAlert(QQmlEngine &engine)
    {
        consentPreferences.setBool(RecordingConsentGate::acknowledgedKey, true);
        consent.installPresenter([](RecordingConsentGate::Action, RecordingConsentGate::Action) {});
        meetings.events = {calendarEvent("m1", startIn(meetings.clock, 290), "Design review with the platform and payments teams")};
        meetings.refresh();
        alerts = std::make_unique<MeetingAlertCoordinator>(meetings.service, meetings.settings, meetings.clock, QStringList());
        card = std::make_unique<MeetingAlertCardState>(MeetingAlertCardState::Collaborators{
            .coordinator = *alerts,
            .service = meetings.service,
            .consent = consent,
            .captureBusy = [] { return false; },
            .beep = [] {},
            .startMeeting = [](MeetingCaptureContext) {},
        });
        alerts->setPanelFactory([this, &engine](MeetingAlertCoordinator &) {
            auto panel = std::make_unique<MeetingAlertPanelController>(&engine, *card);
            controller = panel.get();
            return panel;
        });
        alerts->start();
    }
    ~MeetingAlert()
    {
        alerts.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show(const QString &view)
    {
        if (view == u"dispatching") {
            meetings.botGate.emplace();
            card->sendNotetaker();
        } else if (view == u"failed") {
            meetings.botError = UpcomingMeetingsFixture::functionError(500, R"({"error":"The meeting has not started yet"})");
            if (meetings.botGate)
                meetings.botGate->release();
            else
                card->sendNotetaker();
            waitUntil([&] { return card->dispatch() == u"failed"; });
        } else if (view == u"sent") {
            meetings.botError = nullptr;
            meetings.botGate.reset();
            card->sendNotetaker();
            waitUntil([&] { return card->dispatch() == u"sent"; });
        }
        QCoreApplication::processEvents();
    }

    UpcomingMeetingsFixture meetings;
    InMemoryPreferences consentPreferences;
    RecordingConsentGate consent{consentPreferences};
    // The card outlives the coordinator, which owns the panel that shows it.
    std::unique_ptr<MeetingAlertCardState> card;
    std::unique_ptr<MeetingAlertCoordinator> alerts;
    MeetingAlertPanelController *controller = nullptr;
};

// The tray's window over the meetings service, as the tray icon opens it; each view what runs at the time.
struct TrayWindow
{
    TrayWindow()
    {
        meetings.clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));
        meetings.events = {calendarEvent("m1", startIn(meetings.clock, 240), "Quarterly planning with the product and design leads"),
                           calendarEvent("m2", startIn(meetings.clock, 5400), "1:1 Zoë", "zoom"),
                           calendarEvent("m3", startIn(meetings.clock, 86400), "Customer call — Acme GmbH", "teams")};
        meetings.refresh();
    }
    // The window goes before the state it shows.
    ~TrayWindow()
    {
        delete window;
        QCoreApplication::processEvents();
    }

    QQuickWindow *open(QQmlEngine &engine)
    {
        QQmlComponent component(&engine, QUrl(u"qrc:/TuvoCortivane/MenuBar/MenuBarWindow.qml"_s));
        QObject *made = component.createWithInitialProperties({{u"view"_s, QVariant::fromValue(&state)}});
        window = qobject_cast<QQuickWindow *>(made);
        if (!window) {
            ADD_FAILURE() << component.errorString().toStdString();
            delete made;
            return nullptr;
        }
        QJSEngine::setObjectOwnership(window, QJSEngine::CppOwnership);
        window->show();
        state.appeared();
        return window;
    }
    void show(const QString &view)
    {
        MenuBarWindowState::CaptureState capture{.signedIn = view != u"signed-out"};
        capture.islandVisible = view == u"island";
        capture.callAvailable = view == u"island";
        state.setCaptureState(capture);
        QCoreApplication::processEvents();
        // The window follows its content's height by itself, once its layout has measured it.
        waitUntil([&] { return window && window->height() > 1; }, 5000);
        QCoreApplication::processEvents();
    }

    UpcomingMeetingsFixture meetings;
    MenuBarWindowState state{meetings.service, meetings.clock, {}};
    QPointer<QQuickWindow> window;
};

// Today's meetings over the scripted meeting service, for the sheets of a window that list them (the Send
// Notetaker sheet with a Join on each).
struct TodaysMeetings
{
    TodaysMeetings()
    {
        meetings.clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));
        meetings.events = {calendarEvent("m1", startIn(meetings.clock, -300), "Design review with the platform team"),
                           calendarEvent("m2", startIn(meetings.clock, 1800), "1:1 Zoë", "zoom"),
                           calendarEvent("m3", startIn(meetings.clock, 5400), "Customer call — Acme GmbH", "teams")};
        meetings.refresh();
        section.setCollaborators({
            .service = &meetings.service,
            .clock = &meetings.clock,
            .requireConsent = [](std::function<void()> action) { action(); },
            .authorizeGoogleCalendar = []() -> QCoro::Task<> { co_return; },
        });
    }
    // Every sheet of `window` that lists meetings lists these.
    void offerTo(QQuickWindow *window)
    {
        for (QObject *sheet : window->findChildren<QObject *>())
            if (sheet->inherits("QQuickPopup") && sheet->metaObject()->indexOfProperty("meetings") >= 0)
                sheet->setProperty("meetings", QVariant::fromValue<QObject *>(&section));
    }

    UpcomingMeetingsFixture meetings;
    UpcomingMeetingsSectionState section;
};

// The main window's pages, and today's meetings for its sheets; the window goes first.
struct MainWindowWithMeetings
{
    explicit MainWindowWithMeetings(MainWindowPages::Account account, std::optional<QDateTime> processingSince = std::nullopt)
        : pages(24, account, processingSince)
    {
    }
    TodaysMeetings meetings;
    MainWindowPages pages;
};

QQuickWindow *topLevel(const QString &objectName)
{
    QQuickWindow *found = nullptr;
    waitUntil([&] {
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->objectName() == objectName && window->isVisible())
                found = qobject_cast<QQuickWindow *>(window);
        return found != nullptr;
    });
    return found;
}

// What Settings shows of an account with a team and connections: the Team page as its owner sees it, with a
// member and a pending invitation (Remove, Revoke), and the Connectors page with its tokens (Revoke).
struct SettingsAccount
{
    explicit SettingsAccount(SupabaseService &service)
        : connectors(service, nullptr, clipboard, clock)
    {
        const QUuid me = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
        const QUuid bo = QUuid::fromString(u"3C3C3C3C-0000-4000-8000-000000000003"_s);
        const Team crew{uuids.next(), me, u"Crew"_s};
        const QDateTime joined(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC);
        memory.userId = me;
        memory.email = u"ada@example.com"_s;
        memory.name = u"Ada Lovelace"_s;
        memory.team = crew;
        memory.roster = {TeamRosterRow{crew.id, crew.name, me, me, TeamRole::owner, joined, u"Ada Lovelace"_s, u"ada@example.com"_s},
                         TeamRosterRow{crew.id, crew.name, me, bo, TeamRole::member, joined, u"Bo Chen"_s, u"bo@example.com"_s}};
        memory.invites = {TeamInvite{uuids.next(), u"cy@example.com"_s, joined, joined.addDays(30)}};
        team.appear();
        connectors.appear();
    }
    // Each page the window shows anew takes these states.
    void offerTo(QQuickWindow *window)
    {
        QList<QQuickItem *> items{window->contentItem()};
        for (qsizetype at = 0; at < items.size(); ++at) {
            QQuickItem *page = items.at(at);
            items.append(page->childItems());
            if (page->objectName() == u"teamSettingsPage" && page->property("pageState").value<QObject *>() != &team)
                page->setProperty("pageState", QVariant::fromValue<QObject *>(&team));
            if (page->objectName() == u"connectorsSettingsPage" && page->property("pageState").value<QObject *>() != &connectors)
                page->setProperty("pageState", QVariant::fromValue<QObject *>(&connectors));
        }
        waitUntil([&] { return !team.isBusy() && !connectors.isLoadingTokens(); });
    }

    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryTeamDataStore memory{uuids};
    TeamService service{memory, uuids};
    TeamSettingsPageState team{service};
    SecretClipboard clipboard{nullptr, clock};
    ConnectorsSettingsPageState connectors;
};

// The island's coach card as it hangs under the island, over a real key coach and try-outs pinned in the
// phase each view names: "<beat>-<stage>", the meeting beat asking to hear this computer's sound.
struct IslandCoachCard
{
    explicit IslandCoachCard(DictationCoordinator &dictation)
        : dictation(dictation)
        , card(IslandOnboardingCardState::Services{
              .coach = coach,
              .labels = [] {
                  IslandOnboardingCardState::Labels labels;
                  labels.dictation = u"Right Super"_s;
                  labels.holdToTalk = true;
                  labels.hasTriggerKey = true;
                  labels.startDictation = u"Ctrl+Shift+D"_s;
                  labels.quickNote = u"Super+Ctrl"_s;
                  labels.meeting = u"Super+Shift+M"_s;
                  return labels;
              },
              .placement = [] { return IslandPlacement::shelf; },
              .finish = [] {},
              .skip = [] {},
              .setKeyFocus = [](bool) {},
          })
    {
    }

    void show(const QString &view)
    {
        const QString beat = view.section(u'-', 0, 0);
        const QString stage = view.section(u'-', 1);
        trial = std::make_unique<DictationTrial>(dictation, clock, beat == u"dictate" && stage == u"listening" ? std::optional(u"listening"_s) : std::nullopt);
        trial->activate();
        probe = std::make_unique<SystemAudioProbe>(
            SystemAudioProbe::Services{.makeEngine = {}, .captureBusy = {}, .preferences = preferences, .clock = clock},
            beat == u"meeting" ? std::optional(stage) : std::nullopt);
        const OnboardingBeat shown = beat == u"dictate" ? OnboardingBeat::dictate
                                     : beat == u"quickNote" ? OnboardingBeat::quickNote
                                     : beat == u"meeting"   ? OnboardingBeat::meeting
                                                            : OnboardingBeat::island;
        card.show(shown, FirstRunTrials{trial.get(), nullptr, probe.get()});
        const KeyCoachBeat taught = shown == OnboardingBeat::dictate ? KeyCoachBeat::dictate(true)
                                    : shown == OnboardingBeat::quickNote ? KeyCoachBeat::quickNote()
                                    : shown == OnboardingBeat::meeting   ? KeyCoachBeat::meeting()
                                                                         : KeyCoachBeat::island();
        KeyCoachState state(taught);
        if (stage == u"listening")
            state.stage = KeyCoachStage::reacting(4);
        else if (stage == u"stuck")
            state.hint = KeyCoachHint::nothingHappened;
        else if (stage == u"delivered")
            state.stage = KeyCoachStage::delivered();
        if (shown != OnboardingBeat::meeting)
            coach.setDemonstratedState(state, stage == u"listening");
        QCoreApplication::processEvents();
    }

    // The card goes before the state it shows.
    ~IslandCoachCard()
    {
        delete window;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QPointer<QQuickWindow> window;
    DictationCoordinator &dictation;
    ManualClock clock;
    InMemoryPreferences preferences;
    KeyCoach coach{KeyCoach::Services{clock, preferences, nullptr, [] { return true; }, nullptr}};
    std::unique_ptr<DictationTrial> trial;
    std::unique_ptr<SystemAudioProbe> probe;
    IslandOnboardingCardState card;
};

// The recent dictations' card in the window a card hangs from the island in, as the island shows it: each view the
// card "empty", with "recent" dictations, or with a picked row's "feedback".
struct RecentsBubble
{
    explicit RecentsBubble(QQmlEngine &engine)
        : context(engine.rootContext())
        , content(&engine)
    {
        context.setContextProperty(u"recentsBubbleModel"_s, &bubble);
        content.setData("import QtQuick\nComponent { Loader { Component.onCompleted: setSource("
                        "\"qrc:/TuvoCortivane/Dictation/RecentDictationsBubble.qml\", {bubbleState: recentsBubbleModel}) } }\n",
                        QUrl(u"qrc:/recents-bubble/BubbleContent.qml"_s));
        card.reset(content.create(&context));
        window.reset(createModuleWindow(engine, u"Capture/island/IslandHangingWindow.qml"_s,
                                        {{u"content"_s, QVariant::fromValue(qobject_cast<QQmlComponent *>(card.get()))}}));
    }
    // The window goes before the card's component and its context.
    ~RecentsBubble()
    {
        window.reset();
        QCoreApplication::processEvents();
    }

    void show(const QString &view)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<DictationRecord> records;
        if (view != u"empty")
            for (const auto &[text, minutes] : {std::pair{"Move the design review to Thursday and ask Ana to bring the numbers", 3},
                                                std::pair{"Groceries: oat milk, lemons, coffee", 95}}) {
                DictationRecord record;
                record.id = QUuid::createUuid();
                record.cleanedText = QString::fromUtf8(text);
                record.createdAt = now.addSecs(-60 * minutes);
                records.append(record);
            }
        bubble.setRecords(records);
        bubble.setFeedback(view == u"feedback" ? std::optional(PickFeedback{records.constFirst().id, u"Inserted · copied"_s}) : std::nullopt);
        if (!window)
            return;
        if (!window->isVisible())
            window->show();
        // Fitted to what its content measures, as the island's hanging panel fits it.
        auto *loaded = window->findChild<QQuickItem *>(u"hangingContent"_s);
        if (loaded && !fitting) {
            QQuickWindow *fitted = window.get();
            const auto fit = [fitted, loaded] { fitted->resize(fitted->width(), std::max(1, int(std::ceil(loaded->implicitHeight())))); };
            fitting = QObject::connect(loaded, &QQuickItem::implicitHeightChanged, fitted, fit);
            fit();
        }
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        // Faded in.
        waitUntilAtRest(window.get());
    }

    RecentDictationsBubbleState bubble{RecentDictationsBubbleState::Setup{
        .now = [] { return QDateTime::currentDateTimeUtc(); },
        .shortcutText = [] { return u"Meta+Shift+D"_s; },
        .onPick = [](const DictationRecord &) {},
        .onHoverChange = [](bool) {},
    }};
    QQmlContext context;
    QQmlComponent content;
    std::unique_ptr<QObject> card;
    std::unique_ptr<QQuickWindow> window;
    QMetaObject::Connection fitting;
};

// The real map page over a scripted map model: two projects with their folders and notes, each view a way
// the user looks at it ("whole" moving, "paused", a "project" opened).
struct MapPage
{
    // The page goes before the state it shows.
    ~MapPage()
    {
        delete window;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show(const QString &view)
    {
        DodorMapViewState &state = *screen.state;
        // The nodes a crowded view moved go back where the network put them.
        if (window && !movedFrom.isEmpty())
            for (auto *canvas : window->contentItem()->findChildren<DodorMapCanvas *>())
                for (auto it = movedFrom.cbegin(); it != movedFrom.cend(); ++it)
                    canvas->engine()->positions.insert(it.key(), it.value());
        movedFrom.clear();
        state.setMotionEnabled(view != u"paused" && view != u"crowded");
        state.setFocusedProjectId(view == u"project" ? std::optional<QString>(screen.f.ids.p1) : std::nullopt);
        screen.finishFlight();
        // The network fades in and settles over its first seconds, a tick of the page's own loop at a time.
        for (int step = 0; step < 150; ++step) {
            screen.f.clock.advance(std::chrono::milliseconds(33));
            state.renderFrame();
        }
        // Framed as it now lies, as the page's Fit does.
        state.fitCurrentView(false, false);
        screen.finishFlight();
        state.renderFrame();
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        // The canvas draws at its window's polish; here once by hand, the network as it now stands.
        if (!window)
            return;
        // A crowded map lays nodes and their edges under the captions of others: a node of another record put
        // right under the first caption with a count and under the centre's.
        if (view == u"crowded")
            for (auto *canvas : window->contentItem()->findChildren<DodorMapCanvas *>()) {
                canvas->drawFrame();
                const DodorNetworkFrame &frame = canvas->lastFrame();
                QList<std::pair<QString, QPointF>> captions;
                for (const DodorFramePlate &plate : frame.plates)
                    if (plate.secondLine) {
                        captions.append({plate.nodeId, plate.rect.center()});
                        break;
                    }
                if (frame.centre)
                    captions.append({QString(), frame.centre->centre + QPointF(0, frame.centre->captionOffset)});
                DodorMapCanvasEngine &engine = *canvas->engine();
                auto next = engine.positions.begin();
                for (const auto &[owner, at] : std::as_const(captions)) {
                    while (next != engine.positions.end() && next.key() == owner)
                        ++next;
                    if (next == engine.positions.end())
                        break;
                    movedFrom.insert(next.key(), next.value());
                    next.value() = engine.camera.worldPoint(at, canvas->size());
                    ++next;
                }
                state.renderFrame();
            }
        for (auto *canvas : window->contentItem()->findChildren<DodorMapCanvas *>()) {
            canvas->drawFrame();
            // Its picture is drawn on a worker and shown a frame later.
            waitUntil([&] {
                (void)window->grabWindow();
                return canvas->showsLatestInput();
            }, 5000);
        }
    }

    QPointer<QQuickWindow> window;
    DodorMapScreenFixture screen;
    QHash<QString, QPointF> movedFrom;
};

// Parameters by value: the engine outlives the primer.
QCoro::Task<void> presentPrimer(QQmlEngine *engine)
{
    co_await SystemAudioPrimer::present(engine);
}

class ReadabilitySweepTest : public CompanionSessionTest
{
protected:
    using Opener = std::function<void(ReadabilitySweepTest &, Scene &)>;

    void openSettings(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.load(QUrl(u"qrc:/TuvoCortivane/Settings/SettingsWindow.qml"_s));
        scene.views.clear();
        for (const SettingsCategory category : SettingsCategories::all())
            scene.views << SettingsCategories::rawValue(category);
        const auto tokenRow = [](const char *id, const char *label) {
            return nlohmann::ordered_json{{"id", id}, {"user_id", "x"}, {"token_hash", "h"}, {"label", label}, {"scopes", nlohmann::ordered_json::array()},
                                          {"last_used_at", nullptr}, {"revoked_at", nullptr}, {"created_at", "2026-12-18T14:30:00+00:00"},
                                          {"project_ids", nullptr}};
        };
        backend.on("GET", "/rest/v1/mcp_tokens",
                   ScriptedReply::json(200, nlohmann::ordered_json::array({tokenRow("11111111-0000-4000-8000-000000000001", "Laptop"),
                                                                           tokenRow("22222222-0000-4000-8000-000000000002", "Script")})));
        backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        auto account = std::make_shared<SettingsAccount>(service);
        scene.show = [account = account.get(), window = QPointer<QQuickWindow>(scene.window)](const QString &page) {
            SettingsPreferences::standard().setString(QString::fromUtf16(SettingsViewState::categoryKey), page);
            QCoreApplication::processEvents();
            if (window)
                account->offerTo(window);
        };
        scene.keep = account;
        scene.resizable = true;
    }
    void openFirstRun(Scene &scene)
    {
        auto view = std::make_shared<WizardView>();
        view->f.setPermissions(true, true);
        if (!view->load())
            return;
        scene.window = scene.harness.adopt(view->harness.window());
        scene.views.clear();
        for (int index = 0; index <= view->wizard->lastIndex(); ++index)
            scene.views << QString::number(index);
        scene.show = [wizard = view.get()](const QString &index) { wizard->wizard->state()->setIndex(index.toInt()); };
        scene.resizable = true;
        scene.keep = view;
    }
    void openPrimer(Scene &scene)
    {
        // The task runs on by itself; the window goes with the scene's engine.
        presentPrimer(&scene.harness.engine());
        scene.window = scene.harness.adopt(topLevel(u"systemAudioPrimerDialog"_s));
    }
    void openConsent(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.adopt(RecordingConsentAlert::present(scene.harness.engine(), nullptr, [] {}, [] {}));
        waitUntil([&] {
            QObject *sheet = scene.window ? scene.window->findChild<QObject *>(u"recordingConsentSheet"_s) : nullptr;
            return sheet && sheet->property("opened").toBool();
        });
    }
    // A settings page's question before a destructive action, its red word on the dialog's button.
    void openConfirmation(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.loadInline(
            "import TuvoCortivane.Appearance\nimport QtQuick\nimport TuvoCortivane.Settings\n"
            "AppWindow { width: 520; height: 360; visible: true\n"
            " SettingsConfirmation { objectName: \"confirmation\"; title: \"Delete Account\"; confirmTitle: \"Delete Account\";"
            " message: \"Your notes and recordings are deleted for good.\"; shown: true } }");
        // Types from the resources load asynchronously into an inline window.
        if (!scene.window && waitUntil([&] { return !scene.harness.engine().rootObjects().isEmpty(); }))
            scene.window = scene.harness.adopt(qobject_cast<QQuickWindow *>(scene.harness.engine().rootObjects().constLast()));
        waitUntil([&] {
            QObject *dialog = scene.harness.find(u"confirmationDialog"_s);
            return dialog && dialog->property("opened").toBool();
        });
    }
    void openCompanion(Scene &scene)
    {
        coordinator.meetingTitle = u"Design sync"_s;
        coordinator.recordingDuration = 754.6;
        coordinator.publish();
        auto controller =
            std::make_shared<MeetingCompanionPanelController>(panelSetup(scene.harness.engine(), dictation, preferences));
        controller->show(session.get());
        scene.window = scene.harness.adopt(controller->panel());
        scene.keep = controller;
    }

    void openPolishCard(Scene &scene)
    {
        auto card = std::make_shared<PolishCard>(scene.harness.engine());
        scene.views = {u"polishing"_s, u"inserting"_s, u"success"_s, u"clean"_s, u"copied"_s, u"error"_s};
        scene.working = {u"polishing"_s, u"inserting"_s};
        scene.show = [polish = &card->polish](const QString &state) { polish->runDemo({u"--demo-polish"_s, state}, {}); };
        scene.current = [hud = &card->hud] { return hud->panel(); };
        scene.keep = card;
        scene.present(scene.views.constFirst());
    }
    void openLinkSaveCard(Scene &scene)
    {
        auto card = std::make_shared<LinkSaveCard>(scene.harness.engine());
        scene.views = {u"saving"_s,    u"saved"_s,       u"already"_s,     u"error"_s,
                       u"importing"_s, u"chatAdded"_s,   u"chatCreated"_s, u"chatUpToDate"_s};
        scene.working = {u"saving"_s, u"importing"_s};
        scene.show = [links = &card->links](const QString &state) {
            links->runLaunchProbe({u"tuvo-cortivane"_s, u"--demo-link-save"_s, state}, {});
        };
        scene.current = [hud = &card->hud] { return hud->panel(); };
        scene.keep = card;
        scene.present(scene.views.constFirst());
    }

    void openRecordingPanel(Scene &scene)
    {
        auto card = std::make_shared<RecordingCard>(scene.harness.engine());
        scene.views = {u"quick-note"_s, u"meeting"_s, u"saving"_s, u"failed"_s};
        // A recording's clock and level move while it records; an upload turns its spinner.
        scene.working = {u"quick-note"_s, u"meeting"_s, u"saving"_s};
        scene.show = [card = card.get()](const QString &view) { card->show(view); };
        scene.current = [card = card.get()] { return card->controller.panel(); };
        scene.keep = card;
        scene.present(scene.views.constFirst());
    }
    void openDetectedCall(Scene &scene)
    {
        auto card = std::make_shared<DetectedCallCard>(scene.harness.engine());
        scene.views = {u"prompt"_s, u"call-ended"_s};
        scene.show = [card = card.get()](const QString &view) { card->show(view); };
        scene.current = [card = card.get()] { return card->controller ? card->controller->panel() : nullptr; };
        scene.keep = card;
        scene.present(scene.views.constFirst());
    }
    void openDictationCard(Scene &scene)
    {
        auto card = std::make_shared<DictationCard>(scene.harness.engine());
        scene.views = {u"listening"_s, u"success"_s, u"copied"_s, u"error"_s};
        // Listening follows the microphone's level and clock.
        scene.working = {u"listening"_s};
        scene.show = [card = card.get()](const QString &view) { card->show(view); };
        scene.current = [card = card.get()] { return card->hud.panel(); };
        scene.keep = card;
        scene.present(scene.views.constFirst());
    }
    // The island's face in a window of its own, as the app docks it.
    bool openIslandFace(Scene &scene, IslandFace &face)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.loadInline(islandFaceHost);
        // Types from the resources load asynchronously into an inline window.
        if (!scene.window && waitUntil([&] { return !scene.harness.engine().rootObjects().isEmpty(); }))
            scene.window = scene.harness.adopt(qobject_cast<QQuickWindow *>(scene.harness.engine().rootObjects().constLast()));
        if (!scene.window)
            return false;
        face.window = scene.window;
        scene.window->setProperty("widgetState", QVariant::fromValue(face.state.get()));
        // The island's window is its face and nothing more; here under a desktop panel of the test's own.
        scene.standsFor = {u"capture/island/QuickActionsIsland.qml"_s};
        return true;
    }
    void openIsland(Scene &scene)
    {
        auto face = std::make_shared<IslandFace>();
        if (!openIslandFace(scene, *face))
            return;
        scene.views = {u"collapsed"_s, u"expanded"_s, u"welded-hint"_s, u"dictating"_s, u"transcribing"_s, u"focus"_s,
                       u"quick-note"_s, u"quick-note-typed"_s};
        // What runs in the right ear: a dictation's level and clock, the focus timer's count; the quick note's
        // field holds the keyboard, its caret blinking.
        scene.working = {u"dictating"_s, u"transcribing"_s, u"focus"_s, u"quick-note"_s, u"quick-note-typed"_s};
        scene.show = [face = face.get()](const QString &view) { face->show(view); };
        scene.keep = face;
    }
    // The island with a call folded into its row.
    void openCallIsland(Scene &scene)
    {
        backend.on("GET", "/rest/v1/cc_bridges", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        backend.on("GET", "/rest/v1/cc_sessions", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        auto call = std::make_shared<IslandCall>(client);
        if (!openIslandFace(scene, *call->face))
            return;
        scene.views = {u"calling"_s, u"live"_s, u"failed"_s};
        // A live call's clock runs in the ear.
        scene.working = {u"calling"_s, u"live"_s};
        scene.show = [call = call.get()](const QString &view) { call->show(view); };
        scene.keep = call;
    }
    // The call in a panel of its own, as it shows while the island is not on screen.
    void openCallPanel(Scene &scene)
    {
        backend.on("GET", "/rest/v1/cc_bridges", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        backend.on("GET", "/rest/v1/cc_sessions", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        auto call = std::make_shared<IslandCall>(client, &scene.harness.engine());
        scene.views = {u"calling"_s, u"live"_s, u"failed"_s};
        scene.working = {u"calling"_s, u"live"_s};
        scene.show = [call = call.get()](const QString &view) { call->show(view); };
        scene.current = [call = call.get()] { return call->coordinator.panel().window(); };
        scene.keep = call;
        scene.present(scene.views.constFirst());
    }
    void openAbout(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.load(QUrl(u"qrc:/TuvoCortivane/app/AboutWindow.qml"_s));
        if (scene.window)
            scene.window->show();
    }
    // The alert after a meeting recording that heard nothing of this computer's sound: with a sound-settings
    // program to offer, and with none.
    void openNoSystemAudioAlert(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        auto folders = std::make_shared<QTemporaryDir>();
        const QString offered = folders->filePath(u"offered"_s);
        QDir().mkpath(offered);
        QFile program(QDir(offered).filePath(u"pavucontrol"_s));
        if (program.open(QIODevice::WriteOnly)) {
            program.write("#!/bin/sh\n");
            program.close();
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QDir().mkpath(folders->filePath(u"none"_s));
        scene.views = {u"offered"_s, u"none"_s};
        auto alert = std::make_shared<QPointer<QQuickWindow>>();
        scene.show = [alert, engine = &scene.harness.engine(), folders = folders.get()](const QString &view) {
            delete alert->data();
            *alert = NoSystemAudioAlert::present(*engine, SoundSettingsLauncher({folders->filePath(view)}));
        };
        scene.current = [alert] { return alert->data(); };
        scene.keep = std::make_shared<std::pair<std::shared_ptr<QTemporaryDir>, std::shared_ptr<QPointer<QQuickWindow>>>>(folders, alert);
        scene.present(scene.views.constFirst());
    }
    void openRecentsBubble(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        auto bubble = std::make_shared<RecentsBubble>(scene.harness.engine());
        if (!bubble->window)
            return;
        scene.views = {u"empty"_s, u"recent"_s, u"feedback"_s};
        scene.show = [bubble = bubble.get()](const QString &view) { bubble->show(view); };
        bubble->show(scene.views.constFirst());
        scene.window = scene.harness.adopt(bubble->window.get());
        scene.keep = bubble;
    }
    // The app's own main window as it loads, with its menu bar, over the process's shared state.
    // No backend configured, as a first start finds it: its banner says what is missing.
    void openAppWindow(Scene &scene)
    {
        auto configuration = std::make_shared<AppConfiguration>(BackendSettings{{}, {}, u"/home/ada/.config/Quorvel/backend.conf"_s});
        scene.window = scene.harness.adopt(loadMainWindow(scene.harness.engine()));
        scene.resizable = true;
        scene.keep = configuration;
    }
    // The capture card on its own, as a launch that clicks through it shows it.
    void openCaptureCard(Scene &scene)
    {
        auto window = std::shared_ptr<QQuickWindow>(createModuleWindow(scene.harness.engine(), u"Capture/card/CaptureIslandWindow.qml"_s));
        if (!window)
            return;
        scene.window = scene.harness.adopt(window.get());
        window->show();
        scene.keep = window;
    }
    void openReadAloud(Scene &scene)
    {
        auto rig = std::make_shared<ReadAloudPanelRig>([engine = &scene.harness.engine()] { return engine; });
        scene.views = {u"chooser"_s,     u"paste"_s,  u"reading"_s,  u"summarizing"_s, u"recognizing"_s,
                       u"notext"_s,      u"blocked"_s, u"failed"_s,  u"readalong"_s};
        // Reading plays its voice; summarizing and recognizing wait on a service; the draft's caret blinks in
        // the field the user types into.
        scene.working = {u"reading"_s, u"summarizing"_s, u"recognizing"_s, u"readalong"_s, u"paste"_s};
        scene.show = [coordinator = rig->coordinator.get()](const QString &mode) {
            coordinator->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            coordinator->runDemo({u"tuvo-cortivane"_s, u"--demo-read-aloud"_s, mode});
        };
        scene.current = [rig = rig.get()] { return rig->controller ? rig->controller->window() : nullptr; };
        scene.keep = rig;
        scene.present(scene.views.constFirst());
    }

    // The coach card under the island, as the first run hangs it over the desktop.
    void openIslandCoachCard(Scene &scene)
    {
        auto coach = std::make_shared<IslandCoachCard>(dictation);
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.loadInline("import TuvoCortivane\nimport TuvoCortivane.Onboarding\nimport QtQuick\n"
                                                "Window { width: 432; height: 460; visible: true; color: \"#6b7380\"\n"
                                                " IslandOnboardingCard { objectName: \"islandCoachCard\"; x: 20; y: 20; width: 392 } }");
        // Types from the resources load asynchronously into an inline window.
        if (!scene.window && waitUntil([&] { return !scene.harness.engine().rootObjects().isEmpty(); }))
            scene.window = scene.harness.adopt(qobject_cast<QQuickWindow *>(scene.harness.engine().rootObjects().constLast()));
        if (!scene.window)
            return;
        QQuickItem *card = scene.harness.findItem(u"islandCoachCard"_s);
        if (!card) {
            ADD_FAILURE() << "no coach card";
            return;
        }
        coach->window = scene.window;
        card->setProperty("cardState", QVariant::fromValue<QObject *>(&coach->card));
        scene.views = {u"dictate-waiting"_s, u"dictate-listening"_s, u"dictate-stuck"_s, u"quickNote-waiting"_s,
                       u"meeting-asking"_s, u"meeting-notYet"_s, u"meeting-granted"_s, u"island-delivered"_s};
        // A live try-out follows its level and clock; the question for this computer's sound waits on the sound server.
        scene.working = {u"dictate-listening"_s, u"meeting-asking"_s};
        scene.show = [coach = coach.get()](const QString &view) { coach->show(view); };
        scene.keep = coach;
    }

    // The map page itself, as the Dodor page shows it.
    void openMapPage(Scene &scene)
    {
        auto map = std::make_shared<MapPage>();
        DodorMapViewState &state = map->screen.make();
        // The map takes the window's appearance, as the app's follows the desktop's.
        state.setDark(AppAppearance::shared().isDark());
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        scene.window = scene.harness.loadInline("import TuvoCortivane\nimport TuvoCortivane.Appearance\nimport TuvoCortivane.Dodor\n"
                                                "import QtQuick\n"
                                                // The main window's kind of window, as the map page is shown in it.
                                                "AppWindow { id: window; width: 1440; height: 900; visible: true\n"
                                                " Component { id: screen; DodorMapView { anchors.fill: parent } }\n"
                                                " function showScreen(screenState) { screen.createObject(window.contentItem, { state: screenState }) } }");
        // Types from the resources load asynchronously into an inline window.
        if (!scene.window && waitUntil([&] { return !scene.harness.engine().rootObjects().isEmpty(); }))
            scene.window = scene.harness.adopt(qobject_cast<QQuickWindow *>(scene.harness.engine().rootObjects().constLast()));
        if (!scene.window)
            return;
        map->window = scene.window;
        QMetaObject::invokeMethod(scene.window, "showScreen", Q_ARG(QVariant, QVariant::fromValue<QObject *>(&state)));
        map->screen.load();
        if (!waitUntil([&] { return state.surfaceFrames().contains(u"dashboard"_s); }, 10000))
            ADD_FAILURE() << "the map page did not lay out its surfaces";
        scene.views = {u"whole"_s, u"paused"_s, u"project"_s, u"crowded"_s};
        // Moving, the map draws as its network settles.
        scene.working = {u"whole"_s, u"project"_s};
        scene.show = [map = map.get()](const QString &view) { map->show(view); };
        scene.resizable = true;
        scene.keep = map;
    }

    // The main window's pages, one view each, as the sidebar shows them.
    void openMainWindow(Scene &scene) { openMainWindowOver(scene, MainWindowPages::Account::kept); }
    // The same pages over an account with nothing in it, and over one whose every read fails.
    void openEmptyMainWindow(Scene &scene) { openMainWindowOver(scene, MainWindowPages::Account::empty); }
    void openFailingMainWindow(Scene &scene) { openMainWindowOver(scene, MainWindowPages::Account::failing); }
    // The Dashboard and the notes list with the newest note a voice note whose transcription never finishes: while
    // "usually under a minute" still holds its spinners turn; long past it the rows rest still.
    void openProcessingMainWindow(Scene &scene)
    {
        openMainWindowOver(scene, MainWindowPages::Account::kept, QDateTime::currentDateTimeUtc());
        scene.views = {u"dashboard"_s, u"chats"_s};
        scene.working = scene.views;
    }
    void openStalledMainWindow(Scene &scene)
    {
        openMainWindowOver(scene, MainWindowPages::Account::kept, QDateTime(QDate(2025, 12, 1), QTime(9, 0), QTimeZone::utc()));
        scene.views = {u"dashboard"_s, u"chats"_s};
        scene.working.clear();
    }
    void openMainWindowOver(Scene &scene, MainWindowPages::Account account, std::optional<QDateTime> processingSince = std::nullopt)
    {
        auto held = std::make_shared<MainWindowWithMeetings>(account, processingSince);
        MainWindowPages *pages = &held->pages;
        scene.window = pages->open(scene.harness);
        if (!scene.window)
            return;
        scene.views = pages->views();
        // A page may make its sheets as it is shown.
        scene.show = [pages, meetings = &held->meetings, window = QPointer<QQuickWindow>(scene.window)](const QString &view) {
            pages->show(view);
            if (window)
                meetings->offerTo(window);
        };
        // Ask's question field holds the keyboard, and its caret blinks until the app rests it (CaretBlinkRest).
        scene.working = {u"ask"_s};
        scene.resizable = true;
        scene.keep = held;
    }
    void openMeetingAlert(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        auto alert = std::make_shared<MeetingAlert>(scene.harness.engine());
        scene.views = {u"upcoming"_s, u"dispatching"_s, u"failed"_s, u"sent"_s};
        // The notetaker's request is on its way.
        scene.working = {u"dispatching"_s};
        scene.show = [alert = alert.get()](const QString &view) { alert->show(view); };
        scene.current = [alert = alert.get()] { return alert->controller ? alert->controller->panel() : nullptr; };
        scene.keep = alert;
        scene.present(scene.views.constFirst());
    }
    void openTrayWindow(Scene &scene)
    {
        scene.harness.engine().addImportPath(u"qrc:/"_s);
        auto tray = std::make_shared<TrayWindow>();
        scene.window = scene.harness.adopt(tray->open(scene.harness.engine()));
        scene.views = {u"signed-out"_s, u"signed-in"_s, u"island"_s};
        scene.show = [tray = tray.get()](const QString &view) { tray->show(view); };
        scene.keep = tray;
    }

    // The map's canvas over a small network of two projects with their folders and notes, in the appearance
    // the app shows: its captions ("3 records") are painted by the canvas, which tells them to the sweep.
    void openMapCanvas(Scene &scene)
    {
        scene.window = scene.harness.loadInline("import QtQuick\nWindow { width: 900; height: 600; visible: true }");
        if (!scene.window && waitUntil([&] { return !scene.harness.engine().rootObjects().isEmpty(); }))
            scene.window = scene.harness.adopt(qobject_cast<QQuickWindow *>(scene.harness.engine().rootObjects().constLast()));
        if (!scene.window)
            return;
        auto *canvas = new DodorMapCanvas(scene.window->contentItem());
        canvas->setObjectName(u"dodorMapCanvas"_s);
        canvas->setSize(QSizeF(900, 600));
        const auto node = [](const char *id, DodorMapNode::Kind kind, const char *label, int records) {
            DodorMapNode made;
            made.id = QString::fromLatin1(id);
            made.kind = std::move(kind);
            made.label = QString::fromUtf8(label);
            made.entryCount = records;
            return made;
        };
        DodorMapGraph graph;
        graph.nodes = {node("P1", DodorMapNode::Kind::project(), "Kitchen renovation", 24),
                       node("T1", DodorMapNode::Kind::theme(u"P1"_s), "Supplier calls", 9),
                       node("P2", DodorMapNode::Kind::project(), "Garden", 1),
                       node("T2", DodorMapNode::Kind::theme(u"P2"_s), "Planting plan", 3)};
        graph.edges = {DodorMapEdge{u"T1"_s, u"P1"_s, DodorMapEdge::Kind::parent(), 1, false},
                       DodorMapEdge{u"T2"_s, u"P2"_s, DodorMapEdge::Kind::parent(), 1, false}};
        DodorMapCanvasEngine &engine = *canvas->engine();
        engine.setGraph(graph);
        engine.positions = {{u"P1"_s, {-220, -60}}, {u"T1"_s, {-220, 60}}, {u"P2"_s, {200, -40}}, {u"T2"_s, {200, 80}}};
        DodorNetworkRenderInput input;
        input.graph = graph;
        input.isDark = AppAppearance::shared().effective() == ColorAppearance::dark;
        canvas->setRenderInput(input);
        canvas->drawFrame();
    }

    // The table: each window the app shows, opened as the app opens it.
    struct Row
    {
        const char *name;
        Opener open;
    };
    const std::vector<Row> rows{
        {"settings", &ReadabilitySweepTest::openSettings},
        {"first-run", &ReadabilitySweepTest::openFirstRun},
        {"system-audio-primer", &ReadabilitySweepTest::openPrimer},
        {"recording-consent", &ReadabilitySweepTest::openConsent},
        {"meeting-companion", &ReadabilitySweepTest::openCompanion},
        {"destructive-confirmation", &ReadabilitySweepTest::openConfirmation},
        {"island", &ReadabilitySweepTest::openIsland},
        {"island-coach-card", &ReadabilitySweepTest::openIslandCoachCard},
        {"call-island", &ReadabilitySweepTest::openCallIsland},
        {"call-panel", &ReadabilitySweepTest::openCallPanel},
        {"about-window", &ReadabilitySweepTest::openAbout},
        {"no-system-audio-alert", &ReadabilitySweepTest::openNoSystemAudioAlert},
        {"capture-card", &ReadabilitySweepTest::openCaptureCard},
        {"recents-bubble", &ReadabilitySweepTest::openRecentsBubble},
        {"dictation-card", &ReadabilitySweepTest::openDictationCard},
        {"polish-card", &ReadabilitySweepTest::openPolishCard},
        {"link-save-card", &ReadabilitySweepTest::openLinkSaveCard},
        {"read-aloud-panel", &ReadabilitySweepTest::openReadAloud},
        {"recording-panel", &ReadabilitySweepTest::openRecordingPanel},
        {"detected-call-card", &ReadabilitySweepTest::openDetectedCall},
        {"meeting-alert-card", &ReadabilitySweepTest::openMeetingAlert},
        {"tray-window", &ReadabilitySweepTest::openTrayWindow},
        {"main-window", &ReadabilitySweepTest::openMainWindow},
        {"app-window", &ReadabilitySweepTest::openAppWindow},
        {"map-canvas", &ReadabilitySweepTest::openMapCanvas},
        {"map-page", &ReadabilitySweepTest::openMapPage},
    };
    // The failure and empty states of the windows of the table whose states come from an account, at rest too.
    const std::vector<Row> accountStateRows{
        {"main-window (empty account)", &ReadabilitySweepTest::openEmptyMainWindow},
        {"main-window (failing account)", &ReadabilitySweepTest::openFailingMainWindow},
        {"main-window (note processing)", &ReadabilitySweepTest::openProcessingMainWindow},
        {"main-window (note stalled)", &ReadabilitySweepTest::openStalledMainWindow},
    };

    // The stored appearance and Settings page, as they were before the test, are stored again after it.
    class StoredChoices
    {
    public:
        StoredChoices()
            : m_forced(AppAppearance::shared().forced())
            , m_page(SettingsPreferences::standard().stringValue(pageKey()))
            , m_appearance(SettingsPreferences::standard().stringValue(appearanceKey()))
        {
        }
        ~StoredChoices()
        {
            SettingsPreferences &standard = SettingsPreferences::standard();
            for (const auto &[key, value] : {std::pair{pageKey(), m_page}, std::pair{appearanceKey(), m_appearance}}) {
                if (value)
                    standard.setString(key, *value);
                else
                    standard.remove(key);
            }
            AppAppearance::shared().setForced(m_forced);
        }
        // Windows made next start from `look`, as the app applies the stored choice (which the Appearance page
        // applies again).
        void apply(ColorAppearance look) const
        {
            SettingsPreferences &standard = SettingsPreferences::standard();
            standard.setString(appearanceKey(), look == ColorAppearance::dark ? u"dark"_s : u"light"_s);
            AppearancePreferences::applyStored(standard, {u"tuvo-cortivane"_s}, AppAppearance::shared());
            QCoreApplication::processEvents();
        }

    private:
        static QString pageKey() { return QString::fromUtf16(SettingsViewState::categoryKey); }
        static QString appearanceKey() { return QString::fromUtf16(AppearancePreferences::storageKey); }
        std::optional<ColorAppearance> m_forced;
        std::optional<QString> m_page;
        std::optional<QString> m_appearance;
    };

    DictationCoordinator dictation;
    InMemoryPreferences preferences;
};

// Saved where the harness saves its grabs.
void savePicture(const QImage &picture, const QString &name)
{
    const QString folder = testOutputFolder();
    picture.save(QDir(folder).filePath(name + u".png"_s));
}

// One window's picture measured at `what`: each text, symbol and painted line in its tree against the pixels
// drawn behind it.
// The checkable buttons shown under `item` that stand alone (a chip, a toggle): neither in a group nor exclusive,
// whose other state is seen only once the user presses them. A box's, switch's or menu row's mark is measured as it is.
QList<QQuickItem *> loneCheckables(QQuickItem *item)
{
    QList<QQuickItem *> found;
    if (!item->isVisible() || item->opacity() < 0.01)
        return found;
    if (item->inherits("QQuickAbstractButton") && item->isEnabled() && item->property("checkable").toBool()
        && !item->property("autoExclusive").toBool() && !item->inherits("QQuickCheckBox") && !item->inherits("QQuickSwitch")
        && !item->inherits("QQuickRadioButton") && !item->inherits("QQuickItemDelegate") && !item->inherits("QQuickMenuItem")) {
        const QList<QObject *> attached = item->children();
        const bool grouped = std::any_of(attached.cbegin(), attached.cend(), [](QObject *child) {
            return child->inherits("QQuickButtonGroupAttached") && child->property("group").value<QObject *>();
        });
        if (!grouped)
            found.append(item);
    }
    for (QQuickItem *child : item->childItems())
        found += loneCheckables(child);
    return found;
}

void measureWindow(QQuickWindow *window, const QString &what)
{
    const QString where = what + u' ' + (window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                                        : window->objectName());
    const QImage picture = window->grabWindow();
    QQuickItem *root = window->contentItem();
    const QStringList faint = WindowReadability::belowTextContrast(root, picture);
    EXPECT_EQ(faint, QStringList()) << where.toStdString();
    const QStringList symbols = WindowReadability::faintSymbols(root, picture) + WindowReadability::faintMarks(root, picture);
    EXPECT_EQ(symbols, QStringList()) << where.toStdString();
    const QStringList cut = WindowReadability::cutTexts(root);
    EXPECT_EQ(cut, QStringList()) << where.toStdString();
    EXPECT_EQ(WindowReadability::offCentreControls(root), QStringList()) << where.toStdString();
    if (!faint.isEmpty() || !symbols.isEmpty() || !cut.isEmpty() || qEnvironmentVariableIsSet("TUVO_SWEEP_PICTURES"))
        savePicture(picture, u"sweep-"_s + QString(where).replace(u' ', u'-').replace(u'/', u'-'));
    // Each lone checkable in its other state too (a checked chip on its highlight), then put back.
    for (QQuickItem *button : loneCheckables(root)) {
        const bool was = button->property("checked").toBool();
        button->setProperty("checked", !was);
        const QImage other = window->grabWindow();
        const QStringList otherFaint = WindowReadability::belowTextContrast(button, other) + WindowReadability::faintSymbols(button, other);
        EXPECT_EQ(otherFaint, QStringList()) << where.toStdString() << (was ? " unchecked" : " checked");
        if (!otherFaint.isEmpty())
            savePicture(other, u"sweep-"_s + QString(where).replace(u' ', u'-').replace(u'/', u'-') + (was ? u"-unchecked"_s : u"-checked"_s));
        button->setProperty("checked", was);
    }
}

// Whether a busy sign turns among the shown items under `item`.
bool busyUnder(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return false;
    if (item->inherits("QQuickBusyIndicator") ? item->property("running").toBool()
                                              : QByteArray(item->metaObject()->className()).contains("Spinner"))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [](QQuickItem *child) { return busyUnder(child); });
}

// The popups (sheets, dialogs, menus) the shown items under `item` hold, open or not.
void heldPopups(QQuickItem *item, QList<QObject *> &popups)
{
    if (!item->isVisible())
        return;
    for (QObject *child : item->children())
        if (child->inherits("QQuickPopup") && !child->inherits("QQuickToolTip") && !popups.contains(child))
            popups.append(child);
    for (QQuickItem *child : item->childItems())
        heldPopups(child, popups);
}

// The windows the items under `item` declare (an alert over a page, shown while its state asks), shown or not:
// such a window shows by itself, its holder shown or not (a recording bar's question while the bar is hidden).
void heldWindows(QQuickItem *item, QList<QQuickWindow *> &windows)
{
    for (QObject *child : item->children())
        if (auto *window = qobject_cast<QQuickWindow *>(child); window && !windows.contains(window))
            windows.append(window);
    for (QQuickItem *child : item->childItems())
        heldWindows(child, windows);
}

// How a window is measured at `what`: by default each text, symbol and painted line, and each highlighted row.
using WindowMeasure = std::function<void(QQuickWindow *, const QString &)>;

// One window at `what`, measured as it rests and then with each popup its tree holds open in turn (and each popup
// that one holds), each kind once per window in `opened`; then each window its tree declares, shown in turn and
// measured so too. Every window and popup measured is marked as looked at in `shown`.
void measureWithHeld(QQuickWindow *window, ShownWindows &shown, const QString &what, QSet<QString> &opened, const WindowMeasure &measure)
{
    const WindowMeasure measureOne = measure ? measure : WindowMeasure(measureWindow);
    measureOne(window, what);
    shown.looked(window);
    // Every menu and combo list the window holds, each row highlighted in turn as the keys highlight it.
    if (!measure)
        EXPECT_EQ(HighlightedRows::unreadable(window, &opened), QStringList()) << what.toStdString();
    const std::function<void(QQuickItem *)> openEach = [&](QQuickItem *under) {
        QList<QObject *> popups;
        makeFirstShowSheets(under);
        heldPopups(under, popups);
        for (QObject *popup : std::as_const(popups)) {
            const QString name = popup->objectName().isEmpty() ? QString::fromLatin1(popup->metaObject()->className())
                                                               : popup->objectName();
            const QString key = window->objectName() + u'/' + QString::fromLatin1(popup->metaObject()->className()) + u'/' + name;
            if (popup->property("visible").toBool() || opened.contains(key))
                continue;
            opened.insert(key);
            QMetaObject::invokeMethod(popup, "open");
            if (!waitUntil([&] { return popup->property("opened").toBool(); }, 5000)) {
                ADD_FAILURE() << what.toStdString() << ": " << name.toStdString() << " did not open";
                continue;
            }
            // What it loads as it opens (today's meetings) has come: no busy sign turns in it.
            waitUntil([&] { return !busyUnder(popup->property("contentItem").value<QQuickItem *>()); }, 5000);
            measureOne(window, what + u'/' + name);
            shown.looked(window);
            for (auto *at = popup->property("contentItem").value<QQuickItem *>(); at; at = at->parentItem())
                if (at->inherits("QQuickPopupItem")) {
                    openEach(at);
                    break;
                }
            QMetaObject::invokeMethod(popup, "close");
            waitUntil([&] { return !popup->property("visible").toBool(); }, 5000);
        }
    };
    openEach(window->contentItem());
    QList<QQuickWindow *> windows;
    heldWindows(window->contentItem(), windows);
    for (QQuickWindow *held : std::as_const(windows)) {
        const QString name = held->objectName().isEmpty() ? QString::fromLatin1(held->metaObject()->className()) : held->objectName();
        const QString key = window->objectName() + u"/window/"_s + name;
        if (held->isVisible() || opened.contains(key))
            continue;
        opened.insert(key);
        // Shown as its state would show it; the scene goes with the row.
        held->setVisible(true);
        if (!QTest::qWaitForWindowExposed(held)) {
            ADD_FAILURE() << what.toStdString() << ": " << name.toStdString() << " did not show";
            continue;
        }
        measureWithHeld(held, shown, what + u'/' + name, opened, measure);
        held->setVisible(false);
    }
}

// Every window the app has on screen at `what`, each measured with what it holds (`measureWithHeld`).
// `measure`, when given, measures instead of the texts and rows.
void measureEveryWindow(ShownWindows &shown, const QString &what, QSet<QString> &opened, const WindowMeasure &measure = {})
{
    for (QQuickWindow *window : shown.visible()) {
        if (!QTest::qWaitForWindowExposed(window))
            continue;
        measureWithHeld(window, shown, what, opened, measure);
    }
}

// The kinds of window the app makes that a row cannot show, each with why.
const QHash<QString, QString> unsweptKinds{
    {u"demo/notepage/EntryPageDemoWindow.qml"_s,
     u"a demonstration's host for the note page, made only by a launch switch; the page is the main window's"_s},
    {u"demo/notepage/FailedNotesRowsWindow.qml"_s,
     u"a demonstration's host for the notes list's failed rows, made only by a launch switch; the rows are the main window's"_s},
};

// Whether the run sweeps the whole table (TUVO_SWEEP_ROWS unset).
bool sweepsEveryRow()
{
    return !qEnvironmentVariableIsSet("TUVO_SWEEP_ROWS");
}

// Every kind of window the app's sources can make was shown and looked at by a row of the table (`swept`), or
// is one a row cannot show: a window the app gains fails the sweep, by its file, until a row opens it.
void expectEveryWindowKindSwept(const QSet<QString> &swept)
{
    const QStringList kinds = WindowKinds::inSources(QStringLiteral(TUVO_SOURCE_DIR "/Tuvo_Cortivane"));
    EXPECT_GE(kinds.size(), 15) << "the app's windows were not found in its sources";
    std::cout << "window kinds in the sources: " << kinds.join(u", "_s).toStdString() << '\n';
    QStringList unswept;
    for (const QString &kind : kinds)
        if (!swept.contains(kind) && !unsweptKinds.contains(kind))
            unswept << kind;
    EXPECT_EQ(unswept, QStringList()) << "windows the app can make that no row of the table shows";
    for (auto it = unsweptKinds.cbegin(); it != unsweptKinds.cend(); ++it)
        EXPECT_TRUE(kinds.contains(it.key())) << it.key().toStdString() << " is no window of the app any more";
}

// The table says how to open each window and what to show in it; what is measured is whatever windows and
// popups the app then has on screen, every text and symbol in their trees, and the windows their trees declare. A
// window or popup shown on the way that no view had on screen fails the row; a kind of window the sources can
// make that no row showed fails the sweep.
TEST_F(ReadabilitySweepTest, EveryTextStandsOutInBothAppearancesAtEachSize)
{
    const StoredChoices kept;
    QSet<QString> swept;
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        const QString lookName = look == ColorAppearance::dark ? u"dark"_s : u"light"_s;
        for (const Row &row : rows) {
            // TUVO_SWEEP_ROWS="settings,map-canvas" sweeps only the rows it names, while one is being mended.
            if (qEnvironmentVariableIsSet("TUVO_SWEEP_ROWS")
                && !qEnvironmentVariable("TUVO_SWEEP_ROWS").split(u',').contains(QString::fromLatin1(row.name)))
                continue;
            kept.apply(look);
            ShownWindows shown;
            Scene scene;
            row.open(*this, scene);
            ASSERT_NE(scene.window, nullptr) << row.name;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window)) << row.name;
            const QList<QSize> sizes = scene.resizable ? QList<QSize>{QSize(1440, 900), QSize(900, 600)}
                                                       : QList<QSize>{scene.window->size()};
            QSet<QString> opened;
            for (const QSize size : sizes) {
                scene.window->resize(size);
                waitUntil([&] { return scene.window->size() == size; });
                // Each popup once a size.
                opened.clear();
                for (const QString &view : std::as_const(scene.views)) {
                    ASSERT_TRUE(scene.present(view)) << row.name << " " << view.toStdString();
                    ASSERT_EQ(AppAppearance::shared().effective(), look) << row.name << " " << view.toStdString();
                    const QString what = QString::fromLatin1(row.name) + u'-' + lookName
                                         + u"-%1x%2"_s.arg(size.width()).arg(size.height()) + (view.isEmpty() ? u""_s : u'-' + view);
                    measureEveryWindow(shown, what, opened);
                }
            }
            EXPECT_EQ(shown.unlooked(), QStringList()) << row.name << " " << lookName.toStdString();
            if (look == ColorAppearance::light)
                std::cout << row.name << ": popups opened at the last size: " << QStringList(opened.cbegin(), opened.cend()).join(u", "_s).toStdString() << '\n';
            swept += shown.lookedKinds();
            swept += QSet<QString>(scene.standsFor.cbegin(), scene.standsFor.cend());
            scene.window->close();
        }
    }
    if (sweepsEveryRow())
        expectEveryWindowKindSwept(swept);
}

// The same table, in a process of its own, walked by Tab: in every window the app then has on screen and in each
// popup and window its tree holds (opened in turn as above), each stop Tab reaches draws its ring 3:1 from what it
// is drawn on, in view, in both appearances. The rows' windows and popups are found from the running app: a control
// or popup a window gains is walked without a row added, and a kind of window no row shows fails as above.
class FocusStopsSweepTest : public ReadabilitySweepTest
{
};

TEST_F(FocusStopsSweepTest, EveryStopOfEveryWindowAndPopupDrawsItsRingInBothAppearances)
{
    const StoredChoices kept;
    QSet<QString> swept;
    const WindowMeasure walkByTab = [](QQuickWindow *window, const QString &what) {
        window->requestActivate();
        QStringList stops;
        EXPECT_EQ(FocusMarks::faint(window, &stops, 60), QStringList()) << what.toStdString() << " (stops: " << stops.join(u", "_s).toStdString() << ")";
    };
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        const QString lookName = look == ColorAppearance::dark ? u"dark"_s : u"light"_s;
        for (const Row &row : rows) {
            if (qEnvironmentVariableIsSet("TUVO_SWEEP_ROWS")
                && !qEnvironmentVariable("TUVO_SWEEP_ROWS").split(u',').contains(QString::fromLatin1(row.name)))
                continue;
            kept.apply(look);
            ShownWindows shown;
            Scene scene;
            row.open(*this, scene);
            ASSERT_NE(scene.window, nullptr) << row.name;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window)) << row.name;
            QSet<QString> opened;
            for (const QString &view : std::as_const(scene.views)) {
                ASSERT_TRUE(scene.present(view)) << row.name << " " << view.toStdString();
                const QString what = QString::fromLatin1(row.name) + u'-' + lookName + (view.isEmpty() ? u""_s : u'-' + view);
                measureEveryWindow(shown, what, opened, walkByTab);
            }
            swept += shown.lookedKinds();
            swept += QSet<QString>(scene.standsFor.cbegin(), scene.standsFor.cend());
            scene.window->close();
        }
    }
    if (sweepsEveryRow())
        expectEveryWindowKindSwept(swept);
}

// The first shown item under `item` that shows a tooltip (its attached object), if any.
QObject *firstToolTipUnder(QQuickItem *item)
{
    if (!item->isVisible())
        return nullptr;
    for (QObject *child : item->children())
        if (child->inherits("QQuickToolTipAttached"))
            return child;
    for (QQuickItem *child : item->childItems())
        if (QObject *found = firstToolTipUnder(child))
            return found;
    return nullptr;
}

// Each window of the table made in one appearance, then switched to the other: every window the app then has on
// screen, of whatever kind, holds the new palette (its menus, popups and tooltips take theirs from it), and each
// popup its tree holds, opened after the switch, draws its ground and rows from it.
TEST_F(ReadabilitySweepTest, EveryWindowsPopupsFollowAnAppearanceSwitch)
{
    const StoredChoices kept;
    int titledDialogs = 0;
    for (const auto &[from, to] : {std::pair{ColorAppearance::light, ColorAppearance::dark},
                                   std::pair{ColorAppearance::dark, ColorAppearance::light}}) {
        const QString toName = to == ColorAppearance::dark ? u"dark"_s : u"light"_s;
        const QColor ground = Palette::toQColor(Palette::colors(to).window);
        const QColor text = Palette::toQColor(Palette::colors(to).text);
        for (const Row &row : rows) {
            if (qEnvironmentVariableIsSet("TUVO_SWEEP_ROWS")
                && !qEnvironmentVariable("TUVO_SWEEP_ROWS").split(u',').contains(QString::fromLatin1(row.name)))
                continue;
            kept.apply(from);
            ShownWindows shown;
            Scene scene;
            row.open(*this, scene);
            ASSERT_NE(scene.window, nullptr) << row.name;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window)) << row.name;
            if (!scene.views.isEmpty())
                ASSERT_TRUE(scene.present(scene.views.constFirst())) << row.name;
            kept.apply(to);
            for (QQuickWindow *window : shown.visible()) {
                const QString where = QString::fromLatin1(row.name) + u"-to-"_s + toName + u' '
                                      + QString::fromLatin1(window->metaObject()->className()) + u' ' + window->objectName();
                const auto *palette = window->property("palette").value<QObject *>();
                ASSERT_NE(palette, nullptr) << where.toStdString();
                EXPECT_EQ(palette->property("window").value<QColor>().name(), ground.name()) << where.toStdString();
                EXPECT_EQ(palette->property("windowText").value<QColor>().name(), text.name()) << where.toStdString();
                QList<QObject *> popups;
                makeFirstShowSheets(window->contentItem());
                heldPopups(window->contentItem(), popups);
                for (QObject *popup : std::as_const(popups)) {
                    if (popup->property("visible").toBool())
                        continue;
                    const QString name = where + u'/' + (popup->objectName().isEmpty()
                                                             ? QString::fromLatin1(popup->metaObject()->className())
                                                             : popup->objectName());
                    QMetaObject::invokeMethod(popup, "open");
                    if (!waitUntil([&] { return popup->property("opened").toBool(); }, 5000)) {
                        ADD_FAILURE() << name.toStdString() << " did not open";
                        continue;
                    }
                    QCoreApplication::processEvents();
                    const auto *own = popup->property("palette").value<QObject *>();
                    EXPECT_EQ(own->property("window").value<QColor>().name(), ground.name()) << name.toStdString();
                    EXPECT_EQ(own->property("windowText").value<QColor>().name(), text.name()) << name.toStdString();
                    QQuickItem *rows = popup->property("contentItem").value<QQuickItem *>();
                    const QImage picture = window->grabWindow();
                    if (rows && rows->width() > 6 && rows->height() > 6) {
                        EXPECT_EQ(WindowReadability::belowTextContrast(rows, picture), QStringList()) << name.toStdString();
                        // Its ground at its top right corner, or inside the corner where that is rounded and bordered.
                        const auto groundAt = [&](qreal in) {
                            const QPointF at = rows->mapToScene(QPointF(rows->width() - in, in));
                            return picture.pixelColor((at * picture.devicePixelRatio()).toPoint());
                        };
                        QColor drawn = groundAt(3);
                        if (std::abs(drawn.lightness() - ground.lightness()) >= 60 && rows->width() > 24 && rows->height() > 24)
                            drawn = groundAt(10);
                        EXPECT_LT(std::abs(drawn.lightness() - ground.lightness()), 60)
                            << name.toStdString() << ": its ground " << drawn.name().toStdString() << " follows the window's "
                            << ground.name().toStdString();
                    }
                    // A dialog's title and its body start at one edge.
                    auto *title = popup->property("header").value<QQuickItem *>();
                    if (rows && title && title->isVisible() && QByteArray(title->metaObject()->className()).startsWith("DialogTitle")) {
                        const auto textLeft = [](QQuickItem *text) {
                            return text->mapToScene(QPointF(text->property("leftPadding").toDouble(), 0)).x();
                        };
                        EXPECT_NEAR(textLeft(title), textLeft(rows), 1) << name.toStdString() << ": the title and the body start apart";
                        // Its buttons end where its body does.
                        if (auto *footer = popup->property("footer").value<QQuickItem *>(); footer && footer->isVisible()) {
                            qreal buttonsRight = -1;
                            QList<QQuickItem *> items{footer};
                            while (!items.isEmpty()) {
                                QQuickItem *item = items.takeLast();
                                if (!item->isVisible())
                                    continue;
                                if (item->inherits("QQuickAbstractButton"))
                                    buttonsRight = std::max(buttonsRight, item->mapToScene(QPointF(item->width(), 0)).x());
                                else
                                    items.append(item->childItems());
                            }
                            if (buttonsRight >= 0)
                                EXPECT_NEAR(buttonsRight, rows->mapToScene(QPointF(rows->width(), 0)).x(), 1)
                                    << name.toStdString() << ": the buttons and the body end apart";
                        }
                        ++titledDialogs;
                    }
                    savePicture(picture, u"switch-"_s + QString(name).replace(u' ', u'-').replace(u'/', u'-'));
                    QMetaObject::invokeMethod(popup, "close");
                    waitUntil([&] { return !popup->property("visible").toBool(); }, 5000);
                }
            }
            // A tooltip, shown by the first item of each window that has one.
            int tooltips = 0;
            for (QQuickWindow *window : shown.visible()) {
                QObject *attached = firstToolTipUnder(window->contentItem());
                if (!attached)
                    continue;
                const QString where = QString::fromLatin1(row.name) + u"-to-"_s + toName + u' ' + window->objectName() + u"/tooltip"_s;
                QMetaObject::invokeMethod(attached, "show", Q_ARG(QString, u"Shown after the switch"_s), Q_ARG(int, -1));
                auto *tip = attached->property("toolTip").value<QObject *>();
                ASSERT_NE(tip, nullptr) << where.toStdString();
                if (!waitUntil([&] { return tip->property("opened").toBool(); }, 5000)) {
                    ADD_FAILURE() << where.toStdString() << " did not open";
                    continue;
                }
                // Its words and ground as the app's palette says (its other roles come from the item it shows for).
                const auto *own = tip->property("palette").value<QObject *>();
                EXPECT_EQ(own->property("toolTipText").value<QColor>().name(), text.name()) << where.toStdString();
                EXPECT_EQ(own->property("toolTipBase").value<QColor>().name(),
                          Palette::toQColor(Palette::colors(to).raisedSurface).name())
                    << where.toStdString();
                ++tooltips;
                QMetaObject::invokeMethod(attached, "hide");
                waitUntil([&] { return !tip->property("visible").toBool(); }, 5000);
            }
            if (from == ColorAppearance::light)
                std::cout << row.name << ": tooltips shown after the switch: " << tooltips << '\n';
            scene.window->close();
        }
    }
    std::cout << "titled dialogs measured: " << titledDialogs << '\n';
    EXPECT_GT(titledDialogs, 0);
}

// The same table at rest, in a process of its own (each sweep takes about a minute).
class WindowsAtRestSweepTest : public ReadabilitySweepTest
{
protected:
    void sweepAtRest(const std::vector<Row> &swept);
};

// The main window's account states at rest, in a process of their own: with the table they pass ctest's limit.
class AccountStatesAtRestSweepTest : public WindowsAtRestSweepTest
{
};

// What turns in a window's tree at the display's rate: every looping animation that runs (its own frame each
// vsync), every Controls BusyIndicator that shows (its own animator), every repeating Timer faster than the busy
// signs' beat; each as "type objectName in owner".
void collectFastLoops(const QObject *object, QSet<const QObject *> &seen, QStringList &found)
{
    if (seen.contains(object))
        return;
    seen.insert(object);
    const bool loopingAnimation = object->inherits("QQuickAbstractAnimation") && object->property("running").toBool()
                                  && object->property("loops").toInt() < 0;
    const auto *item = qobject_cast<const QQuickItem *>(object);
    const bool controlsSpinner = object->inherits("QQuickBusyIndicator") && item && item->isVisible()
                                 && object->property("running").toBool();
    const bool fastTimer = object->inherits("QQmlTimer") && object->property("running").toBool()
                           && object->property("repeat").toBool()
                           && object->property("interval").toInt() < OnScreenTicker::beatMilliseconds;
    if (loopingAnimation || controlsSpinner || fastTimer) {
        const QObject *owner = object->parent();
        while (owner && owner->objectName().isEmpty() && owner->parent())
            owner = owner->parent();
        found << QString::fromLatin1(object->metaObject()->className()) + u' ' + object->objectName() + u" in "_s
                     + (owner ? owner->objectName() : QString());
    }
    for (const QObject *child : object->children())
        collectFastLoops(child, seen, found);
    // A view's delegates are children of its visual tree only.
    if (item)
        for (const QQuickItem *child : item->childItems())
            collectFastLoops(child, seen, found);
}

QStringList fastLoopsUnder(const QQuickWindow *window)
{
    QSet<const QObject *> seen;
    QStringList found;
    collectFastLoops(window->contentItem(), seen, found);
    collectFastLoops(window, seen, found);
    return found;
}

// The same windows at rest, and the main window's pages of an empty and of a failing account and of one whose
// newest note never finishes processing: once a view has settled and nothing moves on it (no work going on), it
// draws no frame at all, a failure, an empty list or a note long stuck in processing no more than a full one.
// A view that shows work going on (a spinner) draws a few frames a second; only live input or motion draws on.
// In none does a loop turn at the display's rate: busy signs step on OnScreenTicker's beat, only while seen.
void WindowsAtRestSweepTest::sweepAtRest(const std::vector<Row> &all)
{
    const StoredChoices kept;
    // Two seconds of a view with a spinner: ten beats, and a frame or two the view's own change left.
    constexpr int busyMs = 2000;
    constexpr int mostBusyFrames = busyMs / OnScreenTicker::beatMilliseconds + 2;
    for (const Row &row : all) {
        // TUVO_SWEEP_ROWS names the rows to sweep, as in the readability sweep.
        if (qEnvironmentVariableIsSet("TUVO_SWEEP_ROWS")
            && !qEnvironmentVariable("TUVO_SWEEP_ROWS").split(u',').contains(QString::fromLatin1(row.name)))
            continue;
        kept.apply(ColorAppearance::light);
        Scene scene;
        row.open(*this, scene);
        ASSERT_NE(scene.window, nullptr) << row.name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window)) << row.name;
        for (const QString &view : std::as_const(scene.views)) {
            if (scene.live.contains(view))
                continue;
            ASSERT_TRUE(scene.present(view)) << row.name << " " << view.toStdString();
            const std::string what = std::string(row.name) + (view.isEmpty() ? "" : " " + view.toStdString());
            if (scene.working.contains(view)) {
                // Quiet spans shorter than a beat: it settles between two steps of its spinners.
                const IdleFrames busy = framesWhileIdle(scene.window, busyMs, 120, 10000);
                EXPECT_LE(busy.drawn, mostBusyFrames) << what << " drew " << busy.drawn << " frames in " << busyMs
                                                      << " ms: " << busy.running.join(u", "_s).toStdString();
            } else {
                const IdleFrames idle = framesWhileIdle(scene.window, 1000, 300, 10000);
                EXPECT_TRUE(idle.settled) << what << " never stopped drawing: " << idle.running.join(u", "_s).toStdString();
                EXPECT_EQ(idle.drawn, 0) << what << " kept drawing: " << idle.running.join(u", "_s).toStdString();
            }
            EXPECT_EQ(fastLoopsUnder(scene.window), QStringList()) << what;
        }
        scene.window->close();
    }
}

TEST_F(WindowsAtRestSweepTest, EveryWindowAtRestDrawsNoFrame)
{
    sweepAtRest(rows);
}

TEST_F(AccountStatesAtRestSweepTest, EveryAccountStateAtRestDrawsNoFrame)
{
    sweepAtRest(accountStateRows);
}

// A settings page's question (Sign Out, Delete Account) keeps its title off the dialog's edge, as far in as
// its message.
TEST_F(ReadabilitySweepTest, AConfirmationsTitleKeepsTheDialogsMargin)
{
    Scene scene;
    openConfirmation(scene);
    ASSERT_NE(scene.window, nullptr);
    QObject *dialog = scene.harness.find(u"confirmationDialog"_s);
    ASSERT_NE(dialog, nullptr);
    auto *title = dialog->property("header").value<QQuickItem *>();
    auto *message = dialog->property("contentItem").value<QQuickItem *>();
    auto *frame = dialog->property("background").value<QQuickItem *>();
    ASSERT_TRUE(title && message && frame);
    const auto textLeft = [](QQuickItem *text) {
        return text->mapToScene(QPointF(text->property("leftPadding").toDouble(), 0)).x();
    };
    const double edge = frame->mapToScene(QPointF(0, 0)).x();
    EXPECT_GE(textLeft(title) - edge, 12) << "the title starts " << textLeft(title) - edge << " px in";
    EXPECT_NEAR(textLeft(title), textLeft(message), 1) << "the title and the message start together";
    const double top = title->mapToScene(QPointF(0, title->property("topPadding").toDouble())).y();
    EXPECT_GE(top - frame->mapToScene(QPointF(0, 0)).y(), 12) << "room above the title";
}

// The sweep above opens the dialogs its windows hold; a page's or a popup's own dialogs are read from the code: each
// titled dialog of the app is a TitledDialog, whose body starts where its title does.
TEST(TitledDialogsSweepTest, EveryDialogWithATitleOnItsGroundIsATitledDialog)
{
    const QString root = QStringLiteral(TUVO_SOURCE_DIR "/Tuvo_Cortivane");
    QDirIterator files(root, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    int titled = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        titled += int(source.count(u"TitledDialog {"_s));
        if (!path.endsWith(u"/TitledDialog.qml"_s))
            EXPECT_FALSE(source.contains(u"DialogTitle {"_s)) << path.mid(root.size() + 1).toStdString()
                                                                << " sets a dialog's title apart from its body's margin";
    }
    EXPECT_GE(titled, 10) << "the app's dialogs were not found under " << root.toStdString();
}

} // namespace
} // namespace quorvel::test
