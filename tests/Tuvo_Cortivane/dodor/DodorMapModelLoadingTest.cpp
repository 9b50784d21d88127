/*
 * Checks how the map model loads: the home board first, then areas, links and project boards, with
 * the network laid out as data arrives. Most tests hold chosen replies, look at the model while it
 * waits, and then answer in an awkward order. Signal counts and revisions are read before an
 * answer and compared after it, which shows whether a late reply was used or dropped. Tasks kept
 * by a test are run to their end once their replies are given, because a load that has lost its
 * turn must still finish.
 */
#include "DodorMapModelFixture.h"

#include "support/CanvasTuning.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace dodor_model_loading {

// Rows keep the given order, which is the order the boards are asked for. The unfiled notes are
// left out, so a load requests these projects' boards only.
HomeBoard homeOfProjects(const QStringList &projectIds)
{
    HomeBoard board;
    for (const QString &id : projectIds)
        board.projects.append(dodorHomeRow(id));
    return board;
}

// Builds the graph a model should show from its own home board, empty areas and the manual clock.
// Needs a loaded home board. A nullopt for the bridges means that note links have never arrived,
// which is not the same as an empty list.
DodorMapGraph expectedGraph(const DodorMapModelFixture &f, const std::optional<QList<ProjectBridge>> &bridges)
{
    return DodorMapGraph::build(*f.model->home(), ThemeAreaBoard(), {}, bridges, std::nullopt, {}, {}, f.clock.now(),
                                DodorMapTuning::defaultTuning());
}

// A worker's layout the test lets finish: it lays the network out from the copies it was handed.
QCoro::Task<DodorMapNetwork> heldLayout(std::shared_ptr<DodorHeldReply<bool>> held, HomeBoard home,
                                        QHash<QString, ProjectBoard> boards, QList<DodorEntryLink> links,
                                        DocumentFilter filter, QDateTime at)
{
    // Only the gate matters here: the reply's value is not read, so any release finishes the
    // layout.
    co_await held->gate;
    co_return DodorMapNetwork::layout(home, boards, links, filter, at);
}

TEST(DodorMapModelLoading, TheWorkersNetworkIsSwappedInAndALayoutOfOlderDataIsDropped)
{
    DodorMapModelFixture f;
    QList<std::shared_ptr<DodorHeldReply<bool>>> layouts;
    DodorMapViewModel::Services services = f.services();
    services.layOutNetwork = [&layouts](HomeBoard home, QHash<QString, ProjectBoard> boards,
                                        QList<DodorEntryLink> links, DocumentFilter filter, QDateTime at) {
        layouts.append(std::make_shared<DodorHeldReply<bool>>());
        return heldLayout(layouts.last(), std::move(home), std::move(boards), std::move(links), std::move(filter),
                          std::move(at));
    };
    f.model = std::make_unique<DodorMapViewModel>(std::move(services));
    QSignalSpy networks(f.model.get(), &DodorMapViewModel::networkChanged);
    // Nothing but the layouts is held, so the home board, links and boards have been taken in when
    // this returns.
    QCoro::Task<> load = f.model->load(false);
    // The note links, then the boards' batch asked for a layout; the home board's own was made at once.
    ASSERT_EQ(layouts.size(), 2);
    // The baseline includes what the home board's own layout signalled, so later counts show the
    // workers' layouts alone.
    const int afterHome = int(networks.count());
    EXPECT_FALSE(firstDodorMapNodeWithId(f.model->network().graph.nodes, f.ids.n1)) << "no board is laid out yet";

    layouts.at(0)->answer(true);
    // Lets queued work run first, so an unchanged count means the layout was dropped and not
    // merely late.
    QCoreApplication::processEvents();
    EXPECT_EQ(networks.count(), afterHome) << "a layout of older data is dropped";
    EXPECT_FALSE(firstDodorMapNodeWithId(f.model->network().graph.nodes, f.ids.n1));

    layouts.at(1)->answer(true);
    runTask(std::move(load));
    EXPECT_EQ(networks.count(), afterHome + 1);
    EXPECT_TRUE(firstDodorMapNodeWithId(f.model->network().graph.nodes, f.ids.n1)) << "the boards' notes are laid out";
    // The swapped-in network must equal a direct layout of the data the model holds now.
    EXPECT_EQ(f.model->network(), DodorMapNetwork::layout(*f.model->home(), f.model->networkBoards(),
                                                          f.model->allDodorLinks(), DocumentFilter(), f.clock.now()));
    EXPECT_TRUE(f.model->recordGraph().nodes.size() >= f.model->network().graph.nodes.size());
}

