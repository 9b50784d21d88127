// The exploration around a centre built off the UI thread: the newest request wins, a screen that goes away
// meanwhile is left alone, and a worker's exploration is the one the calling thread would have built.
#include "DodorMapModelFixture.h"
#include "DodorMapScreenFixture.h"

#include "EventWait.h"

#include <QtCore/QPointer>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace dodor_model_exploration {

// Explorations a test lets finish, in the order they were asked for; each is built from its own request.
struct HeldExplorations
{
    // Shared with the coroutine that waits on it, so a reply lives until both the test and the
    // build have let go.
    QList<std::shared_ptr<DodorHeldReply<bool>>> held;
    QList<DodorMapExplorationRequest> requests;

    // Static and fed by value: the coroutine keeps its own reply and request in its frame, so it
    // needs nothing of this struct once it is suspended.
    static QCoro::Task<std::optional<DodorMapExploration>> build(std::shared_ptr<DodorHeldReply<bool>> reply,
                                                                 DodorMapExplorationRequest request)
    {
        co_await reply->gate;
        if (!reply->value)
            throw std::runtime_error("the worker failed");
        // Built only after the gate opens, yet from the request as it was made, so later changes
        // to the model do not leak into an older result.
        co_return request.build();
    }

    // Replaces the fixture's model, so it has to run before anything is loaded or centred. The
    // service captures this struct by pointer, which must therefore stay in place while the model
    // can still ask.
    void install(DodorMapModelFixture &f)
    {
        DodorMapViewModel::Services services = f.services();
        services.makeExploration = [this](DodorMapExplorationRequest request) {
            held.append(std::make_shared<DodorHeldReply<bool>>());
            // Copied here because the line below moves the request away; requests.at(i) belongs to
            // held.at(i).
            requests.append(request);
            return build(held.last(), std::move(request));
        };
        f.model = std::make_unique<DodorMapViewModel>(std::move(services));
    }
};

QString explorationCentre(const DodorMapViewModel &model)
{
    // The fallback equals none of the fixture's ids, so tests can compare centres without first
    // checking that an exploration exists.
    return model.exploration() ? model.exploration()->constellation.centerId : QStringLiteral("none");
}

TEST(DodorMapModelExploration, TheNewestRequestWinsWhateverOrderTheWorkersAnswerIn)
{
    struct Case
    {
        const char *name;
        QList<int> answerOrder;
    };
    for (const Case &c : {Case{"newest first", {1, 0}}, Case{"oldest first", {0, 1}}}) {
        SCOPED_TRACE(c.name);
        DodorMapModelFixture f;
        HeldExplorations workers;
        workers.install(f);
        f.loadAll();
        ASSERT_TRUE(workers.held.isEmpty()) << "nothing is centred yet";

        f.model->centerOn(f.ids.p1, false);
        ASSERT_EQ(workers.held.size(), 1);
        EXPECT_EQ(f.model->centerId(), f.ids.p1) << "the centre and trail move at once";
        EXPECT_TRUE(f.model->isBuildingExploration());
        EXPECT_FALSE(f.model->exploration());
        f.model->centerOn(f.ids.p2, false);
        ASSERT_EQ(workers.held.size(), 2);
        // Read while both requests are pending, so the comparison at the end counts swaps alone.
        const quint64 revision = f.model->explorationRevision();

        // With {1, 0} the P2 build lands first and the late P1 build is dropped. With {0, 1} the
        // P1 build arrives while P2 is still awaited and is dropped too, leaving the centre at
        // "none" until index 1 answers.
        for (const int index : c.answerOrder) {
            workers.held.at(index)->answer(true);
            if (index == 0) {
                EXPECT_NE(explorationCentre(*f.model), f.ids.p1) << "an older exploration never replaces a newer one";
            }
        }
        EXPECT_EQ(explorationCentre(*f.model), f.ids.p2);
        EXPECT_EQ(f.model->centerId(), f.ids.p2);
        EXPECT_FALSE(f.model->isBuildingExploration());
        EXPECT_EQ(f.model->explorationRevision(), revision + 1) << "only the newest was swapped in";
        // Building the recorded request again gives the expected value without going through the
        // model.
        EXPECT_EQ(f.model->exploration(), workers.requests.at(1).build());
    }
}

