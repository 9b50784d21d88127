#include "../recorder/VoiceCaptureCoordinatorFixture.h"
#include "StepViewsFixture.h"
#include "UpcomingMeetingsFixture.h"

#include "SymbolCatalog.h"
#include "accessibility/AccessibilityTrust.h"
#include "dictation/DictationTriggerKey.h"
#include "onboarding/steps/AccessibilityStepState.h"
#include "onboarding/wizard/FirstRunRailState.h"
#include "onboarding/phone/IPhonePresenceService.h"
#include "onboarding/phone/IPhoneStoreCode.h"
#include "onboarding/steps/LanguageStepState.h"
#include "onboarding/steps/MicrophoneStepState.h"
#include "onboarding/OnboardingQuestionCatalog.h"
#include "onboarding/trials/QuickNoteStepState.h"
#include "onboarding/trials/QuickNoteTrial.h"
#include "onboarding/steps/ReadyStepState.h"
#include "onboarding/wizard/SetupPermissionsStatus.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The QML snippets below bind firstRunState to the name testState, so the key here and the name in
// the snippets must stay the same. The map holds a bare pointer, and the caller keeps ownership of
// the state.
QVariantMap objects(QObject *state)
{
    return {{u"testState"_s, QVariant::fromValue(state)}};
}

TEST(SetupStepTexts, AccessibilityLooksByTrustAndRequest)
{
    const OneActionContent trusted = AccessibilityStepState::content(true, true);
    // Fields left out of the initializer keep their defaults, so comparing the whole value also
    // fails when a field not named here gets filled.
    EXPECT_EQ(trusted, (OneActionContent{.headline = u"Tuvo can type for you"_s, .heroSymbol = u"checkmark"_s, .heroGreen = true}))
        << "trusted wins over requested: no button, sentence or caption";
    const OneActionContent asking = AccessibilityStepState::content(false, false);
    EXPECT_EQ(asking.headline, u"Let Tuvo type for you"_s);
    EXPECT_EQ(asking.sentence, u"This desktop does not let programs type for you. The sheet shows what to do, then come back."_s);
    EXPECT_EQ(asking.heroSymbol, u"text.cursor"_s);
    EXPECT_FALSE(asking.heroGreen);
    EXPECT_EQ(asking.buttonTitle, u"Allow Accessibility"_s);
    EXPECT_EQ(asking.caption, u"Needed to notice your dictation key and to type the words where your cursor is."_s);
    // The request flag may change the caption and nothing else. The new caption is checked first
    // and then overwritten with the asking one, so that the whole-value comparison covers the
    // remaining fields.
    OneActionContent requested = AccessibilityStepState::content(false, true);
    EXPECT_EQ(requested.caption, u"The sheet is open. Once Tuvo Cortivane can type here, this screen moves on by itself."_s);
    requested.caption = asking.caption;
    EXPECT_EQ(requested, asking);
}

TEST(SetupStepTexts, MicrophoneScreensByTheFourAuthorisations)
{
    using A = MicrophoneAuthorization;
    // An empty optional stands for a check that has not answered yet. A missing sound server maps
    // to restricted and not to denied, which matters below, where the two lead to different
    // screens.
    EXPECT_EQ(MicrophoneStepState::authorization(std::nullopt), A::notDetermined);
    EXPECT_EQ(MicrophoneStepState::authorization(MicrophoneProbeResult::available), A::authorized);
    EXPECT_EQ(MicrophoneStepState::authorization(MicrophoneProbeResult::unavailable), A::denied);
    EXPECT_EQ(MicrophoneStepState::authorization(MicrophoneProbeResult::noSoundServer), A::restricted);

    const OneActionContent request{.headline = u"Let Tuvo hear you"_s,
                                   .sentence = u"Nothing is recorded until you press a key."_s,
                                   .heroSymbol = u"mic.fill"_s,
                                   .buttonTitle = u"Allow Microphone"_s};
    const OneActionContent denied{.headline = u"Let Tuvo hear you"_s,
                                  .sentence = u"The microphone did not open. Switch it on in the sound settings, then come back."_s,
                                  .heroSymbol = u"mic.fill"_s,
                                  .buttonTitle = u"Open Sound Settings"_s};
    const OneActionContent granted{.headline = u"Tuvo can hear you"_s, .heroSymbol = u"checkmark"_s, .heroGreen = true};
    struct Case
    {
        bool micGranted;
        A authorization;
        OneActionContent screen;
    };
    // The grant flag is looked at first: {true, denied} still gives the granted screen. Without
    // the grant, denied alone gets the sound settings button. Even {false, authorized} shows the
    // request screen, so a successful check does not stand in for the grant.
    for (const Case &c : QList<Case>{{false, A::notDetermined, request},
                                     {false, A::restricted, request},
                                     {false, A::denied, denied},
                                     {false, A::authorized, request},
                                     {true, A::denied, granted},
                                     {true, A::authorized, granted}})
        EXPECT_EQ(MicrophoneStepState::content(c.micGranted, c.authorization), c.screen) << int(c.authorization);
}

