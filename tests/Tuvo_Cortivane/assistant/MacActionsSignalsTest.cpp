// The task list reloads once per burst of assistant-action changes, in virtual time.
#include "ManualClock.h"

#include "MacActionsSignals.h"

#include "analytics/AnalyticsService.h"
#include "assistant/TuvoActionsSignal.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

class MacActionsSignalsTest : public ::testing::Test
{
protected:
    MacActionsSignalsTest() { data.userId = QUuid::fromString(u"11111111-0000-4000-8000-000000000001"_s); }

    // Without a note the change is posted with empty user info. Each posted id is a new random
    // one, so changes within a burst come from different notes.
    void postChange(bool withNote = true)
    {
        QVariantMap userInfo;
        if (withNote)
            userInfo.insert(TuvoActionsSignal::entryIdKey, QVariant::fromValue(QUuid::createUuid()));
        center.post(tuvoActionsChanged, nullptr, userInfo);
    }

    // Counts at the data store, which shows that a reload really went through the task store and
    // did not merely raise the counter.
    qsizetype fetches() const { return data.calls.count(u"fetchTasks"_s); }

    // The clock comes first because the members below are built on it, and the signals object
    // comes last, so it is destroyed while the store and the centre still exist.
    test::ManualClock clock;
    InMemoryTaskDataStore data{clock};
    SequentialUuidSource uuids;
    InMemoryAnalyticsService analytics;
    TaskStore store{TaskStore::Collaborators{data, clock, uuids, analytics}};
    NotificationCenter center;
    MacActionsSignals actionsSignals{store, center, clock};
};

} // namespace

TEST_F(MacActionsSignalsTest, ABurstOfChangesReloadsOnceAfterTheQuietTime)
{
    // The clock does not move after the fifth change, so the burst spans 4 x 25 = 100 ms and the
    // quiet time starts at its end.
    for (int i = 0; i < 5; ++i) {
        postChange();
        if (i < 4)
            clock.advance(25ms);
    }
    // Now 299 ms after the last change but 399 ms after the first. A wait counted from the first
    // change would already have reloaded.
    clock.advance(299ms);
    EXPECT_EQ(actionsSignals.reloads(), 0);
    EXPECT_EQ(fetches(), 0);
    clock.advance(1ms);
    EXPECT_EQ(actionsSignals.reloads(), 1);
    EXPECT_EQ(fetches(), 1);
    clock.advance(5s);
    EXPECT_EQ(actionsSignals.reloads(), 1);
}

TEST_F(MacActionsSignalsTest, ChangesFurtherApartThanTheQuietTimeReloadEachAndNeedNoNote)
{
    postChange(false);
    // 400 ms is longer than the quiet time of 300 ms, so the first change has had its reload
    // before the next one arrives.
    clock.advance(400ms);
    center.post(u"QuorvelCore.somethingElse"_s);
    postChange();
    clock.advance(400ms);
    EXPECT_EQ(actionsSignals.reloads(), 2);
    EXPECT_EQ(fetches(), 2);
}

TEST_F(MacActionsSignalsTest, DemonstrationAndProbeLaunchesHaveNoSignal)
{
    // The launch arguments alone decide here: with either flag, startShared creates nothing and
    // returns null.
    EXPECT_EQ(MacActionsSignals::startShared({u"tuvo-cortivane"_s, u"--demo-actions"_s}), nullptr);
    EXPECT_EQ(MacActionsSignals::startShared({u"tuvo-cortivane"_s, u"--probe-tasks"_s}), nullptr);
}
