// The capture card over its composer, rendered offscreen: what each state shows (checked by text, PNGs
// under test-output/), results and their confirmation in virtual time, drops driven by drag events,
// photos encoded off the user-interface thread in drop order, the voice-note controls and the launch
// demonstration.
#include "CaptureIslandFixture.h"

#include "CaptureIslandLaunch.h"
#include "DemoScratchFolders.h"
#include "capture/CaptureComposerError.h"
#include "capture/CaptureResult.h"
#include "support/RecordingDiskNotice.h"
#include "EventWait.h"
#include "PrivateTempPath.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlExpression>
#include <QtTest/QTest>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Drives the capture card from outside and reads back what it shows. Most tests load the card into
// an offscreen window, act through drops, clicks, text or published voice phases, let the event
// loop turn, then look up items by objectName; a few use CaptureIslandState without a window. Two
// kinds of time are in play: confirmations expire on the manual clock, so they move only with
// clock.advance(), while photo encoding and submitting take real time and are waited for. A test
// therefore has to show the card before looking for an item, and wait for attachments before
// reading chips.
class CaptureIslandViewTest : public CaptureIslandTest
{
protected:
    // The state is built first because the window shows it through a plain pointer. An ASSERT
    // inside show() leaves only show(), so a card that failed to load is noticed by its null host;
    // the exception then ends the test as a failure before any lookup can run on nothing.
    void showCard(QStringList arguments = {})
    {
        island = makeState(std::move(arguments));
        show(island.get());
        // The tests below read the card's items: without them there is nothing to check.
        if (!host)
            throw std::runtime_error("the card did not load");
    }

    CaptureComposer &composer() { return island->composer(); }

    // Waits for the prepared files to reach the composer (photos are encoded on a worker).
    void waitForAttachments()
    {
        // Real time, since the encoding worker does not follow the manual clock. A timeout is
        // recorded as a failure but returns only from this helper, so the calling test goes on to
        // its own checks.
        ASSERT_TRUE(test::waitUntil([this] { return !island->isAttaching(); }, 30000));
        settle();
    }

