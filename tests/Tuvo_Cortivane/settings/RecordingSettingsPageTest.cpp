/*
 * Tests the Recording settings page: language choices, dictation summary, quick-note chord switch,
 * microphone row and the page drawn in a window. The fixture signs in against a scripted backend
 * whose profile row is the JSON in stored: GET answers from it and echoWrites lets PATCH change
 * it, so a reload shows what was written. Tests build a RecordingSettingsPageState from
 * collaborators(), then call it directly or show it through QML. Time moves by hand through clock;
 * network and window effects are awaited with waitUntil. The last test probes a real sound server
 * instead.
 */
#include "EventWait.h"
#include "Gate.h"
#include "InlineWindow.h"
#include "PulseServer.h"
#include "QmlHarness.h"
#include "ScriptedKeyboardWatch.h"
#include "SignedInGatewayFixture.h"
#include "../shortcuts/CommandsOnlyRegistry.h"
#include "CurrentDesktopForTest.h"
#include "WaylandSessionForTest.h"
#include "ShortcutActions.h"

#include "InMemoryShortcutRegistry.h"
#include "RecordingSettingsPageState.h"
#include "ShortcutRecorderState.h"
#include "SingleKeyMenuState.h"
#include "audio/PulseAudioInput.h"
#include "capture/recording/QuickNoteChordTrigger.h"
#include "account/ProfileGateway.h"
#include "dictation/DictationTriggerKey.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

