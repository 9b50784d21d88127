/*
 * Shows the search palette in a real window and checks what it draws and how it answers keys,
 * clicks and loss of focus. The fixture's search function returns whatever `answer` holds, so a
 * test sets `answer`, sets a query and moves the manual clock past the debounce time to get hits.
 * The host window records what the palette asks for in `shown`, `opened` and its click counters.
 * Searches and delays run on virtual time, but drawing, fading and window activation take real
 * time and are waited for.
 */
#include "../components/ListKeysCheck.h"
#include "SearchPaletteDemo.h"
#include "SearchPaletteViewState.h"

#include "ManualClock.h"
#include "QmlHarness.h"
#include "SceneAtRest.h"
#include "ScriptCopies.h"

#include "notes/JournalEntry.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWindow>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The number becomes the first eight hex digits of the id, so different numbers give different
// hits: 1 gives 00000001-…, 25 gives 00000019-….
JournalEntry paletteRenderHit(int n, EntrySourceType source, const QString &title, const QString &body)
{
    JournalEntry entry;
    entry.id = QUuid::fromString(QStringLiteral("%1-0000-4000-8000-00000000aaaa").arg(n, 8, 16, QLatin1Char('0')));
    entry.title = title;
    entry.rawContent = body;
    entry.sourceType = source;
    entry.timestamp = QDateTime(QDate(2026, 3, 3 + n), QTime(9, 0), Qt::UTC);
    return entry;
}

// Depth-first search by object name. It finds hidden items too, and a null root comes straight
// back as null, so callers can pass on a missing item unchecked.
QQuickItem *paletteRenderItem(QQuickItem *root, const QString &name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = paletteRenderItem(child, name))
            return found;
    }
    return nullptr;
}

// An item can be visible and still take up no room, so its width counts as well.
bool paletteRenderShown(QQuickItem *root, const QString &name)
{
    QQuickItem *item = paletteRenderItem(root, name);
    return item && item->isVisible() && item->width() > 0;
}

// The palette's state with its hits read through a counter, each hit carrying a `CopyCounted` value: made once
// per set of hits, so only reads and conversions count.
class CountedPalette : public SearchPaletteViewState
{
    Q_OBJECT
    Q_PROPERTY(QVariantList results READ countedResults NOTIFY resultsChanged)
public:
    using SearchPaletteViewState::SearchPaletteViewState;
    // Stands in for the base class's `results` in QML, because the property is declared again
    // here. The tagged rows are rebuilt only when the list of ids changes; a second read with the
    // same ids returns the stored list and raises only `reads`. Ids are all that is compared, so a
    // test that wants new rows must give its hits new ids.
    QVariantList countedResults() const
    {
        ++reads;
        QList<QUuid> ids;
        for (const JournalEntry &hit : hits())
            ids.append(hit.id);
        if (ids != m_taggedIds) {
            m_tagged.clear();
            for (const QVariant &row : results()) {
                QVariantMap tagged = row.toMap();
                tagged.insert(u"tag"_s, QVariant::fromValue(CopyCounted()));
                m_tagged.append(tagged);
            }
            m_taggedIds = ids;
        }
        return m_tagged;
    }
    // Mutable because the property's read function is const and still has to count.
    mutable int reads = 0;

private:
    mutable QList<QUuid> m_taggedIds;
    mutable QVariantList m_tagged;
};