    // A drag over the card, then the drop; answers whether the drop was accepted.
    bool drop(const QList<QUrl> &urls, bool withUriList = true)
    {
        QMimeData data;
        if (withUriList)
            data.setData(u"text/uri-list"_s, urlList(urls));
        const QQuickItem *card = findItem(u"captureCard"_s);
        // The events are sent to the window rather than to the card, so the card's centre has to
        // be given in scene coordinates.
        const QPoint at = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(harness.window(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(harness.window(), &move);
        // Read between the move and the drop, the only moment at which the highlight should be on;
        // after the drop it has to be off again.
        const bool targeted = island->isDropTargeted();
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(harness.window(), &dropped);
        // An empty list is exempt because the card may turn such a drag down before it highlights.
        EXPECT_TRUE(targeted || urls.isEmpty()) << "the card highlights while a drag is over it";
        EXPECT_FALSE(island->isDropTargeted());
        settle();
        return dropped.isAccepted();
    }

    // The text/uri-list format: percent-encoded addresses, each ended by CR LF. An empty list
    // gives empty bytes, so drop({}) still offers the format, only with nothing in it.
    static QByteArray urlList(const QList<QUrl> &urls)
    {
        QByteArray list;
        for (const QUrl &url : urls)
            list += url.toEncoded() + "\r\n";
        return list;
    }

    // Names in row order, read from the same rows the chips are built from, so a comparison checks
    // the order as well as the content.
    QStringList chipNames() const
    {
        QStringList names;
        for (const QVariant &row : island->attachmentRows())
            names.append(row.toMap().value(u"name"_s).toString());
        return names;
    }

    // Saves a picture for a person to look at; nothing is compared with it, so a change of
    // appearance alone fails no test.
    void render(const QString &name) { harness.saveGrab(u"capture-island-"_s + name); }
};

// One card walks through its states in sequence, and each step starts from what the one before
// left: the mode, the held files, the confirmation still on screen. Moving a step changes what the
// later ones see.
TEST_F(CaptureIslandViewTest, EachStateShowsItsTexts)
{
    showCard();
    // Idle: the note placeholder and the microphone.
    EXPECT_EQ(text(u"captureField"_s).isEmpty(), true);
    EXPECT_EQ(find(u"captureField"_s)->property("placeholderText").toString(), u"Write a note…"_s);
    EXPECT_TRUE(shows(u"micButton"_s));
    EXPECT_FALSE(shows(u"sendButton"_s));
    EXPECT_EQ(find(u"micButton"_s)->property("help").toString(), u"Record a voice note"_s);
    EXPECT_FALSE(shows(u"attachBadge"_s));
    // The scripted voice logs each value it is given, so the whole list is compared: one entry
    // means the card took over recordings once and did not repeat itself.
    EXPECT_EQ(voice->inlineHandling, QList<bool>{true}) << "the card shows recordings itself while on screen";
    render(u"idle"_s);

    // Blank text keeps the microphone; the first visible character brings the send button.
    island->setText(u"  \n "_s);
    settle();
    EXPECT_TRUE(shows(u"micButton"_s));
    island->setText(u"Groceries"_s);
    settle();
    EXPECT_EQ(text(u"captureField"_s), u"Groceries"_s);
    EXPECT_TRUE(shows(u"sendButton"_s));
    EXPECT_FALSE(shows(u"micButton"_s));
    EXPECT_EQ(find(u"sendButton"_s)->property("help").toString(), u"Save as a note (Return)"_s);
    render(u"typed"_s);
    island->selectMode(u"task"_s);
    settle();
    EXPECT_EQ(find(u"sendButton"_s)->property("help").toString(), u"Add to Actions (Return)"_s);
    EXPECT_EQ(find(u"captureField"_s)->property("placeholderText").toString(), u"Add a task…"_s);
    // Back to an empty note, so that the placeholder and the chips checked next depend on the
    // attachments and not on the task mode or leftover text.
    island->selectMode(u"note"_s);
    island->setText({});

    // Two attachments: the badge counts them, the photo chip has its thumbnail, the PDF its symbol.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(writePicture(u"Scan.PNG"_s, {640, 480}, Qt::darkGreen)),
                      QUrl::fromLocalFile(QStringLiteral(TUVO_TEST_DATA_DIR "/capture/notes.pdf"))}));
    waitForAttachments();
    EXPECT_EQ(chipNames(), (QStringList{u"Scan.PNG"_s, u"notes.pdf"_s}));
    EXPECT_TRUE(shows(u"attachBadge"_s));
    EXPECT_EQ(text(u"attachBadgeText"_s), u"2"_s);
    EXPECT_TRUE(shows(u"attachmentThumbnail"_s)) << "the first chip is the photo's";
    EXPECT_EQ(find(u"captureField"_s)->property("placeholderText").toString(),
              u"What should Tuvo do with it? (optional)"_s);
    // The two other modes are checked by different signs: the task chip by its dimming, the ask
    // chip by being disabled.
    EXPECT_EQ(find(u"modeChip_task"_s)->property("opacity").toDouble(), 0.4);
    EXPECT_FALSE(findItem(u"modeChip_ask"_s)->isEnabled());
    EXPECT_EQ(island->modeHelp(CaptureMode::task), u"Attachments are saved as a note"_s);
    render(u"two-attachments"_s);

    // Submitting: the progress line while the first of two photos is read.
    island->handleImport({QUrl::fromLocalFile(writePicture(u"board.png"_s, {300, 200}, Qt::gray))});
    waitForAttachments();
    // Has to be set before submit(), because the reader looks at it as a read begins. The first
    // read then stops at the gate, and the submitting state stays on screen for as long as the
    // checks need.
    images.hold = true;
    island->setText(u"pull the to-dos out"_s);
    island->submit();
    ASSERT_TRUE(test::waitUntil([this] { return images.gate.isWaiting(); }, 10000));
    settle();
    EXPECT_TRUE(shows(u"progressLabel"_s));
    // Two of the three attachments are photos, Scan.PNG and board.png, so the line counts to 2.
    // The PDF is left out here but included in the confirmation below, which speaks of 3.
    EXPECT_EQ(text(u"progressLabel"_s), u"Reading photo 1 of 2…"_s);
    EXPECT_FALSE(findItem(u"captureField"_s)->isEnabled());
    EXPECT_FALSE(findItem(u"sendButton"_s)->isEnabled());
    render(u"submitting"_s);
    images.gate.release();
    ASSERT_TRUE(test::waitUntil([this] { return !island->confirmation().isEmpty(); }, 10000));
    settle();
    EXPECT_EQ(text(u"confirmationBannerText"_s), u"Saved. Tuvo is reading the 3 attachments now."_s);
    // The fixture counts the JournalEntriesRefreshed notifications: one save with three
    // attachments posts one, not one for each file.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(island->attachmentCount(), 0);
    EXPECT_EQ(island->thumbnailRevision() > 0, true);
    EXPECT_FALSE(island->hasThumbnail(QUuid())) << "stale thumbnails went with the attachments";

    // Both banners: the confirmation above the composer's error.
    composer().setErrorMessage(u"Sign in to save captures."_s);
    settle();
    // The confirmation is still up because the manual clock has not moved since the submit.
    EXPECT_TRUE(shows(u"confirmationBanner"_s));
    EXPECT_TRUE(shows(u"errorBanner"_s));
    EXPECT_EQ(text(u"errorBannerText"_s), u"Sign in to save captures."_s);
    render(u"banners"_s);
    // Choosing a mode clears the error and puts the caret in the field.
    const int focusBefore = focusRequests;
    // Note was already the mode last chosen, so this also covers picking the same mode again: the
    // error still goes and the field is still asked to take focus.
    island->selectMode(u"note"_s);
    settle();
    EXPECT_FALSE(shows(u"errorBanner"_s));
    EXPECT_EQ(focusRequests, focusBefore + 1);

    // A held link: its chip, the link placeholder and the attach menu turned off with its reason.
    ASSERT_TRUE(drop({QUrl(u"https://www.example.org/guides/2026/planning?ref=mail"_s)}));
    waitForAttachments();
    EXPECT_TRUE(shows(u"linkChip"_s));
    EXPECT_EQ(text(u"linkLabel"_s), u"example.org/guides/2026/planning"_s);
    EXPECT_EQ(find(u"captureField"_s)->property("placeholderText").toString(),
              u"What should Tuvo focus on? (optional)"_s);
    // A held link excludes files, the reverse of the case in the drop test, where a held photo
    // excludes a link. The help texts below give the reason for each control that is turned off.
    EXPECT_FALSE(findItem(u"attachMenuButton"_s)->isEnabled());
    EXPECT_EQ(island->attachHelp(), u"A link is saved on its own — send it or remove it to attach files"_s);
    EXPECT_EQ(island->sendHelp(), u"Save the link (Return)"_s);
    EXPECT_EQ(island->modeHelp(CaptureMode::ask), u"A saved link is a note"_s);
    render(u"held-link"_s);
}

