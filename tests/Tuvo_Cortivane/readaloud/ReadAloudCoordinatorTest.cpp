/*
 * Drives a ReadAloudCoordinator through its phases and checks the phase, the panel calls, the log
 * lines and the reader's units. The fixture builds the coordinator on first use, so a test
 * prepares preferences or another capture beforehand and calls made.reset() to start over. Gates
 * hold the grab, the capture, the recognition and the summary, while speech waits on a ManualClock
 * that advance() moves. A test therefore starts an action, looks at the held phase, releases or
 * advances, and looks again. One test instead runs the desktop capture with a script as its tool
 * and waits in real time.
 */
#include "ReadyTask.h"
#include "FakeSpeech.h"
#include "ManualClock.h"

#include "DesktopScreenTextCapture.h"
#include "NaturalSpeechEngine.h"
#include "ReadAloudCoordinator.h"
#include "ScreenTextCapture.h"
#include "SpeechReader.h"
#include "SystemSpeechEngine.h"
#include "audio/ScriptedAudioPlayer.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// A screen capture answering what the test scripts, each step held until the test opens it.
class ScriptedCapture final : public ScreenTextCapture
{
public:
    QCoro::Task<ScreenCaptureResult> capture() override
    {
        // Counted before the gate, so a test sees that a capture began while it is still held. The
        // result is read after the gate, so it may be set at any moment up to the release.
        ++captures;
        co_await captureGate;
        co_return captureResult;
    }
    QCoro::Task<TextRecognitionResult> recognize(QString file) override
    {
        recognized << file;
        co_await recognizeGate;
        co_return recognition;
    }
    // Consulted for the message when no text was found: false blames hidden windows, while true
    // and nullopt both give the plain "no readable text" failure.
    std::optional<bool> windowProbeAllows() override { return probe; }

    int captures = 0;
    QStringList recognized;
    Gate captureGate;
    Gate recognizeGate;
    ScreenCaptureResult captureResult;
    TextRecognitionResult recognition;
    std::optional<bool> probe;
};

// Writes into a list owned by the fixture, because the panel itself is handed to the coordinator.
// The record thus survives made.reset(), and tests that rebuild the coordinator clear it
// themselves.
class RecordingPanel final : public ReadAloudPanelHost
{
public:
    explicit RecordingPanel(QStringList *calls)
        : m_calls(calls)
    {
    }
    void show() override { *m_calls << u"show"_s; }
    void hide() override { *m_calls << u"hide"_s; }
    void orderOut() override { *m_calls << u"orderOut"_s; }

private:
    QStringList *m_calls;
};

class QuietSystemEngine final : public SystemSpeechEngine
{
public:
    void play(int, double) override {}
};

// The coordinator over fakes in virtual time: the speech service answers after 300 ms of the clock.
class ReadAloudCoordinatorTest : public ::testing::Test
{
public:
    ReadAloudCoordinatorTest()
    {
        players.duration = 4.0;
    }

    // Every access goes through here, phase() and failureText() included, so even a plain check
    // builds the coordinator when there is none. After made.reset() the next call builds another
    // over the same preferences, clock and fakes, so whatever was stored there carries over.
    ReadAloudCoordinator &coordinator()
    {
        if (made)
            return *made;
        reader = new SpeechReader(SpeechReader::Setup{
            .preferences = &preferences,
            .makeNatural =
                [this] {
                    return std::make_unique<NaturalSpeechEngine>(NaturalSpeechEngine::Setup{
                        .synthesize = [this](QString text, QString voice) { return slowSpeech(text, voice); },
                        .players = &players,
                        .clock = &clock,
                        .voiceProvider = [] { return u"nova"_s; },
                        .scratchRoot = root.path(),
                    });
                },
            .makeSystem = [] { return std::make_unique<QuietSystemEngine>(); },
        });
        ReadAloudCoordinator::Services services;
        services.shortcuts = &shortcuts;
        services.preferences = &preferences;
        services.clock = &clock;
        services.reader = reader;
        services.capture = desktopCapture ? static_cast<ScreenTextCapture *>(desktopCapture.get()) : &capture;
        services.grabSelectedText = [this]() -> QCoro::Task<std::optional<QString>> { return grab(); };
        services.summarize = [this](QString text) { return summarize(std::move(text)); };
        services.readClipboardText = [this] { return test::readyText(clipboard); };
        services.makePanel = [this](ReadAloudCoordinator &) { return std::make_unique<RecordingPanel>(&panelCalls); };
        services.showSettingsWindow = [this] { ++settingsShown; };
        services.openSystemSettings = [this] {
            ++systemSettingsOpened;
            return true;
        };
        services.log = [this](const QString &line) { logLines << line; };
        made = std::make_unique<ReadAloudCoordinator>(std::move(services));
        // The reader has to exist before the coordinator, which takes it in its services, so
        // ownership can only be handed over afterwards. From here on, destroying the coordinator
        // deletes the reader too.
        reader->setParent(made.get());
        return *made;
    }

