/*
 * Drives the map's view model directly, with no window, over fakes whose answers a test can
 * replace before it calls loadAll(). Most of it turns on centerOn(), which moves centre, trail and
 * selection together and builds an exploration when the needed board is there. Centring a record
 * can in turn request cards for linked records that the boards do not hold, and the fakes' call
 * lists show what was asked. A centre that is cleared, or that a reload no longer finds, takes the
 * trail with it. Focus requests to the screen are observed through the onFocusRequest callback.
 */
#include "DodorMapModelFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace dodor_model_centre {

// Gives the oldest stop first and the current centre last.
QStringList trailIds(const DodorMapViewModel &model)
{
    QStringList ids;
    for (const DodorMapViewModel::TrailStop &stop : model.trail())
        ids.append(stop.id);
    return ids;
}

// Without an exploration the list is empty, so a contains() check fails instead of reading an
// empty optional.
QStringList itemIds(const DodorMapViewModel &model)
{
    QStringList ids;
    if (model.exploration()) {
        for (const DodorMapNode &item : model.exploration()->items)
            ids.append(item.id);
    }
    return ids;
}

TEST(DodorMapModelCentre, CentresOnlyOnWhatItCanShow)
{
    DodorMapModelFixture f;
    const QString far = dodorId('7', 1); // linked, on no board, its card never comes
    f.noteLinks.answer = QList<DodorEntryLink>{dodorLink(f.ids.n1, far, 0.9, f.ids.p1, f.ids.p2)};
    f.loadAll();

    // An unknown id is ignored as a whole: centre, trail and selection all stay unset.
    f.model->centerOn(QStringLiteral("nothing"), true);
    EXPECT_FALSE(f.model->centerId());
    EXPECT_TRUE(f.model->trail().isEmpty());
    EXPECT_FALSE(f.model->selectedNodeId());

    f.model->centerOn(f.ids.n1, false);
    ASSERT_EQ(f.model->centerId(), f.ids.n1);
    ASSERT_TRUE(f.model->node(far)) << "the link's far end is in the exploration's catalogue";
    // Being in the catalogue is not enough to become the centre. The refused call leaves the
    // earlier centre, trail and selection as they were.
    EXPECT_FALSE(f.model->canCenter(far));
    f.model->centerOn(far, false);
    EXPECT_EQ(f.model->centerId(), f.ids.n1);
    EXPECT_EQ(trailIds(*f.model), QStringList{f.ids.n1});
    EXPECT_EQ(f.model->selectedNodeId(), f.ids.n1);
    // The centred note keeps a card of its own.
    EXPECT_EQ(f.model->entryCards().value(f.ids.n1).title, QStringLiteral("Straße plans"));
}

TEST(DodorMapModelCentre, TrailKeepsFiveStopsAndCutsBackToARevisitedOne)
{
    DodorMapModelFixture f;
    f.loadAll();
    // Six centres against a limit of five: p1 drops off the front and t1, n1, n2, p2, n3 remain,
    // which is `centres.mid(1)`.
    const QStringList centres = {f.ids.p1, f.ids.t1, f.ids.n1, f.ids.n2, f.ids.p2, f.ids.n3};
    for (const QString &id : centres) {
        f.model->centerOn(id, false);
        ASSERT_EQ(f.model->centerId(), id);
    }
    EXPECT_EQ(trailIds(*f.model), centres.mid(1));
    EXPECT_EQ(f.model->trail().first().label, QStringLiteral("Ideas"));

    // n1 is the second of the five stops, so everything after it is cut and t1, n1 are left.
    f.model->centerOn(f.ids.n1, false);
    EXPECT_EQ(trailIds(*f.model), (QStringList{f.ids.t1, f.ids.n1}));
    f.model->returnToTrailStop(f.ids.t1);
    EXPECT_EQ(trailIds(*f.model), QStringList{f.ids.t1});
    // p2 was cut from the trail two steps earlier, so it is no longer a stop and the call changes
    // nothing.
    f.model->returnToTrailStop(f.ids.p2);
    EXPECT_EQ(f.model->centerId(), f.ids.t1);
}