// The "+" tooltip names the button until its menu opens; then the menu is not covered.
TEST_F(CaptureIslandViewTest, TheAttachTooltipHidesWhileItsMenuIsOpen)
{
    showCard();
    QQuickItem *button = findItem(u"attachMenuButton"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    // ToolTip.visible is an attached property, which QObject::property() cannot read by that name.
    // It is evaluated as an expression in the button's own QML context, where the ToolTip type is
    // known.
    const auto tooltipShown = [&] {
        QQmlExpression expression(qmlContext(button), button, u"ToolTip.visible"_s);
        return expression.evaluate().toBool();
    };
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    // The pointer has to rest on the button for the tooltip to appear, and it stays there for the
    // rest of the test.
    QTest::mouseMove(harness.window(), centre);
    ASSERT_TRUE(test::waitUntil(tooltipShown, 5000));
    // Emits the signal without a press or a pointer move. The button is still hovered, so the
    // tooltip can only have gone because the menu opened.
    QMetaObject::invokeMethod(button, "clicked");
    QObject *menu = find(u"attachMenu"_s);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return menu->property("visible").toBool(); }, 5000));
    EXPECT_FALSE(tooltipShown()) << "the tooltip would cover the menu's second item";
    render(u"attach-menu-open"_s);
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(test::waitUntil([&] { return !menu->property("visible").toBool(); }, 5000));
}

// Cancel of a meeting asks first, as the companion does; a quick note goes at once.
TEST_F(CaptureIslandViewTest, CancelOfAMeetingAsksBeforeDiscarding)
{
    showCard();
    // The flag is set before publish(), so that the card already finds a meeting when it reacts to
    // the recording phase.
    voice->meeting = true;
    voice->publish(CaptureIslandVoice::Phase::recording, 0.5f, 12);
    settle();
    QObject *alert = find(u"recordingCancelAlert"_s);
    ASSERT_NE(alert, nullptr);
    QMetaObject::invokeMethod(find(u"recordingCancel"_s), "clicked");
    settle();
    EXPECT_EQ(voice->cancels, 0) << "nothing is discarded before the answer";
    EXPECT_TRUE(alert->property("visible").toBool());
    // Keeping the recording has to close the question and leave the count at 0; the later total of
    // 1 then belongs to the confirmed cancel alone.
    QMetaObject::invokeMethod(find(u"recordingCancelKeep"_s), "clicked");
    settle();
    EXPECT_FALSE(alert->property("visible").toBool());
    EXPECT_EQ(voice->cancels, 0);

    QMetaObject::invokeMethod(find(u"recordingCancel"_s), "clicked");
    settle();
    QMetaObject::invokeMethod(find(u"recordingCancelConfirm"_s), "clicked");
    settle();
    EXPECT_EQ(voice->cancels, 1);
    EXPECT_FALSE(alert->property("visible").toBool());

    // No publish() follows this change, so the expected second cancel depends on the flag being
    // looked up at the click and not remembered from the last published phase.
    voice->meeting = false;
    QMetaObject::invokeMethod(find(u"recordingCancel"_s), "clicked");
    settle();
    EXPECT_EQ(voice->cancels, 2) << "a quick note is cancelled at once";
    EXPECT_FALSE(alert->property("visible").toBool());
}

