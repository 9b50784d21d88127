// A list read whole while another device deletes and adds rows at every point of the read, and servers that
// answer a range in ways a read must survive: every row the server held throughout is read once, in its
// place, in a few requests.
#include "BackendTestFixture.h"
#include "ListServerDouble.h"

#include "backend/PostgrestQuery.h"

#include <QtCore/QSet>

#include <algorithm>
#include <functional>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Ids run from 0 to count - 1 and equal each row's starting place, so the ids alone show order,
// gaps and repeats.
Json liveRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"id", i}, {"title", "Row " + std::to_string(i)}});
    return rows;
}

QList<int> liveIds(const Json &rows)
{
    QList<int> ids;
    for (const Json &row : rows)
        ids.append(row["id"].get<int>());
    return ids;
}

qsizetype placeOf(const Json &rows, int id)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]["id"].get<int>() == id)
            return qsizetype(i);
    }
    return -1;
}

// What another device does to the list between two answers; `sent` is the answer just sent.
struct Change
{
    const char *name;
    std::function<void(Json &rows, const Json &sent, int &made)> apply;
};

Json addedRow(int &made)
{
    // Ids from 100000 up cannot meet an original's, the longest list here being 2005 rows;
    // readWhileChanging tells the two kinds apart by that bound. `made` goes on counting between
    // calls, so a change run twice gives new ids.
    const int id = 100000 + made++;
    return {{"id", id}, {"title", "Added " + std::to_string(id)}};
}

void eraseId(Json &rows, int id)
{
    // An id no longer in the list, or the -1 that lastSent gives for an empty answer, finds no
    // place and erases nothing.
    const qsizetype at = placeOf(rows, id);
    if (at >= 0)
        rows.erase(rows.begin() + at);
}

QList<Change> changes()
{
    const auto lastSent = [](const Json &sent) { return sent.empty() ? -1 : sent.back()["id"].get<int>(); };
    return {
        {"the last row read deleted", [=](Json &rows, const Json &sent, int &) { eraseId(rows, lastSent(sent)); }},
        {"a row read before deleted",
         [](Json &rows, const Json &sent, int &) {
             if (!sent.empty())
                 eraseId(rows, sent.front()["id"].get<int>());
         }},
        {"the next row deleted",
         [=](Json &rows, const Json &sent, int &) {
             // No row follows when the last one sent is already gone (-1) or ends the list; then
             // nothing is deleted.
             const qsizetype at = placeOf(rows, lastSent(sent));
             if (at >= 0 && at + 1 < qsizetype(rows.size()))
                 rows.erase(rows.begin() + at + 1);
         }},
        {"a row added at the top", [](Json &rows, const Json &, int &made) { rows.insert(rows.begin(), addedRow(made)); }},
        {"a row added above the last read",
         [=](Json &rows, const Json &sent, int &made) {
             // Inserting at the row's own place pushes it down by one. If it is gone, -1 is raised
             // to 0 and the new row goes to the top.
             const qsizetype at = placeOf(rows, lastSent(sent));
             rows.insert(rows.begin() + std::max<qsizetype>(0, at), addedRow(made));
         }},
        {"rows added after the last read",
         [=](Json &rows, const Json &sent, int &made) {
             // The place is looked up once, so all three go in at the same spot and a first run
             // leaves them in reverse: 100002, 100001, 100000. With the last row gone, at + 1 is
             // 0, the top.
             const qsizetype at = placeOf(rows, lastSent(sent));
             for (int i = 0; i < 3; ++i)
                 rows.insert(rows.begin() + std::max<qsizetype>(0, at + 1), addedRow(made));
         }},
        {"the last row read deleted, then a row added at the top",
         [=](Json &rows, const Json &sent, int &made) {
             eraseId(rows, lastSent(sent));
             rows.insert(rows.begin(), addedRow(made));
         }},
        {"fifteen deleted and five added across the list",
         [](Json &rows, const Json &, int &made) {
             // The size shrinks with each erase, which spreads the places without random numbers:
             // of 12 rows, place 0, then 7919 % 11 = 10, then 15838 % 10 = 8. A list of three is
             // emptied and stops the loop.
             for (int i = 0; i < 15 && !rows.empty(); ++i)
                 rows.erase(rows.begin() + qsizetype((size_t(i) * 7919) % rows.size()));
             // size() + 1 lets a row land at the very end and keeps the divisor at 1 when the list
             // is empty.
             for (int i = 0; i < 5; ++i)
                 rows.insert(rows.begin() + qsizetype((size_t(i) * 104729) % (rows.size() + 1)), addedRow(made));
         }},
    };
}