TEST(DodorMapModelLoading, ARebuildWhileTheWorkerLaysOutLeavesTheLayoutToIt)
{
    DodorMapModelFixture f;
    QList<std::shared_ptr<DodorHeldReply<bool>>> layouts;
    DodorMapViewModel::Services services = f.services();
    services.layOutNetwork = [&layouts](HomeBoard home, QHash<QString, ProjectBoard> boards,
                                        QList<DodorEntryLink> links, DocumentFilter filter, QDateTime at) {
        layouts.append(std::make_shared<DodorHeldReply<bool>>());
        return heldLayout(layouts.last(), std::move(home), std::move(boards), std::move(links), std::move(filter),
                          std::move(at));
    };
    f.model = std::make_unique<DodorMapViewModel>(std::move(services));
    QCoro::Task<> load = f.model->load(false);
    ASSERT_EQ(layouts.size(), 2);
    // Both layouts are still waiting, so any increase from here on is a swap.
    const quint64 revision = f.model->networkRevision();

    // A focus rebuilds the graph: the layout already asked for is awaited, not made here nor asked again.
    f.model->focusProject(f.ids.p1, std::nullopt);
    EXPECT_EQ(layouts.size(), 2);
    EXPECT_EQ(f.model->networkRevision(), revision);
    EXPECT_FALSE(firstDodorMapNodeWithId(f.model->network().graph.nodes, f.ids.n1));

    // A board that changes the network's data asks for a layout of its own, which the older ones give way to.
    ProjectBoard grown = f.boards.value(f.ids.p1);
    // Changes a copy: the fixture's own board stays as it was, so note 8 can reach the model only
    // through focusProject.
    grown.entries.append(dodorEntry(dodorId('3', 8), {}, QStringLiteral("Grown"), std::nullopt));
    f.model->focusProject(f.ids.p1, grown);
    ASSERT_EQ(layouts.size(), 3);
    // Layout 1 was the newest until the grown board came in. Now it is as outdated as layout 0,
    // and neither may move the revision.
    layouts.at(0)->answer(true);
    layouts.at(1)->answer(true);
    EXPECT_EQ(f.model->networkRevision(), revision);
    layouts.at(2)->answer(true);
    runTask(std::move(load));
    // Three layouts were asked for and finished, but only the last one counts.
    EXPECT_EQ(f.model->networkRevision(), revision + 1);
    EXPECT_TRUE(firstDodorMapNodeWithId(f.model->network().graph.nodes, dodorId('3', 8)));
}

TEST(DodorMapModelLoading, LoadsHomeChildrenAndEveryBoard)
{
    DodorMapModelFixture f;
    f.loadAll();
    const DodorMapViewModel &m = *f.model;
    EXPECT_TRUE(m.hasLoadedHome());
    EXPECT_FALSE(m.isLoading());
    EXPECT_FALSE(m.isLoadingNetwork());
    EXPECT_FALSE(m.networkFailed());
    EXPECT_FALSE(m.linksFailed());
    // P1, P2 and the unfiled notes, which have a board under their own key.
    EXPECT_EQ(m.networkBoards().keys().size(), 3);
    EXPECT_TRUE(m.dodorLinksLoaded());
    // The single link runs from N1 in P1 to N3 in P2, so it joins one pair of projects.
    EXPECT_EQ(m.bridges().size(), 1);
    EXPECT_TRUE(m.network().loadedProjectIDs.contains(QStringLiteral("unfiled")));
    EXPECT_TRUE(firstDodorMapNodeWithId(m.network().graph.nodes, f.ids.u1));
    EXPECT_EQ(m.graph(), expectedGraph(f, m.bridges()));
    // The second argument of a home call is the force flag; for note links it is the only one.
    // Both must follow what load was given.
    EXPECT_EQ(std::get<1>(f.home.calls.first()), false);

    f.loadAll(true);
    EXPECT_EQ(std::get<1>(f.home.calls.last()), true);
    EXPECT_EQ(std::get<0>(f.noteLinks.calls.last()), true);
}