// Follows one recording through its phases: running, running with a full disk, being saved,
// failed. The same scripted voice counts the stops and cancels all the way, so the later checks
// are on running totals.
TEST_F(CaptureIslandViewTest, TheRecordingBarReplacesTheComposerWhileACaptureRunsOrSaves)
{
    showCard();
    voice->publish(CaptureIslandVoice::Phase::recording, 1.0f, 65.9);
    settle();
    EXPECT_TRUE(shows(u"recordingBar"_s));
    EXPECT_FALSE(shows(u"composerArea"_s));
    EXPECT_EQ(text(u"recordingTitle"_s), u"Quick note"_s);
    // Whole seconds, cut and not rounded: 65.9 gives 1:05. Minutes do not roll over into hours, so
    // the 3600 published further down gives 60:00.
    EXPECT_EQ(text(u"recordingElapsed"_s), u"1:05"_s);
    EXPECT_EQ(text(u"recordingStop"_s), u"Stop"_s);
    EXPECT_TRUE(findItem(u"recordingCancel"_s)->isEnabled());
    // Level 1: the heights repeat 14.9, 26, 20, 26, 23.4, 26, 16.6, 26.
    const double expected[] = {14.9, 26, 20, 26, 23.4, 26, 16.6, 26};
    // The eight heights repeat three times over the 24 bars; bar 9, for example, is compared with
    // expected[1], 26.
    for (int index = 0; index < 24; ++index)
        EXPECT_NEAR(island->levelBarHeights().at(index).toDouble(), expected[index % 8], 1e-9) << index;
    EXPECT_NEAR(island->pulseScale(), 1.9, 1e-6);
    render(u"recording"_s);

    // A full disk's sentence takes the title's place and wraps inside the bar, clear of its buttons (a
    // meeting records on into memory).
    voice->meeting = true;
    // Set before publish(), like the meeting flag. The expected text comes from
    // RecordingDiskNotice itself, so a change of wording there does not break this check; the
    // layout checks that follow do depend on how long the sentence is.
    voice->diskFull = RecordingDiskNotice::sentence(RecordingDiskNotice::Refusal::meetingHeld);
    voice->publish(CaptureIslandVoice::Phase::recording, 1.0f, 65.9);
    settle();
    EXPECT_EQ(text(u"recordingTitle"_s), voice->diskFull);
    const QQuickItem *bar = findItem(u"recordingBar"_s);
    const QQuickItem *title = findItem(u"recordingTitle"_s);
    // The title, the buttons and the meter may have different parents, so each rectangle is mapped
    // into the bar before edges are compared.
    const QRectF titleInBar = title->mapRectToItem(bar, title->boundingRect());
    const QQuickItem *stop = findItem(u"recordingStop"_s);
    EXPECT_LE(titleInBar.right(), stop->mapRectToItem(bar, stop->boundingRect()).left()) << "the sentence stays clear of Stop";
    EXPECT_GE(titleInBar.top(), 0);
    EXPECT_LE(titleInBar.bottom(), bar->height()) << "the sentence fits the bar";
    const QQuickItem *card = findItem(u"captureCard"_s);
    EXPECT_LE(stop->mapRectToItem(card, stop->boundingRect()).right(), card->width()) << "Stop stays inside the card";
    const QQuickItem *lastBar = findItem(u"levelBar23"_s);
    // The meter is reached by going two parents up from the last of the 24 bars. Another item
    // nested between them in the QML would make this measure something else.
    const QRectF meterInBar = lastBar->parentItem()->parentItem()->mapRectToItem(bar, lastBar->parentItem()->parentItem()->boundingRect());
    EXPECT_LE(meterInBar.right(), titleInBar.left()) << "the meter stays clear of the sentence";
    render(u"recording-disk-full"_s);
    // Back to a quick note before the buttons are tried: with a meeting, Cancel would open its
    // question first and the cancel count below would stay at 0.
    voice->meeting = false;
    voice->diskFull.clear();
    voice->publish(CaptureIslandVoice::Phase::recording, 1.0f, 65.9);
    settle();

    QMetaObject::invokeMethod(find(u"recordingStop"_s), "clicked");
    QMetaObject::invokeMethod(find(u"recordingCancel"_s), "clicked");
    // Stop goes through the same toggle that starts a voice note, so it is counted there.
    EXPECT_EQ(voice->toggles, 1);
    EXPECT_EQ(voice->cancels, 1);

    voice->publish(CaptureIslandVoice::Phase::uploading, 0, 3600);
    settle();
    EXPECT_EQ(text(u"recordingTitle"_s), u"Saving quick note"_s);
    EXPECT_EQ(text(u"recordingStop"_s), u"Saving…"_s);
    EXPECT_EQ(text(u"recordingElapsed"_s), u"60:00"_s);
    EXPECT_FALSE(findItem(u"recordingStop"_s)->isEnabled());
    EXPECT_FALSE(findItem(u"recordingCancel"_s)->isEnabled());
    // Calls the state directly, past the disabled buttons: the refusal has to be in the state too,
    // since a caller other than the buttons could reach it.
    island->stopCapture();
    island->cancelCapture();
    EXPECT_EQ(voice->toggles, 1) << "a recording being saved cannot be stopped or discarded from the card";
    EXPECT_EQ(voice->cancels, 1);
    // Silence: at level 0 the eight positions of the pattern rest at the same height of 3,
    // whatever their share at full level.
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(CaptureIslandState::levelBarHeight(0, index), 3.0);

    // An error phase shows the composer again, without the coordinator's message.
    voice->publish(CaptureIslandVoice::Phase::error);
    settle();
    EXPECT_TRUE(shows(u"composerArea"_s));
    EXPECT_FALSE(shows(u"errorBanner"_s));

    closeWindow();
    // The voice belongs to the state, which outlives the window, so its log can still be read.
    // Exactly two entries also show that none of the phase changes above switched the handling
    // back and forth.
    EXPECT_EQ(voice->inlineHandling, (QList<bool>{true, false})) << "the floating panel is used again";
}