TEST(RecordingDictationSummary, NamesTheHeldKeyAndTheShortcutAsTheRecorderShowsIt)
{
    using Key = DictationTriggerKey;
    struct Case
    {
        Key key;
        QString shortcut;
        QString summary;
    };
    // A dash as the shortcut text means none is set, so that half of the sentence is dropped:
    // globe with a dash gives only Hold Fn, and no key with a dash gives Not set. With both
    // present they are joined by "or", the held key first.
    const QList<Case> cases{
        {Key::none, u"—"_s, u"Not set"_s},
        {Key::none, u"Super+Shift+D"_s, u"Press Super+Shift+D"_s},
        {Key::rightCommand, u"Super+Shift+D"_s, u"Hold Right Super or press Super+Shift+D"_s},
        {Key::leftControl, u"F8"_s, u"Hold Left Ctrl or press F8"_s},
        {Key::globe, u"—"_s, u"Hold Fn"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecordingSettingsPageState::dictationSummary(c.key, c.shortcut), c.summary) << c.summary.toStdString();
}

// Finishes without suspending, so a page that calls it has its answer by the time appear()
// returns, and the tests can check the row with no wait.
QCoro::Task<MicrophoneProbeResult> microphoneAnswer(MicrophoneProbeResult result)
{
    co_return result;
}

// The gate is taken by value because the coroutine outlives the expression that called it, and a
// reference could dangle. Copies share one gate: a test releases its own copy and this one
// resumes.
QCoro::Task<MicrophoneProbeResult> microphoneAnswerAfter(Gate gate, MicrophoneProbeResult result)
{
    co_await gate;
    co_return result;
}

// Holds what the page works with, so that a test changes the world around it by setting a field
// before or after the page is built. service, backend, clock and standard come from the signed-in
// base; the rest is declared at the end of the class.
class RecordingSettingsPageTest : public SignedInGatewayTest
{
protected:
    RecordingSettingsPageTest()
    {
        // chord takes ownership of the keyboard watch, so the raw pointer is taken before the
        // move; watch stays usable as long as chord keeps that object. It lets tests ask whether
        // keys are being watched and pretend that they can't be.
        auto keys = std::make_unique<ScriptedKeyboardWatch>();
        watch = keys.get();
        chord.configure(std::move(keys), clock, [] {});
        chord.start();
        signIn();
        // The reply is built from stored at the moment of the request. A test that changes stored
        // therefore plays another device writing to the row, and the page sees it only after its
        // next load.
        backend.on("GET", "/rest/v1/profiles", [this](const RecordedRequest &) { return ScriptedReply::json(200, profileRow(stored)); });
        runTask(ProfileGateway(service).loadUserProfile());
        backend.clearRequests();
    }

    // The row answers as the last write left it, so what the page shows after a reload is the backend's.
    void echoWrites(bool held = false)
    {
        // stored changes when the request arrives, even if the reply is held back, so a held write
        // is already in the row while the page still waits. held is captured by value because the
        // handler outlives this call. A null in the body is copied like a value, which is how
        // clearing a column is echoed.
        backend.on("PATCH", "/rest/v1/profiles", [this, held](const RecordedRequest &request) {
            const nlohmann::ordered_json body = request.json();
            for (const char *column : {"primary_recording_language", "additional_recording_languages"})
                if (body.contains(column))
                    stored[column] = body[column];
            return held ? ScriptedReply::heldUntilReleased(ScriptedReply::oneRowChanged()) : ScriptedReply::oneRowChanged();
        });
    }

    // The default search path does not exist, so no sound settings program is found unless a test
    // passes a folder of its own. probe is called through a lambda rather than copied, which lets
    // a test replace it after the page has been built.
    RecordingSettingsPageState::Collaborators collaborators(QStringList soundSettingsPath = {u"/nonexistent"_s})
    {
        return {service,
                standard,
                shortcuts,
                chord,
                clock,
                [this] { return probe(); },
                SoundSettingsLauncher(soundSettingsPath, QList<SoundSettingsProgram>{{u"pavucontrol"_s, {}}}),
                [this] { ++calls; },
                [this] { ++categoryShows; }};
    }

    // Raw bytes rather than parsed JSON, so comparisons also pin the order of the columns and the
    // time stamp, which comes from the hand-driven clock.
    QList<QByteArray> updates() const
    {
        QList<QByteArray> bodies;
        for (const RecordedRequest &request : backend.requestsTo("PATCH", "/rest/v1/profiles"))
            bodies << request.body;
        return bodies;
    }

    // The context properties must be in place before the QML is loaded, since its bindings look
    // the names up as they are created. They are plain pointers: the page has to outlive the
    // harness, which is why tests declare the page first. Null when the window did not load or
    // show.
    QQuickWindow *show(QmlHarness &harness, RecordingSettingsPageState &page, QSize size = {640, 1000})
    {
        QQmlContext *context = harness.engine().rootContext();
        context->setContextProperty(u"testPage"_s, &page);
        for (auto &[name, recorder] : recorders)
            context->setContextProperty(name, recorder.get());
        context->setContextProperty(u"testQuickNoteKey"_s, &quickNoteKey);
        context->setContextProperty(u"testMeetingKey"_s, &meetingKey);
        context->setContextProperty(u"testWidth"_s, size.width());
        context->setContextProperty(u"testHeight"_s, size.height());
        QQuickWindow *window = loadInlineWindow(harness, R"(
            import QtQuick
            import TuvoCortivane
            import TuvoCortivane.Settings
            Window {
                width: testWidth; height: testHeight; visible: true
                RecordingSettingsPage {
                    anchors.fill: parent
                    pageState: testPage
                    testControls: null
                    quickNoteRecorder: testQuickNote
                    meetingRecorder: testMeeting
                    callRecorder: testCall
                    linkRecorder: testLink
                    quickNoteSingleKey: testQuickNoteKey
                    meetingSingleKey: testMeetingKey
                }
            })");
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }
    static bool shown(QmlHarness &harness, const QString &name)
    {
        QQuickItem *item = harness.findItem(name);
        return item && item->isVisible();
    }
    // A menu's items live in its popup, outside the window's object tree.
    static QQuickItem *menuItem(QmlHarness &harness, const QString &menuName, const QString &name)
    {
        // With no menu of that name the count is 0 and the search falls through to null, the same
        // answer as for an item that is not there. The popup's items are reached by index and
        // matched on objectName.
        QObject *menu = harness.find(menuName);
        const int count = menu ? menu->property("count").toInt() : 0;
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (item && item->objectName() == name)
                return item;
        }
        return nullptr;
    }
    // The style slides the switch's handle to its side; a picture waits until it has arrived.
    static bool chordSwitchSettled(QmlHarness &harness)
    {
        QQuickItem *control = harness.findItem(u"chordSwitch"_s);
        QQuickItem *indicator = control ? control->property("indicator").value<QQuickItem *>() : nullptr;
        if (!indicator || indicator->childItems().isEmpty())
            return true;
        const QQuickItem *handle = indicator->childItems().constLast();
        // With a 40 px indicator and a 16 px handle, the handle rests at 24 when the switch is on
        // and at 0 when it is off. Half a pixel of slack absorbs fractions in the animated
        // position.
        const qreal end = control->property("checked").toBool() ? indicator->width() - handle->width() : 0;
        return qAbs(handle->x() - end) < 0.5;
    }
    static QVariant property(QmlHarness &harness, const QString &name, const char *property)
    {
        // A missing object gives an invalid QVariant, which reads as an empty string or false, so
        // a comparison with the expected text fails instead of crashing the test.
        QObject *object = harness.find(name);
        return object ? object->property(property) : QVariant();
    }

    // The order of these fields matters: recorders and the two single-key menus are built on
    // shortcuts, so it has to be declared before them and is destroyed after them.
    InMemoryShortcutRegistry shortcuts{standard};
    QuickNoteChordTrigger chord{standard};
    ScriptedKeyboardWatch *watch = nullptr;
    nlohmann::ordered_json stored = nlohmann::ordered_json::object();
    std::function<QCoro::Task<MicrophoneProbeResult>()> probe = [] { return microphoneAnswer(MicrophoneProbeResult::available); };
    // Held in unique_ptr so the objects keep their addresses while the vector grows, as QML is
    // given raw pointers. A test may put new recorders in place, but only before show().
    std::vector<std::pair<QString, std::unique_ptr<ShortcutRecorderState>>> recorders = [this] {
        std::vector<std::pair<QString, std::unique_ptr<ShortcutRecorderState>>> made;
        for (const QString &name : {u"testQuickNote"_s, u"testMeeting"_s, u"testCall"_s, u"testLink"_s})
            made.emplace_back(name, std::make_unique<ShortcutRecorderState>(shortcuts));
        return made;
    }();
    SingleKeyMenuState quickNoteKey{shortcuts};
    SingleKeyMenuState meetingKey{shortcuts};
    int calls = 0;
    int categoryShows = 0;
};