TEST(SetupStepTexts, ReadyRowsPerProbeAndCalendar)
{
    using S = SystemAudioProbe::State;
    using Row = ReadyStepState::Row;
    // The first two flags are accessibility and microphone, in that order, and the last is the
    // calendar connection. Passing true, false makes a swap of the two visible: the first row must
    // read Granted and the second Not yet.
    EXPECT_EQ(ReadyStepState::rows(true, false, S::granted, true),
              (QList<Row>{{u"Accessibility"_s, u"Granted"_s, u"green"_s, {}},
                          {u"Microphone"_s, u"Not yet"_s, u"orange"_s, {}},
                          {u"System audio"_s, u"Granted"_s, u"green"_s, {}},
                          {u"Google Calendar"_s, u"Connected"_s, u"green"_s, {}}}));
    // The three states short of granted share one row text, so the ready step does not tell a
    // probe that ended in notYet from one that was not run. The row positions 2 and 3 rely on the
    // order fixed by the comparison above.
    for (S probe : {S::unknown, S::asking, S::notYet}) {
        const QList<Row> rows = ReadyStepState::rows(false, true, probe, false);
        EXPECT_EQ(rows.at(2), (Row{u"System audio"_s, u"Asks on first call"_s, u"secondary"_s, {}})) << int(probe);
        // The fourth field is filled for the unconnected calendar row and empty in the rows
        // compared above, including the connected one.
        EXPECT_EQ(rows.at(3), (Row{u"Google Calendar"_s, u"Connect (optional)"_s, u"link"_s, u"connect"_s}));
    }

    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(ReadyStepState::noteCard(QuickNoteTrialPhase::processing(id)), u"processing"_s);
    // A transcribed note still counts as processing, because the card turns ready with the result
    // and not with the words.
    EXPECT_EQ(ReadyStepState::noteCard(QuickNoteTrialPhase::transcribed(id, u"words"_s)), u"processing"_s);
    // An empty result is enough for the ready card, as the phase decides and the content of the
    // result does not.
    EXPECT_EQ(ReadyStepState::noteCard(QuickNoteTrialPhase::ready(id, {})), u"ready"_s);
    for (const QuickNoteTrialPhase &none : {QuickNoteTrialPhase::idle(), QuickNoteTrialPhase::recording(3),
                                            QuickNoteTrialPhase::saving(), QuickNoteTrialPhase::failed(u"x"_s)})
        EXPECT_EQ(ReadyStepState::noteCard(none), u"none"_s);

    // The first argument is whether the user has an iPhone, as an optional, and the second whether
    // there is a code to show. The card needs a definite no together with a code.
    EXPECT_TRUE(ReadyStepState::showsIPhoneCard(false, true));
    EXPECT_FALSE(ReadyStepState::showsIPhoneCard(std::nullopt, true)) << "unknown is not a no";
    EXPECT_FALSE(ReadyStepState::showsIPhoneCard(true, true));
    EXPECT_FALSE(ReadyStepState::showsIPhoneCard(false, false)) << "no code, no card";
}