TEST(DodorMapModelCentre, FocusIsAskedForThemesAndProjectsOnly)
{
    DodorMapModelFixture f;
    f.loadAll();
    QList<std::optional<QString>> asked;
    // The second argument of centerOn() decides whether focus may be asked for. Theme t1 asks for
    // its project p1, note n1 asks for nothing, p2 asks for itself, and the last call passes
    // false. That leaves p1, p2.
    f.model->onFocusRequest = [&](std::optional<QString> project) { asked.append(project); };
    f.model->centerOn(f.ids.t1, true);
    f.model->centerOn(f.ids.n1, true);
    f.model->centerOn(f.ids.p2, true);
    f.model->centerOn(f.ids.p1, false);
    EXPECT_EQ(asked, (QList<std::optional<QString>>{f.ids.p1, f.ids.p2}));
}

TEST(DodorMapModelCentre, CentringEndsTheSearch)
{
    DodorMapModelFixture f;
    f.loadAll();
    f.model->setSearchQuery(QStringLiteral("plans"));
    // The test calls this by hand after setting the text; it is the step that starts the search.
    f.model->searchQueryChanged();
    ASSERT_TRUE(f.model->isSearching());
    f.model->centerOn(f.ids.n2, false);
    EXPECT_TRUE(f.model->searchQuery().isEmpty());
    EXPECT_FALSE(f.model->isSearching());
    EXPECT_TRUE(f.model->searchHits().isEmpty());
    EXPECT_EQ(f.model->centerId(), f.ids.n2);
    // The clock moves on so that a request still waiting for its delay would go out now and show
    // up in the calls.
    f.clock.advance(1s);
    EXPECT_TRUE(f.search.calls.isEmpty()) << "the overtaken search never asks";
}

TEST(DodorMapModelCentre, ProjectWithoutItsBoardKeepsTheCentreUntilTheBoardComes)
{
    DodorMapModelFixture f;
    const QString p3 = dodorId('1', 3);
    HomeBoard home = *f.home.answer;
    // Home lists p3 but the fixture has no board for it, so the load ends with networkFailed()
    // while the project itself can still be centred.
    home.projects.append(dodorHomeRow(p3));
    f.home.answer = home;
    f.loadAll();
    ASSERT_TRUE(f.model->networkFailed());

    f.model->centerOn(p3, false);
    EXPECT_EQ(f.model->centerId(), p3);
    EXPECT_FALSE(f.model->exploration());
    EXPECT_EQ(trailIds(*f.model), QStringList{p3});

    // The late board is handed in directly. The centre does not move, but the exploration that was
    // missing can now be built.
    f.model->focusProject(p3, dodorBoard(p3, {}, {dodorEntry(dodorId('3', 9), {}, QStringLiteral("Late"), std::nullopt)}));
    EXPECT_EQ(f.model->centerId(), p3);
    ASSERT_TRUE(f.model->exploration());
    EXPECT_TRUE(f.model->networkBoards().contains(p3));
}

TEST(DodorMapModelCentre, UnfiledBucketUsesTheUnfiledBoard)
{
    DodorMapModelFixture f;
    f.loadAll();
    // The bucket's id carries its project key after the colon, here `unfiled`, and
    // owningProjectKey() returns that part.
    const QString bucket = QStringLiteral("dodor-unsorted:unfiled");
    EXPECT_EQ(f.model->owningProjectKey(bucket), QStringLiteral("unfiled"));
    f.model->centerOn(bucket, false);
    ASSERT_EQ(f.model->centerId(), bucket);
    ASSERT_TRUE(f.model->exploration());
    EXPECT_TRUE(itemIds(*f.model).contains(f.ids.u1));
}

TEST(DodorMapModelCentre, FocusingAProject)
{
    DodorMapModelFixture f;
    f.loadAll();
    // Centred before the callback is set and without asking for focus, so `asked` records only
    // what focusProject() causes.
    f.model->centerOn(f.ids.t1, false);
    QList<std::optional<QString>> asked;
    f.model->onFocusRequest = [&](std::optional<QString> project) { asked.append(project); };

    // A new board for the focused project keeps a centred theme of it.
    f.model->focusProject(f.ids.p1, std::nullopt);
    EXPECT_EQ(f.model->centerId(), f.ids.t1);
    f.model->focusProject(f.ids.p1, f.boards.value(f.ids.p1));
    EXPECT_EQ(f.model->centerId(), f.ids.t1);
    EXPECT_EQ(f.model->focusedProjectId(), f.ids.p1);

    // Another project is centred; dropping the focus drops the centre.
    f.model->focusProject(f.ids.p2, std::nullopt);
    EXPECT_EQ(f.model->centerId(), f.ids.p2);
    f.model->focusProject(std::nullopt, std::nullopt);
    EXPECT_FALSE(f.model->centerId());
    EXPECT_TRUE(f.model->trail().isEmpty());
    EXPECT_TRUE(asked.isEmpty()) << "recentring asks the screen for nothing";
}