TEST_F(RecordingSettingsPageTest, APrimaryPickIsSavedAndShowsItsCheckForTwoSeconds)
{
    echoWrites();
    RecordingSettingsPageState page(collaborators());
    RecordingLanguageSettings &languages = *page.languages();
    EXPECT_EQ(languages.primaryLanguage(), u"auto"_s) << "no primary language stored: detection";
    EXPECT_EQ(languages.primaryOptions().first().toMap().value(u"label"_s), u"Auto-detect"_s);
    // Twelve languages and the Auto-detect row. With a primary chosen, the menu of further
    // languages shows eleven: without that row and without the primary.
    EXPECT_EQ(languages.primaryOptions().size(), 13);

    languages.savePrimaryLanguage(u"de"_s);
    EXPECT_EQ(languages.languageSaveState()->saveState(), SaveState::saving());
    EXPECT_EQ(languages.primaryLanguage(), u"de"_s) << "the pick shows while it is saved";
    ASSERT_TRUE(waitUntil([&] { return languages.languageSaveState()->saveState() == SaveState::saved(); }));
    EXPECT_EQ(service.userProfile()->primaryRecordingLanguage, u"de"_s) << "the profile was reloaded";
    // The check lasts 2000 ms: it is still there at 1999 and gone one step later. These two
    // advances also move the time stamps, so the next write carries 09:00:02.
    clock.advance(1999ms);
    EXPECT_EQ(languages.languageSaveState()->saveState(), SaveState::saved());
    clock.advance(1ms);
    EXPECT_EQ(languages.languageSaveState()->saveState(), SaveState::idle());

    // "Auto-detect" clears the column instead of storing "auto"; the picker reads the profile again.
    languages.savePrimaryLanguage(u"auto"_s);
    ASSERT_TRUE(waitUntil([&] { return languages.languageSaveState()->saveState() == SaveState::saved(); }));
    EXPECT_EQ(updates(), (QList<QByteArray>{R"({"primary_recording_language":"de","updated_at":"2026-01-05T09:00:00.000Z"})",
                                            R"({"primary_recording_language":null,"updated_at":"2026-01-05T09:00:02.000Z"})"}));
    EXPECT_EQ(languages.primaryLanguage(), u"auto"_s);
}

TEST_F(RecordingSettingsPageTest, ThePageAndItsMenuShowTheLanguagesStoredWhenTheyOpen)
{
    stored = {{"primary_recording_language", "de"}, {"additional_recording_languages", {"fr"}}};
    {
        RecordingSettingsPageState page(collaborators());
        QmlHarness harness;
        ASSERT_NE(show(harness, page), nullptr);
        // Showing the page starts a read of the profile, although the fixture has already loaded
        // one with neither language. Waiting for it to finish keeps the checks from seeing that
        // older copy.
        ASSERT_TRUE(waitUntil([&] { return !page.languages()->profileRead()->busy(); }));
        EXPECT_EQ(page.languages()->primaryLanguage(), u"de"_s);
        EXPECT_EQ(property(harness, u"alsoSpeak"_s, "text").toString(), u"French"_s);
    }
    // Another device changes both between the two openings of the page.
    stored = {{"primary_recording_language", "uk"}, {"additional_recording_languages", {"pl", "en"}}};
    RecordingSettingsPageState page(collaborators());
    QmlHarness harness;
    ASSERT_NE(show(harness, page), nullptr);
    ASSERT_TRUE(waitUntil([&] { return page.languages()->primaryLanguage() == u"uk"_s; }));
    EXPECT_EQ(property(harness, u"primaryLanguagePicker"_s, "chosen").toString(), u"uk"_s);
    // The button names the languages in stored order, Polish before English, while the menu lists
    // them in the options' order.
    EXPECT_EQ(property(harness, u"alsoSpeak"_s, "text").toString(), u"Polish and English"_s);

    // And again while the page stays open: the menu reads as it opens.
    stored["additional_recording_languages"] = {"es"};
    QMetaObject::invokeMethod(harness.find(u"alsoSpeakMenu"_s), "open");
    ASSERT_TRUE(waitUntil([&] { return property(harness, u"alsoSpeak"_s, "text").toString() == u"Spanish"_s; }));
    QQuickItem *spanish = menuItem(harness, u"alsoSpeakMenu"_s, u"alsoSpeak_es"_s);
    ASSERT_NE(spanish, nullptr);
    EXPECT_TRUE(spanish->property("checked").toBool());
    EXPECT_TRUE(updates().isEmpty()) << "opening writes nothing";
}