TEST(FirstRunRailTest, ChaptersByPosition)
{
    const OnboardingWalk walk = OnboardingWalk::standard(4);
    // Collects the status of each chapter in rail order, so that one list comparison checks both
    // the statuses and the number of chapters.
    const auto statuses = [&](int index) {
        QStringList found;
        for (const QVariant &chapter : FirstRunRailState::chapters(walk, index))
            found.append(chapter.toMap().value(u"status"_s).toString());
        return found;
    };
    EXPECT_EQ(statuses(0), (QStringList{u"current"_s, u"upcoming"_s, u"upcoming"_s, u"upcoming"_s}));
    // Index 5 lies in the second chapter, so the first is done and the last two are still to come.
    // The rail view test further down uses the same index.
    EXPECT_EQ(statuses(5), (QStringList{u"done"_s, u"current"_s, u"upcoming"_s, u"upcoming"_s}));
    // On the last screen the final chapter is current and not done. No index inside the walk
    // tested here marks all four as done.
    EXPECT_EQ(statuses(walk.lastIndex()), (QStringList{u"done"_s, u"done"_s, u"done"_s, u"current"_s}));
    // An index outside the walk on either side gives four upcoming chapters. Going one past the
    // end therefore does not read as a finished walk.
    EXPECT_EQ(statuses(-1), (QStringList(4, u"upcoming"_s)));
    EXPECT_EQ(statuses(walk.lastIndex() + 1), (QStringList(4, u"upcoming"_s)));
    QStringList labels;
    for (const QVariant &chapter : FirstRunRailState::chapters(walk, 0))
        labels.append(chapter.toMap().value(u"label"_s).toString());
    EXPECT_EQ(labels, (QStringList{u"Island"_s, u"Set up"_s, u"About you"_s, u"Ready"_s}));
}

TEST(OneActionScreenTest, EmptySlotsTakeNoRoomAndALongCaptionWrapsInside420Points)
{
    StepViews views;
    // The body is pasted inside the braces of the ApplicationWindow, so presses becomes a property
    // of the window itself and can be read from it below. The window is 480 wide, more than the
    // 420 the caption may take, so the width limit is put to the test.
    ASSERT_TRUE(views.load(R"(
property int presses: 0
OneActionScreen {
    anchors.fill: parent
    headline: "A headline long enough to wrap over two lines in a narrow window like this one"
    hero: Component { HeroGlyph { systemName: "globe" } }
    control: Component { HeroButton { objectName: "go"; title: "Go"; onActivated: presses++ } }
    caption: "A caption that goes on for a while, so that it has to wrap over several lines and must never be cut short by the screen it sits on."
}
)",
                           480, 560));
    QQuickItem *headline = views.item(u"oneActionHeadline"_s);
    QQuickItem *control = views.item(u"oneActionControl"_s);
    QQuickItem *caption = views.item(u"oneActionCaption"_s);
    ASSERT_TRUE(headline && control && caption);
    EXPECT_FALSE(views.shows(u"oneActionSentence"_s));
    // Both edges are taken in scene coordinates, because the y of an item is relative to its own
    // parent and the two items need not share one.
    const qreal headlineBottom = headline->mapToScene(QPointF(0, headline->height())).y();
    // The gap has to be 22, give or take half a point. A hidden sentence that still held a slot in
    // the layout would make it larger.
    EXPECT_NEAR(control->mapToScene(QPointF(0, 0)).y() - headlineBottom, 18 + 4, 0.5)
        << "no sentence: the control follows the headline";
    EXPECT_GT(headline->property("lineCount").toInt(), 1);
    EXPECT_LE(caption->width(), 420);
    EXPECT_GT(caption->property("lineCount").toInt(), 1);
    // Wrapping alone would not prove the caption is whole, since a text with a line limit can wrap
    // and still be cut.
    EXPECT_FALSE(caption->property("truncated").toBool());
    // The key goes to the window with no click or focus call before it, so the button has to react
    // to Return as soon as the screen is shown.
    QTest::keyClick(views.harness.window(), Qt::Key_Return);
    EXPECT_EQ(views.harness.window()->property("presses").toInt(), 1) << "Return presses the hero button once";
    views.grabBoth(u"one-action-screen-long-texts"_s);
}