    QCoro::Task<std::optional<QString>> grab()
    {
        // `selection` is read once the gate opens; nullopt stands for a grab that found nothing.
        co_await grabGate;
        co_return selection;
    }
    QCoro::Task<QString> summarize(QString text)
    {
        // Recorded before the gate, so a test can prove that a summary was asked for even when its
        // answer is later dropped. An error is thrown after the gate and reaches the coordinator
        // through the awaited task.
        summarized << text;
        co_await summaryGate;
        if (summaryError)
            throw QuorvelError(*summaryError);
        co_return summary;
    }
    QCoro::Task<QByteArray> slowSpeech(QString text, QString voice)
    {
        // The wait is on the virtual clock, so no speech arrives until a test advances it by 300
        // ms, and FakeSpeech is called only after that wait.
        co_await clock.sleep(300ms);
        co_return co_await speech.function()(std::move(text), std::move(voice));
    }

    // Virtual time, then the wake-ups it queued.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
    }

    ReadAloudCoordinator::Phase phase() { return coordinator().phase(); }
    QString failureText() { return coordinator().failureMessage(); }

    QTemporaryDir root;
    InMemoryPreferences preferences;
    // Holds on to `preferences`, so it must stay declared after it.
    InMemoryShortcutRegistry shortcuts{preferences};
    ManualClock clock;
    FakeSpeech speech;
    ScriptedAudioPlayerFactory players;
    ScriptedCapture capture;
    // The desktop capture over stand-in tools, when a test sets it before the coordinator is made.
    std::unique_ptr<DesktopScreenTextCapture> desktopCapture;
    // Belongs to the coordinator once that is made. made.reset() deletes the reader and leaves
    // this pointer stale until coordinator() runs again, so call that first after a reset.
    SpeechReader *reader = nullptr;
    Gate grabGate;
    std::optional<QString> selection;
    Gate summaryGate;
    QStringList summarized;
    QString summary = u"A short summary."_s;
    std::optional<QString> summaryError;
    QString clipboard;
    QStringList panelCalls;
    QStringList logLines;
    int settingsShown = 0;
    int systemSettingsOpened = 0;
    // Declared last so that it is destroyed first, while the clock, the players, the gates and the
    // other members it was given pointers to still exist.
    std::unique_ptr<ReadAloudCoordinator> made;
};

using Phase = ReadAloudCoordinator::Phase;
using Action = ReadAloudCoordinator::FailureAction;

TEST_F(ReadAloudCoordinatorTest, TheHotKeyWithoutUsableSelectionOpensTheChooser)
{
    for (const std::optional<QString> &grabbed : {std::optional<QString>(), std::optional<QString>(u" \n\t "_s)}) {
        // The second round needs a fresh coordinator: begin() on a chooser left open by the first
        // would close it instead of grabbing again.
        made.reset();
        panelCalls.clear();
        selection = grabbed;
        coordinator().begin(false);
        EXPECT_EQ(phase(), Phase::idle) << "the panel waits for the grab";
        EXPECT_TRUE(panelCalls.isEmpty());
        grabGate.release();
        EXPECT_EQ(phase(), Phase::choosing);
        EXPECT_FALSE(coordinator().openedFromToolbar());
        EXPECT_EQ(panelCalls, QStringList{u"show"_s});
        // A new, closed gate makes the next round's grab wait again, so the idle check before the
        // release still means something.
        grabGate = Gate();
    }
}

