/*
 * Checks the four-column card first through its view state alone, then drawn by QML in real
 * windows. The fixture gives the card in-memory preferences, shortcuts and permissions, and its
 * callbacks write short names into one list, so a test drives the card and then compares that
 * list. Used ways go through the tracker, which makeCard replaces, and the card under test follows
 * it live. The window tests keep the card in the fixture so that it outlives the QML bound to it.
 * Signals and frames are armed before the change that causes them.
 */
#include "../shortcuts/CommandsOnlyRegistry.h"
#include "FourWaysCardViewState.h"

#include "EventWait.h"
#include "../settings/InlineWindow.h"
#include "QmlHarness.h"
#include "WindowReadability.h"

#include "AppAppearance.h"
#include "accessibility/AccessibilityTrust.h"
#include "dictation/DictationTriggerKey.h"
#include "onboarding/ModeUsageTracker.h"
#include "onboarding/wizard/SetupPermissionsStatus.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/InMemoryShortcutRegistry.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <list>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Repeater delegates are items of the scene, not object children of the window.
QQuickItem *visualItemNamed(QQuickItem *root, const QString &name)
{
    // A null root comes back as null, so a caller may pass on a missing item. The search goes
    // depth first and the root itself can match; with duplicate names the first in child order
    // wins.
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = visualItemNamed(child, name))
            return found;
    return nullptr;
}

// Member order matters here: each member is built from those above it and destroyed before them.
// The permissions use the trust, the probe answer and the call list, and the card is declared last
// so that it goes before everything it refers to.
class FourWaysCardTest : public ::testing::Test
{
protected:
    FourWaysCardTest()
    {
        // No start-recording shortcut by default; the call and meeting ones have theirs.
        shortcuts.setShortcut(GlobalShortcutName::callTuvo, QKeySequence(u"Meta+Shift+C"_s));
        shortcuts.setShortcut(GlobalShortcutName::startMeetingRecording, QKeySequence(u"Meta+Shift+M"_s));
        shortcuts.setShortcut(GlobalShortcutName::startDictation, QKeySequence(u"Meta+Shift+D"_s));
    }

    // `usage` holds the used ways (the fixture's preferences unless given).
    std::unique_ptr<FourWaysCardViewState> makeCard(bool forceSwitch = false,
                                                    std::optional<FourWaysCardState> demo = std::nullopt,
                                                    Preferences *usage = nullptr)
    {
        // Each call replaces the tracker, and the card built on the earlier one must not be used
        // after that. The tracker is made first because the card takes a reference to it. Only the
        // used ways come from `usage`; the card's own preferences are the fixture's in either
        // case.
        tracker = std::make_unique<ModeUsageTracker>(usage ? *usage : preferences, forceSwitch);
        return std::make_unique<FourWaysCardViewState>(FourWaysCardViewState::Collaborators{
            *tracker, permissions, preferences, shortcuts,
            [this] { calls.append(u"quick note"_s); },
            [this] { calls.append(u"start call"_s); },
            [this] { calls.append(u"end call"_s); },
            [this] { calls.append(u"meeting"_s); },
            [this] { calls.append(u"settings"_s); },
            nullptr, nullptr, std::move(demo)});
    }

    // The arguments say what is missing, so accessibility is inverted on its way into the trust.
    // Both answers must be set before refresh(), which reads them again. With (true, false) trust
    // is refused and the microphone available, so one permission is missing.
    void setMissing(bool accessibility, bool microphone)
    {
        trust.trusted = !accessibility;
        microphoneAnswer = microphone ? MicrophoneProbeResult::unavailable : MicrophoneProbeResult::available;
        permissions.refresh();
    }

    // Positions follow the column order: 0 is dictation, 1 the quick note, 2 the call. The
    // position must exist, as at() does not accept one past the end.
    static QVariantMap row(const FourWaysCardViewState &card, int at) { return card.rowsForView().at(at).toMap(); }