// The palette in a window over a search that answers when virtual time reaches `answerAfter`, with a
// button beside the card that counts its clicks.
class SearchPaletteRenderTest : public ::testing::Test
{
protected:
    // Builds the host window around the fixture's palette and a demonstration made from the given
    // arguments. With no arguments the demonstration has no switch to act on. Returns null when
    // the file, the load or the exposure fails.
    QQuickWindow *show(bool presented, const QStringList &demoArguments = {})
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        // The host's QML uses these three names as it is created, so they must be set before the
        // load.
        harness.engine().rootContext()->setContextProperty(u"hostPalette"_s, &palette);
        demo = std::make_unique<SearchPaletteDemo>(demoArguments, clock, demoStarted);
        harness.engine().rootContext()->setContextProperty(u"hostDemo"_s, demo.get());
        harness.engine().rootContext()->setContextProperty(u"hostPresented"_s, presented);
        QFile file(folder.filePath(u"Host.qml"_s));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write("import TuvoCortivane\nimport TuvoCortivane.Appearance\nimport TuvoCortivane.Search\n"
                   "import QtQuick\nimport QtQuick.Controls\n"
                   "ApplicationWindow { visible: true; width: 760; height: 560; color: Palette.surface\n"
                   "  property bool shown: hostPresented\n"
                   "  property int presses: 0\n"
                   "  property var opened: []\n"
                   "  property int pressesUnder: 0\n"
                   "  Button { objectName: 'beside'; x: 12; y: 500; text: 'Beside'; onClicked: presses++ }\n"
                   "  Button { objectName: 'under'; x: 300; y: 430; width: 160; text: 'Under'; onClicked: pressesUnder++ }\n"
                   "  SearchPalettePresentation { objectName: 'presentation'\n"
                   "    anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top\n"
                   "    search: hostPalette; demo: hostDemo; presented: shown\n"
                   "    onDismiss: { shown = false; opened = opened.concat(['dismiss']) }\n"
                   "    onOpen: (entryId) => { opened = opened.concat([entryId]) }\n"
                   "    onPresentRequested: shown = true }\n"
                   "}\n");
        file.close();
        QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // The host's own flag, which `onDismiss` clears at once. The card may still be fading out when
    // this is already false.
    bool shown() const { return harness.window()->property("shown").toBool(); }
    QQuickItem *root() const { return harness.window()->contentItem(); }
    // Shown and faded in completely.
    // The palette shown with 25 hits for "budget".
    bool showTwentyFiveHits()
    {
        if (!show(true) || !test::waitUntil([&] { return cardSettled(); }, 30000))
            return false;
        // The hits must be in `answer` before the clock moves, since the search copies them when
        // it starts. It does not filter by the query, so all 25 come back.
        for (int n = 1; n <= 25; ++n)
            answer.append(paletteRenderHit(n, EntrySourceType::text, u"Budget note %1"_s.arg(n), u"Budget ideas."_s));
        palette.setQuery(u"budget"_s);
        clock.advance(SearchPaletteViewState::debounce);
        // Shown, and its rows made: a busy machine lays the list out a frame or more after it shows.
        return test::waitUntil([&] { return paletteRenderShown(root(), u"searchPaletteResults"_s); }, 30000)
            && test::waitUntilAtRest(harness.window(), 30000);
    }
    // The card is visible from the start of its fade, so only full opacity tells that the fade is
    // over.
    bool cardSettled() const
    {
        QQuickItem *card = paletteRenderItem(root(), u"searchPalette"_s);
        return card && card->isVisible() && card->opacity() >= 1.0;
    }

    // The search function uses the clock and the three members after it, so they stand before
    // `palette`. `harness` is last and thus destroyed first, while the palette and the
    // demonstration that its QML refers to still exist.
    ManualClock clock;
    QStringList asked;
    QList<JournalEntry> answer;
    Clock::Duration answerAfter{0};
    CountedPalette palette{
        [this](QString query, int limit) -> QCoro::Task<QList<JournalEntry>> {
            // One entry per search, as query and limit: "budget#30".
            asked.append(query + u'#' + QString::number(limit));
            // Copied before the wait, so a test that changes `answer` meanwhile does not change a
            // search already under way.
            const QList<JournalEntry> hits = answer;
            // Without a delay the search finishes without suspending, so its hits do not need a
            // further clock step.
            if (answerAfter.count() > 0)
                co_await clock.sleep(answerAfter);
            co_return hits;
        },
        clock};
    bool demoStarted = false;
    std::unique_ptr<SearchPaletteDemo> demo;
    QTemporaryDir folder;
    QmlHarness harness;
};