// A card whose window is minimised or hidden shows nothing: the floating panel shows recordings meanwhile,
// and the card takes them back when its window is in sight again.
TEST_F(CaptureIslandViewTest, AWindowOutOfSightHandsTheRecordingToThePanel)
{
    showCard();
    ASSERT_EQ(voice->inlineHandling, QList<bool>{true});
    host->showMinimized();
    // A change of window state arrives through the event loop in its own time, so it is waited
    // for. The exact size matters: a change that logged two entries could pass over the awaited
    // number and time out.
    ASSERT_TRUE(test::waitUntil([&] { return voice->inlineHandling.size() == 2; }, 5000));
    EXPECT_EQ(voice->inlineHandling.last(), false) << "a minimised window's card counts as showing the recording";
    host->showNormal();
    ASSERT_TRUE(test::waitUntil([&] { return voice->inlineHandling.size() == 3; }, 5000));
    EXPECT_EQ(voice->inlineHandling.last(), true);
    // Hidden but not destroyed, so the entry has to come from the loss of visibility and not from
    // the card being torn down.
    host->hide();
    ASSERT_TRUE(test::waitUntil([&] { return voice->inlineHandling.size() == 4; }, 5000));
    EXPECT_EQ(voice->inlineHandling.last(), false);
}

// The floating recording panel, which offers the companion, stays away while this bar shows the recording:
// the bar offers it itself while a meeting records.
TEST_F(CaptureIslandViewTest, AMeetingsRecordingBarOpensItsCompanionAgain)
{
    showCard();
    voice->publish(CaptureIslandVoice::Phase::recording, 0.3f, 12);
    settle();
    EXPECT_FALSE(shows(u"recordingCompanion"_s)) << "a voice note has no companion";

    voice->meeting = true;
    voice->publish(CaptureIslandVoice::Phase::recording, 0.3f, 12);
    settle();
    ASSERT_TRUE(shows(u"recordingCompanion"_s));
    // In a button's text a single & marks a mnemonic, so a visible one is written &&; the property
    // returns it in that form.
    EXPECT_EQ(text(u"recordingCompanion"_s), u"Meeting notes && attachments"_s);
    QQuickItem *companion = findItem(u"recordingCompanion"_s);
    const QRectF inBar = companion->mapRectToItem(findItem(u"recordingBar"_s), companion->boundingRect());
    EXPECT_GE(inBar.left(), 0);
    EXPECT_LE(inBar.right(), findItem(u"recordingBar"_s)->width()) << "the button fits the bar";
    render(u"meeting-recording"_s);
    QMetaObject::invokeMethod(companion, "clicked");
    EXPECT_EQ(voice->companionShows, 1);

    voice->publish(CaptureIslandVoice::Phase::uploading, 0, 12);
    settle();
    EXPECT_FALSE(shows(u"recordingCompanion"_s));
    // The button is hidden by now, so the state is asked directly; it has to refuse by itself, and
    // the count stays at 1.
    island->showCompanion();
    EXPECT_EQ(voice->companionShows, 1) << "nothing to open once the meeting is being saved";
}

TEST_F(CaptureIslandViewTest, TheMicrophoneWaitsForADictationAndNamesTheShortcut)
{
    showCard();
    shortcuts.setShortcut(GlobalShortcutName::startRecording, QKeySequence(u"Ctrl+Alt+R"_s));
    // Only the text up to the bracket is fixed, because the spelling of the keys inside it may
    // differ between platforms.
    EXPECT_TRUE(island->micHelp().startsWith(u"Record a voice note ("_s));
    EXPECT_NE(island->micHelp(), u"Record a voice note"_s);
    shortcuts.setShortcut(GlobalShortcutName::startRecording, std::nullopt);
    EXPECT_EQ(island->micHelp(), u"Record a voice note"_s) << "no chord on this desktop";

    // Success and error count as busy too: the microphone is free again only when the dictation is
    // back at idle.
    for (const auto phase : {DictationCoordinator::Phase::listening, DictationCoordinator::Phase::transcribing,
                             DictationCoordinator::Phase::inserting, DictationCoordinator::Phase::success,
                             DictationCoordinator::Phase::error}) {
        dictation.setPhase(phase);
        settle();
        EXPECT_FALSE(findItem(u"micButton"_s)->isEnabled());
        EXPECT_EQ(island->micHelp(), u"Finish the dictation first"_s);
        island->toggleVoiceNote();
    }
    // Checked after the loop, so one total covers the attempt made in each of the five phases.
    EXPECT_EQ(voice->toggles, 0);
    dictation.setPhase(DictationCoordinator::Phase::idle);
    settle();
    QMetaObject::invokeMethod(find(u"micButton"_s), "clicked");
    EXPECT_EQ(voice->toggles, 1);
}

