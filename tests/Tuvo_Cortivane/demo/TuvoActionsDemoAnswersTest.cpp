// What the assistant-actions demonstration's popover steps rely on, over its backend and world without a
// window: one read after an Approve however many ask, a refused approve in Core's words, answers another
// device gave first taken silently, and a model that is not the owner's reading nothing.
#include "ManualClock.h"

#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemoPage.h"
#include "TuvoActionsDemoTasks.h"
#include "TuvoActionsDemoWorld.h"

#include "MacEntryActionsModel.h"

#include "assistant/TuvoActionsSignal.h"
#include "support/NotificationCenter.h"
#include "tasks/TaskStore.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

class DemoAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settle(world.taskStore().load(false));
        model.setIsOwner(true);
        model.controller().startObserving();
        settle(model.reloadIfOwner());
        ASSERT_EQ(model.actions().size(), 7);
    }

    void settle(QCoro::Task<> task)
    {
        bool done = false;
        [](QCoro::Task<> inner, bool &finished) -> QCoro::Task<> {
            co_await std::move(inner);
            finished = true;
        }(std::move(task), done);
        for (int i = 0; !done && i < 500; ++i)
            clock.advance(10ms);
        ASSERT_TRUE(done);
    }

    // Lets virtual time run for `span`, as the demonstration's polls do.
    void run(std::chrono::milliseconds span)
    {
        for (auto waited = 0ms; waited < span; waited += 10ms)
            clock.advance(10ms);
    }

    bool waits(const QUuid &id)
    {
        const std::optional<TuvoStripState::Card> &card = model.controller().state().card;
        return card && std::any_of(card->items.begin(), card->items.end(), [&](const auto &item) { return item.id == id; });
    }

    test::ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)};
    NotificationCenter center;
    TuvoActionsDemo::World world{QUuid::createUuid(), clock, center};
    DemoTuvoActionsBackend &backend = world.backend();
    MacEntryActionsModel model{world.entry.id,
                               MacEntryActionsModel::Collaborators{&backend, &world.taskStore(), &center, &clock}};
};

} // namespace

TEST_F(DemoAnswersTest, OneReadAfterAnApproveThoughTheSignalAndThePageBothAsk)
{
    const qint64 before = backend.loads;
    model.approve(world.ask1);
    run(2s);
    EXPECT_EQ(backend.approved, QList<QUuid>{world.ask1});
    EXPECT_EQ(backend.loads - before, 1) << "the verb's own reload replaces the one the change signal scheduled";
    EXPECT_FALSE(waits(world.ask1));
    EXPECT_FALSE(world.isOpen(world.photographer.id)) << "the world's signal reloaded the task list";

    // A signal for another note reads nothing; one for this note reads once after the quiet.
    const qint64 quiet = backend.loads;
    TuvoActionsSignal::postChanged(center, QUuid::createUuid());
    run(1s);
    EXPECT_EQ(backend.loads, quiet);
    TuvoActionsSignal::postChanged(center, world.entry.id);
    TuvoActionsSignal::postChanged(center, world.entry.id);
    run(1s);
    EXPECT_EQ(backend.loads, quiet + 1);
}

TEST_F(DemoAnswersTest, ARefusedApproveKeepsTheItemAndSaysSoInCoresWords)
{
    backend.failNextWith = std::make_exception_ptr(TuvoActionsError::conflict());
    model.approve(world.ask1);
    run(2s);
    EXPECT_EQ(model.errorText(),
              std::optional<QString>(u"That can’t be done as it stands any more. Skip it, or change the task yourself."_s));
    EXPECT_TRUE(waits(world.ask1));
    EXPECT_TRUE(backend.approved.isEmpty());
    EXPECT_FALSE(backend.failNextWith) << "a one-shot knob";

    // Offline, an undo fails with the verb's own sentence and the line keeps its Undo.
    backend.failNextWith = DemoTuvoActionsBackend::offline();
    model.undo(world.done3);
    run(2s);
    EXPECT_EQ(model.errorText(), std::optional<QString>(u"Couldn’t undo that. Try again."_s));
    EXPECT_TRUE(backend.undone.isEmpty());
}

TEST_F(DemoAnswersTest, AnswersAnotherDeviceGaveFirstAreTakenSilently)
{
    backend.setStatus(world.ask1, u"done"_s);
    backend.setStatus(world.ask2, u"skipped"_s);
    model.approve(world.ask1);
    run(2s);
    EXPECT_EQ(backend.conflicts, 1);
    EXPECT_EQ(model.errorText(), std::nullopt);
    const QList<TuvoStripState::Row> &rows = model.controller().state().rows;
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const auto &row) { return row.id == world.ask1; }))
        << "read again, it is shown done";

    model.skip(world.ask2);
    run(2s);
    EXPECT_EQ(backend.conflicts, 2);
    EXPECT_EQ(model.errorText(), std::nullopt);
    EXPECT_FALSE(model.controller().state().card) << "nothing waits any more";
}

TEST_F(DemoAnswersTest, AModelThatIsNotTheOwnersReadsNothing)
{
    MacEntryActionsModel bystander(world.entry.id, MacEntryActionsModel::Collaborators{&backend, &world.taskStore(), &center, &clock});
    const qint64 before = backend.loads;
    bystander.setIsOwner(false);
    settle(bystander.reloadIfOwner());
    TuvoActionsSignal::postChanged(center, world.entry.id);
    run(1s);
    EXPECT_EQ(backend.loads, before + 1) << "only the owner's model heard the signal";
    EXPECT_TRUE(bystander.actions().isEmpty());
    EXPECT_TRUE(bystander.controller().state().isEmpty());
}

TEST(TuvoActionsDemoLongNoteTest, TheSummaryIsNineSectionsAndItsLastLine)
{
    const QString summary = TuvoActionsDemo::longNoteSummary();
    EXPECT_EQ(summary.size(), 2276);
    EXPECT_TRUE(summary.endsWith(u"\n\nThe last line of the note."_s));
    EXPECT_EQ(summary.count(u"## Part "_s), 9);
    const QStringList sections = summary.split(u"## Part "_s, Qt::SkipEmptyParts);
    for (const QString &section : sections.first(8))
        EXPECT_EQ(section.size(), 1 + 237 + 2) << "its number, the paragraph and the break before the next";
}