class PagedReadWhileRowsChangeTest : public BackendClientTest
{
protected:
    // Reads the list once with `change` run after answer `at` (and after the next one too when `twice`);
    // false once the read ended before that answer.
    bool readWhileChanging(int count, qint64 cap, const Change &change, int at, bool twice, bool whole)
    {
        const Json original = liveRows(count);
        ListServerDouble server(backend, "GET", "/rest/v1/live", original, ListServerWay::capsAtSevenWithRange);
        server.cap = cap;
        int made = 0;
        QSet<int> deleted;
        server.afterAnswer = [&](int answer, Json &rows, const Json &sent) {
            // With `at` 3 and `twice` set, the change runs after answers 3 and 4, so the second
            // run falls on the read's very next step.
            if (answer != at && !(twice && answer == at + 1))
                return;
            // Comparing the ids before and after finds what was deleted without each change having
            // to report it.
            const QList<int> before = liveIds(rows);
            change.apply(rows, sent, made);
            const QList<int> after = liveIds(rows);
            for (const int id : before) {
                if (!after.contains(id))
                    deleted.insert(id);
            }
        };
        backend.clearRequests();
        auto query = client->from(QStringLiteral("live"));
        query.select().order(QStringLiteral("created_at"), {.ascending = false});
        // The range asks for 50 rows more than the list began with. A change adds five at most,
        // ten when run twice, so the added rows cannot push an original out of the range.
        const Json read = whole ? runTask(query.executeAllPages()).json()
                                : runTask(query.executeRange(0, count + 50)).rows.json();
        // The change never ran, so there is nothing to check, and a later `at` would not be
        // reached either; the caller stops there.
        if (server.answered < at)
            return false;

        const QList<int> ids = liveIds(read);
        const QSet<int> distinct(ids.cbegin(), ids.cend());
        EXPECT_EQ(distinct.size(), ids.size()) << "a row read twice";
        QList<int> heldThroughout;
        for (const int id : liveIds(original)) {
            if (!deleted.contains(id))
                heldThroughout.append(id);
        }
        QList<int> originalsRead;
        for (const int id : ids) {
            // A row deleted or added during the read may be read or not, and both are right; only
            // an id of neither kind fails.
            EXPECT_TRUE(id < count || id >= 100000) << "a row nobody made: " << id;
            if (id < count && !deleted.contains(id))
                originalsRead.append(id);
        }
        // Every row held throughout, once and in the list's order.
        EXPECT_EQ(originalsRead, heldThroughout);
        // For 19 rows in pages of 7 this gives 19 / 7 + 1 = 3 pages and allows 12 requests: two a
        // page and six to spare. The max keeps the divisor above zero.
        const qsizetype pages = count / std::max<qint64>(1, std::min<qint64>(cap, PostgrestQuery::pageRows)) + 1;
        EXPECT_LE(server.answered, 2 * pages + 6) << "requests";
        return true;
    }
};

TEST_F(PagedReadWhileRowsChangeTest, EveryRowHeldThroughoutIsReadOnceWhateverChangesAtAnyPointOfTheRead)
{
    for (const qint64 cap : {qint64(7), qint64(100), qint64(1000)}) {
        // One page, one page and a row, a few rows, a few pages.
        for (const int count : {3, int(cap), int(cap) + 1, 2 * int(cap) + 5}) {
            for (const Change &change : changes()) {
                for (const bool twice : {false, true}) {
                    for (const bool whole : {true, false}) {
                        // Reads by range are checked at the small cap, where they take most pages.
                        if (!whole && cap != 7)
                            continue;
                        // Moves the change one answer later each time until the read ends before
                        // it; 40 is only a ceiling.
                        for (int at = 1; at < 40; ++at) {
                            SCOPED_TRACE(testing::Message() << "cap " << cap << ", " << count << " rows, " << change.name
                                                            << (twice ? " twice" : "") << " after answer " << at
                                                            << (whole ? ", whole" : ", by range"));
                            if (!readWhileChanging(count, cap, change, at, twice, whole))
                                break;
                        }
                    }
                }
            }
        }
    }
}

