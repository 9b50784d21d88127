// While the microphone records with another program full screen over the capture island (openbox on a
// private Xvfb, no compositing manager), the panel that stands in for the island is on the screen above
// that program, judged by the screen's pixels: a dictation's HUD, a quick note's recording panel with the
// main window open behind the program and with it minimised, a note whose card is covered while it
// records, a meeting's panel and a call's card. The panels run in a child run of this program on the xcb
// platform.
#include "EventWait.h"
#include "OtherX11Program.h"
#include "PrivateXServer.h"
#include "QmlHarness.h"
#include "TestOutput.h"
#include "../recorder/VoiceCaptureCoordinatorFixture.h"

#include "CaptureIslandState.h"
#include "CaptureIslandVoice.h"
#include "DesktopCaptureSurfaces.h"
#include "DocumentTextExtractor.h"
#include "InMemoryShortcutRegistry.h"
#include "QuickNoteChordTrigger.h"
#include "RecordingPanelController.h"
#include "calls/TuvoCallCoordinator.h"
#include "calls/TuvoCallPanelController.h"
#include "calls/TuvoCallSession.h"
#include "capture/CaptureComposer.h"
#include "capture/island/IslandConditions.h"
#include "capture/island/QuickActionsCoordinator.h"
#include "capture/island/QuickActionsPanelController.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationHUDController.h"
#include "notes/InMemoryEntryDataStore.h"
#include "shell/OpaquePanelShape.h"
#include "shell/X11Stacking.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Set in the child run that shows the windows; names the folder for its screenshots.
constexpr char childVariable[] = "QUORVEL_RECORDING_OVER_FULL_SCREEN";
constexpr quint32 behindColour = 0xd02020;
constexpr quint32 programColour = 0x2040c0;

class SilentRecorder final : public DictationRecorder
{
public:
    QCoro::Task<> startRecording() override { co_return; }
    QCoro::Task<QString> stopRecording() override { co_return QString(); }
    void cancelRecording() override {}
    double recordingDuration() const override { return 1; }
    QString currentFile() const override { return {}; }
    bool isPermissionDenied(std::exception_ptr) const override { return false; }
};