TEST_F(RecordingSettingsPageTest, ABurstOfTogglesIsSavedInOrderAndTheBackendEndsAsTheScreen)
{
    echoWrites(true);
    RecordingSettingsPageState page(collaborators());
    RecordingLanguageSettings &languages = *page.languages();

    // Four choices before the first write has been answered: each counts, none is computed from a stale list.
    for (const QString &code : {u"de"_s, u"fr"_s, u"de"_s, u"es"_s})
        languages.toggleAdditionalLanguage(code);
    EXPECT_EQ(languages.additionalLanguages(), (QStringList{u"fr"_s, u"es"_s}));
    EXPECT_EQ(languages.additionalTitle(), u"French and Spanish"_s);
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    EXPECT_EQ(updates().size(), 1) << "one write at a time";

    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return languages.additionalSaveState()->saveState() == SaveState::saved(); }));
    EXPECT_EQ(updates(), (QList<QByteArray>{R"({"additional_recording_languages":["de"],"updated_at":"2026-01-05T09:00:00.000Z"})",
                                            R"({"additional_recording_languages":["fr","es"],"updated_at":"2026-01-05T09:00:00.000Z"})"}));
    EXPECT_EQ(service.userProfile()->additionalRecordingLanguages, (QStringList{u"fr"_s, u"es"_s}));
    EXPECT_EQ(languages.additionalTitle(), u"French and Spanish"_s);
    QStringList checked;
    for (const QVariant &item : languages.additionalItems())
        if (item.toMap().value(u"checked"_s).toBool())
            checked << item.toMap().value(u"code"_s).toString();
    EXPECT_EQ(checked, (QStringList{u"es"_s, u"fr"_s})) << "the menu's ticks are the stored list, in the options' order";
}

TEST_F(RecordingSettingsPageTest, TheMenuLeavesOutThePrimaryAndKeepsCodesItDoesNotOffer)
{
    stored = {{"primary_recording_language", "en"}, {"additional_recording_languages", {"en", "xx", "de"}}};
    runTask(ProfileGateway(service).loadUserProfile());
    echoWrites();
    RecordingSettingsPageState page(collaborators());
    RecordingLanguageSettings &languages = *page.languages();

    EXPECT_EQ(languages.additionalTitle(), u"English and German"_s) << "primary and additional: titled, no item; xx: neither";
    QStringList codes;
    for (const QVariant &item : languages.additionalItems())
        codes << item.toMap().value(u"code"_s).toString();
    EXPECT_EQ(codes.size(), 11);
    EXPECT_FALSE(codes.contains(u"en"_s));
    EXPECT_TRUE(codes.contains(u"bg"_s));

    // The new code goes at the end of the list, and en, the primary, stays in it although the menu
    // has no item for it: choosing one language must not remove another the user can't see there.
    languages.toggleAdditionalLanguage(u"fr"_s);
    ASSERT_TRUE(waitUntil([&] { return languages.additionalSaveState()->saveState() == SaveState::saved(); }));
    // The gateway drops what is not a two- or three-letter code; "xx" is one and travels on unchanged.
    EXPECT_EQ(updates(), QList<QByteArray>{R"({"additional_recording_languages":["en","xx","de","fr"],"updated_at":"2026-01-05T09:00:00.000Z"})"});

    // Assigning a whole object also drops the primary column, so the row now holds xx alone; a
    // code without a name adds nothing to the title and leaves None.
    stored = {{"additional_recording_languages", {"xx"}}};
    runTask(ProfileGateway(service).loadUserProfile());
    EXPECT_EQ(languages.additionalTitle(), u"None"_s);
}

TEST_F(RecordingSettingsPageTest, AFailedSaveShowsItsSentenceAndTheStoredValueAgain)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        bool signedOut;
        QString sentence;
    };
    const QList<Case> cases{
        {"server refuses", ScriptedReply::json(403, {{"code", "42501"}, {"message", "permission denied for table profiles"}}), false,
         u"Couldn't save the language. Please try again."_s},
        {"no row changed", ScriptedReply::noRowChanged(), false, u"Couldn't save the language. Please try again."_s},
        {"signed out", ScriptedReply::oneRowChanged(), true, u"User not authenticated"_s},
    };
    // Signed out has to be the last case: publishSignedOut is not undone, so a case after it would
    // run without a user.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("PATCH", "/rest/v1/profiles", c.reply);
        if (c.signedOut)
            service.publishSignedOut();
        RecordingSettingsPageState page(collaborators());
        RecordingLanguageSettings &languages = *page.languages();
        const QString before = languages.additionalTitle();
        languages.toggleAdditionalLanguage(u"pl"_s);
        languages.toggleAdditionalLanguage(u"tr"_s); // waits behind the first and goes with it
        ASSERT_TRUE(waitUntil([&] { return languages.additionalSaveState()->saveState().kind == SaveState::Kind::error; }));
        EXPECT_EQ(languages.additionalSaveState()->errorMessage(), c.sentence);
        EXPECT_EQ(languages.additionalTitle(), before);
        // One request at most: the second choice must not be sent after the first fails. Without a
        // user the request may not go out at all, so zero passes too.
        EXPECT_LE(updates().size(), 1);
        clock.advance(10s);
        EXPECT_EQ(languages.additionalSaveState()->saveState().kind, SaveState::Kind::error) << "stays until the next save";
        backend.clearRequests();
    }
}