// In virtual time the first line appears at 0 s and the second at 1 s. The first line's timer ends
// at 2.4 s and the second's at 3.4 s, and only the second may clear the banner.
TEST_F(CaptureIslandViewTest, ResultsConfirmForTwoPointFourSecondsAndANewerLineIsNotClearedEarly)
{
    showCard();
    island->setText(u"Groceries\nmilk, eggs"_s);
    island->submit();
    // Saving runs in real time while the manual clock stands still, so the line's 2.4 seconds
    // start at a known moment however long the save takes.
    ASSERT_TRUE(test::waitUntil([this] { return !island->confirmation().isEmpty(); }, 10000));
    EXPECT_EQ(island->confirmation(), u"Saved “Groceries”"_s);
    EXPECT_EQ(refreshes, 1);

    clock.advance(1s);
    island->selectMode(u"task"_s);
    island->setText(u"Call the bank"_s);
    island->submit();
    // Waits for a different line, not just for one that is not empty: the first confirmation is
    // still showing and would satisfy that at once.
    ASSERT_TRUE(test::waitUntil([this] { return island->confirmation() != u"Saved “Groceries”"_s; }, 10000));
    settle();
    EXPECT_EQ(text(u"confirmationBannerText"_s), u"Added “Call the bank” to Actions"_s);
    EXPECT_EQ(refreshes, 1) << "a task posts nothing";

    // The first line's timer ends now: it leaves the newer line alone.
    clock.advance(1400ms);
    EXPECT_EQ(island->confirmation(), u"Added “Call the bank” to Actions"_s);
    // 1400 ms and 999 ms make 2399 ms since the second line appeared, one short of its end; the
    // last millisecond below completes the 2.4 s.
    clock.advance(999ms);
    EXPECT_EQ(island->confirmation(), u"Added “Call the bank” to Actions"_s);
    clock.advance(1ms);
    EXPECT_TRUE(island->confirmation().isEmpty());
    settle();
    EXPECT_FALSE(shows(u"confirmationBanner"_s));

    // Return in an empty field does nothing; an ask hands the question on and confirms nothing.
    island->submit();
    EXPECT_TRUE(island->confirmation().isEmpty());
    island->selectMode(u"ask"_s);
    island->setText(u"what did I promise Dana?"_s);
    island->submit();
    ASSERT_TRUE(test::waitUntil([this] { return !asked.isEmpty(); }, 10000));
    // The fixture's callback collects the questions, so this shows that the text was handed on
    // once and unchanged.
    EXPECT_EQ(asked, QStringList{u"what did I promise Dana?"_s});
    EXPECT_TRUE(island->confirmation().isEmpty());
}

TEST_F(CaptureIslandViewTest, EachResultHasItsLine)
{
    island = makeState();
    struct Case
    {
        CaptureResult result;
        QString line;
        int refreshes;
    };
    const Case cases[] = {
        {CaptureResult::processingNote(QUuid::createUuid(), 1), u"Saved. Tuvo is reading the attachment now."_s, 1},
        {CaptureResult::processingNote(QUuid::createUuid(), 3), u"Saved. Tuvo is reading the 3 attachments now."_s, 1},
        {CaptureResult::savedLink(QUuid::createUuid(), QUrl(u"https://www.nytimes.com/2026/01/05/deep/inside/story.html"_s)),
         u"Saved. Tuvo is reading nytimes.com now."_s, 1},
        {CaptureResult::task(QUuid::createUuid(), u"Call the bank"_s), u"Added “Call the bank” to Actions"_s, 0},
    };
    for (const Case &c : cases) {
        // The counter runs on through the whole test, so each case is judged by its difference;
        // only the task is expected to add nothing.
        const int before = refreshes;
        island->reactTo(c.result);
        EXPECT_EQ(island->confirmation(), c.line);
        EXPECT_EQ(refreshes - before, c.refreshes) << c.line.toStdString();
    }
}

