// What the assistant-actions demonstration's popover steps rely on, over its backend and world without a
// window: one read after an Approve however many ask, a refused approve in Core's words, answers another
// device gave first taken silently, and a model that is not the owner's reading nothing; and the layout
// checks of the long note and the long popover at their edges, failures naming what they measured.
#include "ManualClock.h"

#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemoLayoutChecks.h"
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

// The fixture puts the demonstration's world, its backend and an owner's model on one manual
// clock, so nothing waits in real time: tasks and delayed reloads move on when the clock is
// advanced. SetUp loads the tasks and the note's actions; a test then acts through the model, lets
// virtual time run, and reads the backend's counters beside the model's state. The later tests
// need no fixture. They hand rectangles and counts to the layout verdict functions and check both
// the answer and its wording at the edges.
class DemoAnswersTest : public ::testing::Test
{
protected:
    // Ownership is set before the reload because a model that is not the owner's reads nothing.
    // The closing ASSERT guards the tests: googletest skips the body when SetUp fails fatally.
    void SetUp() override
    {
        settle(world.taskStore().load(false));
        model.setIsOwner(true);
        model.controller().startObserving();
        settle(model.reloadIfOwner());
        ASSERT_EQ(model.actions().size(), 7);
    }

    // Drives a task to its end by advancing the clock in steps of 10 ms, giving up after 500
    // steps, or 5 s of virtual time.
    void settle(QCoro::Task<> task)
    {
        bool done = false;
        // The lambda captures nothing and takes what it needs as parameters. A coroutine keeps its
        // parameters in its own frame, while captures would go with the temporary lambda.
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
        // Small steps let work that is started on the way set its own timers within the same run.
        // A span that is no multiple of 10 ms is rounded up: 25 ms takes three steps.
        for (auto waited = 0ms; waited < span; waited += 10ms)
            clock.advance(10ms);
    }

    // True while the item stands on the card of waiting proposals. Without a card nothing waits,
    // so the answer is false for whatever id is asked.
    bool waits(const QUuid &id)
    {
        const std::optional<TuvoStripState::Card> &card = model.controller().state().card;
        return card && std::any_of(card->items.begin(), card->items.end(), [&](const auto &item) { return item.id == id; });
    }

    // The order of these members matters: the world is built from the clock and the center, the
    // backend reference comes from the world, and the model points at all of them. Destruction
    // runs the other way, so the model goes first.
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
    // SetUp has already read once, so the tests compare differences rather than absolute counts.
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
    // Two signals with no time between them are gathered into one read, so the count rises by one,
    // not two.
    TuvoActionsSignal::postChanged(center, world.entry.id);
    TuvoActionsSignal::postChanged(center, world.entry.id);
    run(1s);
    EXPECT_EQ(backend.loads, quiet + 1);
}

TEST_F(DemoAnswersTest, ARefusedApproveKeepsTheItemAndSaysSoInCoresWords)
{
    // The next backend verb throws this and clears it, which is why the knob is tested for being
    // empty further down.
    backend.failNextWith = std::make_exception_ptr(TuvoActionsError::conflict());
    model.approve(world.ask1);
    run(2s);
    EXPECT_EQ(model.errorText(),
              std::optional<QString>(u"That can’t be done as it stands any more. Skip it, or change the task yourself."_s));
    // The item still waits at the backend, so the refusal has to be told. When another device has
    // already answered it, the same conflict stays silent, as the next test shows.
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
    // The statuses change behind the model's back. No time runs before the approve, so the model
    // still acts on what it read in SetUp and meets a conflict.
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
    // The skip still reaches the backend and is refused there, the second conflict. With ask1 done
    // and ask2 skipped, the card has nothing left to hold.
    EXPECT_EQ(backend.conflicts, 2);
    EXPECT_EQ(model.errorText(), std::nullopt);
    EXPECT_FALSE(model.controller().state().card) << "nothing waits any more";
}

TEST_F(DemoAnswersTest, AModelThatIsNotTheOwnersReadsNothing)
{
    // Shares the backend, center and clock with the fixture's model, which is the owner's and is
    // observing. Of the reads counted below, the bystander's reload adds none and the signal adds
    // one, through that other model.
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
    // Skipping empty parts drops the nothing before the first marker, which would otherwise count
    // as a section.
    const QStringList sections = summary.split(u"## Part "_s, Qt::SkipEmptyParts);
    // The ninth section is left out because it also carries the closing line. Nine markers of 8
    // characters and eight sections of 240 make 1992, so the ninth holds the other 284 of the
    // 2276.
    for (const QString &section : sections.first(8))
        EXPECT_EQ(section.size(), 1 + 237 + 2) << "its number, the paragraph and the break before the next";
}