TEST(DodorMapModelLoading, OnlyTheNewerOfTwoLoadsWrites)
{
    for (const bool olderFails : {false, true}) {
        SCOPED_TRACE(olderFails ? "older home fails" : "older home arrives late");
        DodorMapModelFixture f;
        // Both loads stop at the home board: index 0 belongs to the older, index 1 to the newer.
        f.home.hold = true;
        QCoro::Task<> older = f.model->load(false);
        QCoro::Task<> newer = f.model->load(true);
        ASSERT_EQ(f.home.held.size(), 2);

        // Lists only P2, so a request for P1's board would show that the older load had gone on.
        const HomeBoard newerHome = homeOfProjects({f.ids.p2});
        f.home.held.at(1)->answer(newerHome);
        EXPECT_EQ(f.model->home(), newerHome);
        EXPECT_FALSE(f.model->isLoading());
        EXPECT_EQ(f.boardRequests, QStringList{f.ids.p2});

        if (olderFails)
            f.home.held.at(0)->fail();
        else
            f.home.held.at(0)->answer(homeOfProjects({f.ids.p1}));
        EXPECT_EQ(f.model->home(), newerHome);
        // The failing case matters here: an outdated load must not report its error over a good
        // map.
        EXPECT_FALSE(f.model->homeError());
        EXPECT_FALSE(f.model->isLoading());
        EXPECT_EQ(f.boardRequests, QStringList{f.ids.p2});
        // The newer load asked for the areas; the older one must stop before it gets that far.
        EXPECT_EQ(f.areas.calls.size(), 1);
        runTask(std::move(older));
        runTask(std::move(newer));
    }
}

TEST(DodorMapModelLoading, NewerLoadOwnsTheNetworkFlag)
{
    DodorMapModelFixture f;
    // Boards, areas and note links are held together, so the older load is waiting on three kinds
    // of reply when the newer one starts.
    f.holdBoards = true;
    f.areas.hold = true;
    f.noteLinks.hold = true;
    QCoro::Task<> older = f.model->load(false);
    ASSERT_EQ(f.heldBoards.size(), 3);
    // Taken out so that heldBoards will contain the newer load's replies alone, as releaseBoards
    // expects.
    const auto olderReplies = std::exchange(f.heldBoards, {});
    // The older calls stay at their gates; only the newer load's calls are answered at once.
    f.areas.hold = false;
    f.noteLinks.hold = false;
    QCoro::Task<> newer = f.model->load(true);
    const QList<DodorEntryLink> newerLinks = f.model->allDodorLinks();

    // The older load's areas and note links arrive late and change nothing.
    QSignalSpy graphs(f.model.get(), &DodorMapViewModel::graphChanged);
    f.areas.held.first()->answer(ThemeAreaBoard());
    // Differs from the standard link in source and cosine, so writing it over the newer links
    // would be noticed.
    f.noteLinks.held.first()->answer({dodorLink(f.ids.n2, f.ids.n3, 0.9)});
    EXPECT_EQ(graphs.count(), 0);
    EXPECT_EQ(f.model->allDodorLinks(), newerLinks);
    ASSERT_EQ(f.heldBoards.size(), 3);
    EXPECT_TRUE(f.model->isLoadingNetwork());

    // P1's board serves for the three replies, as their content should not be used.
    for (const auto &reply : olderReplies)
        reply->answer(f.boards.value(f.ids.p1));
    EXPECT_TRUE(f.model->networkBoards().isEmpty());
    // The older load has finished its boards, but the flag belongs to the newer load, whose three
    // are still held.
    EXPECT_TRUE(f.model->isLoadingNetwork());

    // Six keys have been requested by now; the last three are the newer load's.
    f.releaseBoards();
    EXPECT_FALSE(f.model->isLoadingNetwork());
    EXPECT_EQ(f.model->networkBoards().size(), 3);
    runTask(std::move(older));
    runTask(std::move(newer));
}

