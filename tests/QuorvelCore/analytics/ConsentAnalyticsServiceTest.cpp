/*
 * Analytics calls are followed from the service to one of three ends: the client, a file that
 * holds them until the user answers, or nowhere. Bootstrap builds the client through a factory, a
 * grant opts in and replays the file, and a refusal deletes it. A separate funnel callback sees
 * tracked events whatever the answer. File work happens on a worker, so the tests wait for it
 * before they look at the disk, and also process events before they look at replayed calls.
 */
#include "EventWait.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsPrebuffer.h"
#include "analytics/ConsentAnalyticsService.h"
#include "analytics/FirstUseAnalytics.h"
#include "preferences/InMemoryPreferences.h"
#include "support/DateCoding.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

const AnalyticsBootstrapSettings configured{QStringLiteral("project-token"), QStringLiteral("https://ingest.invalid"),
                                            QStringLiteral("1.2"), QStringLiteral("34"), QStringLiteral("debug"), {}};

// Member order matters. The buffer takes its path from the folder, and the service is built from
// the preferences, clock and buffer, so it is declared last and destroyed first. The callbacks
// write to client, startedWith and funnelSaw through this, so those must also exist before the
// service does.
class ConsentAnalyticsServiceTest : public ::testing::Test
{
protected:
    ConsentAnalyticsServiceTest()
        : buffer(folder.filePath(QStringLiteral("Quorvel/analytics_prebuffer.json")))
        , service({preferences, clock, buffer,
                   [this](const AnalyticsBootstrapSettings &settings) -> std::unique_ptr<AnalyticsClient> {
                       startedWith = settings;
                       auto made = std::make_unique<InMemoryAnalyticsClient>();
                       // The raw pointer is taken before ownership leaves with the return value.
                       // It does not own the client and is usable only while the service keeps
                       // that client alive.
                       client = made.get();
                       return made;
                   },
                   [this](const QString &event, const QVariantMap &) { funnelSaw.append(event); }})
    {
    }

    QList<BufferedItem> fileItems()
    {
        // Without this wait the read could run ahead of a pending write. An empty result means a
        // missing file as well as an undecodable one, so tests that care about deletion check for
        // the file itself.
        buffer.waitUntilIdle();
        QFile file(buffer.path());
        return file.open(QIODevice::ReadOnly) ? decodeBufferedItems(file.readAll()) : QList<BufferedItem>{};
    }

    // Replays are delivered on this thread once the worker has read the file.
    void settle()
    {
        // The order counts: if events were processed first, the worker might not have posted its
        // result yet, and the replay would be missed.
        buffer.waitUntilIdle();
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    InMemoryPreferences preferences;
    ManualClock clock;
    AnalyticsPrebuffer buffer;
    InMemoryAnalyticsClient *client = nullptr;
    std::optional<AnalyticsBootstrapSettings> startedWith;
    QStringList funnelSaw;
    ConsentAnalyticsService service;
};

// The count doubles as a serial number, so a test can tell from character_count which call it is
// looking at.
QVariantMap dictation(int count)
{
    return {{QStringLiteral("outcome"), QStringLiteral("inserted")}, {QStringLiteral("character_count"), count}};
}

TEST_F(ConsentAnalyticsServiceTest, BeforeTheAnswerTheFirst300CallsWaitAndAGrantReplaysThemInOrder)
{
    service.bootstrap(configured);
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->calls().isEmpty()); // opted out: no consent yet
    // This call takes the first of the 300 places, which leaves 299 for the tracked events. The
    // loop below sends counts 0 to 299, so the last one kept has count 298 and sits at index 299.
    service.setPeopleProperties({{QStringLiteral("first_dictation_at"), clock.now()}});
    const QDateTime bufferedAt = clock.now();
    for (int i = 0; i < 300; ++i)
        service.track(QStringLiteral("dictation_completed"), dictation(i));
    // The event that found the buffer full is included here, while the people properties are not:
    // they do not pass through the funnel callback.
    EXPECT_EQ(funnelSaw.size(), 300); // the funnel sees every event first

