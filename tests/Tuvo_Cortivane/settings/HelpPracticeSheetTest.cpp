// The help page's practice sheet over the page's own try-outs: the dictation step attached while the sheet
// shows, the same try-outs on the next opening, and a practised note opened after the sheet closes.
#include "../recorder/VoiceCaptureCoordinatorFixture.h"
#include "../onboarding/ScriptedDictation.h"
#include "../onboarding/StepViewsFixture.h"
#include "gateway/BackendServiceFixture.h"

#include "links/SafeLinkOpener.h"
#include "shell/MainWindowRequests.h"
#include "notes/JournalEntry.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/trials/QuickNoteTrial.h"
#include "settings/help/HelpSettingsPageState.h"
#include "shell/EntryOpenRequest.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Joins two voice set-ups: the base fixture's coordinator serves the quick note try-out, while
// ScriptedDictation brings a coordinator of its own for the dictation try-out. The page makes its
// try-outs through the two factory lambdas, and the counters record how often each factory ran,
// which is how a test sees that a try-out is kept between openings.
class HelpPracticeSheetTest : public VoiceCaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        // The base goes first: ScriptedDictation takes its clock, and the quick note factory
        // dereferences its coordinator.
        VoiceCaptureCoordinatorTest::SetUp();
        dictation = std::make_unique<ScriptedDictation>(clock);
        page = std::make_unique<HelpSettingsPageState>(HelpSettingsPageState::Services{
            rig.service, views.preferences, views.shortcuts, links, [](QString) {}, nullptr, &views.notifications,
            [this] {
                ++dictationTrialsMade;
                return std::make_unique<DictationTrial>(dictation->coordinator, clock);
            },
            [this] {
                ++quickNoteTrialsMade;
                return std::make_unique<QuickNoteTrial>(
                    QuickNoteTrial::Services{.voice = *coordinator,
                                             .fetchEntry = [](QUuid) -> QCoro::Task<std::optional<JournalEntry>> {
                                                 // The lookup finds no entry and the next callback
                                                 // names no user, so neither needs an answer from a
                                                 // backend.
                                                 co_return std::nullopt;
                                             },
                                             .currentUserId = [] { return std::optional<QUuid>(); },
                                             .preferences = views.preferences,
                                             .clock = clock},
                    u"ready"_s);
            },
            [] { return true; }});
    }
    // Clicks the centre of a named item in window coordinates. Nothing is scrolled here, so the
    // caller must bring the item into view first. A missing item ends this helper alone, because
    // ASSERT_NE returns from the function it stands in; the calling test records the failure and
    // goes on.
    void click(const QString &name)
    {
        QQuickItem *button = views.item(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(views.harness.window(), Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        views.settle();
    }

    BackendServiceRig rig{u"anon-key-help"_s};
    SafeLinkOpener links{[](const QUrl &) { return true; }, [](const QString &) { return true; }};
    // Declared before page, so it is destroyed after the page whose factory uses it.
    std::unique_ptr<ScriptedDictation> dictation;
    int dictationTrialsMade = 0;
    int quickNoteTrialsMade = 0;
    std::unique_ptr<HelpSettingsPageState> page;
    // Last, so its window goes before the page it shows.
    StepViews views;
};

TEST_F(HelpPracticeSheetTest, BothSheetsRunOverThePagesOwnTryOuts)
{
    ASSERT_NE(views.load("HelpSettingsPage { anchors.fill: parent; pageState: testPage }", 720, 900,
                         {{u"testPage"_s, QVariant::fromValue(page.get())}}),
              nullptr);
    ASSERT_NE(page->dictationTrial(), nullptr);
    // Kept to compare with the try-out of the second opening. It exists before a sheet is shown,
    // but is not active yet.
    DictationTrial *dictationTrial = page->dictationTrial();
    EXPECT_FALSE(dictationTrial->isActive());

    click(u"practiceDictation"_s);
    ASSERT_TRUE(waitUntil([&] { return views.shows(u"dictationTrialStep"_s); }));
    EXPECT_TRUE(views.shows(u"practiceSheet"_s) || views.item(u"practiceDone"_s)->isVisible());
    EXPECT_TRUE(dictationTrial->isActive());
    QQuickItem *content = views.item(u"practiceSheetContent"_s);
    ASSERT_NE(content, nullptr);
    // The content has its own size and does not stretch to the 720 by 900 page behind it.
    EXPECT_EQ(content->size(), QSizeF(620, 440));
    views.grabBoth(u"help-practice-dictation"_s);

    // Return is Done: the sheet closes and the try-out lets go of the coordinator.
    QTest::keyClick(views.harness.window(), Qt::Key_Return);
    views.settle();
    // The page's state and the step on screen are waited for together, since the step may still be
    // showing when practice() is already empty.
    ASSERT_TRUE(waitUntil([&] { return page->practice().isEmpty() && !views.shows(u"dictationTrialStep"_s); }));
    EXPECT_FALSE(dictationTrial->isActive());

    click(u"practiceDictation"_s);
    ASSERT_TRUE(waitUntil([&] { return views.shows(u"dictationTrialStep"_s); }));
    // The same pointer as before the first opening: closing the sheet ended the try-out's
    // activity, not its life.
    EXPECT_EQ(page->dictationTrial(), dictationTrial);
    click(u"practiceDone"_s);
    ASSERT_TRUE(waitUntil([&] { return page->practice().isEmpty(); }));

    std::optional<EntryOpenRequest> opened;
    // The marker is not empty, so the later comparison with an empty string can pass only if the
    // observer ran and found the sheet already closed at that moment.
    QString practiceWhenOpened = u"<not opened>"_s;
    QObject observer;
    views.notifications.addObserver(MainWindowRequests::openEntry, &observer, [&](const Notification &notification) {
        opened = MainWindowRequests::payload(notification).value<EntryOpenRequest>();
        practiceWhenOpened = page->practice();
    });
    click(u"practiceQuickNote"_s);
    ASSERT_TRUE(waitUntil([&] { return views.shows(u"quickNoteStep"_s); }));
    views.grabBoth(u"help-practice-quick-note"_s);
    // Taller than the sheet: its end is scrolled to before the click.
    QQuickItem *scroll = views.item(u"practiceScroll"_s);
    // The furthest scroll position is the content's height less the visible height: content 700
    // high in a view of 440 would end at 260.
    scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
    views.settle();
    views.grabBoth(u"help-practice-quick-note-end"_s);
    EXPECT_EQ(views.text(u"quickNoteButton"_s), u"Open in Notes"_s);
    click(u"quickNoteButton"_s);
    ASSERT_TRUE(opened);
    EXPECT_EQ(practiceWhenOpened, QString());
    EXPECT_EQ(opened->entryId, page->quickNoteTrial()->phase().entryId());
    // The request goes out as soon as practice() is empty, while the step may leave the screen
    // later, so its going is waited for.
    EXPECT_TRUE(waitUntil([&] { return !views.shows(u"quickNoteStep"_s); }));
    // The dictation sheet was opened twice and its try-out read several times, yet its factory ran
    // once.
    EXPECT_EQ(dictationTrialsMade, 1);
    EXPECT_EQ(quickNoteTrialsMade, 1);
}

TEST_F(HelpPracticeSheetTest, SwitchingAwayWithTheDictationSheetOpenLetsGoOfTheCoordinator)
{
    ASSERT_NE(views.load("HelpSettingsPage { anchors.fill: parent; pageState: testPage }", 720, 900,
                         {{u"testPage"_s, QVariant::fromValue(page.get())}}),
              nullptr);
    click(u"practiceDictation"_s);
    ASSERT_TRUE(waitUntil([&] { return views.shows(u"dictationTrialStep"_s); }));
    // Shows that the open sheet did attach a sink; without this the last check could pass on a
    // coordinator that never had one.
    EXPECT_TRUE(bool(dictation->coordinator.trialSink));
    // The settings window makes a new page for the next category: this one, its sheet and try-outs go.
    delete views.harness.window();
    // The page goes after the window, whose QML holds it as a plain pointer in testPage. Done is
    // not pressed in this test, so taking down the window and the page must be enough to clear the
    // sink.
    page.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(bool(dictation->coordinator.trialSink));
}

} // namespace
} // namespace quorvel::test