TEST(DodorMapModelExploration, AClearedCentreOrAFailedWorkerInstallsNothing)
{
    DodorMapModelFixture f;
    HeldExplorations workers;
    workers.install(f);
    f.loadAll();

    f.model->centerOn(f.ids.p1, false);
    // Clearing asks for no build of its own: the next centerOn gets index 1.
    f.model->clearCenter();
    EXPECT_FALSE(f.model->isBuildingExploration());
    workers.held.at(0)->answer(true);
    EXPECT_FALSE(f.model->centerId());
    EXPECT_FALSE(f.model->exploration()) << "the whole dodor stays";

    f.model->centerOn(f.ids.p2, false);
    workers.held.at(1)->answer(true);
    ASSERT_EQ(explorationCentre(*f.model), f.ids.p2);
    // P1 becomes the centre at once while the exploration still shows P2; the failure must end the
    // building state without touching either.
    f.model->centerOn(f.ids.p1, false);
    workers.held.at(2)->fail();
    EXPECT_FALSE(f.model->isBuildingExploration());
    EXPECT_EQ(f.model->centerId(), f.ids.p1);
    EXPECT_EQ(explorationCentre(*f.model), f.ids.p2) << "a failed build leaves the former exploration";
    // The centre is still P1, so changing this option asks for P1 again as request 3, with no new
    // centerOn.
    f.model->setIncludeOtherProjects(true);
    workers.held.at(3)->answer(true);
    EXPECT_EQ(explorationCentre(*f.model), f.ids.p1) << "the next change asks again";
}

TEST(DodorMapModelExploration, AScreenClosedWhileTheWorkerBuildsIsLeftAlone)
{
    DodorMapScreenFixture screen;
    HeldExplorations workers;
    workers.install(screen.f);
    screen.show();
    screen.load();
    screen.vm().centerOn(screen.f.ids.p1, true);
    ASSERT_EQ(workers.held.size(), 1);
    EXPECT_TRUE(screen.state->isInspectorDocked()) << "framed as it will be shown";
    // A QPointer turns null when its object is destroyed, which lets the test see that the model
    // went away with the screen.
    QPointer<DodorMapViewModel> model(&screen.vm());

    // Closing does not wait for the worker (the held build would never end), and its late answer touches nothing.
    screen.state.reset();
    EXPECT_FALSE(model);
    workers.held.at(0)->answer(true);
    // Gives anything queued by the late answer a chance to run, so a touch on the destroyed model
    // would happen inside this test.
    QCoreApplication::processEvents();
    EXPECT_FALSE(workers.held.at(0)->gate.isWaiting());
}

TEST(DodorMapModelExploration, AWorkerBuildsWhatTheCallingThreadWould)
{
    DodorMapModelFixture here;
    DodorMapModelFixture worker;
    DodorMapViewModel::Services services = worker.services();
    // The only service that differs from the other model's, so a mismatch below points to the
    // worker's path.
    services.makeExploration = &DodorMapViewModel::Services::exploreOnWorker;
    worker.model = std::make_unique<DodorMapViewModel>(std::move(services));
    for (DodorMapModelFixture *f : {&here, &worker}) {
        // The second link leads to a note that no fixture board holds, in another project, so
        // including other projects has something to reach.
        f->noteLinks.answer = QList<DodorEntryLink>{dodorLink(f->ids.n1, f->ids.n3, 0.8, f->ids.p1, f->ids.p2),
                                                    dodorLink(f->ids.n1, dodorId('7', 1), 0.9, f->ids.p1,
                                                              QStringLiteral("elsewhere"))};
        f->loadAll();
    }

    // The steps build on each other without a reset, and ids from one fixture suit both because
    // they are fixed strings.
    const QList<std::function<void(DodorMapViewModel &)>> steps{
        [&](DodorMapViewModel &m) { m.centerOn(here.ids.p1, false); },
        [&](DodorMapViewModel &m) { m.centerOn(here.ids.t1, false); },
        [&](DodorMapViewModel &m) { m.centerOn(here.ids.n1, false); },
        [&](DodorMapViewModel &m) { m.setIncludeOtherProjects(true); },
        [&](DodorMapViewModel &m) { m.centerOn(QStringLiteral("dodor-unsorted:unfiled"), false); },
        [&](DodorMapViewModel &m) { m.setMapPageCapacity(4); },
    };
    for (qsizetype step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE(step);
        steps.at(step)(*here.model);
        steps.at(step)(*worker.model);
        // Only the worker's model needs waiting for; the other must have its exploration as soon
        // as the step returns.
        ASSERT_TRUE(waitUntil([&] { return !worker.model->isBuildingExploration(); }, 30000));
        ASSERT_TRUE(here.model->exploration());
        EXPECT_EQ(worker.model->exploration(), here.model->exploration());
        EXPECT_EQ(worker.model->centerId(), here.model->centerId());
        EXPECT_EQ(worker.model->mapPage(), here.model->mapPage());
        // Compares the full list of calls with their arguments, so an extra or repeated request
        // fails as well as a missing one.
        EXPECT_EQ(worker.cards.calls, here.cards.calls) << "the missing cards are asked for once it lands";
    }
}

} // namespace dodor_model_exploration
