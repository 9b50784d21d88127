#pragma once

#include "BackendDouble.h"

#include <functional>
#include <optional>
#include <string>

namespace quorvel::test {

// How a list server answers a page of rows: as PostgREST does, or in one of the ways real servers and
// procedures do that a paged read must survive.
enum class ListServerWay {
    honest,                 // offset and limit taken, a Content-Range of the rows sent
    ignoresRange,           // every row at any offset and limit, no Content-Range (a procedure answering one array)
    ignoresOffset,          // the limit taken, the offset not: always the first rows
    capsAtSevenWithRange,   // at most 7 rows, Content-Range "from-to/*"
    capsAtSevenWithoutRange,
    partialWithoutRange,    // at most 7 rows, status 206, no Content-Range
    changesBetweenPages,    // capped at 7 with a range; after the first page another device deletes and inserts rows
};

const char *toString(ListServerWay way);
QList<ListServerWay> everyListServerWay();

// One list's rows on the backend double, answered the given way. The rows are kept in the order the reads
// ask for. Filters of the forms a read on by key sends (`or=(col.lt.v,and(col.eq.v,id.gt.w))`, and
// `col=lt.v` or `col=gt.v`) are applied on columns the rows hold; every other filter is the reader's
// business and not looked at. The rows' `order` column is not sorted on: tests give them in order.
class ListServerDouble
{
public:
    ListServerDouble(BackendDouble &backend, QByteArray method, QByteArray path, nlohmann::ordered_json rows,
                     ListServerWay way);

    // A procedure that takes its offset and limit in the request's body and answers one object holding its rows
    // and whether more follow (no Content-Range). A server that ignores the range still says more follow when
    // rows lie past what it was asked for.
    struct PageObject
    {
        std::string offset;
        std::string limit;
        std::string rows;
        std::string more;
    };

    nlohmann::ordered_json rows;
    ListServerWay way;
    std::optional<PageObject> pageObject;
    // For changesBetweenPages: run once after the first page is answered. By default it deletes the rows at
    // places 2 and 3 and inserts one row (made by `insertedRow`) at the top.
    std::function<void(nlohmann::ordered_json &rows)> betweenPages;
    std::function<nlohmann::ordered_json()> insertedRow;
    // The rows the capping ways answer at most.
    qint64 cap = 7;
    // Run after every answer with its number (from 1) and the rows it sent: another device changing rows
    // at any point of a read.
    std::function<void(int answer, nlohmann::ordered_json &rows, const nlohmann::ordered_json &sent)> afterAnswer;
    // Changes each reply before it goes out (a proxy that rewrites a range, a page in another order).
    std::function<void(ScriptedReply &reply)> reshape;
    int answered = 0;
    // Past this many answers every request is refused (503): a read that never ends fails instead of
    // running on.
    int maxAnswers = 200;

    ScriptedReply answer(const RecordedRequest &request);
};

// The rows a request's filters of a read on by key keep (those ListServerDouble applies), in their order.
nlohmann::ordered_json rowsAfterKey(const nlohmann::ordered_json &rows, const RecordedRequest &request);

// Whether a row holds for a PostgREST condition list (`or` and `and` groups of `col.op.value`).
bool holdsForConditions(const nlohmann::ordered_json &row, const QString &conditions, bool every);

} // namespace quorvel::test