TEST_F(CaptureIslandViewTest, DropsAttachFilesHoldLinksAndRefuseNothing)
{
    showCard();
    // An empty list is refused and leaves the caret where it was.
    EXPECT_FALSE(drop({}));
    // The refused drop must not ask for focus either; the counts below rely on starting from 0.
    EXPECT_EQ(focusRequests, 0);
    EXPECT_EQ(island->attachmentCount(), 0);

    // A photo first, then a link: the link is refused with the files-held line.
    const QUrl photo = QUrl::fromLocalFile(writePicture(u"whiteboard.jpg"_s, {1200, 900}, Qt::white, "JPEG"));
    // The drop as a whole is accepted although its link is turned down; the refusal shows only in
    // the composer's message.
    EXPECT_TRUE(drop({photo, QUrl(u"https://example.org/read-me"_s)}));
    waitForAttachments();
    EXPECT_EQ(chipNames(), QStringList{u"whiteboard.jpg"_s});
    EXPECT_FALSE(island->hasLink());
    EXPECT_EQ(island->errorMessage(), CaptureComposerError::withoutPayload(CaptureComposerErrorKind::filesHeld).sentence());
    // One request for the whole drop, not one for each of its two entries.
    EXPECT_EQ(focusRequests, 1);

    // A corrupt photo gives its line and no chip; later files of the same drop still attach.
    island->removeAttachment(island->attachmentRows().first().toMap().value(u"id"_s).toString());
    EXPECT_EQ(island->thumbnailRevision() > 0, true);
    // The extension alone sends this file the way of a photo, in capitals too; that it is no image
    // comes out only when it is decoded.
    const QUrl corrupt = QUrl::fromLocalFile(writeFile(u"Broken.HEIC"_s, "not really a photo"));
    const QUrl second = QUrl::fromLocalFile(writePicture(u"second.png"_s, {50, 50}, Qt::blue));
    EXPECT_TRUE(drop({corrupt, second}));
    waitForAttachments();
    EXPECT_EQ(chipNames(), QStringList{u"second.png"_s});
    // Dropped once more on its own, and only now is its message checked; the mixed drop before it
    // checks only which chips there are.
    EXPECT_TRUE(drop({corrupt}));
    waitForAttachments();
    EXPECT_EQ(island->errorMessage(), u"Couldn't open Broken.HEIC as an image."_s);
    EXPECT_EQ(chipNames(), QStringList{u"second.png"_s});

    // A URL that is neither a file nor a web link attaches nothing but still takes the caret.
    const int before = focusRequests;
    EXPECT_TRUE(drop({QUrl(u"mailto:ada@example.org"_s)}));
    waitForAttachments();
    // The one attachment is still second.png from the earlier drop.
    EXPECT_EQ(island->attachmentCount(), 1);
    EXPECT_EQ(focusRequests, before + 1);
}

// The first file is by far the slowest to encode and the last the quickest. If files were attached
// as they became ready, small.png would come before big.jpg.
TEST_F(CaptureIslandViewTest, PhotosReachTheComposerInDropOrderAfterEncodingOffTheInterfaceThread)
{
    island = makeState();
    const QUrl big = QUrl::fromLocalFile(writePicture(u"big.jpg"_s, {4000, 3000}, Qt::red, "JPEG"));
    const QUrl small = QUrl::fromLocalFile(writePicture(u"small.png"_s, {20, 20}, Qt::green));
    const QUrl text = QUrl::fromLocalFile(writeFile(u"plan.txt"_s, "ship it\n"));
    // Two separate calls, one for the open panel and one for a drop, have to share one order: the
    // second waits behind everything in the first, the text file included.
    island->handleImport({big, text});
    island->handleDrop({small});
    // Has to be checked before the event loop turns again, while the result of the encoding cannot
    // yet have been taken in.
    EXPECT_TRUE(island->isAttaching()) << "the big photo is still being encoded";
    waitForAttachments();
    EXPECT_EQ(chipNames(), (QStringList{u"big.jpg"_s, u"plan.txt"_s, u"small.png"_s}));
    const CaptureAttachment &first = composer().attachments().first();
    const QImage sent = QImage::fromData(first.imageData, "JPEG");
    // The longer side is brought down from 4000 to 2048, and 3000 × 2048 / 4000 gives 1536. The
    // thumbnail keeps the same 4:3 shape: 72 wide and 54 high.
    EXPECT_EQ(sent.size(), QSize(2048, 1536));
    EXPECT_TRUE(island->hasThumbnail(first.id));
    EXPECT_EQ(island->thumbnail(first.id.toString(QUuid::WithoutBraces)).size(), QSize(72, 54));
    EXPECT_FALSE(island->hasThumbnail(composer().attachments().at(1).id)) << "a document has its symbol";
}

TEST_F(CaptureIslandViewTest, TheOpenPanelsOfferPhotosOrTheSixDocumentTypes)
{
    island = makeState();
    // The kind is chosen first because the name filters are answered for the current kind.
    island->setImporterKind(u"photo"_s);
    EXPECT_TRUE(island->importerNameFilters().first().contains(u"*.heic"_s));
    island->setImporterKind(u"file"_s);
    // Built from the six extensions the fixture gives to the state, in that order.
    EXPECT_EQ(island->importerNameFilters(), QStringList{u"Documents (*.pdf *.txt *.md *.csv *.rtf *.docx)"_s});
    island->handleImportFailure(u"The folder could not be read."_s);
    EXPECT_EQ(island->errorMessage(), u"The folder could not be read."_s);
    // Off in an ordinary launch; the demonstration test below expects the opposite with its
    // switch.
    EXPECT_FALSE(island->nonNativePanels());
    // No extension and an unknown one both count as not a photo, so such files are not sent to the
    // image encoder by their name.
    for (const auto &[extension, photo] : std::initializer_list<std::pair<const char *, bool>>{
             {"heic", true}, {"jpg", true}, {"png", true}, {"gif", true}, {"pdf", false}, {"docx", false}, {"", false},
             {"zzqx", false}})
        EXPECT_EQ(CaptureIslandState::isPhotoExtension(QString::fromLatin1(extension)), photo) << extension;
}