// The wizard's setup steps over a wizard state with stand-in permissions.
class SetupStepViewsTest : public ::testing::Test
{
protected:
    // The setup pointer has to be in place before the state is made, because makeFirstRunState
    // passes on the value that services.setup has at that moment.
    SetupStepViewsTest()
    {
        views.services.setup = &setup;
        state = views.makeFirstRunState(clock);
    }

    // Sets what the next check answers, starts the check and turns the event loop until the result
    // has arrived, then lets the view catch up. The check is a coroutine, so the result is not
    // assumed to be there when refresh returns. A timeout ends this helper with a fatal failure,
    // but not the test that called it.
    void refreshMicrophone(MicrophoneProbeResult result)
    {
        microphoneAnswer = result;
        setup.refresh();
        ASSERT_TRUE(waitUntil([&] { return setup.microphoneResult() == result; }, 5000));
        views.settle();
    }

    // Declared first and so destroyed last: the callbacks given to the setup status and to the
    // state point back into this object.
    StepViews views;
    ManualClock clock;
    InMemoryAccessibilityTrust trust;
    // Read by the coroutine below when it runs, so it has to be changed before the refresh and not
    // after.
    MicrophoneProbeResult microphoneAnswer = MicrophoneProbeResult::unavailable;
    // The collaborators are given by position. The second is the microphone check, and the fifth
    // logs the opening of the sound settings and reports success, which lets a test see the
    // button's effect in views.calls.
    SetupPermissionsStatus setup{SetupPermissionsStatus::Collaborators{
        trust, [this]() -> QCoro::Task<MicrophoneProbeResult> { co_return microphoneAnswer; }, false, [] {},
        [this] {
            views.calls.append(u"sound settings"_s);
            return true;
        },
        [] {}}};
    // Uses the clock and the preferences and flags held by views, so it comes after them and goes
    // before them.
    std::unique_ptr<FirstRunState> state;
};

TEST_F(SetupStepViewsTest, TheRailShowsEachChapterAndItsRing)
{
    ASSERT_TRUE(views.load("FirstRunRail { objectName: \"rail\"; x: 20; y: 20; firstRunState: testState; index: 5 }", 360, 60,
                           objects(state.get())));
    // Looks for the ring inside the item of one chapter. The chapters reuse the name railRing, and
    // a search from the window would stop at the first match whatever chapter was asked for.
    const auto ring = [&](const char *chapter) {
        return StepViews::itemNamed(views.item(u"railChapter-"_s + QLatin1String(chapter)), u"railRing"_s)->opacity();
    };
    EXPECT_EQ(ring("setup"), 1);
    EXPECT_EQ(ring("island"), 0);
    views.grabBoth(u"first-run-rail-setup"_s);
    // Moves the loaded rail instead of loading a new one, so the check covers the rings following
    // a change of index. Index 12 falls in the last chapter.
    views.item(u"rail"_s)->setProperty("index", 12);
    views.settle();
    EXPECT_EQ(ring("ready"), 1);
    EXPECT_EQ(ring("setup"), 0);
    views.grabBoth(u"first-run-rail-ready"_s);
}