    // Shared by the shortcut registry, the tracker and the card, so a value written here reaches
    // all three. It has to stay above the registry, which is constructed from it.
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    InMemoryAccessibilityTrust trust;
    // The probe below reads this when it runs, not when it is set up, so a test can change the
    // answer between two refreshes.
    MicrophoneProbeResult microphoneAnswer = MicrophoneProbeResult::available;
    // One list for every callback, so a comparison also proves the order and that nothing else was
    // called. Tests clear it between their steps.
    QStringList calls;
    // The probe has nothing to wait for, and a QCoro task starts running when it is called, so its
    // answer is ready at once and tests need no event loop after a refresh.
    SetupPermissionsStatus permissions{SetupPermissionsStatus::Collaborators{
        trust,
        [this]() -> QCoro::Task<MicrophoneProbeResult> { co_return microphoneAnswer; },
        false,
        [this] { calls.append(u"typing guide"_s); },
        [this] {
            calls.append(u"sound settings"_s);
            return true;
        },
        [this] { calls.append(u"recording page"_s); }}};
    // Declared above the card so that it is destroyed after it.
    std::unique_ptr<ModeUsageTracker> tracker;
    // Used by the tests that open a window, where the card has to outlive the QML. The other tests
    // declare a local `card` that hides this member.
    std::unique_ptr<FourWaysCardViewState> card;
};

TEST_F(FourWaysCardTest, ShowsUntilAllFourAreUsedOrItIsHiddenUnlessForcedOrADemo)
{
    // Starts from empty preferences: no way is used and nothing has been hidden.
    auto card = makeCard();
    EXPECT_TRUE(card->shows());
    for (FourWaysMode mode : {FourWaysMode::dictation, FourWaysMode::quickNote, FourWaysMode::call})
        tracker->markUsed(mode);
    EXPECT_TRUE(card->shows()) << "three of four used";
    // Position 2 is the call, one of the three just marked, so the rows follow the tracker without
    // a new card.
    EXPECT_EQ(card->cardState().rows().at(2).isDone, true);
    // Created before the fourth use, or the signal would be missed. The count is checked as at
    // least one, so a repeated signal is accepted.
    QSignalSpy shows(card.get(), &FourWaysCardViewState::showsChanged);
    tracker->markUsed(FourWaysMode::meeting);
    EXPECT_FALSE(card->shows()) << "gone after the fourth use";
    EXPECT_GE(shows.size(), 1);

    // Hiding is kept for the next launch and keeps the used modes; only a switch brings the card back.
    preferences.setStringList(u"mac.modes.used"_s, {u"call"_s});
    // The stored list now holds only the call, replacing the four uses that made the card go. The
    // new tracker reads it, so three ways are open again and it is hide() that takes the card
    // away.
    card = makeCard();
    card->hide();
    EXPECT_FALSE(card->shows());
    EXPECT_EQ(preferences.value(u"mac.modes.cardDismissed"_s).toBool(), true);
    // A new tracker and card over the same preferences stand for a relaunch: only what was stored
    // can carry over.
    card = makeCard();
    EXPECT_FALSE(card->shows()) << "still hidden after a relaunch";
    EXPECT_EQ(tracker->used(), (QSet<FourWaysMode>{FourWaysMode::call}));
    // The dismissal is still stored at this point, so the switch has to win over it, and the card
    // still has all its four rows.
    EXPECT_TRUE(makeCard(true)->shows()) << "--force-four-ways or --force-three-ways";
    EXPECT_EQ(makeCard(true)->rowsForView().size(), 4);
    // Neither the switch nor the preferences would show the card here; the given state alone does.
    EXPECT_TRUE(makeCard(false, FourWaysCardState{})->shows()) << "a demonstration always shows";
}