TEST_F(RecordingSettingsPageTest, AfterAFailureTheNextChoiceStartsFromTheStoredListAndClearsTheWarning)
{
    int writes = 0;
    backend.on("PATCH", "/rest/v1/profiles", [&](const RecordedRequest &request) {
        if (++writes == 1)
            return ScriptedReply::json(500, {{"message", "boom"}});
        stored["additional_recording_languages"] = request.json()["additional_recording_languages"];
        return ScriptedReply::oneRowChanged();
    });
    RecordingSettingsPageState page(collaborators());
    RecordingLanguageSettings &languages = *page.languages();
    languages.toggleAdditionalLanguage(u"pl"_s);
    ASSERT_TRUE(waitUntil([&] { return languages.additionalSaveState()->saveState().kind == SaveState::Kind::error; }));
    // Toggling the same language tells the two starting points apart. From the stored empty list
    // it gives pl; from the unsaved list it would take pl out again and send an empty one.
    languages.toggleAdditionalLanguage(u"pl"_s);
    EXPECT_EQ(languages.additionalSaveState()->saveState(), SaveState::saving());
    ASSERT_TRUE(waitUntil([&] { return languages.additionalSaveState()->saveState() == SaveState::saved(); }));
    EXPECT_EQ(service.userProfile()->additionalRecordingLanguages, QStringList{u"pl"_s}) << "added, not removed again";
    clock.advance(2s);
    EXPECT_EQ(languages.additionalSaveState()->saveState(), SaveState::idle());
}

TEST_F(RecordingSettingsPageTest, ASaveOutlivesThePageThatStartedIt)
{
    echoWrites(true);
    {
        // The page goes out of scope with the first write unanswered and the second not yet sent,
        // so whatever carries on the queue can't depend on the page. The service and backend
        // belong to the fixture and are still there.
        RecordingSettingsPageState page(collaborators());
        page.languages()->toggleAdditionalLanguage(u"uk"_s);
        page.languages()->toggleAdditionalLanguage(u"el"_s);
        ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    }
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; })) << "the choice made after it is sent too";
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return service.userProfile()->additionalRecordingLanguages == QStringList{u"uk"_s, u"el"_s}; }));
}

TEST_F(RecordingSettingsPageTest, TheChordSwitchStopsAndStartsTheChordAtOnce)
{
    RecordingSettingsPageState page(collaborators());
    EXPECT_TRUE(page.chordEnabled()) << "never written: on";
    EXPECT_TRUE(page.chordSupported());
    EXPECT_TRUE(watch->isWatching());
    EXPECT_EQ(page.chordLabel(), u"Tap Super+Ctrl together for a quick note"_s);

    page.setChordEnabled(false);
    EXPECT_EQ(standard.boolValue(u"quickNote.chordEnabled"_s), false);
    EXPECT_FALSE(watch->isWatching());
    EXPECT_TRUE(page.chordSupported()) << "off is not unavailable: the switch can be turned on again";
    page.setChordEnabled(true);
    EXPECT_EQ(standard.boolValue(u"quickNote.chordEnabled"_s), true);
    EXPECT_TRUE(watch->isWatching());

    // A session without raw keys: the switch is greyed with the reason.
    watch->available = false;
    // The chord is made to install its monitors again so that it meets the changed watch. The page
    // was built earlier, so chordSupported must follow the chord instead of keeping its first
    // answer.
    chord.installMonitors();
    EXPECT_FALSE(page.chordSupported());
}

TEST_F(RecordingSettingsPageTest, TheMicrophoneRowSaysWhatTheSoundServerFoundAndTheNewestLookWins)
{
    using Status = RecordingSettingsPageState::MicrophoneStatus;
    QTemporaryDir bin;
    QFile program(QDir(bin.path()).filePath(u"pavucontrol"_s));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // A small script plays the sound settings program and leaves a file beside itself when run; $0
    // is its own path, so the file is pavucontrol.ran in this folder. It must be closed and made
    // executable before it can be started.
    program.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct Case
    {
        MicrophoneProbeResult found;
        bool soundSettingsInstalled;
        Status status;
        QString text;
        QString tone;
        bool offersSoundSettings;
    };
    const QList<Case> cases{
        {MicrophoneProbeResult::available, true, Status::allowed, u"Allowed"_s, u"green"_s, false},
        {MicrophoneProbeResult::unavailable, true, Status::notFound, u"No microphone found"_s, u"orange"_s, true},
        {MicrophoneProbeResult::noSoundServer, true, Status::noSoundServer, u"No sound server running"_s, u"orange"_s, true},
        {MicrophoneProbeResult::unavailable, false, Status::notFound, u"No microphone found"_s, u"orange"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        probe = [found = c.found] { return microphoneAnswer(found); };
        // An empty path list finds no program, which is all that separates the last case from the
        // second: the text and tone are the same, but no button is offered.
        RecordingSettingsPageState page(collaborators(c.soundSettingsInstalled ? QStringList{bin.path()} : QStringList{}));
        page.appear();
        EXPECT_EQ(page.micStatus(), c.status);
        EXPECT_EQ(page.microphoneText(), c.text);
        EXPECT_EQ(page.microphoneTone(), c.tone);
        EXPECT_EQ(page.offersSoundSettings(), c.offersSoundSettings);
    }

    // The first look takes the first gate and would answer available; the second takes the other
    // and answers unavailable. Releasing the second first makes the older answer arrive last, and
    // if it were accepted the row would wrongly say Allowed.
    Gate first;
    Gate second;
    QList<Gate> gates{first, second};
    QList<MicrophoneProbeResult> answers{MicrophoneProbeResult::available, MicrophoneProbeResult::unavailable};
    probe = [&] { return microphoneAnswerAfter(gates.takeFirst(), answers.takeFirst()); };
    RecordingSettingsPageState page(collaborators({bin.path()}));
    page.appear();
    EXPECT_EQ(page.microphoneText(), u"Checking…"_s);
    page.appear();
    second.release();
    first.release();
    EXPECT_EQ(page.micStatus(), Status::notFound) << "the look that started last decides";

    page.openSoundSettings();
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(program.fileName() + u".ran"_s); }));
}