TEST(DodorMapModelCentre, ACentreTheBuilderCannotFindIsDropped)
{
    DodorMapModelFixture f;
    f.loadAll();
    f.model->centerOn(f.ids.p2, false);
    ASSERT_TRUE(f.model->exploration());
    HomeBoard without = *f.home.answer;
    // The test relies on p2 being the last project in the fixture's home answer, so this removes
    // the very project that is centred.
    without.projects.removeLast();
    f.home.answer = without;
    // Loads with force, so the changed home answer is fetched rather than the one already held.
    f.loadAll(true);
    EXPECT_FALSE(f.model->centerId());
    EXPECT_TRUE(f.model->trail().isEmpty());
    EXPECT_FALSE(f.model->exploration());
    EXPECT_FALSE(f.model->constellation());
}

TEST(DodorMapModelCentre, MissingCardsAreAskedForOnce)
{
    DodorMapModelFixture f;
    const QStringList far = {dodorId('7', 1), dodorId('7', 2), dodorId('7', 3)};
    QList<DodorEntryLink> links;
    for (const QString &id : far)
        links.append(dodorLink(f.ids.n1, id, 0.9, f.ids.p1, QStringLiteral("elsewhere")));
    f.noteLinks.answer = links;
    // Only the first and third of the three cards come back. The two are kept, and the one left
    // out is enough to set hydrationFailed().
    f.cards.answer = QList<EntryCard>{dodorCard(far.at(0), QStringLiteral("elsewhere")),
                                      dodorCard(far.at(2), QStringLiteral("elsewhere"))};
    f.loadAll();
    // The far records belong to another project, so this has to be on before centring for them to
    // take part.
    f.model->setIncludeOtherProjects(true);
    f.model->centerOn(f.ids.n1, false);

    ASSERT_EQ(f.cards.calls.size(), 1);
    // The order of the ids in the request is not fixed, so they are sorted before comparing.
    QStringList asked = std::get<0>(f.cards.calls.first());
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, far);
    EXPECT_TRUE(f.model->hydrationFailed());
    EXPECT_TRUE(f.model->entryCards().contains(far.at(0)));
    EXPECT_TRUE(f.model->entryCards().contains(far.at(2)));

    // The missing card was asked for once already, so this path does not ask again; only
    // retryHydration() does, and only for the card still missing.
    f.model->hydrateMissingCards();
    EXPECT_EQ(f.cards.calls.size(), 1);

    f.cards.answer = QList<EntryCard>{dodorCard(far.at(1), QStringLiteral("elsewhere"))};
    f.model->retryHydration();
    ASSERT_EQ(f.cards.calls.size(), 2);
    EXPECT_EQ(std::get<0>(f.cards.calls.last()), QStringList{far.at(1)});
    EXPECT_FALSE(f.model->hydrationFailed());

    // With no answer set, a request would fail. None is made, as there is no card left to fetch.
    f.cards.answer.reset();
    f.model->retryHydration();
    EXPECT_EQ(f.cards.calls.size(), 2) << "every card is in";
}

TEST(DodorMapModelCentre, FailedCardFetchOnlySetsTheFlag)
{
    DodorMapModelFixture f;
    const QString far = dodorId('7', 1);
    f.noteLinks.answer = QList<DodorEntryLink>{dodorLink(f.ids.n1, far, 0.9, f.ids.p1, f.ids.p1)};
    // An empty answer makes the fetch fail as a whole; the centre's own data is not affected, only
    // the flag is set.
    f.cards.answer.reset();
    f.loadAll();
    f.model->centerOn(f.ids.n1, false);
    EXPECT_EQ(f.cards.calls.size(), 1);
    EXPECT_TRUE(f.model->hydrationFailed());
    EXPECT_FALSE(f.model->entryCards().contains(far));
}