TEST_F(FourWaysCardTest, KeysOfEachColumn)
{
    auto card = makeCard();
    // The prefix is empty for an ordinary shortcut, which is pressed once to start and once to
    // stop. It is filled only for a key that is held or a command that is run.
    EXPECT_EQ(card->shortcutPrefix(FourWaysMode::dictation), QString());
    // Meta is shown as Super, and each part of the sequence becomes its own cap: Meta+Shift+D
    // gives three. The placeholder joins the same caps with plus signs.
    EXPECT_EQ(card->shortcutCaps(FourWaysMode::dictation), (QStringList{u"Super"_s, u"Shift"_s, u"D"_s}));
    EXPECT_EQ(card->tryPlaceholder(), u"Press Super+Shift+D, talk, press again. Your words land here."_s);
    // No start-recording shortcut is set, so the column falls back to the two-key chord.
    EXPECT_EQ(card->shortcutCaps(FourWaysMode::quickNote), (QStringList{u"Super"_s, u"Ctrl"_s})) << "the chord";
    EXPECT_EQ(card->shortcutCaps(FourWaysMode::call), (QStringList{u"Super"_s, u"Shift"_s, u"C"_s}));
    EXPECT_EQ(card->shortcutCaps(FourWaysMode::meeting), (QStringList{u"Super"_s, u"Shift"_s, u"M"_s}));

    // The same card is asked again after these changes, so its keys have to be read afresh. The
    // dictation shortcut is still set, which shows that the stored trigger key goes before it.
    preferences.setString(QString::fromUtf16(DictationTriggerKeys::storageKey), u"rightCommand"_s);
    preferences.setBool(u"quickNote.chordEnabled"_s, false);
    shortcuts.setShortcut(GlobalShortcutName::callTuvo, std::nullopt);
    EXPECT_EQ(card->shortcutPrefix(FourWaysMode::dictation), u"Hold"_s);
    EXPECT_EQ(card->shortcutCaps(FourWaysMode::dictation), (QStringList{u"Right Super"_s}));
    EXPECT_TRUE(card->tryPlaceholder().startsWith(u"Hold Right Super"_s));
    // With the chord off and no start-recording shortcut, nothing starts a note from the keyboard.
    // A single dash stands in, so the list of caps is never empty here.
    EXPECT_EQ(card->shortcutCaps(FourWaysMode::quickNote), (QStringList{u"—"_s}));
    EXPECT_EQ(card->shortcutCaps(FourWaysMode::call), (QStringList{u"—"_s}));

    // The chord is still off, so these caps can come only from the new shortcut.
    shortcuts.setShortcut(GlobalShortcutName::startRecording, QKeySequence(u"Meta+Shift+R"_s));
    EXPECT_EQ(card->shortcutCaps(FourWaysMode::quickNote), (QStringList{u"Super"_s, u"Shift"_s, u"R"_s}));
}

// Where no key pressed in another program reaches the app, every column names its bound command to run.
TEST_F(FourWaysCardTest, WhereOnlyCommandsReachTheAppEachColumnNamesItsCommand)
{
    // With the fixture's registry this key would read "Hold Right Super". It is set here to show
    // that the command goes before a chosen trigger key.
    preferences.setString(QString::fromUtf16(DictationTriggerKeys::storageKey), u"rightCommand"_s);
    CommandsOnlyRegistry desktop(preferences);
    // The card is put together by hand because makeCard always passes the fixture's registry. The
    // callbacks are empty since nothing is performed. The registry is declared before the card and
    // so outlives it.
    tracker = std::make_unique<ModeUsageTracker>(preferences, false);
    FourWaysCardViewState card(FourWaysCardViewState::Collaborators{
        *tracker, permissions, preferences, desktop, [] {}, [] {}, [] {}, [] {}, [] {}, nullptr, nullptr, std::nullopt});
    const struct
    {
        FourWaysMode mode;
        const char16_t *command;
    } columns[] = {{FourWaysMode::dictation, u"--action dictate"},
                   {FourWaysMode::quickNote, u"--action quick-note"},
                   {FourWaysMode::call, u"--action call"},
                   {FourWaysMode::meeting, u"--action meeting"}};
    for (const auto &c : columns) {
        EXPECT_EQ(card.shortcutPrefix(c.mode), u"Run"_s);
        // The whole command is one cap; it is not split at its space as a shortcut is split into
        // keys.
        EXPECT_EQ(card.shortcutCaps(c.mode), QStringList{QString::fromUtf16(c.command)});
    }
    EXPECT_EQ(card.tryPlaceholder(), u"Run --action dictate, talk, run it again. Your words land here."_s);
    EXPECT_TRUE(card.runsCommands());
    EXPECT_EQ(row(card, 0).value(u"description"_s).toString(), u"Run its command, talk, run it again."_s);
    // Each description is tried against every pattern for wording that promises a key. A new
    // pattern in the shared list is therefore applied here without a change to this test.
    for (int index = 0; index < 4; ++index) {
        const QString description = row(card, index).value(u"description"_s).toString();
        for (const auto &[pattern, what] : commandsOnlyKeyPromises())
            EXPECT_FALSE(pattern.match(description).hasMatch()) << "names " << what << ": " << description.toStdString();
    }
}

