/*
 * Checks how boards are read from JSON, how the resulting records compare and hash, and how a
 * retry policy hands out its delays. Decoding is tested from the text of fractional seconds,
 * through single dates and themes, up to whole boards. The whole-board tests take a valid document
 * and drop or change one part, so an exception points to that part. Which fields are required
 * differs between record types, and these tests pin that down. The retry policy is separate and
 * uses no JSON.
 */
#include "boards/BoardDecoding.h"
#include "boards/BoundedRetryPolicy.h"
#include "boards/HomeBoard.h"
#include "boards/ProjectBoard.h"
#include "boards/ThemeAreaBoard.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

const JsonOptions boardCoder = BoardDecoding::makeDecoder();

Json projectBoardJson()
{
    // Each call parses a new document, so a test may erase parts of its own copy. The link's
    // target E2 is not among the entries, so decoding has to accept links to notes that are not
    // listed.
    return Json::parse(R"({
        "project": {"id": "P1", "name": "Roof"},
        "themes": [{"id": "T1", "name": "Quotes", "sortOrder": 1, "isUserEdited": true, "entryCount": 2}],
        "entries": [{"id": "E1", "title": "Call", "snippet": "…", "themeId": "T1", "openTaskCount": 1,
                     "timestamp": "2025-03-04T10:20:30.5+02:00"}],
        "tasks": [{"id": "K1", "title": "Ring", "isCompleted": false, "entryId": "E1", "scheduledDate": "2025-03-05"}],
        "links": [{"sourceId": "E1", "targetId": "E2", "cosine": 0.8}],
        "computedAt": "2025-03-04T10:20:30Z"
    })");
}

QDateTime utc(const char *text)
{
    // QDateTime compares moments, so a date read with another offset equals the same moment
    // written with Z.
    return QDateTime::fromString(QString::fromUtf8(text), Qt::ISODateWithMs);
}

} // namespace