    QList<BufferedItem> items = fileItems();
    ASSERT_EQ(items.size(), 300);
    EXPECT_EQ(items[0].kind, BufferedItem::Kind::people);
    EXPECT_EQ(items[0].name, QString());
    EXPECT_EQ(items[1].intProps.value(QStringLiteral("character_count")), 0);
    EXPECT_EQ(items[299].intProps.value(QStringLiteral("character_count")), 298); // the 301st call is lost
    // Qt reports the current user's rights next to the owner's, so the user bits are masked out
    // first. What is left must be exactly owner read and write; a file readable by its group would
    // leave one more bit and fail.
    EXPECT_EQ(QFile(buffer.path()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // An identity given before consent waits; the grant opts in, then identifies, then replays.
    service.identify(QStringLiteral("2b5a1c9e-0000-4000-8000-000000000001"), QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    EXPECT_TRUE(client->calls().isEmpty());
    // Moving the clock makes the time of the replay differ from the time of buffering. Otherwise
    // the check of original_timestamp further down would pass with either one.
    clock.advance(std::chrono::minutes(5));
    LogCapture logs;
    service.grantConsent(QStringLiteral("2b5a1c9e-0000-4000-8000-000000000001"));
    settle();

    const auto &calls = client->calls();
    // Two calls for opt-in and identify, then the 300 buffered items: one people update and 299
    // events.
    ASSERT_EQ(calls.size(), 2 + 300);
    EXPECT_EQ(calls[0].kind, QStringLiteral("optIn"));
    EXPECT_EQ(calls[0].name, QStringLiteral("2b5a1c9e-0000-4000-8000-000000000001"));
    EXPECT_EQ(calls[1].kind, QStringLiteral("identify"));
    EXPECT_EQ(calls[2].kind, QStringLiteral("people"));
    // The replay marks are added to events but not to people updates, which arrive without them.
    EXPECT_FALSE(calls[2].properties.contains(QStringLiteral("replayed_from_buffer")));
    EXPECT_EQ(calls[3].kind, QStringLiteral("track"));
    EXPECT_EQ(calls[3].properties.value(QStringLiteral("character_count")), 0);
    EXPECT_EQ(calls[3].properties.value(QStringLiteral("replayed_from_buffer")), true);
    EXPECT_EQ(calls[3].properties.value(QStringLiteral("original_timestamp")), bufferedAt.toString(Qt::ISODate));
    EXPECT_EQ(calls.last().properties.value(QStringLiteral("character_count")), 298);
    EXPECT_FALSE(QFile::exists(buffer.path()));
    EXPECT_TRUE(logs.contains(QStringLiteral("Flushed 300 pre-consent event(s)")));
    EXPECT_FALSE(logs.contains(QStringLiteral("project-token")));

    // With consent, calls go straight to the client and nothing is buffered again.
    service.track(QStringLiteral("dictation_completed"), dictation(7));
    // Equality with the plain map also shows that a direct call carries neither
    // replayed_from_buffer nor original_timestamp.
    EXPECT_EQ(client->calls().last().properties, dictation(7));
    EXPECT_TRUE(fileItems().isEmpty());

    // The end of the process sends what waits.
    EXPECT_TRUE(runTask(service.flush()));
    EXPECT_EQ(client->calls().last().kind, QStringLiteral("flush"));
}

TEST_F(ConsentAnalyticsServiceTest, ARefusalDeletesTheBufferAndDropsEverythingAfter)
{
    service.bootstrap(configured);
    service.track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), true}});
    // Besides checking the count, this waits until the item is on disk, so the refusal below has a
    // real file to delete.
    ASSERT_EQ(fileItems().size(), 1);

    service.revokeConsent();
    // A refusal is an answer. The two flags together tell it apart from the state before any
    // answer, in which calls are buffered instead of dropped.
    EXPECT_TRUE(service.hasAnswered());
    EXPECT_FALSE(service.hasConsent());
    buffer.waitUntilIdle();
    EXPECT_FALSE(QFile::exists(buffer.path()));
    service.track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), false}});
    service.setPeopleProperties({{QStringLiteral("first_task_at"), clock.now()}});
    EXPECT_TRUE(fileItems().isEmpty());

    // A later grant has nothing to replay.
    service.grantConsent(std::nullopt);
    settle();
    // Had either call made after the refusal been kept, it would show up here as a third entry.
    ASSERT_EQ(client->calls().size(), 2);
    EXPECT_EQ(client->calls()[0].kind, QStringLiteral("optOut"));
    EXPECT_EQ(client->calls()[1].kind, QStringLiteral("optIn"));
    EXPECT_EQ(client->calls()[1].name, QString());
}