TEST_F(RecordingSettingsPageTest, ChangeOpensTheDictationPageAndCallTuvoStartsACall)
{
    RecordingSettingsPageState page(collaborators());
    page.openDictationSettings();
    EXPECT_EQ(standard.stringValue(u"settingsSelectedCategory"_s), u"dictation"_s);
    EXPECT_EQ(categoryShows, 1);
    page.callTuvo();
    EXPECT_EQ(calls, 1);
}

TEST_F(RecordingSettingsPageTest, ThePageShowsEveryBlockAndFollowsItsStates)
{
    standard.setString(u"dictation.triggerKey"_s, u"rightCommand"_s);
    shortcuts.setShortcut(GlobalShortcutName::startDictation, QKeySequence(u"Meta+Shift+D"_s));
    shortcuts.setShortcut(GlobalShortcutName::startMeetingRecording, QKeySequence(u"Alt+M"_s));
    shortcuts.setShortcut(GlobalShortcutName::callTuvo, QKeySequence(u"Meta+Shift+C"_s));
    shortcuts.setShortcut(GlobalShortcutName::saveCopiedLink, QKeySequence(u"Meta+Shift+S"_s));
    stored = {{"primary_recording_language", "en"}, {"additional_recording_languages", {"de", "ru"}}};
    runTask(ProfileGateway(service).loadUserProfile());
    backend.clearRequests();

    RecordingSettingsPageState page(collaborators());
    QmlHarness harness;
    ASSERT_TRUE(show(harness, page));
    ASSERT_TRUE(waitUntil([&] { return property(harness, u"microphoneStatus"_s, "text") == u"Allowed"_s; }));
    EXPECT_FALSE(shown(harness, u"openSoundSettings"_s));
    EXPECT_EQ(property(harness, u"dictationSummary"_s, "text"), u"Hold Right Super or press Super+Shift+D"_s);
    EXPECT_EQ(property(harness, u"chordSwitch"_s, "text"), u"Tap Super+Ctrl together for a quick note"_s);
    EXPECT_TRUE(property(harness, u"chordSwitch"_s, "enabled").toBool());
    EXPECT_FALSE(shown(harness, u"chordUnavailable"_s));
    EXPECT_EQ(property(harness, u"primaryLanguagePicker"_s, "currentText"), u"English"_s);
    EXPECT_EQ(property(harness, u"alsoSpeak"_s, "text"), u"German and Russian"_s);
    EXPECT_EQ(property(harness, u"shortcutRecorder_startRecording"_s, "visible"), true);
    EXPECT_TRUE(waitUntil([&] { return chordSwitchSettled(harness); }));
    EXPECT_FALSE(harness.saveGrab(u"recording-settings-page"_s).isEmpty());

    // The pieces act on what they stand for.
    QQuickItem *chordSwitch = harness.findItem(u"chordSwitch"_s);
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, chordSwitch->mapToScene(QPointF(10, chordSwitch->height() / 2)).toPoint());
    EXPECT_FALSE(watch->isWatching());
    EXPECT_FALSE(property(harness, u"chordSwitch"_s, "checked").toBool());
    QMetaObject::invokeMethod(harness.find(u"changeDictation"_s), "clicked");
    EXPECT_EQ(standard.stringValue(u"settingsSelectedCategory"_s), u"dictation"_s);
    QMetaObject::invokeMethod(harness.find(u"callTuvo"_s), "clicked");
    EXPECT_EQ(calls, 1);
    // The single-key menu and the recorder are separate objects over one registry: a key assigned
    // in the first must reach the second through it. Entry 0 of recorders is the quick note's,
    // whose shortcut is startRecording.
    quickNoteKey.assign(u"F9"_s);
    EXPECT_EQ(shortcuts.shortcut(GlobalShortcutName::startRecording), QKeySequence(u"F9"_s));
    EXPECT_EQ(recorders[0].second->text(), u"F9"_s);

    // The menu offers every option but the primary language, ticked as stored.
    QMetaObject::invokeMethod(harness.find(u"alsoSpeak"_s), "clicked");
    ASSERT_TRUE(waitUntil([&] { return property(harness, u"alsoSpeakMenu"_s, "opened").toBool(); }));
    const auto item = [&](const QString &name) { return menuItem(harness, u"alsoSpeakMenu"_s, name); };
    ASSERT_NE(item(u"alsoSpeak_de"_s), nullptr);
    EXPECT_EQ(item(u"alsoSpeak_en"_s), nullptr);
    EXPECT_TRUE(item(u"alsoSpeak_de"_s)->property("checked").toBool());
    EXPECT_FALSE(item(u"alsoSpeak_it"_s)->property("checked").toBool());
    EXPECT_FALSE(harness.saveGrab(u"recording-settings-page-also-speak"_s).isEmpty());

    // A failed save: the warning with its sentence beside the menu, which shows the stored list again.
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::json(500, {{"message", "boom"}}));
    // Fires the item's signal directly instead of clicking, so the choice is made without running
    // the event loop; that is what lets the next check find nothing sent yet.
    QMetaObject::invokeMethod(item(u"alsoSpeak_it"_s), "triggered");
    QMetaObject::invokeMethod(harness.find(u"alsoSpeakMenu"_s), "close");
    EXPECT_EQ(updates().size(), 0) << "not yet sent: the event loop has not run";
    ASSERT_TRUE(waitUntil([&] { return updates().size() == 1; }));
    EXPECT_EQ(updates().first(), R"({"additional_recording_languages":["de","ru","it"],"updated_at":"2026-01-05T09:00:00.000Z"})");
    ASSERT_TRUE(waitUntil([&] { return property(harness, u"additionalLanguagesSave"_s, "saveState") == u"error"_s; }));
    EXPECT_EQ(property(harness, u"additionalLanguagesSave"_s, "errorMessage"), u"Couldn't save the language. Please try again."_s);
    EXPECT_EQ(property(harness, u"alsoSpeak"_s, "text"), u"German and Russian"_s);
    EXPECT_TRUE(waitUntil([&] { return chordSwitchSettled(harness); }));
    EXPECT_FALSE(harness.saveGrab(u"recording-settings-page-save-failed"_s).isEmpty());
}

