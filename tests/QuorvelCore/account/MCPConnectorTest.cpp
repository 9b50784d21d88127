/*
 * Checks two values shared by the whole process: the connector's server address, as text and as a
 * strictly parsed URL, and the shared notification analytics object, which must be the same one
 * for two async threads and the test's own.
 */
#include "account/MCPConnector.h"
#include "analytics/NotificationAnalytics.h"

#include <future>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

TEST(MCPConnector, ServerURLIsACompleteHttpsAddressEndingInMcp)
{
    const QString &address = MCPConnector::serverURL;
    EXPECT_TRUE(address.startsWith(u"https://"_s));
    EXPECT_TRUE(address.endsWith(u"/mcp"_s));
    const QUrl url(address, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_FALSE(url.host().isEmpty());
    // QUrl gives -1 when the address names no port.
    EXPECT_EQ(url.port(), -1);
    EXPECT_EQ(url.path(), u"/mcp"_s);
    EXPECT_FALSE(url.hasQuery());
    EXPECT_EQ(url.toString(), address) << "the text works verbatim";
}

TEST(NotificationAnalyticsShared, OneInstanceOnTheStandardKey)
{
    // Each task gets its own thread, so the first use of shared() may happen on two threads at
    // once.
    std::future<NotificationAnalytics *> first = std::async(std::launch::async, [] { return &NotificationAnalytics::shared(); });
    std::future<NotificationAnalytics *> second = std::async(std::launch::async, [] { return &NotificationAnalytics::shared(); });
    auto *const firstResult = first.get();
    EXPECT_EQ(firstResult, second.get());
    EXPECT_EQ(firstResult, &NotificationAnalytics::shared());
    EXPECT_EQ(NotificationAnalytics::shared().notificationStatsKey(), u"NotificationStats"_s);
}

} // namespace
} // namespace quorvel
