/*
 * Checks the read-aloud panel at three levels: pure geometry on fixed rectangles, label texts from
 * static functions, and the real window driven by a coordinator. The render tests share one
 * fixture, which joins a rig (coordinator, reader, scripted speech and players, manual clock) to a
 * QML harness that finds items and saves pictures. A test moves the coordinator, calls window() so
 * that the panel is exposed, adopted by the harness and up to date, and only then looks at items
 * by object name. Where the window has to resize, refitted() must succeed before positions are
 * measured. Speech, playback and service availability are steered through the fakes, so each phase
 * is reached on purpose.
 */
#include "ReadAloudPanelRig.h"
#include "EventWait.h"
#include "FocusMarks.h"
#include "QmlHarness.h"

#include "NaturalSpeechEngine.h"
#include "ReadAloudCoordinator.h"
#include "ReadAloudPanelController.h"
#include "ReadAloudPanelPlacement.h"
#include "ReadAloudPanelState.h"
#include "ScreenTextCapture.h"
#include "SpeechReader.h"
#include "SystemSpeechEngine.h"
#include "audio/ScriptedAudioPlayer.h"
#include "preferences/InMemoryPreferences.h"
#include "speech/InMemorySpeechSynthesizer.h"
#include "shortcuts/InMemoryShortcutRegistry.h"

#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

namespace placement = ReadAloudPanelPlacement;

// Walks the visual tree through childItems(), parent before children, and keeps each match rather
// than the first, because several items may carry the same object name. Qt Quick's isVisible()
// already takes hidden ancestors into account, so a hidden item ends the walk for its whole
// branch.
void collectShown(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        found << item;
    for (QQuickItem *child : item->childItems())
        collectShown(child, name, found);
}

TEST(ReadAloudPanelPlacement, HangsUnderTheButtonOrSitsAtTheBottomAndStaysOnScreen)
{
    // The window is the card plus a 34 px band on each side, so 408×200 holds a 340×132 card. The
    // button's centre is 1000 + 16 = 1016, and 1016 - 204 gives x = 812. The button ends at y =
    // 240 and the card starts at 208 + 34 = 242, a gap of 2 px.
    const QSize size(408, 200);
    const placement::Placement under{QRect(1000, 212, 32, 28)};
    const QPoint origin = placement::initialOrigin(under, size, QRect(0, 25, 2560, 1415), false);
    EXPECT_EQ(placement::clampedOrigin(origin, size, QRect(0, 25, 2560, 1415)), QPoint(812, 208));
    EXPECT_EQ(placement::cardRect(QPoint(812, 208), size), QRect(846, 242, 340, 132));

    // Near the right edge the card is pulled in to 8 px inside the area.
    const placement::Placement nearEdge{QRect(1400, 32, 32, 28)};
    // The proposal ignores the right edge: 1416 - 204 = 1212. Clamping measures the card and not
    // the window, so x = 1058 puts the card's right edge at 1058 + 34 + 340 = 1432, which is 8 px
    // short of 1440, while the band may reach further.
    const QPoint proposed = placement::initialOrigin(nearEdge, size, QRect(0, 25, 1440, 875), false);
    EXPECT_EQ(proposed, QPoint(1212, 28));
    EXPECT_EQ(placement::clampedOrigin(proposed, size, QRect(0, 25, 1440, 875)), QPoint(1058, 28));

    // With no button the window is centred, (1440 - 408) / 2 = 516. The area ends at y = 875 and
    // the card at 683 + 160 - 34 = 809, so 66 px stay free below it. The last argument set to true
    // lifts the window by another 84 px, to 599.
    const QRect area(0, 25, 1440, 850);
    EXPECT_EQ(placement::initialOrigin({}, QSize(408, 160), area, false), QPoint(516, 683));
    EXPECT_EQ(placement::initialOrigin({}, QSize(408, 160), area, true), QPoint(516, 599));
}

