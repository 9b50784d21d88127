/*
 * Checks how folders are loaded, looked up, created and turned into wire rows. ThemeStore runs
 * over a fake data store whose account, failures and held fetches the tests set, beside a
 * BoardService whose caches a creation must clear. ThemeGateway runs over a scripted HTTP backend,
 * so the exact query and insert body can be compared. A creation passes the checks on sign-in,
 * blank name and duplicate name, then the insert, then a reload of the list, and the tests break
 * that chain at different points.
 */
#include "FakeThemeDataStore.h"
#include "LogCapture.h"
#include "PlanningGatewayFixture.h"
#include "TaskRunner.h"

#include "boards/BoardService.h"
#include "folders/ThemeStore.h"
#include "support/FireAndForget.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

const QUuid userA(QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000CD"));
const QUuid userB(QStringLiteral("3C3C3C3C-0000-4000-8000-000000000003"));
const QUuid projectA(QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000A"));
const QUuid projectB(QStringLiteral("BBBBBBBB-0000-4000-8000-00000000000B"));

// Pads the index to eight decimal digits for the first UUID group: index 3 gives
// 00000003-0000-4000-8000-0000000000F0.
ThemeSummary folder(int index, std::optional<QUuid> project, const QString &name, qint64 sortOrder)
{
    return {QUuid(QStringLiteral("%1-0000-4000-8000-0000000000F0").arg(index, 8, 10, QLatin1Char('0'))), project, name,
            std::nullopt, sortOrder};
}

class ThemeStoreTest : public ::testing::Test
{
protected:
    ThemeStoreTest()
    {
        // Later expectations rest on these values: projectA's highest sort order is 7, the folder
        // without a project has 3, and " Ideas" carries a leading blank.
        data.stored = {folder(1, projectA, QStringLiteral("trips"), 0), folder(2, projectA, QStringLiteral("Work"), 1),
                       folder(3, projectA, QStringLiteral(" Ideas"), 7), folder(4, projectB, QStringLiteral("Trips"), 0),
                       folder(5, std::nullopt, QStringLiteral("Loose"), 3)};
    }

    // Returns the store's error, or nullopt when the creation succeeds. A raw BackendError leaking
    // out of createTheme is not caught, so it fails the test instead of counting as an answer.
    std::optional<ThemeStoreError> createError(const QString &name, std::optional<QUuid> project,
                                               std::optional<QString> emoji = std::nullopt)
    {
        try {
            runTask(store.createTheme(name, emoji, project));
        } catch (const ThemeStoreError &error) {
            return error;
        }
        return std::nullopt;
    }

    // data and boards come before store because store is built from them and must be destroyed
    // first.
    FakeThemeDataStore data;
    BoardService boards;
    ThemeStore store{data, boards};
};

TEST_F(ThemeStoreTest, LoadsOncePerAccountAndAnswersLookups)
{
    runTask(store.loadIfNeeded());
    runTask(store.loadIfNeeded());
    // Two loads, one fetch: the second finds the account already loaded.
    EXPECT_EQ(data.fetchedFor, QList<QUuid>{userA});
    EXPECT_EQ(store.themes(), data.stored);
    EXPECT_EQ(store.themesForProject(projectA).size(), 3);
    EXPECT_EQ(store.themesForProject(std::nullopt), QList<ThemeSummary>{data.stored[4]});
    EXPECT_EQ(store.themeWithId(data.stored[3].id), data.stored[3]);

    // Another account: the list empties before its fetch ends, and stays empty when that fetch fails.
    data.userId = userB;
    data.holdFetches = true;
    data.failFetch = true;
    LogCapture log;
    // Started without waiting, since runTask would wait for a fetch that is held until its gate is
    // released.
    fireAndForget(store.loadIfNeeded(), QStringLiteral("test"));
    EXPECT_TRUE(store.themes().isEmpty());
    data.gates.last()->release();
    EXPECT_FALSE(store.hasLoaded());
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ [ThemeStore] refresh failed: fetch failed")));
}

TEST_F(ThemeStoreTest, AFetchThatEndsAfterAnAccountSwitchIsDropped)
{
    data.holdFetches = true;
    fireAndForget(store.refresh(), QStringLiteral("test"));
    // The account changes while userA's fetch is held. Its rows must not appear under userB, and
    // the store must not count as loaded either.
    data.userId = userB;
    data.gates.last()->release();
    EXPECT_TRUE(store.themes().isEmpty());
    EXPECT_FALSE(store.hasLoaded());

    data.userId.reset();
    data.holdFetches = false;
    // With no account the refresh does not reach the data store: the single fetch counted below is
    // the held one from above.
    runTask(store.refresh());
    EXPECT_FALSE(store.loadedAccountId());
    EXPECT_EQ(data.fetchedFor.size(), 1);
}

TEST_F(ThemeStoreTest, CreationRefusesInOrderSignedOutEmptyAndDuplicate)
{
    runTask(store.loadIfNeeded());
    // Trimming gives "Trips", which clashes with the stored "trips" because case is ignored. The
    // error carries the trimmed input, not the stored spelling.
    const auto duplicate = createError(QStringLiteral("  Trips \n"), projectA);
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(*duplicate, ThemeStoreError::duplicateName(QStringLiteral("Trips")));
    EXPECT_EQ(duplicate->message(), QStringLiteral("A folder named \u201CTrips\u201D already exists in this project."));
    EXPECT_EQ(createError(QStringLiteral(" \n\t"), projectA)->kind(), ThemeStoreErrorKind::emptyName);
    // The same blank name now gives notAuthenticated, which proves that sign-in is checked before
    // the name.
    data.userId.reset();
    EXPECT_EQ(createError(QStringLiteral(" \n\t"), projectA)->kind(), ThemeStoreErrorKind::notAuthenticated);
    EXPECT_TRUE(data.created.isEmpty());
}

TEST_F(ThemeStoreTest, CreationSendsTrimmedNameNextSortOrderAndReloads)
{
    runTask(store.loadIfNeeded());
    // The caches are filled by hand so that their removal can be seen. A creation in projectA must
    // drop the home board and projectA's board but leave projectB's.
    boards.homeCache.emplace();
    boards.projectCache.insert(BoardService::projectCacheKey(projectA), {});
    boards.projectCache.insert(BoardService::projectCacheKey(projectB), {});

    // "Ideas" is stored with a leading blank: it does not block the same name without it.
    const ThemeSummary created = runTask(store.createTheme(QStringLiteral(" Ideas "), QStringLiteral(" "), projectA));
    ASSERT_EQ(data.created.size(), 1);
    EXPECT_EQ(data.created[0].name, QStringLiteral("Ideas"));
    // The next order is the project's highest plus one, 7 + 1 = 8; the number of folders, 3, plays
    // no part.
    EXPECT_EQ(data.created[0].sortOrder, 8);
    EXPECT_FALSE(data.created[0].emoji);
    EXPECT_EQ(data.fetchedFor.size(), 2);
    EXPECT_TRUE(store.themeWithId(created.id));
    EXPECT_FALSE(boards.homeCache);
    EXPECT_FALSE(boards.projectCache.contains(BoardService::projectCacheKey(projectA)));
    EXPECT_TRUE(boards.projectCache.contains(BoardService::projectCacheKey(projectB)));

    // A project without folders starts at 0, and names used in other projects do not block this
    // one. The emoji keeps its leading blank, whereas the one made of a blank alone was dropped
    // above.
    runTask(store.createTheme(QStringLiteral("Trips"), QStringLiteral(" 🧳"), QUuid(QStringLiteral("DDDDDDDD-0000-4000-8000-00000000000D"))));
    EXPECT_EQ(data.created[1].sortOrder, 0);
    EXPECT_EQ(data.created[1].emoji, QStringLiteral(" 🧳"));

    // The reload failing does not fail the creation.
    data.failFetch = true;
    EXPECT_EQ(runTask(store.createTheme(QStringLiteral("Later"), std::nullopt, std::nullopt)).name, QStringLiteral("Later"));
    // Loose has order 3, so the next folder without a project gets 4; the 7 and 8 in projectA do
    // not count.
    EXPECT_EQ(data.created[2].sortOrder, 4);
}

TEST_F(ThemeStoreTest, BackendFailuresBecomeDuplicateOrNetwork)
{
    // The store has not loaded, so its own name check has nothing to compare and the request
    // reaches the backend. 23505 is PostgreSQL's code for a unique violation; it becomes the same
    // error as a local duplicate, with nothing logged.
    data.createError = std::make_exception_ptr(BackendError(BackendErrorKind::http, BackendError::Reply{409, QStringLiteral("23505")}));
    LogCapture log;
    EXPECT_EQ(*createError(QStringLiteral("Trips"), projectA), ThemeStoreError::duplicateName(QStringLiteral("Trips")));
    EXPECT_TRUE(log.lines().isEmpty());

    // An unreachable host gives the user a general sentence without the technical text, and the
    // failure goes to the log.
    data.createError = std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, QStringLiteral("host down")));
    const auto network = createError(QStringLiteral("New"), projectA);
    EXPECT_EQ(network->message(), QStringLiteral("Couldn't save the folder. Check your connection and try again."));
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ [ThemeStore] createTheme failed: ")));
    EXPECT_TRUE(store.themes().isEmpty());
}