TEST(BoardDecodingTest, FractionsAreCutOrPaddedToThreeDigitsNeverRounded)
{
    // Digits past the third are dropped: .1239 becomes .123, where rounding would give .124. Short
    // fractions gain zeros, .5 to .500. Text without a fraction, or with no digit after the dot,
    // stays as it is.
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"2025-03-04T10:20:30.123456+00:00", "2025-03-04T10:20:30.123+00:00"},
        {"2025-03-04T10:20:30.1239Z", "2025-03-04T10:20:30.123Z"},
        {"2025-03-04T10:20:30.5Z", "2025-03-04T10:20:30.500Z"},
        {"2025-03-04T10:20:30.12Z", "2025-03-04T10:20:30.120Z"},
        {"2025-03-04T10:20:30Z", "2025-03-04T10:20:30Z"},
        {"2025-03-04", "2025-03-04"},
        {"v1.Z", "v1.Z"},
        {"ends with.", "ends with."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BoardDecoding::normalizeFractionalSeconds(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(BoardDecodingTest, DatesReadInTheirThreeFormsAndAnythingElseFailsWithItsKind)
{
    // Accepted are a time with a fraction, a time without one, and a plain date, which means
    // midnight UTC. Offsets are applied: 10:20:30.5 at +02:00 is 08:20:30.500 UTC. A time without
    // a zone is refused, as it names no definite moment.
    const struct
    {
        Json value;
        const char *expected; // empty: fails
        JsonDecodingError::Kind failure;
    } cases[] = {
        {"2025-03-04T10:20:30.123456Z", "2025-03-04T10:20:30.123Z", {}},
        {"2025-03-04T10:20:30.1239Z", "2025-03-04T10:20:30.123Z", {}},
        {"2025-03-04T10:20:30.5+02:00", "2025-03-04T08:20:30.500Z", {}},
        {"2025-03-04T10:20:30Z", "2025-03-04T10:20:30.000Z", {}},
        {"2025-03-04", "2025-03-04T00:00:00.000Z", {}},
        {"04/03/2025", "", JsonDecodingError::Kind::dataCorrupted},
        {"2025-03-04T10:20:30", "", JsonDecodingError::Kind::dataCorrupted},
        {1741083630, "", JsonDecodingError::Kind::typeMismatch},
    };
    for (const auto &c : cases) {
        // The rest of the row is valid, so an error can come only from the date, and its path can
        // be checked.
        const Json card{{"id", "T"}, {"name", "N"}, {"lastActivity", c.value}, {"entryCount", 0},
                        {"openTaskCount", 0}, {"overdueTaskCount", 0}, {"themes", Json::array()}};
        if (*c.expected) {
            const HomeBoardProject row = HomeBoardProject::fromJson(card, boardCoder);
            ASSERT_TRUE(row.lastActivity) << c.value.dump();
            EXPECT_EQ(*row.lastActivity, utc(c.expected)) << c.value.dump();
            continue;
        }
        try {
            HomeBoardProject::fromJson(card, boardCoder);
            // Reached only if nothing was thrown; it records a failure and lets the other cases
            // run.
            ADD_FAILURE() << "read " << c.value.dump();
        } catch (const JsonDecodingError &error) {
            EXPECT_EQ(error.kind(), c.failure) << c.value.dump();
            EXPECT_EQ(error.pathText(), QStringLiteral("lastActivity"));
            // Only rejected text is quoted in the message, and get<std::string>() would itself
            // throw on the number.
            if (c.failure == JsonDecodingError::Kind::dataCorrupted)
                EXPECT_EQ(error.description(), QStringLiteral("Unrecognised date format: ") + QString::fromStdString(c.value.get<std::string>()));
        }
    }
}

TEST(BoardDecodingTest, ThemesFillDefaultsButRejectWrongTypes)
{
    const BoardTheme bare = BoardTheme::fromJson(Json::parse(R"({"id":"T","name":"N"})"), boardCoder);
    // Only id and name are required; the other fields take their defaults, and null counts as
    // absent.
    EXPECT_EQ(bare, (BoardTheme{.id = QStringLiteral("T"), .name = QStringLiteral("N")}));
    EXPECT_EQ(BoardTheme::fromJson(Json::parse(R"({"id":"T","name":"N","sortOrder":null,"isUserEdited":null,"entryCount":null})"), boardCoder), bare);
    // Defaults cover absence alone: a string holding a digit is not converted to a number.
    EXPECT_THROW(BoardTheme::fromJson(Json::parse(R"({"id":"T","name":"N","sortOrder":"3"})"), boardCoder), JsonDecodingError);
    EXPECT_THROW(BoardTheme::fromJson(Json::parse(R"({"id":"T"})"), boardCoder), JsonDecodingError);
}

TEST(BoardDecodingTest, BoardsNeedTheirListsAndRowsReadTheirIdOnlyUnderId)
{
    const ProjectBoard board = ProjectBoard::fromJson(projectBoardJson(), boardCoder);
    EXPECT_EQ(board.project.id, QStringLiteral("P1"));
    ASSERT_EQ(board.entries.size(), 1);
    EXPECT_EQ(*board.entries[0].timestamp, utc("2025-03-04T08:20:30.500Z"));
    EXPECT_EQ(*board.tasks[0].scheduledDate, utc("2025-03-05T00:00:00.000Z"));
    EXPECT_EQ(board.links[0].id(), QStringLiteral("E1-E2"));
    EXPECT_EQ(*board.computedAt, utc("2025-03-04T10:20:30.000Z"));

    Json withoutLinks = projectBoardJson();
    // A missing list is an error but an empty one is valid, so an incomplete document cannot pass
    // for a board without links.
    withoutLinks.erase("links");
    EXPECT_THROW(ProjectBoard::fromJson(withoutLinks, boardCoder), JsonDecodingError);
    Json emptyLinks = projectBoardJson();
    emptyLinks["links"] = Json::array();
    emptyLinks["computedAt"] = nullptr;
    const ProjectBoard linkless = ProjectBoard::fromJson(emptyLinks, boardCoder);
    EXPECT_TRUE(linkless.links.isEmpty());
    EXPECT_FALSE(linkless.computedAt);
    // One bad element fails the whole board.
    Json badTheme = projectBoardJson();
    badTheme["themes"].push_back(Json{{"id", "T2"}});
    EXPECT_THROW(ProjectBoard::fromJson(badTheme, boardCoder), JsonDecodingError);

    const auto row = [](Json id) {
        // The argument's keys are laid over a row that has no id, so each case decides how the id
        // is given.
        Json json{{"name", "Roof"}, {"entryCount", 1}, {"openTaskCount", 0}, {"overdueTaskCount", 0}, {"themes", Json::array()}};
        if (!id.is_discarded())
            json.update(id);
        return HomeBoardProject::fromJson(json, boardCoder);
    };
    EXPECT_EQ(row(Json{{"id", "P1"}}).id(), QStringLiteral("P1"));
    EXPECT_EQ(row(Json{{"id", nullptr}}).id(), QStringLiteral("unfiled"));
    EXPECT_EQ(row(Json::object()).id(), QStringLiteral("unfiled"));
    // projectId is the name of the member, not of the JSON key, so an id given under it is not
    // read and the row counts as unfiled.
    EXPECT_TRUE(row(Json{{"projectId", "P1"}}).isUnfiled());
}

TEST(BoardDecodingTest, HomeAndAreaBoardsDecodeWholeAndMissingRequiredFieldsFail)
{
    // The unfiled part needs neither an id nor a lastActivity.
    const Json home = Json::parse(R"({
        "projects": [],
        "unfiled": {"entryCount": 3, "openTaskCount": 0, "overdueTaskCount": 0, "themes": []},
        "totals": {"noteCount": 3, "openTaskCount": 0, "overdueTaskCount": 0}
    })");
    const HomeBoard board = HomeBoard::fromJson(home, boardCoder);
    EXPECT_EQ(board.unfiled.entryCount, 3);
    EXPECT_EQ(board.totals.noteCount, 3);
    Json noTotals = home;
    noTotals.erase("totals");
    EXPECT_THROW(HomeBoard::fromJson(noTotals, boardCoder), JsonDecodingError);

    const Json areas = Json::parse(R"({
        "areas": [{"id": "A1", "name": "Home", "isUserEdited": false, "entryCount": 4, "openTaskCount": 1,
                   "overdueTaskCount": 0, "projectCount": 2, "lastActivity": "2025-03-04",
                   "members": [{"themeId": "T1", "themeName": "Quotes", "projectName": "Roof", "entryCount": 4}]}],
        "ungroupedThemeCount": 1, "themeCount": 5
    })");
    const ThemeAreaBoard areaBoard = ThemeAreaBoard::fromJson(areas, boardCoder);
    ASSERT_EQ(areaBoard.areas.size(), 1);
    // True because projectCount is 2, although one member is listed. That member has a projectName
    // but no projectId, which is allowed.
    EXPECT_TRUE(areaBoard.areas[0].spansProjects());
    EXPECT_FALSE(areaBoard.areas[0].members[0].projectId);
    // Unlike a theme's, an area's flag is required.
    Json noFlag = areas;
    noFlag["areas"][0].erase("isUserEdited");
    EXPECT_THROW(ThemeAreaBoard::fromJson(noFlag, boardCoder), JsonDecodingError);
}

