/*
 * Checks small parts of the gateway one at a time: how an address is redacted for the log, how
 * settings become a configuration, the fixed error sentences, and the session cache in front of a
 * store. Most cache checks run over CountingStore, whose read count tells a cached answer from a
 * fetched one and whose failing switch shows what the cache holds after an error.
 */
#include "TaskRunner.h"

#include "backend/AuthSessionStore.h"
#include "gateway/BackendSettings.h"
#include "gateway/CachedAuthLocalStorage.h"
#include "gateway/SupabaseConfig.h"
#include "gateway/SupabaseError.h"
#include "secrets/InMemorySecretStore.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

struct RedactCase
{
    // Also becomes the end of the test's name through the generator below, so gtest needs it to be
    // unique and made of letters, digits or underscores.
    const char *name;
    QString url;
    QString expected;
};

class RedactForLogTest : public ::testing::TestWithParam<RedactCase>
{
};

// Query values and the fragment are replaced, but parameter names stay: in lang=en&x both lang and
// x get the redaction mark, though x had no value. User, password and port are dropped without a
// mark.
TEST_P(RedactForLogTest, KeepsOnlySchemeHostAndPath)
{
    EXPECT_EQ(SupabaseConfig::redactForLog(QUrl(GetParam().url)), GetParam().expected);
}

// An empty query loses its question mark, while an empty fragment still gets the redaction mark.
// Where the scheme is missing, a question mark stands in for it.
INSTANTIATE_TEST_SUITE_P(
    Urls, RedactForLogTest,
    ::testing::Values(
        RedactCase{"queryAndFragment", QStringLiteral("quorvel://auth/callback?lang=en&x#top"),
                   QStringLiteral("quorvel://auth/callback?lang=<redacted>&x=<redacted>#<redacted>")},
        RedactCase{"plain", QStringLiteral("https://example.org/a/b"), QStringLiteral("https://example.org/a/b")},
        RedactCase{"bareQuestionMark", QStringLiteral("https://example.org/a?"), QStringLiteral("https://example.org/a")},
        RedactCase{"bareHash", QStringLiteral("https://example.org/a#"), QStringLiteral("https://example.org/a#<redacted>")},
        RedactCase{"userAndPort", QStringLiteral("https://ann:pw@example.org:8443/p?code=abc"),
                   QStringLiteral("https://example.org/p?code=<redacted>")},
        RedactCase{"noScheme", QStringLiteral("auth/callback?code=1"), QStringLiteral("?://auth/callback?code=<redacted>")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SupabaseConfigTest, ProxyAddressIsAppendedAsTextAndIncompleteSettingsRefuse)
{
    const SupabaseConfig config{QUrl(QStringLiteral("https://proj.example.co")), QStringLiteral("k")};
    EXPECT_EQ(config.aiProxyURL(), QStringLiteral("https://proj.example.co/functions/v1/ai-proxy"));

    // With only projectUrl set, fromSettings throws; setting anonKey as well is enough.
    BackendSettings incomplete;
    incomplete.projectUrl = QUrl(QStringLiteral("https://proj.example.co"));
    EXPECT_THROW(SupabaseConfig::fromSettings(incomplete), SupabaseConfigError);
    incomplete.anonKey = QStringLiteral("anon");
    EXPECT_EQ(SupabaseConfig::fromSettings(incomplete).anonKey, QStringLiteral("anon"));
}

TEST(SupabaseErrorTest, SentencesAreFixed)
{
    EXPECT_STREQ(SupabaseError::secretNotFound(QStringLiteral("OPEN_AI_KEY")).what(), "Secret 'OPEN_AI_KEY' not found");
    EXPECT_STREQ(SupabaseError(SupabaseErrorKind::notAuthenticated).what(), "User not authenticated");
    EXPECT_STREQ(SupabaseError(SupabaseErrorKind::notFound).what(), "Resource not found");
    EXPECT_STREQ(SupabaseError(SupabaseErrorKind::invalidData).what(), "Invalid data");
    EXPECT_STREQ(SupabaseError(SupabaseErrorKind::invalidResponse).what(), "Invalid response from server");
    EXPECT_STREQ(SupabaseError(SupabaseErrorKind::fileNotFound).what(), "File not found");
}

// A wrapped store that counts reads and can be told to fail.
class CountingStore final : public AuthSessionStore
{
public:
    // The throw comes before the map is touched, so a refused call leaves the stored value as it
    // was.
    QCoro::Task<> store(QString key, QByteArray value) override
    {
        if (failing)
            throw SecretStoreError(QStringLiteral("locked"));
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<std::optional<QByteArray>> retrieve(QString key) override
    {
        // Counted before the failure check, so a refused read counts as well.
        ++reads;
        if (failing)
            throw SecretStoreError(QStringLiteral("locked"));
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> remove(QString key) override
    {
        if (failing)
            throw SecretStoreError(QStringLiteral("locked"));
        values.remove(key);
        co_return;
    }

    QHash<QString, QByteArray> values;
    bool failing = false;
    int reads = 0;
};

TEST(CachedAuthLocalStorageTest, CachesOnlyWhatTheStoreAccepted)
{
    CountingStore base;
    CachedAuthLocalStorage cache(base);
    const QString key = QStringLiteral("k");

    EXPECT_FALSE(runTask(cache.retrieve(key)).has_value()); // nothing found is not cached
    // The store fills the cache too: the next retrieve leaves reads at 1, the count from the miss
    // above.
    runTask(cache.store(key, "v1"));
    EXPECT_EQ(runTask(cache.retrieve(key)), QByteArray("v1"));
    EXPECT_EQ(base.reads, 1);

    base.failing = true;
    EXPECT_THROW(runTask(cache.store(key, "v2")), SecretStoreError);
    EXPECT_EQ(runTask(cache.retrieve(key)), QByteArray("v1")); // the failed store left the old value

    // A failed remove still drops the cached copy, while base keeps v1. The next retrieve
    // therefore goes to base and takes reads from 1 to 2, and the one after it is answered from
    // the cache again.
    EXPECT_THROW(runTask(cache.remove(key)), SecretStoreError);
    base.failing = false;
    EXPECT_EQ(runTask(cache.retrieve(key)), QByteArray("v1")); // asked the store again
    EXPECT_EQ(base.reads, 2);
    EXPECT_EQ(runTask(cache.retrieve(key)), QByteArray("v1"));
    EXPECT_EQ(base.reads, 2);
}

// The second call is made before the first is awaited and must still see the value being stored.
// If the two could overlap, the lookup might come too early and find nothing.
TEST(CachedAuthLocalStorageTest, SerialisesCallsOverTheKeyring)
{
    InMemorySecretStore secrets;
    SecretSessionStore keyring(secrets);
    CachedAuthLocalStorage cache(keyring);
    auto first = cache.store(QStringLiteral("a"), "1");
    auto second = cache.retrieve(QStringLiteral("a"));
    runTask(std::move(first));
    EXPECT_EQ(runTask(std::move(second)), QByteArray("1"));
    EXPECT_EQ(secrets.contents().value(QStringLiteral("a")), QByteArray("1"));
}

} // namespace
} // namespace quorvel::test