TEST_F(FourWaysCardTest, ButtonsFollowWhatRunsAndCallTheirFeature)
{
    auto card = makeCard();
    // Nothing is live, so each way calls its own callback once, in the order performed.
    card->perform(u"quickNote"_s);
    card->perform(u"call"_s);
    card->perform(u"meeting"_s);
    EXPECT_EQ(calls, (QStringList{u"quick note"_s, u"start call"_s, u"meeting"_s}));

    // While a note records, its row stops it and the conflicting rows do nothing.
    calls.clear();
    // The first flag stands for a note being recorded and the third for a call.
    card->setLive(true, false, false);
    EXPECT_EQ(row(*card, 1).value(u"buttonTitle"_s).toString(), u"Stop"_s);
    EXPECT_FALSE(row(*card, 2).value(u"enabled"_s).toBool());
    // perform() is called directly, past the disabled button, so the refusal has to be in the view
    // state and not just in the QML. Only the note's own callback is left in the list: the same
    // one starts and stops a note.
    card->perform(u"call"_s);
    card->perform(u"meeting"_s);
    card->perform(u"quickNote"_s);
    EXPECT_EQ(calls, (QStringList{u"quick note"_s}));

    calls.clear();
    // A call has separate start and end callbacks, so the same name now leads to "end call". The
    // note is refused meanwhile, and a name that is no way is ignored.
    card->setLive(false, false, true);
    EXPECT_EQ(row(*card, 2).value(u"buttonTitle"_s).toString(), u"End call"_s);
    card->perform(u"call"_s);
    card->perform(u"quickNote"_s);
    card->perform(u"unknown"_s);
    EXPECT_EQ(calls, (QStringList{u"end call"_s}));

    // When the first two flags are both set, the second wins: true, true, false is kept as false,
    // true, false. The state never holds both, so two rows cannot offer to stop at once.
    card->setLive(true, true, false);
    EXPECT_EQ(card->cardState(), (FourWaysCardState{{}, 0, false, true, false}));
}