// A Wayland desktop that binds nothing for the app takes neither the held key nor the combination: the row says
// the command is what starts a dictation there, and Change… leads to it.
TEST_F(RecordingSettingsPageTest, OnADesktopThatBindsNothingTheDictationRowNamesTheCommand)
{
    standard.setString(u"dictation.triggerKey"_s, u"rightCommand"_s);
    shortcuts.setShortcut(GlobalShortcutName::startDictation, QKeySequence(u"Meta+Shift+D"_s));
    // Takes the place of the in-memory registry for this page. The held key and the combination
    // set above stay set, yet the summary must not name them.
    CommandsOnlyRegistry desktop(standard);
    RecordingSettingsPageState::Collaborators wiring = collaborators();
    RecordingSettingsPageState page(RecordingSettingsPageState::Collaborators{
        wiring.service, wiring.preferences, desktop, wiring.chord, wiring.clock, wiring.probeMicrophone,
        wiring.soundSettings, wiring.callTuvo, wiring.showStoredCategory});
    {
        // The desktop is set for one block at a time, and the same page answers differently in the
        // two, so the sentence is worked out when asked for rather than when the page is built.
        const CurrentDesktopForTest gnome("ubuntu:GNOME");
        EXPECT_EQ(page.dictationSummary(), u"Its command, bound to a key in the desktop's keyboard settings"_s);
    }
    {
        // weston has no keyboard settings: nothing sends the user there.
        const CurrentDesktopForTest weston({});
        EXPECT_EQ(page.dictationSummary(), u"Its command, run from a terminal or a launcher"_s);
    }

    // The page with every command and its Copy button stays inside the page the settings window gives it.
    for (auto &[name, recorder] : recorders)
        recorder = std::make_unique<ShortcutRecorderState>(desktop);
    {
        const WaylandSessionForTest wayland;
        QmlHarness harness;
        // show() hands the recorders' raw pointers to QML, so they were replaced above, before
        // this call; doing it afterwards would leave the page with pointers to destroyed objects.
        QQuickWindow *window = show(harness, page, {618, 1400});
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitUntil([&] { return property(harness, u"microphoneStatus"_s, "text") == u"Allowed"_s; }));
        EXPECT_TRUE(shown(harness, u"shortcutRecorderCopyCommand"_s));
        QStringList outside;
        // A std::function because the walk calls itself, and a plain lambda has no name to call.
        // Hidden items are skipped with their children, as they take no room on the screen.
        // Unnamed items are not reported but are still searched.
        const std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            // The right edge in window coordinates: an item at x 600 that is 30 wide ends at 630,
            // past 618.5, and is listed by name with that number, so a failure tells which item
            // sticks out and how far.
            const qreal right = item->mapToItem(window->contentItem(), QPointF(item->width(), 0)).x();
            if (!item->objectName().isEmpty() && item->width() > 0 && right > window->width() + 0.5)
                outside << u"%1 ends at %2"_s.arg(item->objectName()).arg(right);
            for (QQuickItem *child : item->childItems())
                look(child);
        };
        look(window->contentItem());
        EXPECT_EQ(outside, QStringList{}) << "the 850 px window leaves the page 618";
        EXPECT_FALSE(harness.saveGrab(u"recording-settings-page-commands-only"_s).isEmpty());
    }

    RecordingSettingsPageState here(collaborators());
    EXPECT_EQ(here.dictationSummary(), u"Hold Right Super or press Super+Shift+D"_s) << "where the keys work, they are named";

    // The chord reaches a Wayland session's app only in its own windows: the page says so and names the command.
    ASSERT_TRUE(here.chordSupported());
    EXPECT_FALSE(here.chordLimited());
    // Made only after the check that the chord is not limited, and kept to the end of the test.
    // chordLimited is asked again on the same page object, so it has to look at the session at the
    // time of the call.
    const WaylandSessionForTest wayland;
    ShortcutActions::setProgram(u"/usr/bin/tuvo-cortivane"_s);
    EXPECT_TRUE(here.chordLimited());
    {
        const CurrentDesktopForTest gnome("ubuntu:GNOME");
        EXPECT_EQ(here.chordUnavailableReason(),
                  u"On this desktop the chord reaches Tuvo only in its own windows: for any app, bind "
                  "\u201c/usr/bin/tuvo-cortivane --action quick-note\u201d to a key in the desktop's keyboard settings."_s);
    }
    const CurrentDesktopForTest weston({});
    EXPECT_EQ(here.chordUnavailableReason(),
              u"On this desktop the chord reaches Tuvo only in its own windows, and the desktop has no settings that give "
              "a command a key: start a quick note from the island or Tuvo's windows."_s);
}