TEST(DodorMapModelLoading, FetchesBoardsThreeAtATimeAndGoesOnAfterFailures)
{
    DodorMapModelFixture f;
    QStringList projects;
    for (int i = 1; i <= 7; ++i)
        projects.append(dodorId('5', i));
    f.home.answer = homeOfProjects(projects);
    // Leaves out the first project, so its request fails while the other six succeed.
    for (const QString &id : projects.mid(1))
        f.boards.insert(id, dodorBoard(id, {}, {}));
    f.holdBoards = true;
    QSignalSpy graphs(f.model.get(), &DodorMapViewModel::networkChanged);

    QCoro::Task<> loading = f.model->load(false);
    EXPECT_EQ(f.boardRequests.size(), 3);
    // A batch should cause one network change however many boards it brings, so the first release
    // adds exactly one.
    const int afterHome = graphs.count();
    // Answers three, one of them a failure. The model then asks for the next three, which stay
    // held: 3, 6 and finally 7 requests.
    f.releaseBoards();
    EXPECT_EQ(f.boardRequests.size(), 6);
    EXPECT_TRUE(f.model->networkFailed()); // the first project has no board
    EXPECT_EQ(graphs.count(), afterHome + 1);
    f.releaseBoards();
    EXPECT_EQ(f.boardRequests.size(), 7);
    // The seventh board is a batch of its own and is still held.
    EXPECT_TRUE(f.model->isLoadingNetwork());
    f.releaseBoards();
    EXPECT_FALSE(f.model->isLoadingNetwork());
    EXPECT_TRUE(f.model->networkFailed());
    // Seven were asked for and one failed. The failure flag stays set though later batches went
    // well.
    EXPECT_EQ(f.model->networkBoards().size(), 6);
    runTask(std::move(loading));
}

TEST(DodorMapModelLoading, ProjectKeysThatAreNoUuidAskNothing)
{
    struct KeyCase
    {
        const char *name;
        QStringList projects;
        QStringList requests;
        bool failed;
    };
    DodorIds ids;
    // A key that cannot be parsed counts as a failure without a request, and P1 after it is still
    // fetched. An empty project list is no failure.
    const QList<KeyCase> cases = {
        {"a key that is no UUID", {QStringLiteral("not-a-uuid"), ids.p1}, {ids.p1}, true},
        {"no projects at all", {}, {}, false},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        DodorMapModelFixture f;
        f.home.answer = homeOfProjects(c.projects);
        // Puts in a board for a project the home board does not list, to see that the load removes
        // it.
        f.model->focusProject(QStringLiteral("gone"), dodorBoard(QStringLiteral("gone"), {}, {}));
        ASSERT_TRUE(f.model->networkBoards().contains(QStringLiteral("gone")));
        f.loadAll();
        EXPECT_FALSE(f.model->networkBoards().contains(QStringLiteral("gone")));
        EXPECT_EQ(f.boardRequests, c.requests);
        EXPECT_EQ(f.model->networkFailed(), c.failed);
        EXPECT_FALSE(f.model->isLoadingNetwork());
    }
}

TEST(DodorMapModelLoading, BridgesStayAbsentUntilNoteLinksArriveAndOutliveLaterFailures)
{
    DodorMapModelFixture f;
    // Without an answer both link calls throw, while the home board and the project boards still
    // load.
    f.noteLinks.answer.reset();
    f.projectLinks.answer.reset();
    f.loadAll();
    EXPECT_TRUE(f.model->linksFailed());
    EXPECT_FALSE(f.model->dodorLinksLoaded());
    EXPECT_EQ(f.model->graph(), expectedGraph(f, std::nullopt));

    // Enough links between the two projects for their bridge to become an edge.
    QList<DodorEntryLink> links;
    // Five links from N1 to different notes that no board holds. They name their projects
    // themselves, so the bridge does not depend on the targets being loaded.
    for (int i = 1; i <= 5; ++i)
        links.append(dodorLink(f.ids.n1, dodorId('7', i), 0.8, f.ids.p1, f.ids.p2));
    f.noteLinks.answer = links;
    f.projectLinks.answer = QList<ProjectLink>();
    f.loadAll(true);
    EXPECT_FALSE(f.model->linksFailed());
    const QList<ProjectBridge> bridges = f.model->bridges();
    ASSERT_EQ(bridges.size(), 1);
    EXPECT_EQ(f.model->graph(), expectedGraph(f, bridges));
    // Guards the comparison above: if the bridge made no edge, both expected graphs would be equal
    // and the check would prove nothing.
    EXPECT_NE(f.model->graph(), expectedGraph(f, std::nullopt));

    // Only the note links fail this time. The failure is reported, but the bridges and links from
    // the load before must remain.
    f.noteLinks.answer.reset();
    f.loadAll(true);
    EXPECT_TRUE(f.model->linksFailed());
    EXPECT_EQ(f.model->bridges(), bridges);
    EXPECT_EQ(f.model->allDodorLinks(), links);
    EXPECT_EQ(f.model->graph(), expectedGraph(f, bridges));
}