TEST_F(ConsentAnalyticsServiceTest, UnconfiguredItKeepsTheAnswerOnlyAndAnEarlierGrantOptsInAtBootstrap)
{
    service.bootstrap({QString(), QStringLiteral("https://ingest.invalid"), {}, {}, {}, {}});
    EXPECT_FALSE(service.isConfigured());
    service.track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), true}});
    // The funnel callback does not depend on a configured client, so the event is seen here
    // although it is not buffered.
    EXPECT_EQ(funnelSaw, QStringList{QStringLiteral("app_opened")});
    EXPECT_FALSE(QFile::exists(buffer.path()));
    service.grantConsent(std::nullopt);
    EXPECT_EQ(preferences.boolValue(ConsentAnalyticsService::consentKey), true);

    // Consent from an earlier run: the client starts opted in; a second bootstrap does nothing.
    service.bootstrap(configured);
    ASSERT_TRUE(client);
    InMemoryAnalyticsClient *first = client;
    service.bootstrap(configured);
    // A second run of the factory would have replaced this pointer, and a second opt-in would
    // raise the call count below to two.
    EXPECT_EQ(client, first);
    ASSERT_EQ(client->calls().size(), 1);
    EXPECT_EQ(client->calls()[0].kind, QStringLiteral("optIn"));
    EXPECT_EQ(startedWith->superProperties().value(QStringLiteral("platform")), QStringLiteral("linux"));
    EXPECT_EQ(startedWith->superProperties().value(QStringLiteral("app_version")), QStringLiteral("1.2"));
}

TEST_F(ConsentAnalyticsServiceTest, ADamagedBufferCountsAsEmpty)
{
    // A valid encoding is the starting point, so each of the last three samples differs from a
    // readable file by a single edit. Each edit works on a copy, because replace changes the array
    // in place.
    const QByteArray item = encodeBufferedItems({BufferedItem::make(BufferedItem::Kind::event, QStringLiteral("app_opened"),
                                                                     {{QStringLiteral("is_cold_launch"), true}}, clock.now())});
    const QList<QByteArray> damaged{
        "not json",
        "{}",
        QByteArray(item).replace("\"dateProps\"", "\"otherProps\""), // one of the eight keys missing
        QByteArray(item).replace("\"event\"", "\"other\""),           // an unknown kind
        QByteArray(item).replace("true", "\"yes\""),                   // a boolean map holding text
    };
    service.bootstrap(configured);
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        // The buffer lies in a subfolder that the temporary folder does not have at first, so it
        // has to be created before the file can be opened for writing.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(buffer.path()).absolutePath()));
        QFile file(buffer.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes; otherwise the worker could read a file that is still empty
        // and the sample would not be tested.
        file.close();
        EXPECT_TRUE(decodeBufferedItems(bytes).isEmpty());

        // A replay sends nothing and leaves the file in place.
        buffer.replay([](const QList<BufferedItem> &) { ADD_FAILURE() << "a damaged file was replayed"; });
        settle();
        EXPECT_TRUE(QFile::exists(buffer.path()));

        // The next append replaces it with a one-item array.
        service.track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), true}});
        EXPECT_EQ(fileItems().size(), 1);
        // The wait inside fileItems has already let the worker finish, so no late write can bring
        // the file back before the next sample.
        QFile::remove(buffer.path());
    }
}

TEST_F(ConsentAnalyticsServiceTest, OnlyAllowedKeysAndTypesReachTheClientOrTheBuffer)
{
    service.bootstrap(configured);
    LogCapture logs;
    // Two of the four entries survive: source and priority. The key has_project is known but holds
    // text, and title is not an allowed key, so each is removed without losing the event.
    const QVariantMap task{{QStringLiteral("source"), QStringLiteral("manual")},
                           {QStringLiteral("priority"), QStringLiteral("high")},
                           {QStringLiteral("has_project"), QStringLiteral("yes")}, // wrong type
                           {QStringLiteral("title"), QStringLiteral("Call the dentist about Ada")}};
    service.track(QStringLiteral("task_created"), task);
    service.track(QStringLiteral("note_saved"), {{QStringLiteral("text"), QStringLiteral("secret words")}});
    // Of these five, first_task_at and onboarding_goal remain. The number given for
    // onboarding_role has the wrong type, and the email and the notes are not allowed keys.
    service.setPeopleProperties({{QStringLiteral("email"), QStringLiteral("ada@example.com")},
                                 {QStringLiteral("first_task_at"), clock.now()},
                                 {QStringLiteral("onboarding_goal"), QStringLiteral("focus")},
                                 {QStringLiteral("onboarding_role"), 3},
                                 {QStringLiteral("onboarding_notes"), QStringLiteral("free text")}});
    const QList<BufferedItem> items = fileItems();
    ASSERT_EQ(items.size(), 2); // the event outside the catalogue is dropped whole
    EXPECT_EQ(items[0].properties(), (QVariantMap{{QStringLiteral("source"), QStringLiteral("manual")},
                                                  {QStringLiteral("priority"), QStringLiteral("high")}}));
    // A QVariantMap keeps its keys sorted, so the expected order is alphabetical and not the order
    // in which they were passed.
    EXPECT_EQ(items[1].properties().keys(), (QStringList{QStringLiteral("first_task_at"), QStringLiteral("onboarding_goal")}));
    // A dropped property may be logged by its key, never by its value, since the value can be the
    // user's own words.
    EXPECT_TRUE(logs.contains(QStringLiteral("title")));
    EXPECT_FALSE(logs.contains(QStringLiteral("dentist")));
    EXPECT_FALSE(logs.contains(QStringLiteral("ada@example.com")));
    EXPECT_FALSE(logs.contains(QStringLiteral("secret words")));

    service.grantConsent(std::nullopt);
    settle();
    // The same map is sent again with consent given, because this path goes past the buffer and
    // needs the filter as well.
    service.track(QStringLiteral("task_created"), task);
    EXPECT_FALSE(client->calls().last().properties.contains(QStringLiteral("title")));
}

