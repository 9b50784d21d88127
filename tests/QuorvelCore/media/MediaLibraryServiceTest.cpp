/*
 * Checks the requests the media service sends and how it reads the answers, against a scripted
 * backend. A reply has to be registered for its path before the task runs; runTask then gives the
 * result, while errorOf checks for the exception type. The query built from the user's filter is
 * tested by itself, without a request.
 */
#include "PlanningGatewayFixture.h"

#include "NoteRowFixtures.h"
#include "media/MediaLibraryService.h"
#include "notes/FilterState.h"

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

const QByteArray pagePath = "/rest/v1/rpc/media_library_page";
const QByteArray previewPath = "/functions/v1/media-preview";

class MediaLibraryServiceTest : public PlanningGatewayTest
{
protected:
    // The base class is constructed before this member, so the service passed here already exists.
    MediaLibraryService media{service};
};

TEST_F(MediaLibraryServiceTest, PageParamsAreFlatWithTheFixedLimit)
{
    // Comparing the dumped text also pins the key order. Empty lists are sent as [], but an unset
    // start or end is left out altogether.
    EXPECT_EQ(MediaLibraryService::pageParams(MediaLibraryQuery{}, 120).dump(),
              R"({"p_project_ids":[],"p_theme_ids":[],"p_hidden_project_ids":[],"p_tags":[],"p_search":"","p_limit":60,"p_offset":120})");
    MediaLibraryQuery query;
    // Given in lower case and expected in upper case below: ids are sent in capitals.
    query.projectIDs = {QUuid(QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"))};
    query.start = QStringLiteral("2026-01-01T00:00:00Z");
    const Json params = MediaLibraryService::pageParams(query, 0);
    EXPECT_EQ(params["p_project_ids"], Row::array({"6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B"}));
    EXPECT_EQ(params["p_start"], "2026-01-01T00:00:00Z");
    EXPECT_FALSE(params.contains("p_end"));
}

TEST_F(MediaLibraryServiceTest, QueryFromTheFilterSortsTrimsAndWritesDates)
{
    InMemoryPreferences preferences;
    FilterState filter(preferences);
    filter.setSearchText(QStringLiteral("  trip photos\n"));
    // Tags and ids are given out of order and must come out sorted, so the same selection yields
    // an equal query whatever order it was made in.
    filter.setSelectedTags({QStringLiteral("b"), QStringLiteral("a")});
    filter.setSelectedProjectIds({QUuid(QStringLiteral("BBBBBBBB-0000-4000-8000-000000000000")),
                                  QUuid(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000"))});
    MediaLibraryQuery query = MediaLibraryQuery::fromFilter(filter);
    EXPECT_EQ(query.search, u"trip photos");
    EXPECT_EQ(query.tags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(query.projectIDs.first(), QUuid(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000")));
    EXPECT_FALSE(query.start);
    EXPECT_FALSE(query.end);

    // The 789 milliseconds are cut off, not rounded: the text ends in 06Z, not 07Z.
    filter.setStartDate(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789), Qt::UTC));
    EXPECT_EQ(MediaLibraryQuery::fromFilter(filter).start, QStringLiteral("2026-02-03T04:05:06Z"));
}

TEST_F(MediaLibraryServiceTest, FetchPageSendsTheProcedureAndDecodesTheObject)
{
    Row withPreview = journalEntryRow(1);
    withPreview["metadata"] = Row{{"media_preview", {{"kind", "video"}, {"title", "Clip"}}}};
    Row without = journalEntryRow(2);
    // A string where the preview object belongs costs this note its preview but not its place on
    // the page.
    without["metadata"] = Row{{"media_preview", "unreadable"}};
    backend.on("POST", pagePath, ScriptedReply::json(200, Row{{"entries", Row::array({withPreview, without})}, {"has_more", true}}));

    const MediaLibraryPage page = runTask(media.fetchPage(MediaLibraryQuery{}, 60));
    ASSERT_EQ(page.entries.size(), 2);
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.entries[0].preview->title, QStringLiteral("Clip"));
    EXPECT_FALSE(page.entries[1].preview);
    EXPECT_EQ(onlyRequest().json(), MediaLibraryService::pageParams(MediaLibraryQuery{}, 60));

    // An empty page that claims more rows is still a valid answer at this level.
    backend.on("POST", pagePath, ScriptedReply::json(200, Row{{"entries", Row::array()}, {"has_more", true}}));
    EXPECT_TRUE(runTask(media.fetchPage(MediaLibraryQuery{}, 0)).entries.isEmpty());

    // The first body lacks has_more; the second wraps a complete page in an array. Neither may
    // pass for an empty page.
    for (const Row &bad : {Row{{"entries", Row::array()}}, Row::array({Row{{"entries", Row::array()}, {"has_more", false}}})}) {
        backend.on("POST", pagePath, ScriptedReply::json(200, bad));
        EXPECT_TRUE(errorOf<JsonDecodingError>(media.fetchPage(MediaLibraryQuery{}, 0)));
    }
    // One note without its text fails the whole page, unlike the unreadable preview above.
    Row broken = journalEntryRow(3);
    broken.erase("raw_content");
    backend.on("POST", pagePath, ScriptedReply::json(200, Row{{"entries", Row::array({broken})}, {"has_more", false}}));
    EXPECT_TRUE(errorOf<JsonDecodingError>(media.fetchPage(MediaLibraryQuery{}, 0)));
}

TEST_F(MediaLibraryServiceTest, FetchPreviewSendsEntryAndRefreshAndReadsThePreview)
{
    // An unavailable status arrives as an ordinary preview, not as an error.
    backend.on("POST", previewPath, ScriptedReply::json(200, Row{{"preview", {{"status", "unavailable"}}}}));
    const MediaPreview preview = runTask(media.fetchPreview(QUuid(QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b")), true));
    EXPECT_EQ(preview.status, QStringLiteral("unavailable"));
    EXPECT_EQ(onlyRequest().json().dump(), R"({"entry_id":"6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B","refresh":true})");

    // A reply without the preview key must fail instead of yielding a blank preview.
    backend.on("POST", previewPath, ScriptedReply::json(200, Row::object()));
    EXPECT_TRUE(errorOf<JsonDecodingError>(media.fetchPreview(QUuid(), false)));
}

} // namespace
} // namespace quorvel::test