// The capture coordinator with the desktop's own surfaces, the island, a dictation with its HUD and a call
// with its card, all real windows of one engine on the child's X display.
// Disabled for ctest: only the test below runs it, in a child process on its own X display.
class DISABLED_RecordingOverFullScreenChild : public VoiceCaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        VoiceCaptureCoordinatorTest::SetUp();
        if (qEnvironmentVariableIsEmpty(childVariable))
            FAIL() << "run by RecordingOverFullScreenUnderXvfbTest, which gives it its X display";
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
        desktop = std::make_unique<DesktopCaptureSurfaces>(coordinator.get(), harness.engine(), DesktopBeep::Setup{"pulse", {}});
        coordinator->setSurfaces(desktop.get());

        DictationCoordinator::Services services;
        services.recorder = &dictationRecorder;
        services.clock = &clock;
        services.isAuthenticated = [] { return true; };
        services.currentUserId = [] { return std::optional<QUuid>(QUuid::fromString(u"11111111-2222-4333-8444-555555555555")); };
        services.sessionIsMissing = []() -> QCoro::Task<bool> { co_return false; };
        services.presentHUD = [this] { hud->show(); };
        services.hideHUD = [this] { hud->hide(); };
        dictating.configure(std::move(services));
        hud = std::make_unique<DictationHUDController>(DictationHUDController::Setup{
            .engine = &harness.engine(), .coordinator = &dictating, .islandVisible = [this] { return island->isVisible(); }});

        islandServices.clock = &clock;
        islandServices.createNote = [](QString, QString) -> QCoro::Task<> { co_return; };
        island = std::make_unique<QuickActionsCoordinator>(nullptr);
        island->setServices({
            .makeController =
                [this] {
                    return std::make_unique<QuickActionsPanelController>(QuickActionsPanelController::Setup{
                        .engine = &harness.engine(),
                        .preferences = &preferences,
                        .clock = &clock,
                        .screens = {},
                        .services = islandServices,
                    });
                },
            .setWidgetHandling =
                [this](bool handling) {
                    coordinator->setWidgetIsHandlingRecordingUI(handling);
                    dictating.widgetIsHandlingDictationUI = handling;
                },
            .startOnboarding = {},
        });

        TuvoCallCoordinatorServices call;
        call.currentUserId = [] { return std::optional<QUuid>(QUuid::fromString(u"11111111-2222-4333-8444-555555555555")); };
        call.isAuthenticated = [] { return true; };
        call.islandDisplayed = [this] { return island->isIslandDisplayed(); };
        // The microphone is taken: the call's card comes up and says so, and no voice service is needed.
        call.captureBusy = [] { return true; };
        call.fetchBridge = [](QUuid) -> QCoro::Task<std::optional<CCBridgeStatus>> { co_return std::nullopt; };
        call.board.clock = &clock;
        call.makeSession = [] { return std::make_shared<TuvoCallSession>(TuvoCallSessionServices{}); };
        call.makePanel = [this](TuvoCallCoordinator *owner) {
            return std::make_unique<TuvoCallPanelController>(owner, TuvoCallPanelController::Setup{.engine = &harness.engine()});
        };
        call.activateMainWindow = [] {};
        call.showSettingsWindow = [] {};
        call.openSoundSettings = [] { return true; };
        call.shortcuts = &shortcuts;
        call.preferences = &preferences;
        calls = std::make_unique<TuvoCallCoordinator>(std::move(call));
    }

    void TearDown() override
    {
        if (calls)
            calls->endCall();
        calls.reset();
        delete mainWindow.data();
        card.reset();
        if (island)
            island->hide();
        island.reset();
        hud.reset();
        if (desktop)
            coordinator->setSurfaces(&surfaces);
        desktop.reset();
        settle();
        VoiceCaptureCoordinatorTest::TearDown();
    }

    // The main window: the dashboard's capture card over the real capture coordinator.
    void openMainWindow()
    {
        auto composer = std::make_unique<CaptureComposer>(CaptureComposer::Collaborators{
            .entryStore = entries, .taskStore = tasks, .imageTextExtractor = nullptr, .documentReader = documents,
            .clock = clock, .uuids = uuids});
        card = std::make_unique<CaptureIslandState>(CaptureIslandState::Collaborators{
            std::move(composer), CaptureIslandVoice::over(*coordinator), dictating, chord, shortcuts, clock,
            notifications, [](QString) {}, {}, {}});
        QQmlComponent component(&harness.engine());
        harness.engine().addImportPath(u"qrc:/"_s);
        component.setData(R"(
import TuvoCortivane
import TuvoCortivane.Capture
import QtQuick
import QtQuick.Window

Window {
    id: window
    title: "Tuvo Cortivane"
    x: 60; y: 60; width: 900; height: 600
    visible: true
    color: "#f4f4f6"
    required property CaptureIslandState islandState
    CaptureIsland {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 40
        islandState: window.islandState
    }
}
)",
                          QUrl(u"inline:MainWindowStandIn.qml"_s));
        ASSERT_TRUE(waitUntil([&] { return !component.isLoading(); }, 10000));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        mainWindow = qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{u"islandState"_s, QVariant::fromValue(card.get())}}));
        ASSERT_TRUE(mainWindow) << component.errorString().toStdString();
        ASSERT_TRUE(waitUntil([&] { return mainWindow->isExposed() && coordinator->inlineWindowIsHandlingRecordingUI(); }, 20000))
            << "the main window's card never showed";
    }

    // The screen over `window`'s drawn surface shows the window, not the program behind it or the one in
    // front; a picture of the whole screen is kept.
    ::testing::AssertionResult shownOnScreen(QWindow *window, const QString &picture)
    {
        if (!window)
            return ::testing::AssertionFailure() << picture.toStdString() << ": no window";
        QRect drawn;
        int hidden = -1;
        const bool seen = waitUntil(
            [&] {
                if (!window->isExposed())
                    return false;
                QRect bounds;
                if (auto *quick = qobject_cast<QQuickWindow *>(window)) {
                    for (const QRect &part : OpaquePanelShape::drawnRectangles(quick))
                        bounds |= part;
                }
                drawn = (bounds.isEmpty() ? QRect(QPoint(), window->size()) : bounds).translated(window->position());
                const QImage screen = screenOf.screenPixels(drawn);
                hidden = 0;
                for (int y = 0; y < screen.height(); ++y) {
                    for (int x = 0; x < screen.width(); ++x) {
                        const quint32 colour = screen.pixel(x, y) & 0xffffff;
                        if (colour == programColour || colour == behindColour)
                            ++hidden;
                    }
                }
                return !screen.isNull() && hidden * 50 < screen.width() * screen.height();
            },
            20000);
        savePicture(picture);
        if (seen)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << picture.toStdString() << ": " << hidden << " pixels of "
                                             << drawn.width() * drawn.height() << " at " << drawn.x() << "," << drawn.y()
                                             << " show another program's window";
    }

    void savePicture(const QString &name)
    {
        const QString folder = qEnvironmentVariable(childVariable);
        QDir().mkpath(folder);
        screenOf.screenPixels(QRect(0, 0, 1024, 768)).save(QDir(folder).filePath(name + u".png"_s));
    }

    QQuickWindow *recordingPanel() const
    {

        return desktop->recordingPanel() ? desktop->recordingPanel()->panel() : nullptr;
    }

    void endCapture()
    {
        coordinator->cancelCapture();
        settle();
        ASSERT_TRUE(waitUntil([&] { return !recordingPanel(); }, 10000));
    }

    QmlHarness harness;
    std::unique_ptr<DesktopCaptureSurfaces> desktop;
    SilentRecorder dictationRecorder;
    DictationCoordinator dictating;
    std::unique_ptr<DictationHUDController> hud;
    IslandServices islandServices;
    std::unique_ptr<QuickActionsCoordinator> island;
    InMemoryPreferences shortcutPreferences;
    InMemoryShortcutRegistry shortcuts{shortcutPreferences};
    std::unique_ptr<TuvoCallCoordinator> calls;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore entries{clock, uuids};
    InMemoryTaskDataStore tasks{clock, &uuids};
    DocumentTextReader documents;
    QuickNoteChordTrigger chord{preferences};
    std::unique_ptr<CaptureIslandState> card;
    QPointer<QQuickWindow> mainWindow;
    // Reads the screen over a connection of its own.
    OtherX11Program screenOf{QRect(0, 0, 1, 1), 0};
};