TEST_F(FourWaysCardTest, DictationOpensTheTryFieldOrLeadsToWhatIsMissing)
{
    auto card = makeCard();
    // Two missing permissions give a title with the count, but a press leads to one place only:
    // the microphone, before accessibility.
    setMissing(true, true);
    EXPECT_EQ(row(*card, 0).value(u"buttonTitle"_s).toString(), u"Needs two permissions"_s);
    card->perform(u"dictation"_s);
    EXPECT_EQ(calls, (QStringList{u"sound settings"_s})) << "the microphone first";

    calls.clear();
    // With the microphone settled, the same press moves on to accessibility.
    setMissing(true, false);
    EXPECT_EQ(row(*card, 0).value(u"buttonTitle"_s).toString(), u"Needs one permission"_s);
    card->perform(u"dictation"_s);
    EXPECT_EQ(calls, (QStringList{u"typing guide"_s}));

    calls.clear();
    setMissing(false, false);
    // The spy has to exist before perform(), which emits the request for focus as it opens the
    // field. With nothing missing, no callback runs.
    QSignalSpy focus(card.get(), &FourWaysCardViewState::focusTryField);
    card->perform(u"dictation"_s);
    EXPECT_TRUE(card->isTryFieldOpen());
    EXPECT_EQ(focus.size(), 1);
    EXPECT_TRUE(calls.isEmpty());
    card->setTryText(u"hello there"_s);
    card->closeTryField();
    EXPECT_FALSE(card->isTryFieldOpen());
    EXPECT_EQ(card->tryText(), QString()) << "the text is not kept";

    // On screen and on every activation the setup is looked at again.
    trust.trusted = false;
    // Trust was withdrawn without a refresh, so the missing list can be right only if appear()
    // looks again. The microphone is still available from the last setMissing, which leaves
    // accessibility alone in the list.
    card->appear();
    EXPECT_EQ(permissions.missing(), (QList<SetupRequirement>{SetupRequirement::accessibility}));
}

TEST_F(FourWaysCardTest, SettingsOpensTheRecordingPage)
{
    auto card = makeCard();
    // The settings callback takes no argument, so the page to open travels through the
    // preferences. Both have to be checked: the stored category and the call.
    card->openSettings();
    EXPECT_EQ(preferences.value(u"settingsSelectedCategory"_s).toString(), u"recording"_s);
    EXPECT_EQ(calls, (QStringList{u"settings"_s}));
}