TEST_F(CaptureIslandViewTest, ThePasteOfALinkMovesItIntoTheChipAndReleasingPutsItBack)
{
    showCard();
    auto *field = findItem(u"captureField"_s);
    field->forceActiveFocus();
    // Input-method commits stand in for the keyboard and the clipboard. A commit inserts its whole
    // string at once, so the link arrives in one piece as a paste does, which is what tells it
    // from a link typed letter by letter.
    QInputMethodEvent typed;
    typed.setCommitString(u"what is the hook "_s);
    QCoreApplication::sendEvent(field, &typed);
    QInputMethodEvent pasted;
    pasted.setCommitString(CaptureIslandLaunch::sampleVideoLink);
    QCoreApplication::sendEvent(field, &pasted);
    settle();
    EXPECT_EQ(composer().link(), QUrl(CaptureIslandLaunch::sampleVideoLink));
    // The space before the link goes with it, leaving no trailing blank; releasing the link below
    // restores the text with the space back in place.
    EXPECT_EQ(text(u"captureField"_s), u"what is the hook"_s);
    EXPECT_TRUE(shows(u"linkChip"_s));

    QMetaObject::invokeMethod(find(u"releaseLinkButton"_s), "clicked");
    settle();
    EXPECT_FALSE(island->hasLink());
    EXPECT_EQ(text(u"captureField"_s), u"what is the hook "_s + CaptureIslandLaunch::sampleVideoLink);
    EXPECT_EQ(field->property("cursorPosition").toInt(), field->property("length").toInt()) << "the caret goes to the end";
}

TEST_F(CaptureIslandViewTest, TheDemonstrationSeedsThePictureThenTheNotesOnce)
{
    // The demonstration writes its files under the temporary folder; this test's own goes with it.
    const PrivateTempPath temporary;
    // The arguments are a whole command line, the program's name first and then the switch.
    showCard({u"tuvo-cortivane"_s, CaptureIslandLaunch::demoAttachmentsSwitch});
    waitForAttachments();
    EXPECT_EQ(chipNames(), (QStringList{u"whiteboard.png"_s, u"Q3 planning notes.txt"_s}))
        << island->errorMessage().toStdString();
    EXPECT_EQ(text(u"captureField"_s), u"pull all my to-dos out of this"_s);
    EXPECT_TRUE(island->nonNativePanels());
    const QImage picture = CaptureIslandLaunch::whiteboardPicture();
    EXPECT_EQ(picture.size(), QSize(600, 600));
    // The centre is blank, while a point near the left edge at the same height is not, so the
    // picture has something drawn on it and is not a plain white square.
    EXPECT_EQ(picture.pixelColor(300, 300), QColor(Qt::white));
    EXPECT_NE(picture.pixelColor(45, 300), QColor(Qt::white));
    render(u"demo"_s);

    // Shown again: nothing is added twice.
    island->disappear();
    // The same state appears a second time with its switch still set, so the seeding has to
    // remember that it was done; otherwise the count would go to 4.
    island->appear();
    waitForAttachments();
    EXPECT_EQ(island->attachmentCount(), 2);
}

// The photo is prepared on a worker, and may be ready before the card reads its queue on: its files' folder goes
// only once both are attached. A race on a loaded machine, so the demonstration is seeded over fresh cards.
TEST_F(CaptureIslandViewTest, TheDemonstrationsFilesStayUntilBothAreAttached)
{
    const PrivateTempPath temporary;
    // Each round makes a fresh state, because one state seeds its files only once; a single pass
    // could easily miss the order of events this guards against.
    for (int round = 0; round < 20; ++round) {
        island = makeState({u"tuvo-cortivane"_s, CaptureIslandLaunch::demoAttachmentsSwitch});
        QStringList atFirstFinish;
        int finishes = 0;
        // Connected before appear(), so that an early finish is not missed. The names are taken at
        // the first signal only: if it came after the picture alone, the list would hold one name
        // and the comparison below would fail.
        QObject::connect(island.get(), &CaptureIslandState::attachingFinished, island.get(), [&] {
            if (finishes++ == 0)
                atFirstFinish = chipNames();
        });
        // Called by hand, as there is no window here to report that the card is showing.
        island->appear();
        waitForAttachments();
        ASSERT_EQ(atFirstFinish, (QStringList{u"whiteboard.png"_s, u"Q3 planning notes.txt"_s}))
            << "round " << round << ": " << island->errorMessage().toStdString();
        // A single finish for both files: a second one would mean the queue had run empty between
        // them.
        EXPECT_EQ(finishes, 1);
        EXPECT_TRUE(temporary.entries().filter(DemoScratchFolders::captureCard).isEmpty()) << "the folder goes after them";
        // The state goes before the round's local variables do, and takes with it the connection
        // that refers to them.
        island.reset();
    }
}

} // namespace