TEST_F(DISABLED_RecordingOverFullScreenChild, EveryRecordingSaysSoAboveAFullScreenProgram)
{
    ASSERT_TRUE(X11Stacking::windowManagerPresent());
    // What is behind everything, in a colour the app never draws; the main window, open; the island.
    OtherX11Program behind(QRect(0, 0, 1024, 768), behindColour);
    behind.desktop();
    behind.map();
    openMainWindow();
    island->show();
    QuickActionsPanelController *controller = island->panelController();
    ASSERT_TRUE(controller && controller->panel());
    ASSERT_TRUE(waitUntil([&] { return island->isIslandDisplayed(); }, 20000)) << "the island never showed";

    // A program goes full screen over all of it and holds the keyboard.
    OtherX11Program program(QRect(0, 0, 1024, 768), programColour);
    program.fullScreen();
    program.map();
    program.takeKeyboard();
    ASSERT_TRUE(waitUntil([&] { return !island->isIslandDisplayed() && !coordinator->widgetIsHandlingRecordingUI(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return !coordinator->inlineWindowIsHandlingRecordingUI(); }, 20000))
        << "the covered main window's card still counts as showing the recording";

    // A dictation.
    dictating.toggle();
    ASSERT_TRUE(waitUntil([&] { return dictating.phase() == DictationCoordinator::Phase::listening; }, 10000));
    EXPECT_TRUE(shownOnScreen(hud->panel(), u"full-screen-dictation"_s));
    dictating.setPhase(DictationCoordinator::Phase::idle);

    // A quick note with the main window open behind the program.
    startLiveVoiceNote();
    EXPECT_TRUE(shownOnScreen(recordingPanel(), u"full-screen-quick-note-main-window-behind"_s));
    // The program shows its window again and raises it: it stays below the panel.
    program.unmap();
    ASSERT_TRUE(waitUntil([&] { return program.isWithdrawn(); }, 20000));
    program.map();
    program.raise();
    program.takeKeyboard();
    ASSERT_TRUE(waitUntil([&] { return !island->isIslandDisplayed(); }, 20000));
    EXPECT_TRUE(shownOnScreen(recordingPanel(), u"full-screen-quick-note-program-raised"_s));
    endCapture();

    // With the main window minimised.
    mainWindow->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return mainWindow->visibility() == QWindow::Minimized || !mainWindow->isExposed(); }, 20000));
    // The manager gives the keyboard to another window; the user goes back to the program.
    program.takeKeyboard();
    const bool programInFront = waitUntil([&] { return !island->isIslandDisplayed(); }, 20000);
    savePicture(u"full-screen-main-window-minimised"_s);
    ASSERT_TRUE(programInFront);
    startLiveVoiceNote();
    EXPECT_TRUE(shownOnScreen(recordingPanel(), u"full-screen-quick-note-main-window-minimised"_s));
    endCapture();

    // A meeting.
    startLiveMeeting();
    deliverMeetingSecond();
    settle();
    EXPECT_TRUE(shownOnScreen(recordingPanel(), u"full-screen-meeting"_s));
    endCapture();

    // A call.
    calls->startCall(TuvoCallCoordinator::Source::toolbar);
    settle();
    QQuickWindow *callCard = calls->panel().window();
    EXPECT_TRUE(shownOnScreen(callCard, u"full-screen-call"_s));
    calls->endCall();
    settle();

    // The program leaves full screen with the main window back in front: its card shows a note itself. The
    // program comes back over it while the note records: the recording panel takes over, above it.
    program.unmap();
    ASSERT_TRUE(waitUntil([&] { return program.isWithdrawn(); }, 20000));
    mainWindow->showNormal();
    mainWindow->raise();
    ASSERT_TRUE(waitUntil([&] { return coordinator->inlineWindowIsHandlingRecordingUI(); }, 20000));
    startLiveVoiceNote();
    EXPECT_EQ(recordingPanel(), nullptr) << "the card in sight shows the note";
    program.map();
    program.takeKeyboard();
    ASSERT_TRUE(waitUntil([&] { return !coordinator->inlineWindowIsHandlingRecordingUI() && !island->isIslandDisplayed(); }, 20000));
    EXPECT_TRUE(shownOnScreen(recordingPanel(), u"full-screen-quick-note-covered-while-recording"_s));
    endCapture();
}