TEST_F(ReadAloudCoordinatorTest, TheHotKeyReadsTheSelectionThenPausesResumesAndClosesWhenFinished)
{
    selection = u"  Hello there. How are you?  "_s;
    coordinator().begin(false);
    grabGate.release();
    EXPECT_EQ(phase(), Phase::reading);
    // The selection loses its outer white space and is split into sentences, each one a unit
    // spoken on its own.
    EXPECT_EQ(reader->units(), (QStringList{u"Hello there."_s, u"How are you?"_s}));
    EXPECT_TRUE(reader->isActive());
    EXPECT_TRUE(reader->isBuffering());

    advance(300ms);
    EXPECT_FALSE(reader->isBuffering());
    EXPECT_EQ(logLines.filter(u"first audio"_s), QStringList{u"read-aloud: first audio after 0.30s"_s});

    // During a reading both kinds of start act as a pause toggle: the hot key pauses here and the
    // toolbar start below resumes.
    coordinator().begin(false);
    EXPECT_TRUE(reader->isPaused());
    coordinator().begin(true);
    EXPECT_FALSE(reader->isPaused());
    EXPECT_EQ(phase(), Phase::reading);

    // Ends the first sentence. The advance then gives the second one's speech its 300 ms, so that
    // players.last() is the second player when it is ended in turn.
    players.last()->end();
    advance(300ms);
    players.last()->end();
    ASSERT_TRUE(reader->isFinished());
    EXPECT_EQ(phase(), Phase::reading) << "the end of the reading does not close the panel";
    // Once the reader has finished, the same call that toggled the pause closes the panel.
    coordinator().begin(false);
    EXPECT_EQ(phase(), Phase::idle);
    EXPECT_EQ(panelCalls.last(), u"hide"_s);
}

TEST_F(ReadAloudCoordinatorTest, BeginClosesOpenPanelsAndLeavesBusyOnesAlone)
{
    coordinator().begin(true);
    EXPECT_EQ(phase(), Phase::choosing);
    EXPECT_TRUE(coordinator().openedFromToolbar());
    coordinator().paste();
    coordinator().setDraft(u"Some text"_s);
    // Closing from the pasting phase also discards the draft, unlike a failure, which keeps it.
    coordinator().begin(true);
    EXPECT_EQ(phase(), Phase::idle);
    EXPECT_EQ(coordinator().draft(), u""_s);

    // Capturing, recognising and summarising ignore both starts.
    coordinator().captureArea();
    EXPECT_EQ(phase(), Phase::capturing);
    EXPECT_EQ(panelCalls.last(), u"orderOut"_s);
    coordinator().begin(false);
    coordinator().begin(true);
    EXPECT_EQ(phase(), Phase::capturing);
    // Set while the capture is already waiting, which works because the result is read after the
    // gate. No file is written at this path: the scripted recognition only notes the name.
    capture.captureResult = {ScreenCaptureResult::Kind::image, root.filePath(u"shot.png"_s), {}};
    capture.captureGate.release();
    EXPECT_EQ(phase(), Phase::recognizing);
    coordinator().begin(false);
    EXPECT_EQ(phase(), Phase::recognizing);
    // Abandons the run while its recognition is still held. That gate is never opened here, so the
    // summary run below starts with the old one unanswered.
    coordinator().close();

    coordinator().setMode(ReadAloudCoordinator::Mode::summary);
    coordinator().readText(u"Long text."_s);
    EXPECT_EQ(phase(), Phase::summarizing);
    coordinator().begin(true);
    EXPECT_EQ(phase(), Phase::summarizing);
}

