// The map's summary card, bottom bar and floating layers as rules over their states.
#include "DodorMapBottomBarState.h"
#include "DodorMapDesktopDashboardState.h"
#include "DodorMapFloatingLayersState.h"
#include "DodorMapModelFixture.h"
#include "SymbolCatalog.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace dodor_map_layers {

using Layer = DodorMapFloatingLayersState::StateLayer;

// Flattens the tiles into pairs: even positions hold the shown value, odd ones the accessible
// value. With three tiles, at(0) is the Records number and at(5) the spoken form of the third.
QStringList tileValues(const DodorMapDesktopDashboardState &card)
{
    QStringList values;
    for (const auto &tile : card.tileList())
        values << tile.value << tile.accessibleValue;
    return values;
}

// One summary is taken through its loading stages. Three inputs decide the text: whether anything
// has loaded, whether the totals are known and whether the map is complete.
TEST(DodorMapDashboardTest, TilesShowDashesThenGroupedNumbersMarkedWhileLoading)
{
    DodorMapDesktopDashboardState card;
    // Fixed so that grouping gives 1,204 whatever the machine's locale is.
    card.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    DodorMapSummary summary{.recordCount = 1204, .loadedRecordCount = 980, .connectionCount = 37, .openActionCount = 5,
                            .sourceCounts = {}, .isComplete = false, .hasKnownTotals = true};
    card.setSummary(summary);
    // The summary already holds numbers, but until the first load is reported they stay hidden
    // behind dashes.
    EXPECT_EQ(tileValues(card), (QStringList{u"—"_s, u"Loading"_s, u"—"_s, u"Loading"_s, u"—"_s, u"Loading"_s}));
    card.toggleSources();
    EXPECT_FALSE(card.showsSources()) << "the Records tile waits for the first load";

    card.setHasLoaded(true);
    // With known totals only the connections, 37, are marked as a lower bound. Records show the
    // total of 1204, not the 980 loaded so far, and the accessible value leaves out the grouping
    // comma.
    EXPECT_EQ(tileValues(card), (QStringList{u"1,204"_s, u"1204"_s, u"37+"_s, u"At least 37, map still loading"_s,
                                             u"5"_s, u"5"_s}));
    // Without known totals, records and open actions become lower bounds as well.
    summary.hasKnownTotals = false;
    card.setSummary(summary);
    EXPECT_EQ(tileValues(card).at(0), u"1,204+"_s);
    EXPECT_EQ(tileValues(card).at(5), u"At least 5, map still loading"_s);
    // Completeness alone removes the marks: hasKnownTotals is still false here.
    summary.isComplete = true;
    card.setSummary(summary);
    EXPECT_EQ(tileValues(card), (QStringList{u"1,204"_s, u"1204"_s, u"37"_s, u"37"_s, u"5"_s, u"5"_s}));

    card.toggleSources();
    EXPECT_TRUE(card.showsSources());
    card.toggleSources();
    EXPECT_FALSE(card.showsSources());
}

TEST(DodorMapDashboardTest, SourcesPopoverKeepsItsOrderAndItsTwoNotes)
{
    DodorMapDesktopDashboardState card;
    card.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // The sources are given out of order and one has a count of 0. The card puts them in its own
    // order, neither the input's nor by count, and drops the empty one.
    card.setSummary({.recordCount = 3, .loadedRecordCount = 1500, .sourceCounts = {{u"other"_s, 2},
                                                                                   {u"voice"_s, 1200},
                                                                                   {u"text"_s, 4},
                                                                                   {u"claude"_s, 0},
                                                                                   {u"ixa"_s, 1}}});
    QStringList rows;
    for (const QVariant &row : card.sourceRows())
        rows << row.toMap().value(u"title"_s).toString() + u' ' + row.toMap().value(u"count"_s).toString();
    EXPECT_EQ(rows, (QStringList{u"Notes 4"_s, u"Voice 1,200"_s, u"Tuvo 1"_s, u"Other 2"_s}));
    EXPECT_FALSE(card.showsNoRecordsNote());
    // The note takes its number from loadedRecordCount, 1500, and not from recordCount, which is
    // deliberately different at 3.
    EXPECT_EQ(card.loadedNote(), u"Showing 1,500 loaded records. Connections update as projects load."_s);

    // A complete summary with no sources swaps the notes: the one about no records appears and the
    // one about loading goes.
    card.setSummary({.isComplete = true});
    EXPECT_TRUE(card.sourceRows().isEmpty());
    EXPECT_TRUE(card.showsNoRecordsNote());
    EXPECT_TRUE(card.loadedNote().isEmpty());
}