TEST_F(SetupStepViewsTest, AccessibilityAsksThenTurnsGrantedWhenTheStatePublishesTrust)
{
    ASSERT_TRUE(views.load("AccessibilityStep { anchors.fill: parent; firstRunState: testState }", 640, 520, objects(state.get())));
    EXPECT_EQ(views.text(u"oneActionHeadline"_s), u"Let Tuvo type for you"_s);
    EXPECT_EQ(views.text(u"oneActionCaption"_s), u"Needed to notice your dictation key and to type the words where your cursor is."_s);
    views.grabBoth(u"accessibility-step-asking"_s);

    // Return presses "Allow Accessibility": asked, and the sheet opens; a second press opens it again.
    QTest::keyClick(views.harness.window(), Qt::Key_Return);
    views.settle();
    // The press has two effects, both checked: the state remembers the request, which changes the
    // caption, and the services open the typing setup, which is logged in calls.
    EXPECT_TRUE(state->accessibilityRequested);
    EXPECT_TRUE(views.text(u"oneActionCaption"_s).startsWith(u"The sheet is open."_s));
    views.grabBoth(u"accessibility-step-requested"_s);
    QTest::keyClick(views.harness.window(), Qt::Key_Return);
    EXPECT_EQ(views.calls, (QStringList{u"typing setup"_s, u"typing setup"_s}));

    // Setting the flag notifies nobody, as the state sees it through a function it calls. The
    // refresh makes the state ask again, and the view follows from there.
    views.accessibilityTrusted = true;
    state->refreshPermissions();
    views.settle();
    EXPECT_EQ(views.text(u"oneActionHeadline"_s), u"Tuvo can type for you"_s);
    EXPECT_FALSE(views.shows(u"heroButton"_s));
    EXPECT_FALSE(views.shows(u"oneActionCaption"_s));
    EXPECT_FALSE(views.shows(u"oneActionSentence"_s));
    views.grabBoth(u"accessibility-step-granted"_s);
}

TEST_F(SetupStepViewsTest, MicrophoneFollowsTheLastCheckAndTheGrant)
{
    ASSERT_TRUE(views.load("MicrophoneStep { anchors.fill: parent; firstRunState: testState }", 640, 520, objects(state.get())));
    // No check has been run at this point, so the authorization is notDetermined and the button
    // offers the request.
    EXPECT_EQ(views.text(u"heroButton"_s), u"Allow Microphone"_s) << "not known yet";
    views.grabBoth(u"microphone-step-request"_s);
    // An unavailable microphone maps to denied, which swaps the button for the one leading to the
    // sound settings.
    refreshMicrophone(MicrophoneProbeResult::unavailable);
    EXPECT_EQ(views.text(u"heroButton"_s), u"Open Sound Settings"_s);
    views.grabBoth(u"microphone-step-denied"_s);
    QTest::keyClick(views.harness.window(), Qt::Key_Return);
    // A list with exactly one entry also shows that the earlier screen and the refresh opened
    // nothing by themselves.
    EXPECT_EQ(views.calls, (QStringList{u"sound settings"_s}));

    // The last check still says unavailable here. The granted screen has to win over it, as in the
    // {true, denied} case of the text test above.
    views.microphoneGranted = true;
    state->refreshPermissions();
    views.settle();
    EXPECT_EQ(views.text(u"oneActionHeadline"_s), u"Tuvo can hear you"_s);
    EXPECT_FALSE(views.shows(u"heroButton"_s));
    views.grabBoth(u"microphone-step-granted"_s);
}

TEST_F(SetupStepViewsTest, LanguagePickerShowsTheChoiceAndWritesOnlyTheChoice)
{
    ASSERT_TRUE(views.load("LanguageStep { anchors.fill: parent; firstRunState: testState }", 640, 520, objects(state.get())));
    QQuickItem *picker = views.item(u"languagePicker"_s);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->property("displayText").toString(), u"English"_s);
    views.grabBoth(u"language-step"_s);
    state->setProperty("languageChoice", u"auto"_s);
    views.settle();
    EXPECT_EQ(picker->property("displayText").toString(), u"Auto-detect, I switch languages"_s);
    // A code missing from the list must clear the selection. Keeping the former index would show a
    // language that the state does not hold.
    state->setProperty("languageChoice", u"xx"_s);
    views.settle();
    EXPECT_EQ(picker->property("currentIndex").toInt(), -1);
    EXPECT_EQ(picker->property("displayText").toString(), QString()) << "a code of no option selects nothing";

    // Choosing in the picker (as the control does: index, then "activated") writes only the choice, and the
    // picker keeps following the state afterwards.
    const int german = int(LanguageStepState(views.services).entries().indexOf(u"German"_s));
    picker->setProperty("currentIndex", german);
    QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, german));
    views.settle();
    EXPECT_EQ(state->languageChoice, u"de"_s);
    state->setProperty("languageChoice", u"fr"_s);
    views.settle();
    EXPECT_EQ(picker->property("displayText").toString(), u"French"_s);
    // The choice lives in the state for now. The key for having asked is absent from the
    // preferences even after several changes and a pick by hand.
    EXPECT_FALSE(views.preferences.contains(FirstRunState::languageAskedKey)) << "saving waits for the wizard to move on";
}

