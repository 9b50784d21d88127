/*
 * Checks the events that the MacAnalytics helpers record, using an in-memory service that keeps
 * each call in order. The first test runs the helpers one after another, compares the calls with a
 * table by position, and then puts the wizard's answers through the allow-list separately. The
 * second follows a sign-up, which must identify the account before it reports whether the account
 * is new.
 */
#include "analytics/AnalyticsAllowList.h"
#include "analytics/AnalyticsService.h"
#include "analytics/OnboardingAnalytics.h"

#include <QtCore/QUuid>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(MacAnalyticsCatalogueTest, OnboardingAndPromotionEventsAndTheirAllowLists)
{
    InMemoryAnalyticsService analytics;
    // The name entry is there to be filtered: the helper passes it on, and the allow-list must
    // remove it.
    const QVariantMap wizard{{QStringLiteral("completed"), true}, {QStringLiteral("steps_seen"), 7},
                             {QStringLiteral("name"), QStringLiteral("Ada")}};
    MacAnalytics::questionAnswered(analytics, QStringLiteral("goal"), QStringLiteral("focus"));
    MacAnalytics::onboardingStarted(analytics);
    MacAnalytics::onboardingStepViewed(analytics, QStringLiteral("microphone"));
    MacAnalytics::onboardingBeatResult(analytics, QStringLiteral("dictation"), QStringLiteral("island"), QStringLiteral("delivered"));
    MacAnalytics::onboardingCompleted(analytics, wizard);
    MacAnalytics::iphonePromoShown(analytics);
    MacAnalytics::iphonePromoDismissed(analytics);
    MacAnalytics::iphonePromoLinkOpened(analytics);

    // Rows stand in the order of the calls above, since they are matched by index. A new helper
    // call needs its row at the same place.
    const struct { const char *event; QVariantMap properties; } expected[] = {
        {"question_answered", {{QStringLiteral("key"), QStringLiteral("goal")}, {QStringLiteral("value"), QStringLiteral("focus")}}},
        {"onboarding_started", {}},
        {"onboarding_step_viewed", {{QStringLiteral("step"), QStringLiteral("microphone")}}},
        {"onboarding_beat_result", {{QStringLiteral("beat"), QStringLiteral("dictation")}, {QStringLiteral("surface"), QStringLiteral("island")},
                                    {QStringLiteral("result"), QStringLiteral("delivered")}}},
        {"onboarding_completed", wizard}, // unchanged here
        {"iphone_promo_shown", {}},
        {"iphone_promo_dismissed", {}},
        {"iphone_promo_link_opened", {}},
    };
    // Has to stop the test on a mismatch, because the loop below indexes the table with the number
    // of recorded calls.
    ASSERT_EQ(analytics.calls().size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < analytics.calls().size(); ++i) {
        const auto &call = analytics.calls()[i];
        const QString event = QString::fromLatin1(expected[i].event);
        EXPECT_EQ(call.name, event);
        EXPECT_EQ(call.properties, expected[i].properties) << expected[i].event;
        // Each name must also be known to the allow-list's catalogue, so an event added to a
        // helper has to be added there too.
        EXPECT_TRUE(AnalyticsAllowList::isCatalogueEvent(event)) << expected[i].event;
    }
    // The wizard's own keys pass the allow-list; anything else it might add does not.
    EXPECT_EQ(AnalyticsAllowList::eventProperties(QStringLiteral("onboarding_completed"), wizard),
              (QVariantMap{{QStringLiteral("completed"), true}, {QStringLiteral("steps_seen"), 7}}));
}

TEST(MacAnalyticsCatalogueTest, AnAccountIsNewForItsFirst300Seconds)
{
    // A fixed moment, passed to the helper as its now, keeps the ages exact to the second.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // Ages are in seconds and the limit is exclusive: 299 is new, 300 is not. An age of -60 means
    // a creation time one minute after now, as with clocks that disagree, and counts as new.
    const struct { int age; bool isNew; } cases[] = {{0, true}, {299, true}, {300, false}, {301, false}, {-60, true}};
    // Written in capitals so that the lower-case text expected below shows the id is normalised
    // before it is used.
    const QUuid id = QUuid::fromString(QStringLiteral("2B5A1C9E-0000-4000-8000-00000000000A"));
    for (const auto &c : cases) {
        // A new service for each case keeps the two calls at indexes 0 and 1.
        InMemoryAnalyticsService analytics;
        MacAnalytics::signUpCompleted(analytics, QStringLiteral("google"), id, now.addSecs(-c.age), now);
        // Two calls are expected: the identification, whose name field holds the account id, then
        // the sign-up event with its properties.
        ASSERT_EQ(analytics.calls().size(), 2);
        EXPECT_EQ(analytics.calls()[0].name, QStringLiteral("2b5a1c9e-0000-4000-8000-00000000000a")); // identified first
        EXPECT_EQ(analytics.calls()[1].properties.value(QStringLiteral("is_new_user")), c.isNew) << c.age;
    }
}

} // namespace
} // namespace quorvel::test