TEST(ReadAloudPanelPlacement, ARefitKeepsTheCentreAndTheEdgeItHangsFrom)
{
    // Under a button the top stays put, so growing from 200 to 380 leaves the origin alone.
    // Without one the bottom edge at 208 + 200 = 408 is kept, which moves the top to 408 - 380 =
    // 28.
    const QRect frame(812, 208, 408, 200);
    EXPECT_EQ(placement::refitOrigin({QRect(1000, 212, 32, 28)}, frame, QSize(408, 380)), QPoint(812, 208));
    EXPECT_EQ(placement::refitOrigin({}, frame, QSize(408, 380)), QPoint(812, 28));
    // A card grown past the bottom is pushed up by the overlap.
    EXPECT_EQ(placement::clampedOrigin(QPoint(812, 700), QSize(408, 380), QRect(0, 0, 1440, 900)), QPoint(812, 546));
}

TEST(ReadAloudPanelPlacement, TheButtonIsUsedOnlyFromTheToolbarAndOnAScreen)
{
    // One good case, then one broken condition at a time: not opened from the toolbar, no
    // rectangle known, a rectangle of zero width, and a rectangle at x = 3000 that no screen
    // covers. In each of those underButton stays empty, which selects the bottom placement tested
    // above.
    const QList<QRect> screens{QRect(0, 0, 1440, 900)};
    const QRect button(1000, 30, 32, 28);
    EXPECT_EQ(placement::choose(true, button, screens).underButton, button);
    EXPECT_FALSE(placement::choose(false, button, screens).underButton);
    EXPECT_FALSE(placement::choose(true, std::nullopt, screens).underButton);
    EXPECT_FALSE(placement::choose(true, QRect(1000, 30, 0, 28), screens).underButton);
    EXPECT_FALSE(placement::choose(true, QRect(3000, 30, 32, 28), screens).underButton);
}

TEST(ReadAloudPanelTexts, LabelsFollowTheReader)
{
    // The preparing text stands in only while there is no sentence to show. Once reading is
    // finished, "Done." wins even though the last sentence is still passed in.
    EXPECT_EQ(ReadAloudPanelState::statusText(true, false, u""_s), u"Preparing the voice…"_s);
    EXPECT_EQ(ReadAloudPanelState::statusText(true, false, u"First."_s), u"First."_s);
    EXPECT_EQ(ReadAloudPanelState::statusText(false, true, u"Last."_s), u"Done."_s);

    // The unit index counts from zero, so index 2 of 12 reads as 3/12. A note replaces the whole
    // caption, count and summary mark included.
    EXPECT_EQ(ReadAloudPanelState::progressCaption(2, 12, false, {}), u"3/12"_s);
    EXPECT_EQ(ReadAloudPanelState::progressCaption(2, 12, true, {}), u"3/12 · Summary"_s);
    EXPECT_EQ(ReadAloudPanelState::progressCaption(2, 12, true, u"Natural voice unavailable"_s), u"Natural voice unavailable"_s);

    // Labels have at most one decimal, and a trailing zero is dropped. 1.25 and 1.75 are exact
    // ties in binary and go to the even digit, 1.2 and 1.8; rounding halves up would show 1.3 for
    // the first.
    const QList<std::pair<double, QString>> speeds{{0.8, u"0.8×"_s},  {1.0, u"1×"_s},   {1.25, u"1.2×"_s},
                                                    {1.5, u"1.5×"_s}, {1.75, u"1.8×"_s}, {2.0, u"2×"_s}};
    for (const auto &[speed, label] : speeds)
        EXPECT_EQ(ReadAloudPanelState::speedLabel(speed), label) << speed;

    // The row is rich text, so the sentence has to be escaped before the highlight tags go in, or
    // "<two>" would be taken for markup. At progress 0.5 of three words the second is marked. A
    // row that is not the current one gets no tags, and a blank row has no word to mark and comes
    // back unchanged.
    EXPECT_EQ(ReadAloudPanelState::transcriptRowText(u"one <two> three"_s, false, 0.5), u"one &lt;two&gt; three"_s);
    EXPECT_EQ(ReadAloudPanelState::transcriptRowText(u"one <two> three"_s, true, 0.5),
              u"one <b><font color=\"#e51195\">&lt;two&gt;</font></b> three"_s);
    EXPECT_EQ(ReadAloudPanelState::transcriptRowText(u"   "_s, true, 0.5), u"   "_s);
}