TEST(DodorMapModelCentre, CanvasPlacesRecordsBeyondTheNetwork)
{
    DodorMapModelFixture f;
    const QString far = dodorId('7', 1);
    f.noteLinks.answer = QList<DodorEntryLink>{dodorLink(f.ids.n1, far, 0.9, f.ids.p1, QStringLiteral("elsewhere"))};
    f.cards.answer = QList<EntryCard>{dodorCard(far, QStringLiteral("elsewhere"))};
    f.loadAll();
    f.model->setIncludeOtherProjects(true);
    f.model->centerOn(f.ids.n1, false);
    ASSERT_TRUE(f.model->entryCards().contains(far));

    const QHash<QString, QPointF> placed = f.model->canvasPositions();
    const QHash<QString, QPointF> &network = f.model->network().positions;
    // Records the network already places must keep exactly their positions on the canvas; only the
    // others get new ones.
    for (auto it = network.begin(); it != network.end(); ++it)
        EXPECT_EQ(placed.value(it.key()), it.value());
    ASSERT_TRUE(placed.contains(far));
    // The distance from the origin must be at least 45 and below 110. A point at (60, 80) is 100
    // away and would pass.
    const double distance = std::hypot(placed.value(far).x(), placed.value(far).y());
    EXPECT_GE(distance, 45.0);
    EXPECT_LT(distance, 110.0);
}

TEST(DodorMapModelCentre, SummaryOfARecordTheNetworkDoesNotHold)
{
    DodorMapModelFixture f;
    const QString far = dodorId('7', 1);
    f.noteLinks.answer = QList<DodorEntryLink>{dodorLink(f.ids.n1, far, 0.9, f.ids.p1, f.ids.p2),
                                               dodorLink(far, f.ids.n3, 0.7, f.ids.p2, f.ids.p2)};
    f.cards.answer = QList<EntryCard>{dodorCard(far, f.ids.p2, QStringLiteral("email"))};
    f.loadAll();
    f.model->setIncludeOtherProjects(true);
    // n1 is centred first because its exploration fetches the card for `far`, which is needed
    // before `far` can be centred itself.
    f.model->centerOn(f.ids.n1, false);
    ASSERT_TRUE(f.model->entryCards().contains(far));
    f.model->centerOn(far, false);
    ASSERT_EQ(f.model->centerId(), far);

    const DodorMapSummary single = f.model->summary();
    EXPECT_EQ(single.recordCount, 1);
    EXPECT_EQ(single.loadedRecordCount, 1);
    // Both links touching `far` count, the one from n1 and the one to n3. Its source, `email`, is
    // counted under `other`.
    EXPECT_EQ(single.connectionCount, 2);
    EXPECT_EQ(single.sourceCounts, (QHash<QString, qint64>{{QStringLiteral("other"), 1}}));
    EXPECT_FALSE(single.isComplete);
    EXPECT_TRUE(single.hasKnownTotals);

    f.model->clearCenter();
    const DodorMapSummary whole = f.model->summary();
    // The whole map counts the four records from the boards; `far`, known only by its card, is not
    // added.
    EXPECT_EQ(whole.loadedRecordCount, 4);
    EXPECT_TRUE(whole.isComplete);
}

TEST(DodorMapModelCentre, ClearSelectionDropsEverySelection)
{
    DodorMapModelFixture f;
    f.loadAll();
    QList<std::optional<QString>> asked;
    f.model->onFocusRequest = [&](std::optional<QString> project) { asked.append(project); };
    f.model->setFilter(DocumentFilter{EntrySourceType::voice, std::nullopt});
    f.model->toggleDocument(f.ids.n1);
    f.model->centerOn(f.ids.t1, false);
    f.model->clearSelection();
    EXPECT_TRUE(f.model->selectedDocumentIds().isEmpty());
    EXPECT_FALSE(f.model->selectedNodeId());
    EXPECT_FALSE(f.model->centerId());
    EXPECT_TRUE(f.model->trail().isEmpty());
    EXPECT_EQ(f.model->mapPage(), 0);
    EXPECT_EQ(f.model->filter(), DocumentFilter());
    // centerOn() was called without asking for focus, so the single entry comes from
    // clearSelection(), which asks for no project at all.
    EXPECT_EQ(asked, QList<std::optional<QString>>{std::nullopt});
}

} // namespace dodor_model_centre