TEST_F(ReadAloudCoordinatorTest, EveryFailureEndsInItsMessageAndAction)
{
    struct Case
    {
        const char *name;
        std::function<void(ReadAloudCoordinatorTest &)> run;
        QString message;
        Action action;
    };
    // Builds a case that ends at the capture step. The result is copied into the returned
    // function, since it runs later, in the loop, when the arguments are gone.
    const auto captured = [](ScreenCaptureResult result) {
        return [result](ReadAloudCoordinatorTest &test) {
            test.capture.captureResult = result;
            test.coordinator().captureArea();
            test.capture.captureGate.release();
        };
    };
    // Builds a case that gets past the capture and ends at the recognition step, with the window
    // probe set before the run starts.
    const auto recognised = [](TextRecognitionResult recognition, std::optional<bool> probe) {
        return [recognition, probe](ReadAloudCoordinatorTest &test) {
            test.capture.captureResult = {ScreenCaptureResult::Kind::image, test.root.filePath(u"shot.png"_s), {}};
            test.capture.recognition = recognition;
            test.capture.probe = probe;
            test.coordinator().captureArea();
            test.capture.captureGate.release();
            test.capture.recognizeGate.release();
        };
    };
    const QList<Case> cases{
        {"white space", [](auto &test) { test.coordinator().readText(u" \n "_s); }, u"Nothing to read."_s, Action::none},
        {"only a link", [](auto &test) { test.coordinator().readText(u"https://example.com/page"_s); },
         u"Nothing to read once links and formatting are stripped."_s, Action::none},
        {"summary fails",
         [](auto &test) {
             test.summaryError = u"The AI service is busy."_s;
             // The mode goes into `preferences`, and neither it nor summaryError is reset by the
             // loop, so both carry over to the later cases. Those fail at the capture or
             // recognition step before any summary is asked for. A new case that reads text
             // belongs above this one, or it would be summarised and fail here as well.
             test.coordinator().setMode(ReadAloudCoordinator::Mode::summary);
             test.coordinator().readText(u"Some text."_s);
             test.summaryGate.release();
         },
         u"Couldn't summarize: The AI service is busy."_s, Action::none},
        {"tool fails", captured({ScreenCaptureResult::Kind::failed, {}, u"not available yet"_s}),
         u"Couldn't start the screen capture (not available yet)."_s, Action::selectAreaAgain},
        {"no permission", captured({ScreenCaptureResult::Kind::noPermission, {}, {}}),
         ReadAloudCoordinator::noPermissionMessage, Action::screenRecordingSettings},
        {"no screenshot portal",
         captured({ScreenCaptureResult::Kind::unavailable, {}, u"org.freedesktop.DBus.Error.ServiceUnknown"_s}),
         u"Reading a screen area isn't available on this desktop: it offers no screenshot portal."_s, Action::none},
        {"recognition fails", recognised({TextRecognitionResult::Kind::failed, {}, u"out of memory"_s}, std::nullopt),
         u"Couldn't read the text in that area (out of memory)."_s, Action::selectAreaAgain},
        {"unreadable", recognised({TextRecognitionResult::Kind::unreadable, {}, {}}, std::nullopt),
         u"The capture couldn't be opened. Try selecting again."_s, Action::selectAreaAgain},
        {"no text, windows hidden", recognised({TextRecognitionResult::Kind::noText, {}, {}}, false),
         ReadAloudCoordinator::hiddenWindowsMessage, Action::screenRecordingSettings},
        {"no text, windows seen", recognised({TextRecognitionResult::Kind::noText, {}, {}}, true),
         u"No readable text in that area."_s, Action::selectAreaAgain},
        {"no text, probe can't tell", recognised({TextRecognitionResult::Kind::noText, {}, {}}, std::nullopt),
         u"No readable text in that area."_s, Action::selectAreaAgain},
    };
    for (const Case &failure : cases) {
        made.reset();
        capture = {};
        summaryGate = Gate();
        panelCalls.clear();
        // Set before the run to show that a failure leaves the draft alone, so the user does not
        // lose pasted text.
        coordinator().setDraft(u"kept draft"_s);
        failure.run(*this);
        EXPECT_EQ(phase(), Phase::failed) << failure.name;
        EXPECT_EQ(failureText(), failure.message) << failure.name;
        EXPECT_EQ(coordinator().failureAction(), failure.action) << failure.name;
        EXPECT_EQ(coordinator().draft(), u"kept draft"_s) << failure.name;
        // The panel is ordered out for a screen capture, so the last call also proves that it came
        // back to show the failure.
        EXPECT_EQ(panelCalls.last(), u"show"_s) << failure.name;
        EXPECT_FALSE(reader->isActive()) << failure.name;
    }
    // The table compares the message with this same constant and would accept any wording, so the
    // first 31 characters are pinned here.
    EXPECT_EQ(ReadAloudCoordinator::hiddenWindowsMessage.left(31), u"The capture had no windows in i"_s);
}