TEST(ConsentAnalyticsPropertiesTest, ClientValuesAndEntryProperties)
{
    const QUuid id = QUuid::fromString(QStringLiteral("2b5a1c9e-0000-4000-8000-00000000000a"));
    const QVariantMap converted = ConsentAnalyticsService::clientProperties(
        {{QStringLiteral("id"), id}, {QStringLiteral("list"), QStringList{QStringLiteral("a")}}, {QStringLiteral("n"), 2.5}});
    // The id comes out in upper case and without braces, unlike the text QUuid::toString gives.
    // The list is left out, and the number passes unchanged.
    EXPECT_EQ(converted, (QVariantMap{{QStringLiteral("id"), QStringLiteral("2B5A1C9E-0000-4000-8000-00000000000A")},
                                      {QStringLiteral("n"), 2.5}}));

    struct Case { const char *source; bool hasAudio; std::optional<QString> file; bool recording; };
    // A recording needs the voice source and audio. With both present, a missing file name still
    // counts as a recording, while the imported name does not.
    const Case cases[] = {
        {"voice", true, std::nullopt, true},
        {"voice", true, QStringLiteral("imported_audio_1.m4a"), false},
        {"voice", true, QStringLiteral("recording.m4a"), true},
        {"voice", false, std::nullopt, false},
        {"meeting", true, std::nullopt, false},
    };
    for (const Case &c : cases) {
        const QVariantMap p = ConsentAnalyticsService::entryProperties(QString::fromLatin1(c.source), c.hasAudio, c.file);
        EXPECT_EQ(p.value(QStringLiteral("is_recording")), c.recording) << c.source << c.file.value_or(QString()).toStdString();
        EXPECT_EQ(p.value(QStringLiteral("source_type")), QString::fromLatin1(c.source));
    }
}

TEST_F(ConsentAnalyticsServiceTest, FirstUseMarkersFollowTheIdentityThroughTheService)
{
    service.bootstrap(configured);
    FirstUseAnalytics firstUse(service, preferences, clock);
    // Consent comes first so that later calls reach the client at once. Settling before the clear
    // keeps a late replay out of the list, whose indexes are checked below.
    service.grantConsent(std::nullopt);
    settle();
    client->clear();
    firstUse.markFirstLaunch(QStringLiteral("dictation_completed"), QStringLiteral("dictation"),
                             QStringLiteral("first_dictation_at"), dictation(3));
    EXPECT_EQ(preferences.boolValue(QStringLiteral("analytics_first_dictation_anonymous")), true);
    firstUse.identify(QStringLiteral("2b5a1c9e-0000-4000-8000-000000000001"), std::nullopt, std::nullopt);
    firstUse.markFirstLaunch(QStringLiteral("dictation_completed"), QStringLiteral("dictation"),
                             QStringLiteral("first_dictation_at"), dictation(4));
    const auto &calls = client->calls();
    // Each marking gives a track and a people call, and the identify sits between the pairs: 2 + 1
    // + 2.
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls[0].properties.value(QStringLiteral("is_first")), true);
    EXPECT_EQ(calls[1].properties, (QVariantMap{{QStringLiteral("first_dictation_at"), clock.now()}}));
    EXPECT_EQ(calls[2].kind, QStringLiteral("identify"));
    EXPECT_EQ(calls[3].properties.value(QStringLiteral("is_first")), true); // a new identity counts again
    EXPECT_EQ(preferences.boolValue(QStringLiteral("analytics_first_dictation_2b5a1c9e-0000-4000-8000-000000000001")), true);
}

} // namespace
} // namespace quorvel::test