// The panel's window over a coordinator in every phase, rendered offscreen under test-output/.
class ReadAloudPanelRenderTest : public ::testing::Test, public ReadAloudPanelRig
{
protected:
    // The rig is a base class and is built before harness and panelEngineFromApp exist. The lambda
    // reads both through `this`, so it must not be called until construction is over. Returning
    // nullptr makes the panel use the engine given to setReadAloudPanelEngine().
    ReadAloudPanelRenderTest()
        : ReadAloudPanelRig([this] { return panelEngineFromApp ? nullptr : &harness.engine(); })
    {
    }
    // The window goes before the engine it was made in.
    ~ReadAloudPanelRenderTest() override
    {
        // Members are destroyed before base classes, so harness and its engine would go while the
        // rig still held the window. Closing here, in the destructor body, happens while both are
        // alive.
        coordinator->close();
        // Objects released with deleteLater() wait for a DeferredDelete event, which a plain
        // processEvents() call outside an event loop may leave pending. Sending these events by
        // hand makes the deletion happen now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Gives the panel's current window, or null when there is no controller or the panel is
    // closed. Call it after each change of window and before shows() or textOf(), because the
    // harness learns of the window here.
    QQuickWindow *window()
    {
        QQuickWindow *shown = controller ? controller->window() : nullptr;
        if (shown && QTest::qWaitForWindowExposed(shown))
            harness.adopt(shown);
        // The second pass handles events that were posted while the first one ran, such as
        // follow-up layout work.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return shown;
    }
    // A missing item, a hidden one and one without text all give an empty string, so comparing
    // with a non-empty text also proves that the item is visible.
    QString textOf(const char *name) const
    {
        QQuickItem *found = harness.findItem(QString::fromLatin1(name));
        return found && found->isVisible() ? found->property("text").toString() : QString();
    }
    bool shows(const char *name) const
    {
        QQuickItem *found = harness.findItem(QString::fromLatin1(name));
        return found && found->isVisible();
    }
    void save(const QString &name)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on. The same holds
        // for the other helpers that assert.
        ASSERT_NE(window(), nullptr);
        harness.saveGrab(u"read-aloud-"_s + name);
    }
    // Every shown control lies inside the card, the card inside the window, and the window is as large as
    // its content asks.
    void expectControlsInsideTheCard(const char *context)
    {
        QQuickWindow *shown = window();
        ASSERT_NE(shown, nullptr) << context;
        const QSizeF fitting = shown->property("fittingSize").toSizeF();
        // fittingSize may be fractional while a window has whole pixels, so both sides are rounded
        // up. The comparison is exact, and a caller that has just changed the content must wait
        // with refitted() first.
        EXPECT_EQ(shown->size(), QSize(qCeil(fitting.width()), qCeil(fitting.height()))) << context;
        QQuickItem *card = harness.findItem(u"readAloudCard"_s);
        ASSERT_NE(card, nullptr) << context;
        const QRectF cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        EXPECT_TRUE(QRectF(0, 0, shown->width(), shown->height()).contains(cardRect)) << context;
        for (const char *name : {"closeButton", "backButton", "playPauseButton", "forwardButton", "progressCaption",
                                 "transcriptCaption", "transcriptToggle", "speedButton", "transcript"}) {
            // Controls that are not on show give an empty list and are skipped, so the same list
            // of names serves the panel with and without its transcript. Mapping to the scene puts
            // control and card in the same coordinates, and a control that touches the card's edge
            // still counts as inside.
            QList<QQuickItem *> found;
            collectShown(shown->contentItem(), QString::fromLatin1(name), found);
            for (QQuickItem *control : std::as_const(found)) {
                const QRectF rect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
                EXPECT_TRUE(cardRect.contains(rect)) << context << ": " << name << " at " << rect.x() << ","
                                                     << rect.y() << " " << rect.width() << "×" << rect.height();
            }
        }
    }
    // The window has taken the size its content measures, once the content has settled to a height for
    // which `settled` holds.
    bool refitted(const std::function<bool(int)> &settled = [](int) { return true; })
    {
        return waitUntil([this, &settled] {
            QQuickWindow *shown = controller ? controller->window() : nullptr;
            if (!shown)
                return false;
            const QSizeF fitting = shown->property("fittingSize").toSizeF();
            return settled(qCeil(fitting.height()))
                && shown->size() == QSize(qCeil(fitting.width()), qCeil(fitting.height()));
        });
    }
    // Tests hold, release or fail single sentences by their exact text, so this wording must match
    // the strings used there. Numbering starts at 1, and the full stops give the reader its places
    // to cut.
    void readUnits(int count)
    {
        QStringList sentences;
        for (int i = 0; i < count; ++i)
            sentences << u"Sentence number %1 is read aloud with the natural voice, word by word."_s.arg(i + 1);
        coordinator->readText(sentences.join(u' '));
    }