TEST_F(ReadAloudCoordinatorTest, FailureActionsSelectAgainOrOpenTheSettingsAndClose)
{
    capture.captureResult = {ScreenCaptureResult::Kind::noPermission, {}, {}};
    coordinator().captureArea();
    capture.captureGate.release();
    coordinator().runFailureAction();
    EXPECT_EQ(systemSettingsOpened, 1);
    EXPECT_EQ(phase(), Phase::idle);
    coordinator().runFailureAction(); // no longer failed: nothing
    EXPECT_EQ(systemSettingsOpened, 1);

    // Resets the fake's count, gates and results in place. The object keeps its address, so the
    // pointer the live coordinator holds stays valid.
    capture = {};
    capture.captureResult = {ScreenCaptureResult::Kind::failed, {}, u"x"_s};
    coordinator().captureArea();
    capture.captureGate.release();
    // Replaced after the first capture has answered, so the one started by the failure action is
    // held and the capturing phase can be seen.
    capture.captureGate = Gate();
    coordinator().runFailureAction();
    EXPECT_EQ(phase(), Phase::capturing);
    // One capture from captureArea() and one from the failure action; the count began at 0 again
    // with the reset above.
    EXPECT_EQ(capture.captures, 2);
}

TEST_F(ReadAloudCoordinatorTest, AScreenAreaIsReadAndItsImageDeletedAndEscapeClosesTheRun)
{
    const QString shot = root.filePath(u"shot.png"_s);
    // A real file is needed here so that its deletion can be observed once the text has been
    // recognised.
    QFile file(shot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    capture.captureResult = {ScreenCaptureResult::Kind::image, shot, {}};
    capture.recognition = {TextRecognitionResult::Kind::text, u"Read me."_s, {}};
    coordinator().captureArea();
    capture.captureGate.release();
    // Time spent in recognition counts towards the second figure in the log only: 500 ms here plus
    // 300 ms of speech gives 0.80s since the capture returned, while first audio is timed from the
    // start of the reading, 0.30s.
    advance(500ms);
    capture.recognizeGate.release();
    EXPECT_EQ(phase(), Phase::reading);
    EXPECT_FALSE(QFile::exists(shot));
    advance(300ms);
    EXPECT_EQ(logLines.filter(u"first audio"_s),
              QStringList{u"read-aloud: first audio after 0.30s — 0.80s since the capture returned"_s});

    // A cancelled selection is not a failure: the run closes without a message, and as with any
    // close the draft is cleared. The capture starts while the earlier text is still being read.
    capture = {};
    capture.captureResult = {ScreenCaptureResult::Kind::cancelled, {}, {}};
    coordinator().setDraft(u"draft"_s);
    coordinator().captureArea();
    capture.captureGate.release();
    EXPECT_EQ(phase(), Phase::idle);
    EXPECT_EQ(coordinator().draft(), u""_s);
    EXPECT_EQ(panelCalls.last(), u"hide"_s);
}

TEST_F(ReadAloudCoordinatorTest, ASummaryThatArrivesAfterCloseReadsNothing)
{
    coordinator().setMode(ReadAloudCoordinator::Mode::summary);
    coordinator().readText(u"The whole text."_s);
    coordinator().close();
    // Lets the abandoned summary finish after the close; the coordinator has to drop the late
    // answer instead of starting to read it.
    summaryGate.release();
    EXPECT_EQ(phase(), Phase::idle);
    EXPECT_TRUE(reader->units().isEmpty());
    EXPECT_TRUE(speech.requests.isEmpty());
    // Shows that the summary really was requested, so the empty reader above comes from dropping
    // the answer and not from never asking.
    EXPECT_EQ(summarized, QStringList{u"The whole text."_s});
}

TEST_F(ReadAloudCoordinatorTest, ASummarisedScreenAreaIsTimedFromTheCapture)
{
    coordinator().setMode(ReadAloudCoordinator::Mode::summary);
    capture.captureResult = {ScreenCaptureResult::Kind::image, root.filePath(u"a.png"_s), {}};
    capture.recognition = {TextRecognitionResult::Kind::text, u"Captured words."_s, {}};
    coordinator().captureArea();
    capture.captureGate.release();
    capture.recognizeGate.release();
    EXPECT_EQ(phase(), Phase::summarizing);
    // The summary gate is still closed, so this second is the summary's duration. With the 300 ms
    // of speech it makes 1.30s since the capture returned.
    advance(1000ms);
    summaryGate.release();
    EXPECT_EQ(phase(), Phase::reading);
    EXPECT_EQ(reader->units(), QStringList{u"A short summary."_s});
    advance(300ms);
    // The counts are the lengths before and after: "Captured words." has 15 characters and "A
    // short summary." has 16.
    EXPECT_EQ(logLines.filter(u"summary"_s), QStringList{u"read-aloud: summary 1.00s (15 → 16 chars)"_s});
    EXPECT_EQ(logLines.filter(u"first audio"_s),
              QStringList{u"read-aloud: first audio after 0.30s — 1.30s since the capture returned"_s});
}

TEST_F(ReadAloudCoordinatorTest, PasteFillsAnEmptyDraftFromTheClipboardOnly)
{
    // A clipboard of white space alone still opens the paste phase but leaves the draft empty, so
    // the next paste may fill it.
    clipboard = u" \n "_s;
    coordinator().paste();
    EXPECT_EQ(phase(), Phase::pasting);
    EXPECT_EQ(coordinator().draft(), u""_s);
    clipboard = u"  From the clipboard  "_s;
    coordinator().paste();
    // White space serves only to judge whether there is text; the draft keeps the clipboard's own
    // spaces. Once filled, it is not overwritten by the paste that follows.
    EXPECT_EQ(coordinator().draft(), u"  From the clipboard  "_s);
    clipboard = u"Other"_s;
    coordinator().paste();
    EXPECT_EQ(coordinator().draft(), u"  From the clipboard  "_s);
}

TEST_F(ReadAloudCoordinatorTest, ModeIsStoredAtOnceAndReadExactlyAtStart)
{
    coordinator().setMode(ReadAloudCoordinator::Mode::summary);
    EXPECT_EQ(preferences.stringValue(u"readAloud.mode"_s), u"summary"_s);
    // The stored value is matched with its case: "Summary" is not recognised and falls back to
    // reading the text as it is.
    for (const auto &[stored, expected] :
         {std::pair{u"summary"_s, ReadAloudCoordinator::Mode::summary}, std::pair{u"Summary"_s, ReadAloudCoordinator::Mode::asIs}}) {
        preferences.setString(u"readAloud.mode"_s, stored);
        // The mode is taken from the preferences when a coordinator is built, so the changed value
        // needs a new one to be seen.
        made.reset();
        EXPECT_EQ(coordinator().mode(), expected) << stored.toStdString();
    }
}

TEST_F(ReadAloudCoordinatorTest, OpenSettingsClosesAndShowsTheReadAloudPage)
{
    coordinator().begin(true);
    coordinator().openSettings();
    EXPECT_EQ(phase(), Phase::idle);
    // The page is chosen through a preference that the settings window shares, not through an
    // argument of showSettingsWindow.
    EXPECT_EQ(preferences.stringValue(u"settingsSelectedCategory"_s), u"readAloud"_s);
    EXPECT_EQ(settingsShown, 1);
}

TEST_F(ReadAloudCoordinatorTest, TheHintNamesTheShortcutOnlyWhenOneIsSet)
{
    // Nothing has been stored at this point, so this is the default shortcut. Clearing it below
    // changes the hint of the same coordinator without a rebuild.
    EXPECT_TRUE(coordinator().hintText().endsWith(u"press Shift + Super + R."_s)) << coordinator().hintText().toStdString();
    shortcuts.setShortcut(GlobalShortcutName::readAloud, std::nullopt);
    EXPECT_EQ(coordinator().hintText(), u"Read aloud — select an area or paste text"_s);
    EXPECT_EQ(coordinator().shortcutText(), u""_s);
}

// Goes through DesktopScreenTextCapture and its text recognition instead of the scripted capture.
// Only the tool that takes the screenshot is replaced, by a script that delivers a page drawn
// here.
TEST_F(ReadAloudCoordinatorTest, SelectAreaReadsTheCapturedTextAndDeletesTheImage)
{
    QImage page(700, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(30, 75), u"Read this aloud."_s);
    // Painting has to be finished before the image is saved.
    painter.end();
    const QString pagePath = root.filePath(u"page.png"_s);
    ASSERT_TRUE(page.save(pagePath));
    const QString tools = root.filePath(u"bin"_s);
    const QString captures = root.filePath(u"captures"_s);
    QDir().mkpath(tools);
    QFile tool(QDir(tools).filePath(u"maim"_s));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The empty loop walks through the arguments and leaves the final one in `last`, which the
    // script takes as the output path. Given `-s out.png`, for example, it copies the page to
    // out.png.
    tool.write((u"#!/bin/sh\nfor last; do :; done\ncp '"_s + pagePath + u"' \"$last\"\n"_s).toUtf8());
    tool.close();
    // The script is run as a program, so the owner needs the execute permission.
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Has to come before the first coordinator() call, which picks the capture once, while
    // building the services.
    desktopCapture = std::make_unique<DesktopScreenTextCapture>(DesktopScreenTextCapture::Setup{captures, {tools}});

    coordinator().captureArea();
    // The work runs outside the virtual clock, so this waits in real time, up to two minutes.
    // Stopping at `failed` too ends the wait early and lets the next check print the reason.
    EXPECT_TRUE(test::waitUntil([this] { return phase() == Phase::reading || phase() == Phase::failed; }, 120000));
    EXPECT_EQ(phase(), Phase::reading) << failureText().toStdString();
    EXPECT_EQ(reader->units(), QStringList{u"Read this aloud."_s});
    EXPECT_TRUE(QDir(captures).entryList(QDir::Files).isEmpty());
}

TEST_F(ReadAloudCoordinatorTest, DemoModesSetEachStateFromTheFirstSwitch)
{
    const auto run = [this](const QStringList &tail) {
        made.reset();
        panelCalls.clear();
        // The first element takes the place of the program name, as in a real argument list.
        coordinator().runDemo(QStringList{u"tuvo-cortivane"_s} + tail);
    };
    // A switch without its mode, or a mode written differently, does nothing.
    for (const QStringList &tail : {QStringList{u"--demo-read-aloud"_s}, QStringList{u"--demo-read-aloud"_s, u"Paste"_s}}) {
        run(tail);
        EXPECT_EQ(phase(), Phase::idle);
        EXPECT_TRUE(panelCalls.isEmpty());
    }
    // With the switch given twice the first one decides: the result is the "notext" failure and
    // not the paste phase.
    run({u"--demo-read-aloud"_s, u"notext"_s, u"--demo-read-aloud"_s, u"paste"_s});
    EXPECT_EQ(phase(), Phase::failed);
    EXPECT_EQ(failureText(), ReadAloudCoordinator::noTextMessage);

    struct Case
    {
        QString mode;
        Phase phase;
        QString failure;
    };
    const QList<Case> cases{
        {u"chooser"_s, Phase::choosing, {}},
        {u"paste"_s, Phase::pasting, {}},
        {u"reading"_s, Phase::reading, {}},
        {u"summarizing"_s, Phase::summarizing, {}},
        {u"recognizing"_s, Phase::recognizing, {}},
        {u"blocked"_s, Phase::failed, ReadAloudCoordinator::hiddenWindowsMessage},
        {u"failed"_s, Phase::failed, ReadAloudCoordinator::noPermissionMessage},
        {u"readalong"_s, Phase::reading, {}},
    };
    for (const Case &c : cases) {
        run({u"--demo-read-aloud"_s, c.mode});
        EXPECT_EQ(phase(), c.phase) << c.mode.toStdString();
        EXPECT_EQ(failureText(), c.failure) << c.mode.toStdString();
        // Each demo state is set directly, so the panel is shown exactly once, with no orderOut
        // even for the states that normally follow a capture.
        EXPECT_EQ(panelCalls, QStringList{u"show"_s}) << c.mode.toStdString();
    }
    run({u"--demo-read-aloud"_s, u"chooser"_s});
    EXPECT_TRUE(coordinator().openedFromToolbar());
    run({u"--demo-read-aloud"_s, u"paste"_s});
    EXPECT_TRUE(coordinator().draft().startsWith(u"Hi "_s));
    run({u"--demo-read-aloud"_s, u"reading"_s});
    EXPECT_FALSE(reader->units().isEmpty());
    // "reading" loads the units without speaking, whereas "readalong" below starts the reader and
    // also turns the transcript on in the preferences.
    EXPECT_FALSE(reader->isActive());
    run({u"--demo-read-aloud"_s, u"readalong"_s});
    EXPECT_EQ(preferences.boolValue(u"readAloud.showTranscript"_s), true);
    EXPECT_TRUE(reader->isActive());
}

} // namespace
} // namespace quorvel::test