TEST(BoardServiceTest, InvalidatingAProjectDropsItsBoardAndTheSharedOnes)
{
    BoardService boards;
    boards.homeCache.emplace();
    boards.areasCache.emplace();
    boards.areaBoardCache.insert(QStringLiteral("area-1"), {});
    // This is the key for folders without a project: invalidateProject(nullopt) drops this entry
    // and keeps the other project's.
    boards.projectCache.insert(QStringLiteral("unfiled"), {});
    boards.projectCache.insert(QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000A"), {});
    boards.invalidateProject(std::nullopt);
    EXPECT_FALSE(boards.homeCache);
    EXPECT_FALSE(boards.areasCache);
    EXPECT_TRUE(boards.areaBoardCache.isEmpty());
    EXPECT_EQ(boards.projectCache.keys(), QStringList{QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000A")});
}

class ThemeGatewayTest : public PlanningGatewayTest
{
protected:
    ThemeGateway gateway{service};
};

TEST_F(ThemeGatewayTest, FetchAndInsertWireForms)
{
    // The row has a null project_id and no emoji key at all; decoding must accept both.
    backend.on("GET", "/rest/v1/project_themes",
               ScriptedReply::json(200, Json::array({Json{{"id", "cccccccc-0000-4000-8000-00000000000c"},
                                                         {"project_id", nullptr},
                                                         {"name", "Loose"},
                                                         {"sort_order", 2}}})));
    const QList<ThemeSummary> themes = runTask(gateway.fetchThemes(QUuid(upperUser)));
    ASSERT_EQ(themes.size(), 1);
    EXPECT_FALSE(themes[0].projectId);
    // The client writes the column list without blanks.
    EXPECT_EQ(query(onlyRequest()), QStringLiteral("select=id,project_id,name,emoji,sort_order&user_id=eq.") + upperUser +
                                        QStringLiteral("&order=sort_order.asc.nullslast,name.asc.nullslast,id.asc&offset=0&limit=1000"));

    backend.clearRequests();
    backend.on("POST", "/rest/v1/project_themes",
               ScriptedReply::json(201, Json{{"id", "cccccccc-0000-4000-8000-00000000000c"},
                                             {"project_id", "aaaaaaaa-0000-4000-8000-00000000000a"},
                                             {"name", "Trips"},
                                             {"emoji", nullptr},
                                             {"sort_order", 3}}));
    const ThemeSummary created = runTask(gateway.createTheme(QUuid(upperUser), projectA, QStringLiteral("Trips"), std::nullopt, 3));
    EXPECT_EQ(created.projectId, projectA);
    const RecordedRequest insert = onlyRequest();
    // The body is compared as text, so key order counts too. An unset emoji is left out instead of
    // being sent as null.
    EXPECT_EQ(insert.json().dump(), QStringLiteral(R"({"user_id":"%1","project_id":"aaaaaaaa-0000-4000-8000-00000000000a","name":"Trips","is_user_edited":true,"sort_order":3})")
                                        .arg(lowerUser)
                                        .toStdString());
    // This media type asks PostgREST for one object instead of an array, which is why the scripted
    // 201 reply is a bare object.
    EXPECT_EQ(insert.header("Accept"), "application/vnd.pgrst.object+json");
    EXPECT_TRUE(query(insert).startsWith(u"select=id,project_id,name,emoji,sort_order"));

    backend.on("POST", "/rest/v1/project_themes", ScriptedReply::json(409, Json{{"code", "23505"}, {"message", "duplicate key"}}));
    const auto error = errorOf<BackendError>(gateway.createTheme(QUuid(upperUser), std::nullopt, QStringLiteral("Trips"), std::nullopt, 0));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), u"23505");
}

TEST(ThemeSummaryTest, DisplayNameAndRowForm)
{
    ThemeSummary theme = folder(1, std::nullopt, QStringLiteral("Work"), 2);
    EXPECT_EQ(theme.displayName(), QStringLiteral("Work"));
    // An emoji that is set but empty must read like an unset one, or the name would start with a
    // stray blank.
    theme.emoji = QString();
    EXPECT_EQ(theme.displayName(), QStringLiteral("Work"));
    theme.emoji = QStringLiteral("📁");
    EXPECT_EQ(theme.displayName(), QStringLiteral("📁 Work"));
    EXPECT_FALSE(ThemeSummary::fromJson(theme.toJson()).projectId);
    EXPECT_FALSE(folder(1, std::nullopt, QStringLiteral("Work"), 2).toJson().contains("project_id"));
    // Rows without project_id or emoji decode elsewhere in these tests, so it is the absent
    // sort_order that makes this one fail.
    EXPECT_THROW(ThemeSummary::fromJson(Json{{"id", "cccccccc-0000-4000-8000-00000000000c"}, {"name", "x"}}), JsonDecodingError);
    EXPECT_NE(folder(1, std::nullopt, QStringLiteral("Work"), 2), folder(1, std::nullopt, QStringLiteral("Work"), 3));
}

} // namespace
} // namespace quorvel::test
