// The records a worker makes beside each new network (record graph, positions, summary): taken as made,
// equal to what the model makes by itself, and dropped when the data moved on or the model went.
#include "DodorMapModelFixture.h"

#include "dodormap/DodorMapRecordGraph.h"
#include "notes/JournalEntry.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace dodor_model_records {

// Stands in for the layout worker. It has no co_await and QCoro tasks start at once, so the
// network is ready when the call returns, and only the replies a test holds back keep a load
// waiting.
QCoro::Task<DodorMapNetwork> layOutAtOnce(HomeBoard home, QHash<QString, ProjectBoard> boards,
                                          QList<DodorEntryLink> links, DocumentFilter filter, QDateTime at)
{
    co_return DodorMapNetwork::layout(home, boards, links, filter, at);
}

// A worker's records the test lets finish; what it made is kept to tell a taken answer from a rebuild.
struct HeldRecords
{
    // One gate for each request, in the order asked: index 0 belongs to the older network, the
    // last to the newest.
    QList<std::shared_ptr<DodorHeldReply<bool>>> held;
    // Filled in the order the builds finish, which need not be the order of the requests. Each
    // running coroutine shares ownership of the list.
    std::shared_ptr<QList<DodorMapRecords>> made = std::make_shared<QList<DodorMapRecords>>();

    // Static and fed by value, so the coroutine frame owns the gate, the request and the result
    // list. It can therefore finish after the model that asked is gone.
    static QCoro::Task<DodorMapRecords> run(std::shared_ptr<DodorHeldReply<bool>> gate, DodorMapRecordsRequest request,
                                            std::shared_ptr<QList<DodorMapRecords>> made)
    {
        co_await gate->gate;
        // Built only after the gate opens, but from the request's own data, so changes in the
        // model since the request do not show in the result.
        DodorMapRecords records = request.build();
        // The copy shares the list storage with the records returned below. A test can thus
        // compare data pointers to see whether the model took this very result.
        made->append(records);
        co_return records;
    }

    DodorMapViewModel::Services over(DodorMapViewModel::Services services)
    {
        services.layOutNetwork = &layOutAtOnce;
        // The callback writes to held through this, so the HeldRecords object must stay in place
        // for as long as the model can still ask for records.
        services.makeRecords = [this](DodorMapRecordsRequest request) {
            held.append(std::make_shared<DodorHeldReply<bool>>());
            return run(held.last(), std::move(request), made);
        };
        return services;
    }
};

// What the model makes by itself of the same data.
struct Reference
{
    // Runs on the fixture's own services, without held records, which makes its answers the
    // yardstick for a model that was served by HeldRecords.
    DodorMapModelFixture f;
    Reference() { f.loadAll(); }
};

// Both models must have been given the same data and settings beforehand. The getters are read
// here, so records the model has not made yet are made by this call.
void expectSameRecords(DodorMapViewModel &model, DodorMapViewModel &reference)
{
    EXPECT_EQ(model.network(), reference.network());
    EXPECT_EQ(model.recordGraph(), reference.recordGraph());
    EXPECT_EQ(model.canvasPositions(), reference.canvasPositions());
    EXPECT_EQ(model.summary(), reference.summary());
    EXPECT_EQ(model.exploration(), reference.exploration());
}