// The card comes on screen in a place that had no width while it was hidden (the dashboard before sign-in):
// on the first frame it draws, at every width, each column's rows stand one under the other and the
// button stays inside its column.
TEST_F(FourWaysCardTest, TheFirstFrameAfterItComesOnScreenIsLaidOutAtEveryWidth)
{
    // Every case gets its own preferences, so ways used in one do not show as done in the next. A
    // list keeps its elements in place as it grows, which matters because the tracker holds a
    // reference to one of them.
    std::list<InMemoryPreferences> accounts;
    // How the card stood before it gets its final width: hidden or visible with a width of 0, or
    // hidden but already laid out at a different width.
    enum class Start { hiddenAtNoWidth, shownAtNoWidth, hiddenAtAnotherWidth };
    const struct
    {
        int width;
        Start start;
    } cases[] = {{420, Start::hiddenAtNoWidth},   {560, Start::shownAtNoWidth},   {700, Start::hiddenAtAnotherWidth},
                 {836, Start::shownAtNoWidth},    {1020, Start::hiddenAtNoWidth}, {1020, Start::shownAtNoWidth},
                 {1020, Start::hiddenAtAnotherWidth}, {420, Start::hiddenAtAnotherWidth}};
    for (const auto &scenario : cases) {
        const int width = scenario.width;
        const bool startsVisible = scenario.start == Start::shownAtNoWidth;
        // The old card goes before makeCard replaces the tracker under it. The previous case's
        // harness ended with its loop turn, so no QML is still bound to the card.
        card.reset();
        card = makeCard(false, std::nullopt, &accounts.emplace_back());
        // One missing permission gives the dictation column the longer button title "Needs one
        // permission", a harder case for the narrow widths.
        setMissing(false, true);
        QmlHarness harness;
        harness.engine().addImportPath(u"qrc:/"_s);
        // Both properties must be in the context before the QML loads, since its bindings read
        // them while the window is created.
        harness.engine().rootContext()->setContextProperty(u"testFourWays"_s, card.get());
        harness.engine().rootContext()->setContextProperty(u"testStartsVisible"_s, startsVisible);
        QQuickWindow *window = loadInlineWindow(harness, R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1080; height: 700; visible: true
    color: Palette.window
    Item {
        objectName: "place"
        x: 20; y: 20; width: 0; visible: testStartsVisible
        FourWaysCard { width: parent.width; cardState: testFourWays }
    }
}
)");
        ASSERT_NE(window, nullptr) << width;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QQuickItem *place = harness.findItem(u"place"_s);
        ASSERT_NE(place, nullptr);
        // A failed assertion in here leaves only this lambda, not the test. The frame still counts
        // as checked, so the waits below end and the case goes on.
        const auto checkColumns = [&](const std::string &when) {
            for (const char *mode : {"dictation", "quickNote", "call", "meeting"}) {
                QQuickItem *column = visualItemNamed(window->contentItem(), u"fourWaysColumn-"_s + QLatin1String(mode));
                ASSERT_NE(column, nullptr) << mode;
                // Gives a part's rectangle in the column's own coordinates, so all parts can be
                // compared with each other and with the column's size. A part that is absent or
                // not visible gives a null rectangle.
                const auto rectOf = [&](const QString &name) {
                    QQuickItem *part = visualItemNamed(column, name);
                    return part && part->isVisible()
                        ? part->mapRectToItem(column, QRectF(0, 0, part->width(), part->height()))
                        : QRectF();
                };
                const QRectF heading = rectOf(u"fourWaysHeading"_s);
                const QRectF title = rectOf(u"fourWaysTitle"_s);
                const QRectF description = rectOf(u"fourWaysDescription"_s);
                const QRectF keys = rectOf(u"fourWaysKeys"_s);
                const QRectF button = rectOf(u"fourWaysButton-"_s + QLatin1String(mode));
                const std::string at = when + ", " + std::to_string(width) + " wide, " + mode;
                // From here the rows are compared from top to bottom: each one's lower edge may
                // touch the next one's upper edge but not pass it.
                EXPECT_TRUE(heading.contains(title)) << at << ": the title overflows its row";
                EXPECT_LE(heading.bottom(), description.top()) << at << ": the title runs into the description";
                EXPECT_LE(description.bottom(), keys.top()) << at << ": the keys sit over the description";
                EXPECT_LE(keys.bottom(), button.top()) << at << ": the button sits over the keys";
                EXPECT_LE(button.bottom(), column->height()) << at << ": the button leaves its column";
                EXPECT_LE(keys.right(), column->width()) << at;
                const QRectF done = rectOf(u"fourWaysDone"_s);
                // A null rectangle means this column has no badge, as in the first frame, when no
                // way has been used.
                if (!done.isNull())
                    EXPECT_FALSE(done.intersects(title)) << at << ": the badge sits over the title";
            }
        };
        // Checked as the frame is handed over, before anything can lay the card out again.
        QString checking;
        // Counts only the frames that were asked for. A text in `checking` arms the check; the
        // next swapped frame runs it and clears the text, so later frames are ignored and each
        // request raises the count by one.
        int checkedFrames = 0;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (!checking.isEmpty()) {
                checkColumns(checking.toStdString());
                checking.clear();
                ++checkedFrames;
            }
        }, Qt::DirectConnection);
        // The other width is far from the tested one: 420 is first laid out at 1020, while 700 and
        // 1020 are first laid out at 420. A layout left over from before would then show as
        // overlapping or overflowing rows.
        if (scenario.start == Start::hiddenAtAnotherWidth) {
            // Laid out while hidden at another width (the window was resized before sign-in finished).
            place->setWidth(width < 700 ? 1020 : 420);
            // Lets the layout at the other width finish, including work that is itself posted by
            // an earlier turn.
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
        }
        // Armed before the two changes. No events are processed between them, so the new width and
        // the visibility reach the layout together.
        checking = u"first frame"_s;
        place->setWidth(width);
        place->setVisible(true);
        ASSERT_TRUE(waitUntil([&] { return checkedFrames == 1; }, 5000)) << width;
        EXPECT_EQ(WindowReadability::unreadable(place, harness.grab(), WindowReadability::readableRatio), QStringList())
            << width;

        // After sign-in the account's used ways arrive: "Done" badges come beside titles that then wrap.
        checking = u"the frame after the used ways arrived"_s;
        // Two of four ways are used, so the card stays on screen and has to make room for the
        // badges.
        tracker->markUsed(FourWaysMode::dictation);
        tracker->markUsed(FourWaysMode::meeting);
        ASSERT_TRUE(waitUntil([&] { return checkedFrames == 2; }, 5000)) << width;
        // The start kind is part of the name because widths repeat: 1020 is saved with 0, 1 and 2,
        // and none overwrites another.
        harness.saveGrab(u"four-ways-first-frame-"_s + QString::number(width) + u"-"_s + QString::number(int(scenario.start)));
    }
    // The accounts are local to this test while the tracker lives in the fixture, so it has to go
    // before they do, and the card before the tracker.
    card.reset();
    tracker.reset();
}