// Servers that say nothing of the range, or say it wrongly: each read ends in a few requests with every row
// it was sent once.
TEST_F(PagedReadWhileRowsChangeTest, AServerThatStartsAgainOrContradictsItsRangeEndsTheReadWithEveryRowOnce)
{
    const auto reverseRows = [](ScriptedReply &reply) {
        Json rows = Json::parse(reply.body.toStdString());
        std::reverse(rows.begin(), rows.end());
        reply.body = QByteArray::fromStdString(rows.dump());
    };
    const auto rewriteRange = [](QByteArray (*rewrite)(qint64 from, qint64 to)) {
        return [rewrite](ScriptedReply &reply) {
            for (auto &header : reply.headers) {
                if (header.first.compare("Content-Range", Qt::CaseInsensitive) != 0)
                    continue;
                const QByteArray span = header.second.left(header.second.indexOf('/'));
                // A span such as 100-199 splits into 100 and 199. One without a dash, or with
                // nothing before it, is left as the server wrote it.
                const qsizetype dash = span.indexOf('-');
                if (dash > 0)
                    header.second = rewrite(span.left(dash).toLongLong(), span.mid(dash + 1).toLongLong());
            }
        };
    };
    struct Case
    {
        const char *name;
        QByteArray method;
        ListServerWay way;
        int rows;
        qint64 cap;
        std::optional<qint64> limit;
        std::function<void(ScriptedReply &)> reshape;
        // Equals `rows` in all cases but the first: there the server sends the first 1000 of its
        // 1500 rows whatever the offset, so no more can be read.
        int expectedRows;
        int mostRequests;
    };
    // In the cases of 332 rows at a cap of 100 the list takes four pages. A total of 166 falls
    // inside the second, whose range ends at 199, so a read that believed it would stop early.
    const Case cases[] = {
        {"the limit taken, the offset not", "GET", ListServerWay::ignoresOffset, 1500, 1000, std::nullopt, {}, 1000, 3},
        {"a procedure of one array of exactly a page", "POST", ListServerWay::ignoresRange, 1000, 1000, std::nullopt, {}, 1000, 3},
        {"a catch-up of five over three rows, offset ignored", "GET", ListServerWay::ignoresOffset, 3, 1000, 5, {}, 3, 3},
        {"a catch-up of five over three rows, range ignored", "GET", ListServerWay::ignoresRange, 3, 1000, 5, {}, 3, 3},
        {"a procedure of one array, limited to five", "POST", ListServerWay::ignoresRange, 3, 1000, 5, {}, 3, 3},
        {"a total below the range's end", "GET", ListServerWay::capsAtSevenWithRange, 332, 100, std::nullopt,
         rewriteRange([](qint64 from, qint64 to) { return QByteArray::number(from) + '-' + QByteArray::number(to) + "/166"; }),
         332, 12},
        {"a range longer than the rows sent", "GET", ListServerWay::capsAtSevenWithRange, 332, 100, std::nullopt,
         rewriteRange([](qint64 from, qint64 to) { return QByteArray::number(from) + '-' + QByteArray::number(to + 100) + "/*"; }),
         332, 12},
        {"every page in the other order", "GET", ListServerWay::capsAtSevenWithRange, 332, 100, std::nullopt, reverseRows, 332, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The double's path and the client's call must name the same endpoint, so both hang on
        // this.
        const bool procedure = c.method == "POST";
        const QByteArray path = procedure ? "/rest/v1/rpc/list_live" : "/rest/v1/live";
        ListServerDouble server(backend, c.method, path, liveRows(c.rows), c.way);
        server.cap = c.cap;
        server.reshape = c.reshape;
        backend.clearRequests();
        PostgrestQuery query = procedure ? client->rpc(QStringLiteral("list_live")) : client->from(QStringLiteral("live"));
        if (!procedure)
            query.select();
        const Json read = c.limit ? runTask(query.executeRange(0, *c.limit)).rows.json() : runTask(query.executeAllPages()).json();
        QList<int> ids = liveIds(read);
        // One case sends each page reversed, so order is not compared here. Sorting keeps repeats,
        // and a row read twice still fails.
        std::sort(ids.begin(), ids.end());
        QList<int> expected;
        for (int i = 0; i < c.expectedRows; ++i)
            expected.append(i);
        EXPECT_EQ(ids, expected);
        EXPECT_LE(server.answered, c.mostRequests);
    }
}

} // namespace
} // namespace quorvel::test