TEST(DodorMapModelRecords, TheNewestNetworksRecordsAreTakenInEitherOrderAndEqualTheModelsOwn)
{
    Reference reference;
    for (const bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst ? "the newer answers first" : "the older answers first");
        DodorMapModelFixture f;
        HeldRecords records;
        f.model = std::make_unique<DodorMapViewModel>(records.over(f.services()));
        // The task runs up to the first wait before load returns, so both requests are already in
        // held without any event loop turning.
        QCoro::Task<> load = f.model->load(false);
        // The note links, then the boards' batch: each layout asks for its records.
        ASSERT_EQ(records.held.size(), 2);
        // Taken while both answers are held, so the later check counts only the swaps that the
        // answers cause.
        const quint64 revision = f.model->networkRevision();
        EXPECT_FALSE(firstDodorMapNodeWithId(f.model->network().graph.nodes, f.ids.n1))
            << "a network waits for its records";

        // Index 1 is the newer request. With newerFirst the answers come as 1, 0, otherwise as 0,
        // 1; in both orders only the answer of request 1 may change the network.
        records.held.at(newerFirst ? 1 : 0)->answer(true);
        records.held.at(newerFirst ? 0 : 1)->answer(true);
        runTask(std::move(load));
        EXPECT_EQ(f.model->networkRevision(), revision + 1) << "the older network's answer is dropped";
        ASSERT_EQ(records.made->size(), 2);
        // The made list follows the answers, not the requests: when the newer answers first its
        // records are at 0, otherwise at 1.
        const DodorMapRecords &newest = records.made->at(newerFirst ? 0 : 1);
        // Compares addresses, not contents. A rebuilt graph would have equal nodes in storage of
        // its own, so only a taken one passes.
        EXPECT_EQ(f.model->recordGraph().nodes.constData(), newest.graph.nodes.constData())
            << "the worker's record graph is taken, not made again";
        expectSameRecords(*f.model, *reference.f.model);
    }
}

TEST(DodorMapModelRecords, SearchHitsThatChangeWhileTheRecordsAreMadeLeaveThemToTheRead)
{
    DodorMapModelFixture f;
    HeldRecords records;
    f.model = std::make_unique<DodorMapViewModel>(records.over(f.services()));
    QCoro::Task<> load = f.model->load(false);
    ASSERT_EQ(records.held.size(), 2);

    // This note arrives after both requests were sent, so neither of the held requests can contain
    // it.
    JournalEntry found;
    found.id = QUuid(dodorId('8', 1));
    found.projectId = QUuid(f.ids.p1);
    found.title = QStringLiteral("found it");
    found.timestamp = f.clock.now().addDays(-1);
    f.search.answer = QList<JournalEntry>{found};
    f.model->setSearchQuery(QStringLiteral("found"));
    // Setting the query starts nothing by itself here. The change has to be reported and the pause
    // has to run out before the search is asked, after which the hit is in the model while the
    // records are still held.
    f.model->searchQueryChanged();
    f.clock.advance(DodorMapViewModel::searchDebounce);
    ASSERT_EQ(f.model->searchHits().size(), 1);

    records.held.at(0)->answer(true);
    records.held.at(1)->answer(true);
    runTask(std::move(load));
    // The network itself does not depend on the search hits, so it is accepted even though the
    // records made beside it are out of date.
    ASSERT_TRUE(firstDodorMapNodeWithId(f.model->network().graph.nodes, f.ids.n1)) << "the network is swapped in";
    // Built from the model's current data, including the new hit, and therefore what a read must
    // give if the outdated worker records were left aside.
    const DodorMapGraph expected = DodorMapRecordGraph::build(f.model->network(), f.model->graph(), f.model->entryCards(),
                                                              f.model->filter(), f.model->allDodorLinks(), f.clock.now());
    EXPECT_EQ(f.model->recordGraph(), expected);
    EXPECT_TRUE(firstDodorMapNodeWithId(f.model->recordGraph().nodes, dodorId('8', 1))) << "with the new search hit";
    EXPECT_EQ(f.model->canvasPositions(), DodorMapRecordGraph::positions(f.model->network(), expected));
}