TEST(DodorMapModelLoading, HomeFailureKeepsThePreviousMap)
{
    DodorMapModelFixture f;
    f.loadAll();
    // A copy, since the model's graph could change under a reference.
    const DodorMapGraph before = f.model->graph();
    f.home.answer.reset();
    f.loadAll(true);
    EXPECT_EQ(f.model->homeError(), DodorMapViewModel::homeFailedText);
    EXPECT_FALSE(f.model->isLoading());
    EXPECT_TRUE(f.model->hasLoadedHome());
    EXPECT_EQ(f.model->graph(), before);
    // The one call comes from the first, successful load.
    EXPECT_EQ(f.areas.calls.size(), 1); // no children after a failed home
}

TEST(DodorMapModelLoading, AMapMadeAnewShowsTheKeptHomeBoardWhenItsLoadFails)
{
    DodorMapModelFixture f;
    // Stands outside the model and is keyed by user, so it outlives the models made and dropped
    // below.
    QHash<QUuid, HomeBoard> kept;
    DodorMapViewModel::Services services = f.services();
    services.keptHome = [&kept](QUuid user) { return kept.contains(user) ? std::optional(kept.value(user)) : std::nullopt; };
    services.keepHome = [&kept](QUuid user, const HomeBoard &home) { kept.insert(user, home); };
    // Copied, not moved, because two more models are built from the same services.
    f.model = std::make_unique<DodorMapViewModel>(services);
    f.loadAll();
    ASSERT_TRUE(kept.contains(*f.user)) << "a good home board is kept";
    const DodorMapGraph before = f.model->graph();

    // From here on the home board can only come from what was kept.
    f.home.answer.reset();
    f.model = std::make_unique<DodorMapViewModel>(services);
    f.loadAll();
    EXPECT_TRUE(f.model->hasLoadedHome());
    // The kept board does not hide the failure: the map and the error are there together.
    EXPECT_EQ(f.model->homeError(), DodorMapViewModel::homeFailedText);
    EXPECT_EQ(f.model->graph(), before) << "the map shows what it had, not an empty canvas";

    // Without a kept board, the failure stands alone as before.
    kept.clear();
    f.model = std::make_unique<DodorMapViewModel>(services);
    f.loadAll();
    EXPECT_FALSE(f.model->hasLoadedHome());
    EXPECT_EQ(f.model->homeError(), DodorMapViewModel::homeFailedText);
}

TEST(DodorMapModelLoading, AnEqualFilterRebuildsNothing)
{
    DodorMapModelFixture f;
    f.loadAll();
    QSignalSpy graphs(f.model.get(), &DodorMapViewModel::graphChanged);
    // Equal to the filter a new model starts with, so no signal may follow.
    f.model->setFilter(DocumentFilter());
    EXPECT_EQ(graphs.count(), 0);
    f.model->setFilter(DocumentFilter{EntrySourceType::voice, std::nullopt});
    EXPECT_EQ(graphs.count(), 1);
    // N2 is the entry the fixture gives no source type, so a voice filter leaves it out.
    EXPECT_FALSE(firstDodorMapNodeWithId(f.model->network().graph.nodes, f.ids.n2)); // no source type
    // A new object with the same content: filters are compared by value.
    f.model->setFilter(DocumentFilter{EntrySourceType::voice, std::nullopt});
    EXPECT_EQ(graphs.count(), 1);
}

