// The note page's tab strip over a scripted page model: labels and counts, Ctrl+digit selection, the copy
// confirmation in virtual time and the springs under reduce motion (offscreen renders under test-output/).
#include "MacMeetingModel.h"
#include "MacNoteTabStripState.h"
#include "NoteTabsFixture.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The answer is a by-value parameter, so it lives in the coroutine's own frame until the task
// ends, even if the caller's copy is gone by then.
QCoro::Task<std::optional<MeetingMetadata>> stripMetadata(std::optional<MeetingMetadata> metadata, QUuid)
{
    co_return metadata;
}

QCoro::Task<QList<ActionItemProposal>> stripProposals(QList<ActionItemProposal> proposals, QUuid)
{
    co_return proposals;
}

// Each proposal gets a fresh id, so two of them in one list cannot be taken for the same one.
ActionItemProposal proposalWith(const QString &title, ActionItemProposalStatus status)
{
    ActionItemProposal proposal;
    proposal.id = QUuid::createUuid();
    proposal.title = title;
    proposal.status = status;
    return proposal;
}

using MacNoteTabStrip = NoteTabsTest;

TEST_F(MacNoteTabStrip, labelsCountOpenTasksOrPendingProposals)
{
    JournalEntry voice = fixtureNote(EntrySourceType::voice);
    voice.linkedInPost = u"Posted"_s;
    auto page = open(voice);
    // Of these four, task 2 is done and task 4 belongs to another note. Tasks 1 and 3 remain,
    // which gives the count of 2 below.
    loadTasks({noteTask(1, voice.id), noteTask(2, voice.id, true), noteTask(3, voice.id), noteTask(4, QUuid::createUuid())});
    MacNoteTabStripState strip;
    strip.setTaskStore(&taskStore);
    strip.setPageObject(page.get());

    const QVariantList tabs = strip.tabsList();
    // The LinkedIn post adds the fourth tab to the three the note has anyway. The loop reads up to
    // index 3, so a shorter list must stop the test here.
    ASSERT_EQ(tabs.size(), 4);
    const QStringList expectedTitles{u"Summary"_s, u"Tasks"_s, u"Transcript"_s, u"LinkedIn"_s};
    for (int index = 0; index < 4; ++index) {
        const QVariantMap tab = tabs.at(index).toMap();
        EXPECT_EQ(tab.value(u"title"_s).toString(), expectedTitles.at(index));
        // toInt() turns a missing count into 0, so a tab without a number passes as 0 here. The
        // difference between no count and zero is checked at the end through count().
        EXPECT_EQ(tab.value(u"count"_s).toInt(), index == 1 ? 2 : 0) << "only the tasks tab counts, open tasks only";
        EXPECT_EQ(tab.value(u"selected"_s).toBool(), index == 0);
    }

    // A meeting counts its pending proposals; none pending shows no number.
    JournalEntry meetingNote = fixtureNote(EntrySourceType::meeting);
    // A different id keeps the meeting apart from the voice note, whose tasks are still in the
    // store.
    meetingNote.id = QUuid::createUuid();
    auto meetingPage = open(meetingNote);
    MacMeetingModel::Collaborators answers;
    answers.fetchMetadata = [](QUuid id) { return stripMetadata(MeetingMetadata{}, id); };
    answers.fetchProposals = [](QUuid id) {
        return stripProposals({proposalWith(u"Send the deck"_s, ActionItemProposalStatus::pending),
                                proposalWith(u"Book a room"_s, ActionItemProposalStatus::approved),
                                proposalWith(u"Call Ann"_s, ActionItemProposalStatus::pending)},
                               id);
    };
    MacMeetingModel meeting(answers);
    runTask(meeting.load(meetingNote.id));
    // The same strip moves to the second page, so its labels and counts must follow the new note.
    strip.setPageObject(meetingPage.get());
    strip.setMeeting(&meeting);
    // Two of the three proposals are pending and the approved one does not count, so the result is
    // 2.
    EXPECT_EQ(strip.count(MacNoteTab::tasks()), 2);
    EXPECT_EQ(strip.title(MacNoteTab::tasks()), u"Actions"_s);
    EXPECT_EQ(strip.count(MacNoteTab::summary()), std::nullopt);
}