// Cards that arrive after a network's records were made: the next read makes the records with them (a
// worker's records without the cards are never taken), equal to the model's own build.
TEST(DodorMapModelRecords, CardsThatArriveAfterTheWorkersRecordsJoinTheNextRead)
{
    // The far end of a note link into another project. Its title and details are known only
    // through a card, which is fetched later than the network.
    const QString far = dodorId('7', 1);
    // Must run before a load, because the fixture's answers are read while loading.
    const auto prepare = [&](DodorMapModelFixture &f) {
        f.noteLinks.answer = QList<DodorEntryLink>{dodorLink(f.ids.n1, far, 0.9, f.ids.p1, QStringLiteral("elsewhere"))};
        f.cards.answer = QList<EntryCard>{dodorCard(far, QStringLiteral("elsewhere"))};
    };
    Reference reference;
    prepare(reference.f);
    // The Reference constructor has already loaded once with the default answers, so a second load
    // is needed to bring in the link and the card prepared above.
    reference.f.loadAll();
    reference.f.model->setIncludeOtherProjects(true);
    // Centring on the near end of the link, with other projects included, is what brings the card
    // into the model. The assertion below keeps the comparison from passing without it.
    reference.f.model->centerOn(reference.f.ids.n1, false);
    ASSERT_TRUE(reference.f.model->entryCards().contains(far));

    // The two rounds cover both states the records can be in when the card comes: already read by
    // someone, or still waiting unread as the worker delivered them.
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "records read before the cards" : "records first read after the cards");
        DodorMapModelFixture f;
        prepare(f);
        HeldRecords records;
        f.model = std::make_unique<DodorMapViewModel>(records.over(f.services()));
        QCoro::Task<> load = f.model->load(false);
        ASSERT_EQ(records.held.size(), 2);
        records.held.at(0)->answer(true);
        records.held.at(1)->answer(true);
        runTask(std::move(load));
        // This read settles the records without the card, so the later read has to notice that
        // they are no longer current.
        if (readBefore)
            EXPECT_FALSE(firstDodorMapNodeWithId(f.model->recordGraph().nodes, far));

        f.model->setIncludeOtherProjects(true);
        f.model->centerOn(f.ids.n1, false);
        ASSERT_TRUE(f.model->entryCards().contains(far));
        // Still the two requests of the load: the records with the card are made by the model on
        // reading, not by a third request.
        EXPECT_EQ(records.held.size(), 2) << "cards ask the worker nothing";
        EXPECT_TRUE(firstDodorMapNodeWithId(f.model->recordGraph().nodes, far));
        expectSameRecords(*f.model, *reference.f.model);
    }
}

// The note links are indexed on a worker: only the newest load's index lands, whichever answers first, and
// a model gone meanwhile takes none.
TEST(DodorMapModelRecords, NoteLinksIndexedOnAWorkerLandOnlyForTheNewestLoad)
{
    for (const bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst ? "the newer answers first" : "the older answers first");
        DodorMapModelFixture f;
        QList<std::shared_ptr<DodorHeldReply<bool>>> held;
        DodorMapViewModel::Services services = f.services();
        // The reference to held is used only while the service is being called. The coroutine
        // itself gets its own shared pointer to the gate.
        services.indexLinks = [&held](QList<DodorEntryLink> links) {
            held.append(std::make_shared<DodorHeldReply<bool>>());
            // A lambda without captures, called on the spot. Captures would live in the lambda
            // object, which ends with this statement while the coroutine is still waiting;
            // parameters are copied into the coroutine frame and stay valid.
            return [](std::shared_ptr<DodorHeldReply<bool>> gate,
                      QList<DodorEntryLink> links) -> QCoro::Task<std::pair<EntryLinkIndex, QList<ProjectBridge>>> {
                co_await gate->gate;
                EntryLinkIndex index = EntryLinkIndex::build(links);
                co_return std::pair(index, index.projectBridges());
            }(held.last(), std::move(links));
        };
        f.model = std::make_unique<DodorMapViewModel>(std::move(services));
        QCoro::Task<> first = f.model->load(false);
        const QList<DodorEntryLink> newer{dodorLink(f.ids.n2, f.ids.n3, 0.6, f.ids.p1, f.ids.p2)};
        // Changed between the two loads, so the first index is built from the fixture's links and
        // the second from this single link. The result then shows which of them landed.
        f.noteLinks.answer = newer;
        QCoro::Task<> second = f.model->load(true);
        ASSERT_EQ(held.size(), 2);
        EXPECT_FALSE(f.model->dodorLinksLoaded()) << "nothing lands before its index";

        // When the older answers last, it must not overwrite the newer index; when it answers
        // first, it must not land in between either.
        held.at(newerFirst ? 1 : 0)->answer(true);
        held.at(newerFirst ? 0 : 1)->answer(true);
        // Both tasks are run to their end, the outdated one too, before the result is looked at.
        runTask(std::move(first));
        runTask(std::move(second));
        EXPECT_EQ(f.model->allDodorLinks(), newer);
        EXPECT_EQ(f.model->bridges(), EntryLinkIndex::build(newer).projectBridges());
    }

    DodorMapModelFixture f;
    std::shared_ptr<DodorHeldReply<bool>> gate = std::make_shared<DodorHeldReply<bool>>();
    DodorMapViewModel::Services services = f.services();
    services.indexLinks = [gate](QList<DodorEntryLink> links) {
        return [](std::shared_ptr<DodorHeldReply<bool>> held,
                  QList<DodorEntryLink> links) -> QCoro::Task<std::pair<EntryLinkIndex, QList<ProjectBridge>>> {
            co_await held->gate;
            co_return std::pair(EntryLinkIndex::build(links), QList<ProjectBridge>());
        }(gate, std::move(links));
    };
    f.model = std::make_unique<DodorMapViewModel>(std::move(services));
    QCoro::Task<> load = f.model->load(false);
    // The load is waiting for its index at this moment. There is no value left to check
    // afterwards: the test passes if the task finishes without touching the destroyed model.
    f.model.reset();
    gate->answer(true);
    runTask(std::move(load));
}