TEST(DodorMapModelLoading, NoUserLoadsNothing)
{
    DodorMapModelFixture f;
    f.user.reset();
    QSignalSpy states(f.model.get(), &DodorMapViewModel::loadStateChanged);
    f.loadAll();
    EXPECT_TRUE(f.home.calls.isEmpty());
    EXPECT_EQ(states.count(), 0);
    // The load ends before it takes a generation number, so nothing is started that a later load
    // would have to outdate.
    EXPECT_EQ(f.model->loadGeneration(), 0u);
}

TEST(DodorMapModelLoading, AnotherAccountEmptiesTheModelAndDropsTheFormerLoad)
{
    DodorMapModelFixture f;
    f.loadAll();
    // Gives the model a centre, a trail and a selection; without them the checks for emptiness
    // below would pass on their own.
    f.model->centerOn(f.ids.p1, false);
    f.model->toggleDocument(f.ids.n1);
    ASSERT_TRUE(f.model->centerId());

    // A load of the first account is still waiting for its boards when the second signs in.
    f.holdBoards = true;
    QCoro::Task<> former = f.model->load(true);
    ASSERT_FALSE(f.heldBoards.isEmpty());
    const QUuid other(dodorId('9', 2));
    f.user = other;
    // The fixture's user is changed first, so the model and the services agree on the account when
    // it is told.
    f.model->signedInUserChanged(other);
    // Run twice: right after the switch, and again once the former account's boards have arrived
    // late.
    const auto expectEmpty = [&] {
        EXPECT_FALSE(f.model->home());
        EXPECT_FALSE(f.model->hasLoadedHome());
        EXPECT_TRUE(f.model->graph().nodes.isEmpty());
        EXPECT_TRUE(f.model->network().graph.nodes.isEmpty());
        EXPECT_TRUE(f.model->networkBoards().isEmpty());
        EXPECT_TRUE(f.model->allDodorLinks().isEmpty());
        EXPECT_FALSE(f.model->centerId());
        EXPECT_TRUE(f.model->trail().isEmpty());
        EXPECT_TRUE(f.model->selectedDocumentIds().isEmpty());
        EXPECT_FALSE(f.model->isLoadingNetwork());
    };
    expectEmpty();
    // These are real boards with notes, so anything the former load still wrote would show up.
    f.releaseBoards();
    expectEmpty();
    runTask(std::move(former));

    // Signed out, then in again as someone else without a signal: the next load starts from empty too.
    f.holdBoards = false;
    // Fills the model for the second account, so the next switch again has something to clear.
    f.loadAll();
    ASSERT_TRUE(f.model->hasLoadedHome());
    // No signedInUserChanged this time: load has to notice the other user by itself.
    f.user = QUuid(dodorId('9', 3));
    // Holding the home board leaves time to see that the old map is gone before the new one
    // arrives.
    f.home.hold = true;
    QCoro::Task<> third = f.model->load(false);
    EXPECT_FALSE(f.model->hasLoadedHome());
    EXPECT_TRUE(f.model->graph().nodes.isEmpty());
    EXPECT_EQ(std::get<0>(f.home.calls.last()), *f.user);
    // Held calls do not read the preset answer, so the standard board is handed over by hand.
    f.home.held.last()->answer(*f.home.answer);
    runTask(std::move(third));
    EXPECT_TRUE(f.model->hasLoadedHome());
}

TEST(DodorMapModelLoading, ALoadOutlivesItsModel)
{
    for (const bool atBoards : {false, true}) {
        SCOPED_TRACE(atBoards ? "waiting for boards" : "waiting for the home board");
        DodorMapModelFixture f;
        f.home.hold = !atBoards;
        f.holdBoards = atBoards;
        // With the boards held too, the load has more than one reply outstanding when the model
        // goes away.
        f.noteLinks.hold = true;
        QCoro::Task<> loading = f.model->load(false);
        // Destroys the model while its load is suspended; the task is still owned by the test and
        // must be able to finish.
        f.model.reset();
        if (atBoards) {
            f.releaseBoards();
            f.noteLinks.held.first()->answer({});
        } else {
            f.home.held.first()->answer(*f.home.answer);
        }
        runTask(std::move(loading));
        // The areas are asked for after the home board. A load waiting for boards had already done
        // so, giving 1; one whose home board came after the model was gone must stop there, giving
        // 0.
        EXPECT_TRUE(f.areas.calls.size() == (atBoards ? 1 : 0));
    }
}

} // namespace dodor_model_loading