TEST_F(SetupStepViewsTest, ALongLanguageNameStaysInsideThePicker)
{
    // Swaps the language list before the step is loaded, and chooses the long entry by its code so
    // that the picker has to show it at once.
    views.services.languages = {{u"Deutsch (Schweiz, Hochdeutsch mit Mundartfärbung)"_s, u"de"_s}, {u"English"_s, u"en"_s}};
    state->setProperty("languageChoice", u"de"_s);
    ASSERT_TRUE(views.load("LanguageStep { anchors.fill: parent; firstRunState: testState }", 640, 520, objects(state.get())));
    QQuickItem *picker = views.item(u"languagePicker"_s);
    // The width must stay at 300 whatever the text. The displayText property holds the text and
    // says nothing about how it is drawn, so the saved picture is what shows the name inside the
    // frame.
    EXPECT_EQ(picker->width(), 300);
    EXPECT_TRUE(picker->property("displayText").toString().startsWith(u"Deutsch (Schweiz"_s));
    views.grabBoth(u"language-step-long-name"_s);
}

TEST_F(SetupStepViewsTest, PreferencesStartOnAndEachSwitchChangesOnlyItsChoice)
{
    ASSERT_TRUE(views.load("PreferencesStep { anchors.fill: parent; firstRunState: testState }", 640, 480, objects(state.get())));
    QQuickItem *login = views.item(u"preference-launchAtLogin"_s);
    QQuickItem *usage = views.item(u"preference-analyticsAllowed"_s);
    ASSERT_TRUE(login && usage);
    EXPECT_TRUE(login->property("checked").toBool());
    EXPECT_TRUE(usage->property("checked").toBool());
    views.grabBoth(u"preferences-step"_s);
    // The click goes through the window at the centre of the switch, mapped to scene coordinates,
    // so it also fails if another item covers the switch.
    QTest::mouseClick(views.harness.window(), Qt::LeftButton, {},
                      usage->mapToScene(QPointF(usage->width() / 2, usage->height() / 2)).toPoint());
    views.settle();
    // Both choices are read from the state: the clicked one has changed and the neighbouring one
    // has not.
    EXPECT_FALSE(state->analyticsAllowed);
    EXPECT_TRUE(state->launchAtLogin);
    // Written from outside after the click. A switch that had lost its link to the state when it
    // was toggled would stay off here.
    state->setProperty("analyticsAllowed", true);
    views.settle();
    EXPECT_TRUE(usage->property("checked").toBool()) << "the switch keeps following the state";
}

TEST_F(SetupStepViewsTest, QuestionRowsTickTheChosenAnswer)
{
    ASSERT_TRUE(views.load("QuestionStep { anchors.fill: parent; anchors.margins: 24; firstRunState: testState; questionIndex: 0 }",
                           640, 560, objects(state.get())));
    const OnboardingQuestionCatalog::Question &role = OnboardingQuestionCatalog::role();
    EXPECT_EQ(views.text(u"questionTitle"_s), role.title);
    EXPECT_TRUE(views.shows(u"questionSubtitle"_s));
    // Like the rail rings, the ticks reuse one name, so the search starts at the item of the given
    // answer.
    const auto tick = [&](const QString &value) {
        return StepViews::itemNamed(views.item(u"questionOption-"_s + value), u"questionTick"_s)->isVisible();
    };
    EXPECT_FALSE(tick(u"creative"_s)) << "nothing chosen yet";
    views.grabBoth(u"question-step-unanswered"_s);
    QQuickItem *creative = views.item(u"questionOption-creative"_s);
    QTest::mouseClick(views.harness.window(), Qt::LeftButton, {},
                      creative->mapToScene(QPointF(creative->width() / 2, creative->height() / 2)).toPoint());
    views.settle();
    // Answers are stored under the key of the question as a list, which holds the single value
    // creative after one click.
    EXPECT_EQ(state->answers().value(role.key), QStringList{u"creative"_s});
    EXPECT_TRUE(tick(u"creative"_s));
    EXPECT_FALSE(tick(u"founder"_s));
    views.grabBoth(u"question-step-answered"_s);

    // A question without a subtitle shows its options right under the title.
    views.item(u"questionStep"_s)->setProperty("questionIndex", 1);
    views.settle();
    EXPECT_FALSE(views.shows(u"questionSubtitle"_s));
    // Goes through the whole catalog without the view, so an option with an icon unknown to
    // SymbolCatalog is caught even on questions this test does not open.
    for (const auto &question : OnboardingQuestionCatalog::questions())
        for (const auto &option : question.options)
            EXPECT_TRUE(SymbolCatalog::knows(option.icon)) << option.icon.toStdString();
}