// No window manager keeps anything above: the panel rises over a window mapped over it, which keeps the keyboard.
TEST_F(DISABLED_RecordingOverFullScreenChild, WithoutAWindowManagerThePanelRisesOverAWindowMappedOverIt)
{
    ASSERT_FALSE(X11Stacking::windowManagerPresent());
    startLiveVoiceNote();
    ASSERT_TRUE(shownOnScreen(recordingPanel(), u"no-manager-quick-note"_s));
    OtherX11Program program(QRect(0, 0, 1024, 768), programColour);
    program.map();
    program.takeKeyboard();
    EXPECT_TRUE(shownOnScreen(recordingPanel(), u"no-manager-quick-note-window-mapped-over"_s));
    xcb_get_input_focus_reply_t *focus =
        xcb_get_input_focus_reply(screenOf.connection(), xcb_get_input_focus(screenOf.connection()), nullptr);
    EXPECT_TRUE(focus && focus->focus == program.window()) << "the panel took the keyboard";
    std::free(focus);
    endCapture();
}

// Runs the child tests named `filter` on a fresh server, under openbox when asked; the child's output, or
// why it could not run.
::testing::AssertionResult childPasses(bool withOpenbox, const QString &filter)
{
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
    if (withOpenbox && openbox.isEmpty())
        return ::testing::AssertionFailure() << "openbox is not installed (scripts/setup installs it)";
    PrivateXServer server({}, u"1024x768x24"_s);
    if (server.display().isEmpty())
        return ::testing::AssertionFailure() << server.problem().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, QString::fromLatin1(server.display()));
    environment.remove(u"WAYLAND_DISPLAY"_s);
    QProcess manager;
    QTemporaryDir marks;
    if (withOpenbox) {
        manager.setProcessEnvironment(environment);
        manager.setProcessChannelMode(QProcess::MergedChannels);
        // openbox runs its start-up command once it manages the screen.
        const QString ready = marks.filePath(u"openbox-ready"_s);
        manager.start(openbox, {u"--startup"_s, u"touch "_s + ready});
        if (!manager.waitForStarted(10000)
            || !waitUntil([&] { return QFile::exists(ready) || manager.state() == QProcess::NotRunning; }, 30000)
            || !QFile::exists(ready))
            return ::testing::AssertionFailure() << "openbox did not start: " << manager.readAll().toStdString();
    }
    const QString folder = testOutputFolder();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(QString::fromLatin1(childVariable), folder);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=DISABLED_RecordingOverFullScreenChild."_s + filter});
    const bool finished = child.waitForStarted(10000) && child.waitForFinished(240000);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (withOpenbox) {
        manager.terminate();
        if (!manager.waitForFinished(5000)) {
            manager.kill();
            manager.waitForFinished(5000);
        }
    }
    if (!finished || child.exitCode() != 0 || !output.contains(u"[  PASSED  ] 1 test"_s))
        return ::testing::AssertionFailure() << (finished ? "" : "the child did not finish\n") << output.toStdString();
    return ::testing::AssertionSuccess();
}

TEST(RecordingOverFullScreenUnderXvfbTest, UnderOpenboxEveryRecordingShowsItsPanelAboveAFullScreenProgram)
{
    EXPECT_TRUE(childPasses(true, u"EveryRecordingSaysSoAboveAFullScreenProgram"_s));
}

TEST(RecordingOverFullScreenUnderXvfbTest, WithoutAWindowManagerThePanelRisesOverAWindowMappedOverIt)
{
    EXPECT_TRUE(childPasses(false, u"WithoutAWindowManagerThePanelRisesOverAWindowMappedOverIt"_s));
}

} // namespace
} // namespace quorvel::test