TEST(TuvoActionsDemoLayoutTest, TheLongPopoverIsCappedFitsItsWindowAndHidesItsLastLine)
{
    using namespace TuvoActionsDemo;
    const QRectF window(100, 50, 900, 900);
    // The bottom edge stays at 900 while the height varies: 580 puts the top at 320.
    const auto popoverOf = [](double height) { return QRectF(330, 900 - height, 340, height); };
    // The cap is 580 inclusive, and the counts must be exactly 16 lines and one waiting item. The
    // height is judged unrounded but written cut to whole points, so 580.5 fails and still reads
    // 580.
    const struct
    {
        const char *name;
        double height;
        qsizetype lines;
        qsizetype waiting;
        bool passes;
    } heights[] = {
        {"580 passes", 580, 16, 1, true},
        {"581 fails", 581, 16, 1, false},
        {"580.5 fails, though written 580", 580.5, 16, 1, false},
        {"15 lines fail", 400, 15, 1, false},
        {"17 lines fail", 400, 17, 1, false},
        {"no waiting item fails", 400, 16, 0, false},
        {"two waiting items fail", 400, 16, 2, false},
    };
    for (const auto &c : heights) {
        const LayoutVerdict v = popoverHeightVerdict(popoverOf(c.height), c.lines, c.waiting);
        EXPECT_EQ(v.passed, c.passes) << c.name;
        EXPECT_TRUE(v.text.startsWith(u"16 lines and a waiting item: the popover is %1pt tall, its list capped at 480pt"_s.arg(
            qint64(c.height))))
            << c.name << ": " << v.text.toStdString();
        // A failure names what was measured.
        EXPECT_EQ(v.text.contains(u" [popover "_s), !c.passes) << c.name;
    }
    EXPECT_EQ(popoverHeightVerdict(QRectF(330, 300.4, 340, 555.2), 16, 1).text,
              u"16 lines and a waiting item: the popover is 555pt tall, its list capped at 480pt"_s);

    // The window spans 100 to 1000 across and 50 to 950 down, with 1 px of slack. A top at 49
    // passes, while a bottom at 396.5 + 555 = 951.5 does not.
    const struct
    {
        const char *name;
        QRectF popover;
        bool fits;
    } fits[] = {
        {"inside", QRectF(430, 300, 340, 555), true},
        {"1 px over the top", QRectF(430, 49, 340, 555), true},
        {"1.5 px over the bottom", QRectF(430, 396.5, 340, 555), false},
        {"2 px past the left edge", QRectF(98, 300, 340, 555), false},
    };
    for (const auto &c : fits) {
        const LayoutVerdict v = popoverFitVerdict(c.popover, window);
        EXPECT_EQ(v.passed, c.fits) << c.name;
        EXPECT_EQ(v.text.contains(u"[popover "_s), !c.fits) << c.name << ": " << v.text.toStdString();
    }
    EXPECT_EQ(popoverFitVerdict(QRectF(430, 300, 340, 555), window).text,
              u"and it fits in its window whole (popover 300...855, window 50...950)"_s);
    EXPECT_EQ(popoverFitVerdict(QRectF(430, 30, 340, 555), window).text,
              u"and it fits in its window whole (popover 30...585, window 50...950) [popover 430,30 340×555, window 100,50 900×900]"_s);

    // The bottom edge lies at 300 + 555 = 855, again with 1 px of slack: an Undo whose top is at
    // 854 counts as below it, one at 853.5 does not. A missing target fails.
    const QRectF popover(430, 300, 340, 555);
    const struct
    {
        const char *name;
        std::optional<QRectF> undo;
        bool below;
    } folds[] = {
        {"wholly below", QRectF(700, 900, 30, 16), true},
        {"its top 1 px above the bottom edge", QRectF(700, 854, 30, 16), true},
        {"1.5 px above", QRectF(700, 853.5, 30, 16), false},
        {"inside: all sixteen lines show", QRectF(700, 600, 30, 16), false},
        {"no target", std::nullopt, false},
    };
    for (const auto &c : folds)
        EXPECT_EQ(belowFoldVerdict(popover, c.undo).passed, c.below) << c.name;
    EXPECT_TRUE(belowFoldVerdict(popover, std::nullopt).text.endsWith(u"last Undo none]"_s));
}

TEST(TuvoActionsDemoLayoutTest, AtThePageEndTheLastLineClearsThePillAndThePillTheAskBar)
{
    using namespace TuvoActionsDemo;
    const QRectF composer(40, 844, 720, 38);
    const QRectF pill(320, 804, 160, 32);
    // The two edges differ. The last line may touch the pill, 803 + 1 = 804 being its top, but the
    // pill may not touch the Ask bar: 812 + 32 = 844 fails. A hidden pill fails even where the
    // geometry is clear.
    const struct
    {
        const char *name;
        QRectF pageBottom;
        QRectF pill;
        bool hidden;
        bool passes;
    } cases[] = {
        {"clear of both", QRectF(40, 700, 720, 1), pill, false, true},
        {"the last line ends at the pill's top", QRectF(40, 803, 720, 1), pill, false, true},
        {"the last line runs under the pill", QRectF(40, 803.5, 720, 1), pill, false, false},
        {"the pill touches the Ask bar", QRectF(40, 700, 720, 1), QRectF(320, 812, 160, 32), false, false},
        {"the pill stepped aside", QRectF(40, 700, 720, 1), pill, true, false},
    };
    for (const auto &c : cases) {
        const LayoutVerdict v = pageEndVerdict(c.pageBottom, c.pill, c.hidden, composer);
        EXPECT_EQ(v.passed, c.passes) << c.name;
        EXPECT_EQ(v.text.contains(u"[page-bottom "_s), !c.passes) << c.name << ": " << v.text.toStdString();
    }
    EXPECT_EQ(pageEndVerdict(QRectF(40, 611.8, 720, 1), pill, false, composer).text,
              u"scrolled to the end, the last line (ends at 612) clears the pill (from 804) and the Ask bar"_s)
        << "a spacer ending at 612.8 is written as 612";
    EXPECT_TRUE(pageEndVerdict(QRectF(40, 700, 720, 1), pill, true, composer).text.endsWith(
        u"[page-bottom 40,700 720×1, pill 320,804 160×32 hidden, Ask bar 40,844 720×38]"_s));
}