// The ready step over the app's capture coordinator with a pinned try-out, a scripted calendar and a
// phone check that answers as told.
class ReadyStepViewTest : public VoiceCaptureCoordinatorTest
{
protected:
    // Fills in the services and builds the state in one go. The argument pins the phase of the
    // quick note trial, for example ready or processing, so no recording has to be made. Call it
    // before loading the step, as the state is what the step is loaded over.
    void makeState(std::optional<QString> noteDemo)
    {
        // Counts the call before failing, so a test can wait until the button has reached this
        // point and then check what the view makes of the failure.
        views.services.authorizeGoogleCalendar = [this]() -> QCoro::Task<> {
            ++authorizations;
            throw std::runtime_error("Calendar backend returned an invalid authorization URL.");
            // Not reached, but needed: the co_return makes this lambda a coroutine, so the
            // exception travels in the returned task instead of leaving the call directly.
            co_return;
        };
        views.services.iPhonePresence = &presence;
        // The phone card needs a code as well as a definite no. Both tests get a code here, so the
        // answer about the phone alone decides whether the card shows.
        views.services.iPhoneAppQRImage = [] { return IPhoneStoreCode::makeQRCodeImage(u"https://apps.apple.com/app/tuvo-cortivane"_s, 72); };
        FirstRunState::Services made{.clock = clock, .preferences = views.preferences,
                                     .arguments = {u"--wizard-island"_s, u"unavailable"_s}};
        // The trial runs over the coordinator of the base fixture. There is no user and no entry
        // to fetch, so the result on the card comes from the pinned demo.
        made.quickNoteTrial = std::make_unique<QuickNoteTrial>(
            QuickNoteTrial::Services{.voice = *coordinator,
                                     .fetchEntry = [](QUuid) -> QCoro::Task<std::optional<JournalEntry>> { co_return std::nullopt; },
                                     .currentUserId = [] { return std::optional<QUuid>(); },
                                     .preferences = views.preferences,
                                     .clock = clock},
            std::move(noteDemo));
        made.calendar = &calendar.service;
        made.accessibilityTrusted = [] { return true; };
        made.microphoneGranted = [] { return false; };
        state = std::make_unique<FirstRunState>(std::move(made));
    }
    // Installs the check before announcing a user, since the new user is what sets it off. Waiting
    // for the optional to hold a value tells an answer of no apart from no answer yet, which would
    // both hide nothing if read as plain false.
    void answerPhone(bool hasIPhone)
    {
        presence.setDeviceCheck([hasIPhone]() -> QCoro::Task<bool> { co_return hasIPhone; }, false);
        presence.userChanged(QUuid::createUuid());
        ASSERT_TRUE(waitUntil([&] { return presence.hasIOSDevice().has_value(); }, 5000));
        views.settle();
    }

    UpcomingMeetingsFixture calendar;
    IPhonePresenceService presence{nullptr};
    int authorizations = 0;
    StepViews views;
    // Built from the calendar, the clock and the preferences of views, and therefore declared
    // after them so that it is destroyed first.
    std::unique_ptr<FirstRunState> state;
};