TEST_F(RecordingSettingsPageTest, WithoutChordOrMicrophoneThePageSaysWhyAndOffersSoundSettings)
{
    QTemporaryDir bin;
    QFile program(QDir(bin.path()).filePath(u"pavucontrol"_s));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    watch->available = false;
    chord.installMonitors();
    probe = [] { return microphoneAnswer(MicrophoneProbeResult::unavailable); };
    shortcuts.setShortcut(GlobalShortcutName::startDictation, std::nullopt);

    // Seven languages and no primary: the longest title in these tests, put on the narrowest page,
    // in the order stored. An absent primary column makes the picker show Auto-detect.
    stored = {{"additional_recording_languages", {"en", "bg", "es", "fr", "de", "it", "pt"}}};
    runTask(ProfileGateway(service).loadUserProfile());

    // The page as the settings window leaves it at its smallest: 550 wide beside the sidebar.
    RecordingSettingsPageState page(collaborators({bin.path()}));
    QmlHarness harness;
    ASSERT_TRUE(show(harness, page, {550, 1000}));
    ASSERT_TRUE(waitUntil([&] { return property(harness, u"microphoneStatus"_s, "text") == u"No microphone found"_s; }));
    EXPECT_TRUE(shown(harness, u"openSoundSettings"_s));
    EXPECT_FALSE(property(harness, u"chordSwitch"_s, "enabled").toBool());
    EXPECT_TRUE(shown(harness, u"chordUnavailable"_s));
    EXPECT_EQ(property(harness, u"dictationSummary"_s, "text"), u"Not set"_s);
    EXPECT_EQ(property(harness, u"primaryLanguagePicker"_s, "currentText"), u"Auto-detect"_s);
    EXPECT_EQ(property(harness, u"alsoSpeak"_s, "text"), u"English, Bulgarian, Spanish, French, German, Italian and Portuguese"_s);
    EXPECT_TRUE(waitUntil([&] { return chordSwitchSettled(harness); }));
    EXPECT_FALSE(harness.saveGrab(u"recording-settings-page-no-chord-no-microphone"_s).isEmpty());
}

// The page's own look at the microphone, against a real sound server.
class RecordingMicrophoneProbeTest : public PulseServerTest
{
};

TEST_F(RecordingMicrophoneProbeTest, ASourceThatOpensIsAllowedAndAMissingOneIsNot)
{
    // One input is probed three times under changed environment variables, so a probe has to read
    // them afresh instead of relying on an earlier connection.
    PulseAudioInput input;
    EXPECT_EQ(runTask(probeMicrophone(&input)), MicrophoneProbeResult::available);
    // libpulse takes the default source from PULSE_SOURCE, so a name the server does not know
    // makes opening fail although the server itself answers. It is unset afterwards, or the last
    // probe would carry it along.
    qputenv("PULSE_SOURCE", "no_such_source");
    EXPECT_EQ(runTask(probeMicrophone(&input)), MicrophoneProbeResult::unavailable);
    qunsetenv("PULSE_SOURCE");

    // PULSE_SERVER tells a client where to connect. The old value is kept and put back, as code
    // that runs after this check may still need it. Nothing listens on the socket path set in
    // between, and that has to be told apart from a missing source.
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", QByteArrayLiteral("unix:") + pathTo(u"nobody-listens"_s).toUtf8());
    EXPECT_EQ(runTask(probeMicrophone(&input)), MicrophoneProbeResult::noSoundServer);
    qputenv("PULSE_SERVER", previous);
}

} // namespace
} // namespace quorvel::test