TEST_F(MacNoteTabStrip, onlyTheFirstNineTabsHaveShortcuts)
{
    // The index counts from zero and the digit from one: index 0 gives Ctrl+1 and index 8 gives
    // Ctrl+9. Index 9 would need two digits and gets an empty string, as does a negative index.
    const struct
    {
        int index;
        const char *shortcut;
    } cases[] = {{0, "Ctrl+1"}, {4, "Ctrl+5"}, {8, "Ctrl+9"}, {9, ""}, {12, ""}, {-1, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(MacNoteTabStripState::shortcut(c.index), QString::fromLatin1(c.shortcut)) << c.index;
}

TEST_F(MacNoteTabStrip, aSecondCopyDoesNotLengthenTheCheckmark)
{
    auto page = open(fixtureNote());
    MacNoteTabStripState strip;
    strip.setTaskStore(&taskStore);
    // The clock is replaced before the first copy, so the checkmark's time runs by advance() and
    // not by real time.
    strip.setClock(&clock);
    strip.setPageObject(page.get());
    ASSERT_TRUE(strip.hasCopy());
    EXPECT_EQ(strip.copyTip(), u"Copy Summary (Ctrl+Shift+C)"_s);

    strip.copy();
    EXPECT_TRUE(strip.didCopy());
    ASSERT_TRUE(page->sheets().pageToast().has_value());
    EXPECT_EQ(page->sheets().pageToast()->text, u"Summary copied"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"A plan."_s);
    // Counted from the first copy, the second comes at 1000 ms, the mark is still there at 1599 ms
    // and it is gone at 1600 ms. Had the second copy started the time again, it would have lasted
    // until 2600 ms.
    advance(std::chrono::milliseconds(1000));
    strip.copy();
    advance(std::chrono::milliseconds(599));
    EXPECT_TRUE(strip.didCopy());
    advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(strip.didCopy()) << "1.6 s after the first copy";
    // This reaches 2600 ms, where a time started by the second copy would run out, and the mark
    // must not have come back by then.
    advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(strip.didCopy());

    // A tab with nothing to copy has no copy button.
    page->setSelectedTab(MacNoteTab::tasks());
    EXPECT_FALSE(strip.hasCopy());
}

TEST_F(MacNoteTabStrip, springsStopUnderReduceMotion)
{
    MacNoteTabStripState strip;
    EXPECT_EQ(strip.springDuration(), 250);
    strip.setReduceMotion(true);
    EXPECT_EQ(strip.springDuration(), 0);
}

// The plus is passed as a Component, which is just a template. The strip creates the menu itself
// and so decides where it stands.
const QByteArray stripBody = R"(
    MacNoteTabStrip {
        objectName: "strip"
        x: 20; y: 20
        width: 520
        page: notePage
        plus: Component { MacNotePlusMenu { page: notePage } }
    }
)";

// A hidden strip (a note page kept behind another view) leaves Ctrl+1 … Ctrl+9 to the shown one; the same
// keys on both would make every press ambiguous and none would act.
TEST_F(MacNoteTabStrip, aHiddenStripsKeysAreOff)
{
    JournalEntry voice = fixtureNote(EntrySourceType::voice);
    auto page = open(voice);
    ASSERT_NE(show(page, R"(
    MacNoteTabStrip { objectName: "hiddenStrip"; visible: false; width: 520; page: notePage }
    MacNoteTabStrip { objectName: "strip"; x: 20; y: 20; width: 520; page: notePage }
)"), nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A page starts on its summary, so the third tab is chosen first. That way both presses have
    // to change the selection, and a dead key cannot pass unnoticed.
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(page->selectedTab(), MacNoteTab::source());
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(page->selectedTab(), MacNoteTab::summary());
}

TEST_F(MacNoteTabStrip, ctrlDigitsSelectTabsAndTheViewShowsCountsAndThePlus)
{
    JournalEntry voice = fixtureNote(EntrySourceType::voice);
    voice.emailDraft = u"Dear team"_s;
    auto page = open(voice);
    loadTasks({noteTask(1, voice.id), noteTask(2, voice.id), noteTask(3, voice.id, true)});
    ASSERT_NE(show(page, stripBody), nullptr);
    auto *strip = qobject_cast<MacNoteTabStripState *>(stateOf(u"strip"_s, "stripState"));
    ASSERT_NE(strip, nullptr);
    // The store is set after the strip is already on screen, so the count must reach the visible
    // label through a change and not just at creation. Two of the three tasks are open.
    strip->setTaskStore(&taskStore);
    EXPECT_EQ(text(u"noteTabTitle1"_s), u"Tasks"_s);
    EXPECT_EQ(text(u"noteTabCount1"_s), u"2"_s);
    EXPECT_TRUE(shown(u"noteTabCount1"_s));
    EXPECT_FALSE(shown(u"noteTabCount0"_s));
    EXPECT_TRUE(shown(u"noteTabPlus"_s)) << "the owner's settled note offers the plus";
    EXPECT_TRUE(shown(u"noteTabCopy"_s));

    // Shortcuts act in the active window, so the key presses below would do nothing without this.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(page->selectedTab(), MacNoteTab::source());
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(page->selectedTab(), MacNoteTab::summary());
    // There is no LinkedIn post here, so the email draft takes the fourth place, right after the
    // transcript.
    QTest::keyClick(window, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(page->selectedTab(), MacNoteTab::artifact(ArtifactKind::email));
    QTest::keyClick(window, Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(page->selectedTab(), MacNoteTab::artifact(ArtifactKind::email)) << "no ninth tab";
    // Pictures show where the strip comes to rest, with no slide left to wait for.
    strip->setReduceMotion(true);
    page->setSelectedTab(MacNoteTab::tasks());
    render(u"note-tab-strip"_s);

    // With the virtual clock in place the checkmark cannot run out by itself, however long drawing
    // the picture takes.
    strip->setClock(&clock);
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(strip->didCopy());
    EXPECT_EQ(findVisualItem(window, u"noteTabCopySymbol"_s)->property("name").toString(), u"checkmark"_s);
    render(u"note-tab-strip-copied"_s);
}

// A narrow page with more tabs than fit: the tabs scroll in their own view; the plus after them and the copy
// button at the end keep their whole places inside the strip.
TEST_F(MacNoteTabStrip, thePlusAndTheCopyButtonStayWholeWhenTheTabsDoNotFit)
{
    JournalEntry voice = fixtureNote(EntrySourceType::voice);
    voice.emailDraft = u"Dear team"_s;
    auto page = open(voice);
    ASSERT_NE(show(page, R"(
    MacNoteTabStrip {
        objectName: "strip"
        x: 20; y: 20
        width: 260
        page: notePage
        plus: Component { MacNotePlusMenu { page: notePage } }
    }
)", 300), nullptr);
    auto *strip = qobject_cast<MacNoteTabStripState *>(stateOf(u"strip"_s, "stripState"));
    ASSERT_NE(strip, nullptr);
    // Without the springs the items stand at their final places at once, so the boxes measured
    // below are not caught halfway through a slide.
    strip->setReduceMotion(true);
    render(u"note-tab-strip-narrow"_s);
    QQuickItem *stripItem = findVisualItem(window, u"strip"_s);
    QQuickItem *copy = findVisualItem(window, u"noteTabCopy"_s);
    QQuickItem *tabs = findVisualItem(window, u"noteTabsView"_s);
    // All three are used through their pointers from here on, so a missing one has to end the
    // test.
    ASSERT_TRUE(stripItem && copy && tabs);
    ASSERT_TRUE(copy->isVisible());
    // The items may have different parents, so each box is mapped into the strip's coordinates
    // before any edges are compared.
    const QRectF copyBox = copy->mapRectToItem(stripItem, QRectF(0, 0, copy->width(), copy->height()));
    EXPECT_EQ(copyBox.width(), 30);
    // The half pixel leaves room for rounding in the layout.
    EXPECT_LE(copyBox.right(), stripItem->width() + 0.5) << "the copy button is whole inside the strip";
    const QRectF tabsBox = tabs->mapRectToItem(stripItem, QRectF(0, 0, tabs->width(), tabs->height()));
    EXPECT_LE(tabsBox.right(), copyBox.left()) << "the tabs end before it";
    QQuickItem *plus = findVisualItem(window, u"noteTabPlus"_s);
    ASSERT_TRUE(plus && plus->isVisible());
    const QRectF plusBox = plus->mapRectToItem(stripItem, QRectF(0, 0, plus->width(), plus->height()));
    EXPECT_GT(plusBox.width(), 0);
    EXPECT_GE(plusBox.left(), tabsBox.right()) << "the plus follows the tabs' view, never scrolled away";
    EXPECT_LE(plusBox.right(), copyBox.left());
    // Makes sure that the tabs really are wider than their view. If they all fitted, the edges
    // checked above would say nothing about a narrow page.
    EXPECT_GT(tabs->property("contentWidth").toDouble(), tabs->width()) << "the tabs that do not fit scroll";
    // Without clipping, the tabs beyond the edge would be painted over the plus and the copy
    // button.
    EXPECT_TRUE(tabs->clip());
}

} // namespace
} // namespace quorvel::test