// Adds a window to the fixture. Members of a derived class are destroyed before those of its base,
// so the harness and its QML are gone before the card, tracker and permissions.
class FourWaysCardRenderTest : public FourWaysCardTest
{
protected:
    // The forced appearance is shared by the whole process, so it is put back for the tests that
    // follow. An empty value means that nothing was forced.
    ~FourWaysCardRenderTest() override { AppAppearance::shared().setForced(m_appearanceBefore); }

    // Reports failure by its result so that the test itself can stop. The window is 40 wider than
    // the card, leaving 20 on each side: a card of 1020 gets a window of 1060.
    bool load(FourWaysCardViewState &card, int width)
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.engine().rootContext()->setContextProperty(u"testFourWays"_s, &card);
        harness.engine().rootContext()->setContextProperty(u"testWidth"_s, width);
        QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: testWidth + 40; height: 520; visible: true
    color: Palette.window
    FourWaysCard { x: 20; y: 20; width: testWidth; cardState: testFourWays }
}
)");
        // The app's module may finish loading after the call returns.
        if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        return window != nullptr;
    }

    // Repeater delegates are items of the scene, not object children of the window.
    static QQuickItem *itemNamed(QQuickItem *root, const QString &name)
    {
        if (!root || root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = itemNamed(child, name))
                return found;
        return nullptr;
    }
    // Needs a loaded window. It gives null when the column is not found, so tests assert the
    // result before using it.
    QQuickItem *column(const char *mode) const
    {
        return itemNamed(harness.window()->contentItem(), u"fourWaysColumn-"_s + QLatin1String(mode));
    }

    // Leaves the dark appearance forced. The next call sets light again before it saves, and the
    // destructor restores the earlier value.
    void grabBoth(const QString &name)
    {
        QCoreApplication::processEvents();
        AppAppearance::shared().setForced(ColorAppearance::light);
        // Wrapped texts settle their height in the layout pass after the first frame.
        harness.grab();
        QCoreApplication::processEvents();
        harness.saveGrab(name + u"-light"_s);
        AppAppearance::shared().setForced(ColorAppearance::dark);
        QCoreApplication::processEvents();
        harness.saveGrab(name + u"-dark"_s);
    }

    // The card is made before the window and so gone after it.
    QmlHarness harness;
    // Taken while the fixture is built, before a test can force an appearance.
    const std::optional<ColorAppearance> m_appearanceBefore = AppAppearance::shared().forced();
};