TEST_F(SearchPaletteRenderTest, DrawsTheHintSearchingNoMatchAndHits)
{
    ASSERT_NE(show(true), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return cardSettled(); }, 30000));
    EXPECT_TRUE(paletteRenderShown(root(), u"searchPaletteMessage"_s));
    EXPECT_TRUE(palette.emptyStateMessage().startsWith(u"Find entries by keyword or by meaning"_s));
    EXPECT_FALSE(harness.saveGrab(u"search-palette-hint"_s).isEmpty());

    // A search that takes a second: the spinner and "Searching…" show meanwhile.
    answerAfter = std::chrono::seconds(1);
    palette.setQuery(u"quarterly budget"_s);
    clock.advance(SearchPaletteViewState::debounce);
    ASSERT_TRUE(palette.isSearching());
    EXPECT_EQ(palette.emptyStateMessage(), u"Searching…"_s);
    // Virtual time stands still during this wait, so the search cannot end before the spinner is
    // drawn.
    ASSERT_TRUE(test::waitUntil([&] { return harness.showsInk(paletteRenderItem(root(), u"searchPaletteSpinner"_s)); }, 30000));
    EXPECT_FALSE(harness.saveGrab(u"search-palette-searching"_s).isEmpty());
    // `answer` is still empty here, so the end of the search brings the "no match" message.
    clock.advance(answerAfter);
    EXPECT_EQ(palette.emptyStateMessage(), u"No entries match “quarterly budget”"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !paletteRenderShown(root(), u"searchPaletteSpinner"_s); }, 30000));
    EXPECT_FALSE(paletteRenderShown(root(), u"searchPaletteResults"_s));
    EXPECT_FALSE(harness.saveGrab(u"search-palette-no-match"_s).isEmpty());

    answerAfter = Clock::Duration{0};
    answer = {paletteRenderHit(1, EntrySourceType::voice, u"Budget review with Maya"_s,
                                u"We agreed to move the **pricing page** first and to send the deck by Thursday."_s),
              paletteRenderHit(2, EntrySourceType::meeting, u"Planning call"_s,
                               u"Quarterly numbers, hiring plan and the budget for the spring campaign."_s),
              paletteRenderHit(3, EntrySourceType::text, u"Notes on the offsite"_s, u"Budget ideas."_s)};
    palette.setQuery(u"budget"_s);
    clock.advance(SearchPaletteViewState::debounce);
    ASSERT_TRUE(test::waitUntil([&] { return paletteRenderShown(root(), u"searchPaletteResults"_s); }, 30000));
    EXPECT_FALSE(paletteRenderShown(root(), u"searchPaletteMessage"_s));
    EXPECT_FALSE(harness.saveGrab(u"search-palette-results"_s).isEmpty());
    // Exactly one search for each query that was set, both with the limit 30.
    EXPECT_EQ(asked, (QStringList{u"quarterly budget#30"_s, u"budget#30"_s}));

    // Return in the field opens the first hit, closing the palette first.
    QQuickItem *field = paletteRenderItem(root(), u"searchPaletteField"_s);
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    QTest::keyClick(harness.window(), Qt::Key_Return);
    // The order of the list is the order of the signals: the dismissal first, then the hit's id in
    // upper case.
    EXPECT_EQ(harness.window()->property("opened").toStringList(),
              (QStringList{u"dismiss"_s, u"00000001-0000-4000-8000-00000000AAAA"_s}));
    EXPECT_FALSE(shown());
}