TEST(BoardRecordsTest, EqualityAndHashCoverEveryFieldAndEmptyValuesAreEmpty)
{
    const ProjectBoard board = ProjectBoard::fromJson(projectBoardJson(), boardCoder);
    ProjectBoard copy = board;
    EXPECT_EQ(board, copy);
    EXPECT_EQ(qHash(board), qHash(copy));
    // A link's id is built from its two ends, so it stays the same here and only equality and the
    // hash show the change. Hashes of different values may collide in general, but for these fixed
    // values they must differ.
    copy.links[0].cosine = 0.81;
    EXPECT_EQ(copy.links[0].id(), board.links[0].id());
    EXPECT_NE(board, copy);
    EXPECT_NE(qHash(board), qHash(copy));
    copy = board;
    // The document gives no contextLabel, so an empty label now stands where there was none, and
    // the two must not be equal.
    copy.themes[0].contextLabel = QString();
    EXPECT_NE(board, copy);
    EXPECT_NE(qHash(board.themes[0]), qHash(copy.themes[0]));

    // The ends are joined in order, as a-b and b-a, so a link and its reverse have different ids.
    const BoardLink ab{QStringLiteral("a"), QStringLiteral("b"), 0.5};
    const BoardLink ba{QStringLiteral("b"), QStringLiteral("a"), 0.5};
    EXPECT_NE(ab.id(), ba.id());

    EXPECT_TRUE(ProjectBoard::empty().isEmpty());
    EXPECT_EQ(ProjectBoard::empty().project.name, QString());
    EXPECT_FALSE(ProjectBoard::empty().project.id);
    EXPECT_TRUE(HomeBoard::empty().projectsWithUnfiled().isEmpty());
    EXPECT_EQ(HomeBoard::empty().totals, HomeBoard::Totals{});
    EXPECT_TRUE(ThemeAreaBoard::empty().isEmpty());
}

TEST(BoundedRetryPolicyTest, HandsOutEachDelayOnceThenNothingUntilReset)
{
    // The policy is exhausted as soon as the last delay is handed out, not only when a call comes
    // back with nothing.
    BoundedRetryPolicy policy({1, 2});
    EXPECT_FALSE(policy.isExhausted());
    EXPECT_EQ(policy.nextDelay(), 1.0);
    EXPECT_FALSE(policy.isExhausted());
    EXPECT_EQ(policy.nextDelay(), 2.0);
    EXPECT_TRUE(policy.isExhausted());
    EXPECT_EQ(policy.nextDelay(), std::nullopt);
    // The refused third call does not count as an attempt.
    EXPECT_EQ(policy.attemptsMade(), 2);
    policy.reset();
    EXPECT_EQ(policy.nextDelay(), 1.0);

    // An empty list of delays is exhausted from the start, which amounts to no retries at all.
    BoundedRetryPolicy none({});
    EXPECT_TRUE(none.isExhausted());
    EXPECT_EQ(none.nextDelay(), std::nullopt);
    EXPECT_EQ(none.attemptsMade(), 0);
}