TEST_F(FourWaysCardRenderTest, NoneUsedTwoUsedRecordingANoteAndOnACall)
{
    card = makeCard();
    // The first picture shows dictation asking for the microphone; the other ways are idle.
    setMissing(false, true);
    ASSERT_TRUE(load(*card, 1020));
    QQuickItem *dictation = column("dictation");
    QQuickItem *meeting = column("meeting");
    ASSERT_TRUE(dictation && meeting);
    EXPECT_EQ(dictation->y(), meeting->y()) << "wide: one row";
    EXPECT_EQ(dictation->height(), meeting->height()) << "columns of equal height";
    grabBoth(u"four-ways-none-used"_s);

    // Has to come before perform(): with the microphone missing, the press would lead to the sound
    // settings and the try field would not open.
    setMissing(false, false);
    tracker->markUsed(FourWaysMode::quickNote);
    tracker->markUsed(FourWaysMode::call);
    card->perform(u"dictation"_s);
    QCoreApplication::processEvents();
    QQuickItem *field = harness.findItem(u"fourWaysTryText"_s);
    ASSERT_TRUE(field);
    // The focus may arrive only after the window becomes active, so it is waited for rather than
    // read once.
    EXPECT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }, 2000)) << "the caret goes into the field";
    grabBoth(u"four-ways-two-used-try-field"_s);
    card->closeTryField();

    card->setLive(true, false, false);
    grabBoth(u"four-ways-recording-note"_s);
    card->setLive(false, false, true);
    grabBoth(u"four-ways-on-call"_s);
}

TEST_F(FourWaysCardRenderTest, ANarrowCardTakesTwoRowsOfTwo)
{
    card = makeCard();
    ASSERT_TRUE(load(*card, 560));
    QQuickItem *dictation = column("dictation");
    QQuickItem *quickNote = column("quickNote");
    QQuickItem *call = column("call");
    ASSERT_TRUE(dictation && quickNote && call);
    // Dictation and the quick note share the first row; the call starts the second one, exactly
    // under dictation.
    EXPECT_EQ(dictation->y(), quickNote->y());
    EXPECT_GT(call->y(), dictation->y());
    EXPECT_EQ(call->x(), dictation->x());
    grabBoth(u"four-ways-narrow"_s);

    // Dismissed through the tracker rather than the card, so the view has to follow a change it
    // did not make. The height of 0 lets whatever holds the card close the gap.
    tracker->dismissCard();
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.findItem(u"fourWaysCard"_s)->isVisible());
    EXPECT_EQ(harness.findItem(u"fourWaysCard"_s)->implicitHeight(), 0);
}

TEST_F(FourWaysCardRenderTest, TheCheatSheetAndTheKeyCapSizes)
{
    harness.engine().addImportPath(u"qrc:/"_s);
    QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 560; height: 300; visible: true
    color: Palette.window
    Column {
        x: 20; y: 20; width: 520; spacing: 16
        CheatSheetView {
            objectName: "cheatSheet"
            width: parent.width
            dictationKey: "Right Super"; dictationIsHeld: true; dictationTitle: "Dictate into any app"
            noteShortcut: "Super+Ctrl"; meetingShortcut: "Super+Shift+M"
        }
        Row {
            spacing: 16
            KeyCaps { objectName: "heroCaps"; parts: ["Super", "Shift", "D"]; size: "hero"; pressed: [1, 7] }
            KeyCaps { objectName: "largeCaps"; parts: ["—"]; size: "large" }
            KeyCaps { objectName: "emptyCaps"; parts: []; size: "small" }
        }
    }
}
)");
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_TRUE(window);
    QQuickItem *hero = harness.findItem(u"heroCaps"_s);
    ASSERT_TRUE(hero);
    // At least three, since the row may hold items besides its caps. The caps are expected first,
    // in the order of the parts.
    const QList<QQuickItem *> caps = hero->childItems();
    ASSERT_GE(caps.size(), 3);
    // Position 1 of the pressed list is the second cap, Shift. Position 7 lies past the three
    // parts and must be ignored.
    EXPECT_EQ(caps.at(1)->property("pressed").toBool(), true);
    EXPECT_EQ(caps.at(0)->property("pressed").toBool(), false) << "positions past the end press nothing extra";
    EXPECT_EQ(harness.findItem(u"emptyCaps"_s)->implicitWidth(), 0);
    grabBoth(u"cheat-sheet-and-key-caps"_s);
}

} // namespace
} // namespace quorvel::test