TEST_F(ReadyStepViewTest, WithAReadyNoteAndThePhoneCard)
{
    makeState(u"ready"_s);
    answerPhone(false);
    ASSERT_TRUE(views.load("ReadyStep { x: 24; y: 24; width: 732; firstRunState: testState }", 780, 460, objects(state.get())));
    EXPECT_TRUE(views.shows(u"readyIPhoneCard"_s));
    EXPECT_EQ(views.text(u"readyNoteHeadline"_s), u"Your first note is ready"_s);
    // Compared with the title held by the trial and not with a fixed text, so the demo content can
    // change without touching this test.
    EXPECT_EQ(views.text(u"readyNoteDetail"_s), state->quickNoteTrial()->phase().result().title);
    EXPECT_TRUE(views.shows(u"readyConnectCalendar"_s)) << "no calendar status yet";
    views.grabBoth(u"ready-step-with-phone-card"_s);

    QList<QVariantMap> posted;
    // The observer has to be registered before the click, because it collects notifications as
    // they are posted.
    views.notifications.addObserver(ReadyStepState::openEntryNotification, nullptr,
                                    [&](const Notification &note) { posted.append(note.userInfo); });
    QQuickItem *open = views.item(u"readyOpenNote"_s);
    QTest::mouseClick(views.harness.window(), Qt::LeftButton, {}, open->mapToScene(QPointF(open->width() / 2, open->height() / 2)).toPoint());
    ASSERT_EQ(posted.size(), 1) << "once per press";
    // The id is sent as text without braces. A receiver that compares strings depends on that
    // form.
    EXPECT_EQ(posted.first().value(u"object"_s).toString(), state->quickNoteTrial()->phase().entryId().toString(QUuid::WithoutBraces));

    // A failed connect shows nothing; the button stays for another try.
    QQuickItem *connect = views.item(u"readyConnectCalendar"_s);
    QTest::mouseClick(views.harness.window(), Qt::LeftButton, {},
                      connect->mapToScene(QPointF(connect->width() / 2, connect->height() / 2)).toPoint());
    // Waits for the attempt itself. Without this the button would still be visible simply because
    // nothing had happened yet, and the check after it would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return authorizations == 1; }, 2000));
    views.settle();
    EXPECT_TRUE(views.shows(u"readyConnectCalendar"_s));

    // Runs the refresh to its end before the view is read. The service then has a status, which
    // removes the connect button and turns the row to Connected.
    QCoro::waitFor(calendar.service.refresh());
    views.settle();
    EXPECT_FALSE(views.shows(u"readyConnectCalendar"_s));
    EXPECT_EQ(StepViews::itemNamed(views.item(u"readyRow-Google Calendar"_s), u"readyRowStatus"_s)->property("text").toString(),
              u"Connected"_s);
}

TEST_F(ReadyStepViewTest, WithoutThePhoneCardAndAProcessingNote)
{
    makeState(u"processing"_s);
    answerPhone(true);
    // The note step can show either a shortcut or the chord. A fresh registry has no note
    // shortcut, so turning the chord off is enough for the dash, whereas the meeting shortcut has
    // to be cleared explicitly.
    views.preferences.setBool(u"quickNote.chordEnabled"_s, false);
    views.shortcuts.setShortcut(GlobalShortcutName::startMeetingRecording, std::nullopt);
    ASSERT_TRUE(views.load("ReadyStep { x: 24; y: 24; width: 732; firstRunState: testState }", 780, 420, objects(state.get())));
    EXPECT_FALSE(views.shows(u"readyIPhoneCard"_s));
    EXPECT_EQ(views.text(u"readyNoteHeadline"_s), u"Your first note is still processing"_s);
    // A second step state over the same services, read directly, so the two shortcut texts are
    // checked without going through the view.
    ReadyStepState ready(views.services);
    EXPECT_EQ(ready.noteShortcut(), u"—"_s) << "no shortcut and the chord off";
    EXPECT_EQ(ready.meetingShortcut(), u"—"_s);
    views.grabBoth(u"ready-step-without-phone-card"_s);
}

} // namespace
} // namespace quorvel::test