    // Read each time the panel asks for an engine, so a test may set panelEngineFromApp after
    // construction as long as no window has been shown yet.
    QmlHarness harness;
    bool panelEngineFromApp = false;
};

TEST_F(ReadAloudPanelRenderTest, TheChooserShowsTheHintOnlyFromTheToolbar)
{
    coordinator->begin(true);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->objectName(), u"read-aloud"_s);
    EXPECT_TRUE(shows("chooserRow"));
    EXPECT_TRUE(shows("shortcutHint"));
    save(u"chooser-hint"_s);
    // The card is the window less the 34 px band.
    EXPECT_EQ(window()->width(), 340 + 68);

    // Closing drops the window altogether, so the second begin() has to build a new one and cannot
    // inherit the hint from the first.
    coordinator->close();
    EXPECT_EQ(controller->window(), nullptr);
    coordinator->begin(false); // no grab service: the chooser, without the hint
    window();
    EXPECT_TRUE(shows("chooserRow"));
    EXPECT_FALSE(shows("shortcutHint"));
    save(u"chooser"_s);
}

TEST_F(ReadAloudPanelRenderTest, PastingTakesTheKeyboardAndReadsWithControlReturn)
{
    coordinator->begin(true);
    window();
    coordinator->paste();
    QQuickWindow *shown = window();
    EXPECT_FALSE(shown->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(shows("draftPlaceholder"));
    // Typed at once, with no click into the editor first.
    EXPECT_TRUE(waitUntil([shown] { return QGuiApplication::focusWindow() == shown; }));
    // A string_view leaves out the literal's closing null character, which a loop over the bare
    // literal would send as a sixth key.
    for (const char key : std::string_view("typed"))
        QTest::keyClick(shown, key);
    EXPECT_EQ(coordinator->draft(), u"typed"_s);
    coordinator->setDraft(QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.findItem(u"readButton"_s)->isEnabled());
    save(u"paste-empty"_s);

    // Blank text splits the two conditions: the placeholder goes as soon as the draft holds any
    // character, while the button needs something other than white space.
    coordinator->setDraft(u" \n "_s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shows("draftPlaceholder"));
    EXPECT_FALSE(harness.findItem(u"readButton"_s)->isEnabled());

    coordinator->setDraft(u"Pasted words to read."_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(harness.findItem(u"readButton"_s)->isEnabled());
    save(u"paste"_s);
    QTest::keyClick(shown, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(coordinator->phase(), ReadAloudCoordinator::Phase::reading);
}

// The panel takes the keyboard once the user is in it, in the chooser and while reading: Tab reaches each of
// its controls, each drawing its ring, as a click into the panel would let it.
TEST_F(ReadAloudPanelRenderTest, TabWalksEveryControlOfTheChooserAndOfTheReading)
{
    // The ASSERTs end only this lambda, so a failure in the chooser still lets the reading state
    // be checked. The order of the stops is not compared, only that each wanted name begins one of
    // them.
    const auto walk = [&](const char *state, const QStringList &wanted) {
        QQuickWindow *shown = window();
        ASSERT_NE(shown, nullptr) << state;
        EXPECT_FALSE(shown->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) << state << ": a click into the panel gives it the keyboard";
        shown->requestActivate();
        ASSERT_TRUE(waitUntil([shown] { return QGuiApplication::focusWindow() == shown; })) << state << ": the panel takes the keyboard";
        QStringList stops;
        // The returned list names the controls whose focus ring is too faint, hence the comparison
        // with an empty list; the stops met on the way are written to `stops`.
        EXPECT_EQ(FocusMarks::faint(shown, &stops, 30), QStringList()) << state;
        for (const QString &name : wanted)
            EXPECT_TRUE(std::any_of(stops.cbegin(), stops.cend(), [&](const QString &stop) { return stop.startsWith(name); }))
                << state << ": Tab reaches " << name.toStdString() << " in " << stops.join(u", "_s).toStdString();
    };
    coordinator->begin(true);
    walk("chooser", {u"selectAreaButton"_s, u"pasteTextButton"_s, u"SegmentButton \"As is\""_s, u"SegmentButton \"Summary\""_s,
                     u"changeShortcutLink"_s, u"closeButton"_s});
    coordinator->close();
    speech.hold = false;
    readUnits(3);
    walk("reading", {u"playPauseButton"_s, u"forwardButton"_s, u"transcriptToggle"_s, u"speedButton"_s});
}

TEST_F(ReadAloudPanelRenderTest, FailuresShowTheirMessageAndButton)
{
    coordinator->captureArea(); // the capture is not available yet here
    QCoreApplication::processEvents();
    window();
    EXPECT_EQ(textOf("failureMessage"), u"Couldn't start the screen capture (not available yet)."_s);
    EXPECT_EQ(textOf("failureAction"), u"Select again"_s);
    save(u"failure-select-again"_s);

    // A text that is nothing but a link leads to a state without the action button, the
    // counterpart of the capture failure above.
    coordinator->readText(u"https://example.com"_s);
    window();
    EXPECT_FALSE(shows("failureAction"));
    save(u"failure-no-action"_s);
}

TEST_F(ReadAloudPanelRenderTest, ReadingShowsProgressTheReadAlongTextAndTheEnd)
{
    // Held speech keeps the reader waiting on its first unit, which shows that the status line
    // carries the sentence before any audio has arrived.
    speech.hold = true;
    readUnits(12);
    window();
    EXPECT_EQ(textOf("statusText"), u"Sentence number 1 is read aloud with the natural voice, word by word."_s);
    for (int i = 0; i < 3; ++i)
        speech.release(u"Sentence number %1 is read aloud with the natural voice, word by word."_s.arg(i + 1));
    ASSERT_NE(players.last(), nullptr);
    // Holding is switched off before the gates open, so that requests made by the resumed reader
    // are answered and not added to the held ones during the loop.
    speech.hold = false;
    for (const auto &held : std::as_const(speech.held))
        Gate(held.gate).release();
    // Two ended units move the reader from index 0 to index 2, which the caption shows as 3. The
    // total is taken from the reader, since it decides how the text is cut into units.
    players.last()->end();
    players.last()->end();
    coordinator->setMode(ReadAloudCoordinator::Mode::summary);
    reader->setSpeed(1.25);
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf("progressCaption"), u"3/%1 · Summary"_s.arg(reader->units().size()));
    EXPECT_EQ(harness.findItem(u"speedButton"_s)->property("contentItem").value<QQuickItem *>()->property("text").toString(),
              u"1.2×"_s);
    save(u"reading"_s);

    // One click must raise the tick by exactly one and store the choice in the preferences as well
    // as show the transcript.
    const int tick = coordinator->layoutTick();
    QMetaObject::invokeMethod(harness.findItem(u"transcriptToggle"_s), "clicked");
    QCoreApplication::processEvents();
    EXPECT_EQ(coordinator->layoutTick(), tick + 1);
    EXPECT_EQ(preferences.boolValue(u"readAloud.showTranscript"_s), true);
    EXPECT_TRUE(shows("transcript"));
    reader->setSpeed(1.75);
    // The player's position does not move by itself. It is set by hand, and the virtual 200 ms
    // give the reader the chance to pick it up; the raised speed does not alter the resulting 0.4.
    players.last()->position = 4.0;
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(reader->unitProgress(), 0.4);
    QCoreApplication::processEvents();
    save(u"reading-along"_s);

    // Ending a unit starts the next one, so the loop runs to the end of the text. The check on the
    // player stops it if no player is left, and the "Done." comparison then fails instead of the
    // test hanging.
    while (!reader->isFinished() && players.last())
        players.last()->end();
    QCoreApplication::processEvents();
    // This second click closes the transcript again before the status line is read.
    QMetaObject::invokeMethod(harness.findItem(u"transcriptToggle"_s), "clicked");
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf("statusText"), u"Done."_s);
    save(u"finished"_s);
}

TEST_F(ReadAloudPanelRenderTest, TurningOnReadAlongGrowsTheWindowAroundEveryControl)
{
    readUnits(4);
    ASSERT_TRUE(refitted());
    expectControlsInsideTheCard("reading");
    // The starting height serves twice: growth must exceed it by more than 100 px, which leaves
    // slack below the text's 150, and closing must return to exactly this value.
    const int before = window()->height();

    QMetaObject::invokeMethod(harness.findItem(u"transcriptToggle"_s), "clicked");
    // The read-along text is 150 px high.
    ASSERT_TRUE(refitted([before](int height) { return height > before + 100; })) << window()->height();
    expectControlsInsideTheCard("reading along");
    save(u"read-along-refit"_s);

    QMetaObject::invokeMethod(harness.findItem(u"transcriptToggle"_s), "clicked");
    ASSERT_TRUE(refitted([before](int height) { return height == before; })) << window()->height();
}

TEST_F(ReadAloudPanelRenderTest, TheSystemVoicesNoteWrapsInsideTheCard)
{
    // Failing the first sentence alone is enough to make the reader change to the system voice and
    // set its note.
    speech.failing << u"Sentence number 1 is read aloud with the natural voice, word by word."_s;
    readUnits(2);
    ASSERT_TRUE(waitUntil([this] { return reader->engineNote() == SpeechReader::fallbackNote; }));
    ASSERT_TRUE(refitted());
    expectControlsInsideTheCard("fallback");
    EXPECT_EQ(textOf("progressCaption"), SpeechReader::fallbackNote);
    save(u"fallback-note"_s);

    // The baseline is taken with the note already showing, so the growth measured next comes from
    // the transcript and not from the wrapped note.
    const int alone = window()->height();
    QMetaObject::invokeMethod(harness.findItem(u"transcriptToggle"_s), "clicked");
    ASSERT_TRUE(refitted([alone](int height) { return height > alone + 100; })) << window()->height();
    EXPECT_EQ(textOf("transcriptCaption"), SpeechReader::fallbackNote);
    expectControlsInsideTheCard("fallback, reading along");
    save(u"fallback-note-read-along"_s);
}

// The system voice service stops answering while it reads: the panel says so, and stops saying so once the service
// answers again, with no new request.
TEST_F(ReadAloudPanelRenderTest, TheVoiceServiceNoticeGoesOnceTheServiceAnswersAgain)
{
    reader->setPreferredEngine(ReadAloudVoiceEngine::system);
    readUnits(2);
    ASSERT_NE(window(), nullptr);
    // The service must have been asked to speak before it goes silent; otherwise the test would
    // cover a failed start and not an interruption.
    ASSERT_TRUE(waitUntil([this] { return !systemVoice->spoken.isEmpty(); }));
    systemVoice->setAvailability(SynthesizerAvailability::notAnswering);
    ASSERT_TRUE(waitUntil([this] { return textOf("progressCaption") == SystemSpeechEngine::notAnsweringMessage; }))
        << textOf("progressCaption").toStdString();

    // Taken before the service recovers, so that any request made by the recovery itself would
    // show as a larger count.
    const qsizetype asked = systemVoice->spoken.size();
    systemVoice->setAvailability(SynthesizerAvailability::ready);
    EXPECT_TRUE(waitUntil([this] { return textOf("progressCaption") != SystemSpeechEngine::notAnsweringMessage; }))
        << "the notice outlived its cause";
    EXPECT_EQ(reader->engineNote(), std::nullopt);
    EXPECT_EQ(systemVoice->spoken.size(), asked) << "nothing is read again unasked";
}

// The app's panel finds the engine when it first shows a window: asked before the engine exists it shows
// nothing, and works as soon as the engine is there.
TEST_F(ReadAloudPanelRenderTest, ThePanelFindsTheAppsEngineWhenItFirstShows)
{
    panelEngineFromApp = true;
    setReadAloudPanelEngine(nullptr);
    coordinator->runDemo({u"tuvo-cortivane"_s, u"--demo-read-aloud"_s, u"chooser"_s});
    EXPECT_EQ(controller->window(), nullptr);
    coordinator->close();

    setReadAloudPanelEngine(&harness.engine());
    coordinator->runDemo({u"tuvo-cortivane"_s, u"--demo-read-aloud"_s, u"reading"_s});
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(shows("controlsRow"));
    coordinator->close();
    coordinator->begin(true);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(shows("chooserRow"));
    coordinator->close();
    // The engine belongs to this test's harness and dies with it, while the setter's pointer is
    // shared by the whole program. Clearing it keeps later tests from using a dead engine.
    setReadAloudPanelEngine(nullptr);
}

TEST_F(ReadAloudPanelRenderTest, EveryDemonstrationStateShowsFromItsSwitch)
{
    struct Case
    {
        QString mode;
        // Null means that no item is looked up and the coordinator's phase name is compared with
        // the mode instead.
        const char *shown;
    };
    const QList<Case> cases{
        {u"chooser"_s, "chooserRow"},         {u"paste"_s, "draftEditor"},       {u"reading"_s, "controlsRow"},
        {u"summarizing"_s, nullptr},       {u"recognizing"_s, nullptr}, {u"notext"_s, "failureAction"},
        {u"blocked"_s, "failureAction"},      {u"failed"_s, "failureAction"},    {u"readalong"_s, "transcript"},
    };
    for (const Case &c : cases) {
        // Each state starts from a closed panel whose old window is really gone, so an item left
        // over from the previous mode cannot satisfy the check.
        coordinator->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        coordinator->runDemo({u"tuvo-cortivane"_s, u"--demo-read-aloud"_s, c.mode});
        ASSERT_NE(window(), nullptr) << c.mode.toStdString();
        // The two progress cards are told apart by the phase alone.
        if (c.shown)
            EXPECT_TRUE(shows(c.shown)) << c.mode.toStdString();
        else
            EXPECT_EQ(coordinator->phaseName(), c.mode);
        save(u"demo-"_s + c.mode);
    }
}

} // namespace
} // namespace quorvel::test