// Neither condition is enough alone, and the line goes again as soon as the failure is cleared,
// even though a retry is still available.
TEST(DodorMapDashboardTest, RetryLineNeedsAFailureAndARetry)
{
    DodorMapDesktopDashboardState card;
    card.setLoadFailed(true);
    EXPECT_FALSE(card.showsRetry());
    card.setHasRetry(true);
    EXPECT_TRUE(card.showsRetry());
    card.setLoadFailed(false);
    EXPECT_FALSE(card.showsRetry());
    EXPECT_EQ(DodorMapDesktopDashboardState::retryText, u"Some map data couldn’t load · Retry"_s);
}

// Runs through the four combinations of the two flags. Reduced motion wins for the symbol, the
// help text and the enabled flag, while the accessible label still follows the map's own switch:
// with motion on and reduced, the button shows play, is disabled and is still labelled Pause map
// motion.
TEST(DodorMapBottomBarTest, MotionButtonFollowsTheSwitchAndTheDesktop)
{
    using Button = DodorMapBottomBarState::MotionButton;
    const struct
    {
        bool motion;
        bool reduce;
        Button button;
    } cases[] = {
        {true, false, {u"pause"_s, u"Pause motion"_s, u"Pause map motion"_s, true}},
        {false, false, {u"play"_s, u"Resume motion"_s, u"Resume map motion"_s, true}},
        {true, true, {u"play"_s, u"Motion reduced in Accessibility settings"_s, u"Pause map motion"_s, false}},
        {false, true, {u"play"_s, u"Motion reduced in Accessibility settings"_s, u"Resume map motion"_s, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DodorMapBottomBarState::motionButton(c.motion, c.reduce), c.button) << c.motion << c.reduce;
}

// Follows the bar through a filter, a centre and a selection, then checks that returning undoes
// them together.
TEST(DodorMapBottomBarTest, TitleArrangementCardAndReturnButtonFollowTheModel)
{
    DodorMapModelFixture f;
    f.loadAll();
    DodorMapBottomBarState bar;
    bar.setVm(f.model.get());
    EXPECT_EQ(bar.viewTitle(), u"Your whole dodor"_s);
    EXPECT_FALSE(bar.showsReturnButton());
    f.model->setFilter(DocumentFilter{.window = TimeWindow::week});
    EXPECT_EQ(bar.viewTitle(), u"Filtered dodor"_s);
    f.model->centerOn(f.ids.p1, false);
    EXPECT_EQ(bar.viewTitle(), f.model->node(f.ids.p1)->label) << "a centre names the view even under a filter";
    EXPECT_TRUE(bar.showsReturnButton());

    // The limit itself is not narrow: 619.5 is, 620 is not.
    bar.setViewportWidth(619.5);
    EXPECT_TRUE(bar.isNarrow());
    bar.setViewportWidth(620);
    EXPECT_FALSE(bar.isNarrow());

    // The card gives way at two selected records, the same number from which the floating layers
    // show their selection bar.
    f.model->setSelectedDocumentIds({f.ids.n1});
    EXPECT_TRUE(bar.showsDashboard());
    f.model->setSelectedDocumentIds({f.ids.n1, f.ids.n2});
    EXPECT_FALSE(bar.showsDashboard());

    bar.returnToWholeDodor();
    EXPECT_FALSE(bar.showsReturnButton());
    EXPECT_TRUE(f.model->selectedDocumentIds().isEmpty());
    // The title would read Filtered dodor if the filter set earlier were still on, so this also
    // shows that returning clears it.
    EXPECT_EQ(bar.viewTitle(), u"Your whole dodor"_s);
}

// A centring announces a dozen changes of the model in one step; the panels' bindings read everything
// again once, after the step, and a panel moved to another model hears nothing more of the first.
TEST(DodorMapBottomBarTest, PanelsAnnounceAModelStepOnceItIsOver)
{
    DodorMapModelFixture f;
    f.loadAll();
    DodorMapBottomBarState bar;
    DodorMapFloatingLayersState layers([] {});
    bar.setVm(f.model.get());
    layers.setVm(f.model.get());
    // Flushes what setting the models may have queued, so the counters start from a quiet state.
    QCoreApplication::processEvents();
    int barChanges = 0;
    int layerChanges = 0;
    QObject::connect(&bar, &DodorMapBottomBarState::modelChanged, [&] { ++barChanges; });
    QObject::connect(&layers, &DodorMapFloatingLayersState::modelChanged, [&] { ++layerChanges; });

    f.model->centerOn(f.ids.p1, false);
    // The signal waits for the event loop, but a direct read already gives the new value; code
    // that reads without waiting for the signal is not behind.
    EXPECT_EQ(barChanges, 0) << "nothing is announced during the step";
    EXPECT_EQ(bar.viewTitle(), f.model->node(f.ids.p1)->label) << "what is read is the model's already";
    QCoreApplication::processEvents();
    EXPECT_EQ(barChanges, 1);
    EXPECT_EQ(layerChanges, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(barChanges, 1) << "one announcement a step";

    f.model->clearCenter();
    DodorMapModelFixture g;
    g.loadAll();
    // Moved while the announcement for clearCenter() is still queued, which is the case under
    // test: a pending announcement must not survive the change of model.
    bar.setVm(g.model.get());
    // Counted after the move, so a signal sent by setVm() itself does not disturb the comparison.
    const int afterMove = barChanges;
    QCoreApplication::processEvents();
    EXPECT_EQ(barChanges, afterMove) << "the first model's step ended with the move";
    f.model->centerOn(f.ids.p2, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(barChanges, afterMove);
    // One from the first centring, one from clearCenter() and one from centring P2 make 3.
    EXPECT_EQ(layerChanges, 3) << "the layers still watch the first model: its clearing and its centring";
}

// Each case breaks the first load in its own way, repairs the doubles and counts the home calls
// the retry makes. With both broken and the links failing again, the first reload mends the boards
// and a second follows for the links, giving 2; if the links mend at once, 1 is enough.
TEST(DodorMapBottomBarTest, RetryReloadsForTheNetworkThenAgainOnlyWhileLinksStillFail)
{
    const struct
    {
        const char *name;
        bool boardFails;
        bool linksFail;
        bool linksFailAgain;
        qsizetype reloads;
    } cases[] = {
        {"nothing failed", false, false, false, 0},
        {"network only", true, false, false, 1},
        {"links only", false, true, false, 1},
        {"both, links mended", true, true, false, 1},
        {"both, links fail again", true, true, true, 2},
    };
    for (const auto &c : cases) {
        DodorMapModelFixture f;
        // Kept from before the removal, so the board can be put back for the retry.
        const ProjectBoard p2 = f.boards.value(f.ids.p2);
        if (c.boardFails)
            f.boards.remove(f.ids.p2);
        const auto links = f.noteLinks.answer;
        if (c.linksFail)
            f.noteLinks.answer.reset();
        f.loadAll();
        // Confirms that the doubles produced the failure the case is named for; a count from the
        // wrong starting point would prove nothing.
        ASSERT_EQ(f.model->networkFailed(), c.boardFails) << c.name;
        ASSERT_EQ(f.model->linksFailed(), c.linksFail) << c.name;

        f.boards.insert(f.ids.p2, p2);
        if (!c.linksFailAgain)
            f.noteLinks.answer = links;
        // The first load made home calls too, so only the difference belongs to the retry.
        const qsizetype before = f.home.calls.size();
        runTask(DodorMapBottomBarState::runRetry(f.model.get()));
        EXPECT_EQ(f.home.calls.size() - before, c.reloads) << c.name;
        // The second field of a recorded call is the force flag.
        for (qsizetype i = before; i < f.home.calls.size(); ++i)
            EXPECT_TRUE(std::get<1>(f.home.calls.at(i))) << c.name << ": a retry loads with force";
    }
}

// Both ends of each rule are sampled. At a width of 300 exploring lowers the search row from 268
// to 260, while at 1000 it makes no difference and both give 450.
TEST(DodorMapFloatingLayersTest, WidthRules)
{
    const struct
    {
        double width;
        bool organizing;
        bool exploring;
        double searchRow;
    } rows[] = {
        {979, true, true, 450}, {300, true, false, 268}, {300, true, true, 260}, {1000, true, false, 450},
        {1000, true, true, 450}, {800, false, false, 310}, {280, false, true, 220},
    };
    for (const auto &r : rows)
        EXPECT_EQ(DodorMapFloatingLayersState::searchRowWidth(r.width, r.organizing, r.exploring), r.searchRow)
            << r.width << r.organizing << r.exploring;
    EXPECT_EQ(DodorMapFloatingLayersState::resultsWidth(800), 310);
    EXPECT_EQ(DodorMapFloatingLayersState::resultsWidth(280), 220);
    // With the flag set, 1200 gives 860, which is 340 less. At 400 the same subtraction would
    // leave 60, yet the result is 220, so a minimum applies.
    EXPECT_EQ(DodorMapFloatingLayersState::trailMaxWidth(1200, true), 860);
    EXPECT_EQ(DodorMapFloatingLayersState::trailMaxWidth(1200, false), 1168);
    EXPECT_EQ(DodorMapFloatingLayersState::trailMaxWidth(400, true), 220);
}

// Steps through three loads, each held open so that the layer can be read while the load is under
// way.
TEST(DodorMapFloatingLayersTest, StateLayerShowsTheFirstLoadOnlyAndErrorsOnlyBeforeData)
{
    DodorMapModelFixture f;
    DodorMapFloatingLayersState layers([] {});
    layers.setVm(f.model.get());
    EXPECT_EQ(layers.stateLayer(), Layer::none);

    // Stays on for the whole test, so each load waits until its held request is taken and given an
    // answer or a failure.
    f.home.hold = true;
    auto first = f.model->load(false);
    // The load has begun before runTask() is called, so the layer changes straight away; runTask()
    // only sees it through to its end.
    EXPECT_EQ(layers.stateLayer(), Layer::loading);
    f.home.held.takeFirst()->fail();
    runTask(std::move(first));
    EXPECT_EQ(layers.stateLayer(), Layer::error);
    EXPECT_EQ(layers.homeError(), DodorMapViewModel::homeFailedText);

    // A retry while nothing has loaded shows the progress again, then the map.
    auto retry = f.model->load(true);
    // Progress replaces the error, although the earlier failure has not yet been made good.
    EXPECT_EQ(layers.stateLayer(), Layer::loading);
    f.home.held.takeFirst()->answer(*f.home.answer);
    runTask(std::move(retry));
    EXPECT_EQ(layers.stateLayer(), Layer::none);

    // With data, a reload shows no progress and a failure no block.
    auto later = f.model->load(true);
    EXPECT_EQ(layers.stateLayer(), Layer::none);
    f.home.held.takeFirst()->fail();
    runTask(std::move(later));
    // Having data decides it: the same failure that gave an error block before the first success
    // now gives none.
    EXPECT_EQ(layers.stateLayer(), Layer::none);
}

TEST(DodorMapFloatingLayersTest, EmptyBlockRecordsOneVoiceNoteAndProjectCardWaitsForHome)
{
    DodorMapModelFixture f;
    // An empty board is a successful answer. Leaving it unset would count as a failure and lead to
    // the error block instead of the empty one.
    f.home.answer = HomeBoard();
    f.noteLinks.answer = QList<DodorEntryLink>();
    f.boards.clear();
    int toggles = 0;
    DodorMapFloatingLayersState layers([&toggles] { ++toggles; });
    layers.setVm(f.model.get());
    f.loadAll();
    ASSERT_EQ(layers.stateLayer(), Layer::empty);
    layers.recordVoiceNote();
    // Exactly one call of the callback: a second would matter, since it toggles.
    EXPECT_EQ(toggles, 1);

    DodorMapModelFixture g;
    // The same layers object moves to a loaded model, and what it shows must come from the new
    // one.
    layers.setVm(g.model.get());
    g.loadAll();
    g.model->centerOn(g.ids.p1, false);
    ASSERT_TRUE(g.model->exploration());
    EXPECT_FALSE(layers.showsProjectCard()) << "the exploration is there";
}

TEST(DodorMapFloatingLayersTest, SelectionBarFromTwoAndTheCurrentProject)
{
    DodorMapModelFixture f;
    f.loadAll();
    DodorMapFloatingLayersState layers([] {});
    layers.setVm(f.model.get());
    f.model->setSelectedDocumentIds({f.ids.n1});
    EXPECT_FALSE(layers.showsSelectionBar());
    f.model->setSelectedDocumentIds({f.ids.n1, f.ids.n3});
    EXPECT_TRUE(layers.showsSelectionBar());
    EXPECT_EQ(layers.selectedCount(), 2);
    layers.clearSelectedRecords();
    EXPECT_EQ(layers.selectedCount(), 0);

    // With no centre there is no current project, and the text is empty rather than the unfiled
    // marker.
    EXPECT_EQ(layers.currentProjectIdText(), QString());
    // A project stands for itself, a category and a note resolve to the project that holds them,
    // and the unfiled note u1 gives the word unfiled.
    const struct
    {
        QString centre;
        QString project;
    } centres[] = {{f.ids.p2, f.ids.p2}, {f.ids.t1, f.ids.p1}, {f.ids.n1, f.ids.p1}, {f.ids.u1, u"unfiled"_s}};
    for (const auto &c : centres) {
        f.model->centerOn(c.centre, false);
        // Makes sure the centring took effect, or the next line would be judging the previous
        // row's project.
        ASSERT_EQ(f.model->centerId(), c.centre);
        EXPECT_EQ(layers.currentProjectIdText(), c.project) << c.centre.toStdString();
    }
    EXPECT_EQ(layers.unfiledCount(), 1);
}

TEST(DodorMapFloatingLayersTest, OrganisationProjectsSortByTheLocaleWithNumbersByValue)
{
    DodorMapModelFixture f;
    HomeBoard home;
    // Chosen so that a plain character sort fails three ways: 10 would come before 2, lower-case
    // project after Zebra, and É after the unaccented letters.
    const QStringList names{u"Project 10"_s, u"project 2"_s, u"Écoles"_s, u"Apples"_s, u"Zebra"_s};
    for (qsizetype i = 0; i < names.size(); ++i) {
        HomeBoardProject row = dodorHomeRow(dodorId('5', int(i) + 1));
        row.name = names.at(i);
        home.projects.append(row);
    }
    // Replaces the fixture's projects entirely, so the expected list is complete.
    f.home.answer = home;
    f.loadAll();
    QStringList sorted;
    for (const auto &project : DodorMapFloatingLayersState::organizationProjects(*f.model))
        sorted << project.name;
    EXPECT_EQ(sorted, (QStringList{u"Apples"_s, u"Écoles"_s, u"project 2"_s, u"Project 10"_s, u"Zebra"_s}));
}

// Gathers symbol names from a fixed list, the card's tiles and its source rows, then looks each
// one up, so a name added to a tile or row is checked without editing the list.
TEST(DodorMapLayersSymbolsTest, EverySymbolOfTheCardToolbarAndBlocksHasAGlyph)
{
    QStringList names{u"dodor.head.profile"_s, u"pause"_s, u"play"_s, u"minus.magnifyingglass"_s, u"plus.magnifyingglass"_s,
                      u"arrow.up.left.and.arrow.down.right"_s, u"exclamationmark.triangle"_s, u"mic.fill"_s,
                      u"chevron.down"_s};
    DodorMapDesktopDashboardState card;
    // A count of 1 for each source, since a source with none gets no row and its symbol would go
    // unchecked.
    card.setSummary({.sourceCounts = {{u"text"_s, 1}, {u"voice"_s, 1}, {u"meeting"_s, 1}, {u"share"_s, 1},
                                      {u"ixa"_s, 1}, {u"claude"_s, 1}, {u"other"_s, 1}}});
    for (const auto &tile : card.tileList())
        names << tile.symbol;
    const QVariantList rows = card.sourceRows();
    // Guards the loop below: a source missing from the rows would otherwise pass unnoticed.
    EXPECT_EQ(rows.size(), 7);
    for (const QVariant &row : rows)
        names << row.toMap().value(u"symbol"_s).toString();
    for (const QString &name : std::as_const(names))
        EXPECT_TRUE(SymbolCatalog::knows(name)) << name.toStdString();
}

} // namespace dodor_map_layers
} // namespace quorvel::test