// Down from the field walks the hits, and the highlighted hit stays inside the list however far it goes.
TEST_F(SearchPaletteRenderTest, TheHighlightedHitStaysInViewWhileDownWalksTheList)
{
    ASSERT_TRUE(showTwentyFiveHits());
    QQuickItem *list = paletteRenderItem(root(), u"searchPaletteResults"_s);
    paletteRenderItem(root(), u"searchPaletteField"_s)->forceActiveFocus();
    // The first Down only goes from the field to the list, where hit 0 is already highlighted. The
    // 20 after it move the highlight, so 21 presses end at index 20.
    QTest::keyClick(harness.window(), Qt::Key_Down);
    for (int step = 0; step < 20; ++step)
        QTest::keyClick(harness.window(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(palette.highlightedId(), upperText(palette.hits().at(20).id));
    auto *current = list->property("currentItem").value<QQuickItem *>();
    ASSERT_NE(current, nullptr);
    // The row's rectangle in the list's own coordinates: a top below 0 or a bottom past the height
    // would mean that it is partly scrolled out. Half a pixel is allowed for rounding.
    const QRectF inList = current->mapRectToItem(list, current->boundingRect());
    EXPECT_GE(inList.top(), 0);
    EXPECT_LE(inList.bottom(), list->height() + 0.5);
    EXPECT_FALSE(harness.saveGrab(u"search-palette-walked"_s).isEmpty());
    test::expectAScrollByHandStays(harness.window(), list);
}

// End and Home take the highlight to the last and first hit, Page Down and Up by a list's height of hits.
TEST_F(SearchPaletteRenderTest, PageKeysAndTheEndsMoveTheHighlight)
{
    ASSERT_TRUE(showTwentyFiveHits());
    paletteRenderItem(root(), u"searchPaletteField"_s)->forceActiveFocus();
    QTest::keyClick(harness.window(), Qt::Key_Down);
    // Turns the highlighted id into its index among the hits, or -1 when no hit has it. Pending
    // events run first so that the last key has taken effect.
    const auto highlighted = [&] {
        QCoreApplication::processEvents();
        for (int at = 0; at < palette.hits().size(); ++at) {
            if (upperText(palette.hits().at(at).id) == palette.highlightedId())
                return at;
        }
        return -1;
    };
    const int start = highlighted();
    QTest::keyClick(harness.window(), Qt::Key_End);
    EXPECT_EQ(highlighted(), palette.hits().size() - 1);
    QTest::keyClick(harness.window(), Qt::Key_Home);
    EXPECT_EQ(highlighted(), 0);
    QTest::keyClick(harness.window(), Qt::Key_PageDown);
    const int paged = highlighted();
    // How many hits fit on a page depends on the drawn row height, so the test asks only for more
    // than a single step. Page Up from there must lead back to the first hit.
    EXPECT_GT(paged, 1);
    QTest::keyClick(harness.window(), Qt::Key_PageUp);
    EXPECT_EQ(highlighted(), 0);
    EXPECT_GE(start, 0);
}

// Moving the highlight, by the keys or from the state, neither reads the hits again nor turns them into script
// objects: the list follows the highlighted row the state computes.
TEST_F(SearchPaletteRenderTest, MovingTheHighlightNeitherReadsNorConvertsTheHits)
{
    ASSERT_TRUE(showTwentyFiveHits());
    QQuickItem *list = paletteRenderItem(root(), u"searchPaletteResults"_s);
    ASSERT_NE(list, nullptr);
    // The row that the list itself marks, as opposed to the id the state holds; comparing both
    // shows that they move together.
    const auto listRow = [&] {
        QCoreApplication::processEvents();
        return list->property("currentIndex").toInt();
    };
    ASSERT_EQ(listRow(), 0);
    // Showing the list has already read and converted hits, so the test compares with the counts
    // from here on instead of with zero.
    const int reads = palette.reads;
    const int copies = CopyCounted::copies;

    list->forceActiveFocus();
    // Each pair is a key and the row expected after it: from row 0 three times Down gives 1, 2, 3,
    // then Up gives 2. The list has the focus already, so the first Down moves the highlight at
    // once.
    for (const auto &[key, row] : {std::pair{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Up, 2}}) {
        QTest::keyClick(harness.window(), key);
        EXPECT_EQ(listRow(), row);
        EXPECT_EQ(palette.highlightedId(), upperText(palette.hits().at(row).id));
    }
    // Rows in view only: rows made by scrolling convert their own hit, as any new row does.
    for (const int row : {4, 0, 5}) {
        // Here the state moves the highlight and the list has to follow. With the four keys above
        // and the unknown id below this makes the 8 moves named in the messages.
        palette.setHighlightedId(upperText(palette.hits().at(row).id));
        EXPECT_EQ(listRow(), row);
    }
    // The ids of the hits end in "aaaa", so this one belongs to none of them.
    palette.setHighlightedId(u"00000000-0000-4000-8000-000000000000"_s);
    EXPECT_EQ(listRow(), -1) << "a highlight outside the hits marks no row";
    EXPECT_EQ(palette.reads - reads, 0) << "reads of the hits in 8 moves of the highlight";
    EXPECT_EQ(CopyCounted::copies - copies, 0) << "hits turned into script objects in 8 moves of the highlight";

    // New hits are read and shown, the first highlighted.
    answer = {paletteRenderHit(30, EntrySourceType::text, u"Other"_s, u"Budget."_s),
              paletteRenderHit(31, EntrySourceType::text, u"More"_s, u"Budget."_s)};
    // The new hits have ids not seen before, so the counting palette builds new rows and the
    // list's count falls from 25 to 2.
    palette.setQuery(u"budget other"_s);
    clock.advance(SearchPaletteViewState::debounce);
    ASSERT_TRUE(test::waitUntil([&] { return list->property("count").toInt() == 2; }, 30000));
    EXPECT_GT(palette.reads, reads);
    EXPECT_EQ(listRow(), 0);
    EXPECT_EQ(palette.highlightedId(), upperText(palette.hits().at(0).id));
}

TEST_F(SearchPaletteRenderTest, APressInTheCardStaysThereOneBesideItOrLeavingTheWindowClosesIt)
{
    QQuickWindow *window = show(true);
    ASSERT_NE(window, nullptr);
    // The window has to be active first, or the end of the test could not show that losing
    // activation closes the palette.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(380, 200));
    EXPECT_TRUE(shown());
    // The card's empty lower part lies over a button of the page: the click stays in the card.
    QQuickItem *under = paletteRenderItem(root(), u"under"_s);
    QQuickItem *card = paletteRenderItem(root(), u"searchPalette"_s);
    ASSERT_NE(under, nullptr);
    ASSERT_NE(card, nullptr);
    const QPoint onUnder = under->mapToScene(QPointF(under->width() / 2, under->height() / 2)).toPoint();
    // Makes sure that the card really covers the button's centre; only then does a count of 0 show
    // that the card kept the click.
    ASSERT_TRUE(card->mapRectToScene(card->boundingRect()).contains(onUnder));
    // A right click must not get through either, nor close the palette.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
        QTest::mouseClick(window, button, {}, onUnder);
    EXPECT_TRUE(shown());
    EXPECT_EQ(window->property("pressesUnder").toInt(), 0);
    EXPECT_TRUE(paletteRenderItem(root(), u"searchPaletteField"_s)->hasActiveFocus()) << "the field keeps the keys";
    QQuickItem *beside = paletteRenderItem(root(), u"beside"_s);
    ASSERT_NE(beside, nullptr);
    // This one click does two things: it closes the palette and still presses the button beside
    // the card.
    QTest::mouseClick(window, Qt::LeftButton, {}, beside->mapToScene(QPointF(10, 10)).toPoint());
    EXPECT_FALSE(shown());
    EXPECT_EQ(window->property("presses").toInt(), 1);
    // The card takes a moment to disappear after `shown` turns false, so the click on the button
    // under it has to wait until it is hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!card->isVisible(), 5000);
    QTest::mouseClick(window, Qt::LeftButton, {}, onUnder);
    EXPECT_EQ(window->property("pressesUnder").toInt(), 1) << "a closed palette leaves the page its clicks";

    // Opens the palette again through the host's flag. Then a second window takes the activation,
    // and the palette must close without any click.
    window->setProperty("shown", true);
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_TRUE(test::waitUntil([&] { return !window->isActive(); }, 30000));
    EXPECT_FALSE(shown());
}

TEST_F(SearchPaletteRenderTest, TheLaunchDemonstrationOpensThePaletteOnceAfterThreeSeconds)
{
    // Nothing here calls `run()`: the host only hands the demonstration to the presentation, which
    // has to start it and pass its request on to `shown`.
    ASSERT_NE(show(false, {u"tuvo-cortivane"_s, u"--demo-search-palette"_s}), nullptr);
    clock.advance(SearchPaletteDemo::openDelay - std::chrono::milliseconds(1));
    EXPECT_FALSE(shown());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(shown());
    // The demonstration got this flag by reference in `show()`, so its change is visible here.
    EXPECT_TRUE(demoStarted);
    ASSERT_TRUE(test::waitUntil([&] { return cardSettled(); }, 30000));
}

} // namespace
} // namespace quorvel::test

#include "SearchPaletteRenderTest.moc"