TEST(DodorMapModelRecords, TheAppsLinkIndexIsTheOneMadeHere)
{
    const DodorIds ids;
    // Both links join the same two projects, so at least one bridge must come out.
    const QList<DodorEntryLink> links{dodorLink(ids.n1, ids.n3, 0.8, ids.p1, ids.p2),
                                      dodorLink(ids.n2, ids.n3, 0.6, ids.p1, ids.p2)};
    const auto [index, bridges] = runTask(DodorMapViewModel::Services::indexLinksOnWorker(links));
    const EntryLinkIndex here = EntryLinkIndex::build(links);
    EXPECT_EQ(bridges, here.projectBridges());
    EXPECT_EQ(index.projectBridges(), here.projectBridges());
    // Without this, two empty bridge lists would count as equal and the comparisons above would
    // prove nothing.
    EXPECT_FALSE(bridges.isEmpty());
}

TEST(DodorMapModelRecords, AModelGoneWhileItsRecordsAreMadeTakesNoAnswer)
{
    DodorMapModelFixture f;
    HeldRecords records;
    f.model = std::make_unique<DodorMapViewModel>(records.over(f.services()));
    QCoro::Task<> load = f.model->load(false);
    ASSERT_EQ(records.held.size(), 2);
    // Destroyed with both answers open, the newest one included, so being outdated cannot be the
    // reason that an answer is refused.
    f.model.reset();
    records.held.at(1)->answer(true);
    records.held.at(0)->answer(true);
    runTask(std::move(load));
    // The coroutines own their request and result list, so both builds complete although nobody
    // takes the records.
    EXPECT_EQ(records.made->size(), 2) << "the builds end on their own";
}

TEST(DodorMapModelRecords, TheAppsWorkerMakesWhatTheRequestMakes)
{
    Reference reference;
    DodorMapViewModel &model = *reference.f.model;
    // Filled from a loaded model with the fixture's clock, so the worker and the model's getters
    // work from the same data at the same time.
    const DodorMapRecordsRequest request{model.network(), model.graph(),         model.entryCards(),
                                         model.filter(),  model.allDodorLinks(), reference.f.clock.now(),
                                         model.home(),    std::nullopt,          model.networkBoards()};
    const DodorMapRecords made = runTask(DodorMapViewModel::Services::recordsOnWorker(request));
    EXPECT_EQ(made.graph, model.recordGraph());
    EXPECT_EQ(made.positions, model.canvasPositions());
    EXPECT_EQ(made.summary, model.summary());
    EXPECT_EQ(made.exclusiveBoards, DodorMapNetwork::exclusiveBoards(*model.home(), model.networkBoards()));
    // The engine is held by pointer and must be there before it is asked whether it belongs to the
    // graph made with it.
    ASSERT_TRUE(made.engine);
    EXPECT_TRUE(made.engine->isOf(made.graph));
    ASSERT_FALSE(model.network().graph.nodes.isEmpty());
    // The index maps a node id to its place in the network's node list, so the last of five nodes
    // gives 4. The default of -1 can never equal a valid place and shows a missing id.
    EXPECT_EQ(made.networkIndex.value(model.network().graph.nodes.last().id, -1),
              model.network().graph.nodes.size() - 1);
}

} // namespace dodor_model_records
