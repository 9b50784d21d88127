/*
 * Answers paged reads of one list from rows held in memory, with the paging quirks of the chosen
 * way. A request reaches `answer`, which takes offset and limit from the query or the JSON body,
 * narrows the rows through `rowsAfterKey`, cuts a page and describes it by a Content-Range or a
 * flag that more rows follow. Conditions are read by `holds` and `holdsForConditions`, which call
 * each other for nested groups. Once a page is cut, hooks may change `rows`, so the next request
 * can see another list than the one before.
 */
#include "ListServerDouble.h"

#include <QtCore/QUrlQuery>

using namespace Qt::StringLiterals;

namespace quorvel::test {

using Json = nlohmann::ordered_json;

const char *toString(ListServerWay way)
{
    switch (way) {
    case ListServerWay::honest: return "honest";
    case ListServerWay::ignoresRange: return "ignores offset and limit";
    case ListServerWay::ignoresOffset: return "ignores the offset";
    case ListServerWay::capsAtSevenWithRange: return "caps at 7 with Content-Range";
    case ListServerWay::capsAtSevenWithoutRange: return "caps at 7 without Content-Range";
    case ListServerWay::partialWithoutRange: return "206 without Content-Range";
    case ListServerWay::changesBetweenPages: return "deletes and inserts between pages";
    }
    return "?";
}

// A way added to the enum has to be added here by hand, or tests that loop over this list pass it
// by.
QList<ListServerWay> everyListServerWay()
{
    return {ListServerWay::honest,
            ListServerWay::ignoresRange,
            ListServerWay::ignoresOffset,
            ListServerWay::capsAtSevenWithRange,
            ListServerWay::capsAtSevenWithoutRange,
            ListServerWay::partialWithoutRange,
            ListServerWay::changesBetweenPages};
}

ListServerDouble::ListServerDouble(BackendDouble &backend, QByteArray method, QByteArray path, Json rows_,
                                   ListServerWay way_)
    : rows(std::move(rows_))
    , way(way_)
{
    // The handler holds `this`, so the double must stay alive and at its address while the backend
    // can still receive requests for the path.
    backend.on(method, path, [this](const RecordedRequest &request) { return answer(request); });
}

namespace {

// The top-level conditions of a filter list: "a.eq.1,and(b.eq.2,c.gt.3)" → "a.eq.1", "and(b.eq.2,c.gt.3)".
QStringList topLevelParts(const QString &text)
{
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    QString part;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        // Between quotes, brackets and commas are plain text: `a.eq."x,(y",b.eq.2` gives the two
        // parts `a.eq."x,(y"` and `b.eq.2`.
        if (!quoted && c == u'(')
            ++depth;
        if (!quoted && c == u')')
            --depth;
        if (!quoted && depth == 0 && c == u',') {
            parts.append(part);
            part.clear();
            continue;
        }
        part.append(c);
    }
    if (!part.isEmpty())
        parts.append(part);
    return parts;
}

QString columnText(const Json &value)
{
    // Strings are taken bare because dump() would put quotes around them; a number 5 becomes "5",
    // the way a filter writes it.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// One "op.value" on a column; nullopt when the row has no such column or the operator is not a comparison.
std::optional<bool> compare(const Json &row, const QString &column, const QString &op, QString value)
{
    if (!row.is_object() || !row.contains(column.toStdString()))
        return std::nullopt;
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2).replace(u"\\\""_s, u"\""_s).replace(u"\\\\"_s, u"\\"_s);
    const Json &cell = row[column.toStdString()];
    // As in SQL, a null cell meets no comparison: `lt.5` on it is a plain false, not an unread
    // condition.
    if (cell.is_null())
        return op == u"is"_s ? std::optional<bool>(value == u"null"_s) : std::optional<bool>(false);
    // The order is that of text with letter case ignored, so uuids match in either case and
    // timestamps written in one format sort by time.
    const int order = columnText(cell).compare(value, Qt::CaseInsensitive);
    if (op == u"eq"_s)
        return order == 0;
    if (op == u"lt"_s)
        return order < 0;
    if (op == u"gt"_s)
        return order > 0;
    if (op == u"lte"_s)
        return order <= 0;
    if (op == u"gte"_s)
        return order >= 0;
    return std::nullopt;
}

// A group goes back to `holdsForConditions` without its name and outer brackets, so groups may
// nest to any depth. Nullopt means the condition could not be read, and the caller decides what
// that counts for.
std::optional<bool> holds(const Json &row, const QString &condition)
{
    for (const bool every : {true, false}) {
        const QString group = every ? u"and("_s : u"or("_s;
        if (condition.startsWith(group) && condition.endsWith(u')'))
            return holdsForConditions(row, condition.mid(group.size(), condition.size() - group.size() - 1), every);
    }
    // Only the first two dots separate. The rest is joined again, so `at.lt.09:00:01.250` keeps
    // "09:00:01.250" as its value.
    const QStringList pieces = condition.split(u'.');
    if (pieces.size() < 3)
        return std::nullopt;
    return compare(row, pieces[0], pieces[1], pieces.mid(2).join(u'.'));
}

} // namespace

// An unread condition counts as true in an `and` list and as false in an `or` list, so the
// conditions that can be read decide. An empty list holds for `and` and fails for `or`.
bool holdsForConditions(const Json &row, const QString &conditions, bool every)
{
    bool any = false;
    for (const QString &part : topLevelParts(conditions)) {
        const std::optional<bool> held = holds(row, part);
        // A condition this double does not read lets the row through.
        const bool value = held.value_or(every);
        if (every && !value)
            return false;
        any = any || value;
    }
    return every || any;
}

// With `or=(t.lt.5,and(t.eq.5,id.gt.b))` a row of t 5 and id "c" fails the first condition but
// meets both in the group, so it is kept; id "b" at the same t is dropped, being the row the last
// page ended on.
Json rowsAfterKey(const Json &rows, const RecordedRequest &request)
{
    const QUrlQuery query(QString::fromUtf8(request.rawQuery));
    Json matching = Json::array();
    for (const Json &row : rows) {
        bool kept = true;
        for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
            std::optional<bool> held;
            if (name == u"or"_s || name == u"and"_s)
                held = holdsForConditions(row, value.mid(1, value.size() - 2), name == u"and"_s);
            else if (value.startsWith(u"lt."_s) || value.startsWith(u"gt."_s))
                held = compare(row, name, value.section(u'.', 0, 0), value.section(u'.', 1));
            // Parameters that are not key filters, such as `select` or `limit`, leave `held` empty
            // and so never drop a row.
            kept = kept && held.value_or(true);
        }
        if (kept)
            matching.push_back(row);
    }
    return matching;
}

ScriptedReply ListServerDouble::answer(const RecordedRequest &request)
{
    if (answered >= maxAnswers)
        return ScriptedReply::json(503, Json{{"message", "too many requests for one list"}});
    const QUrlQuery query(QString::fromUtf8(request.rawQuery));
    std::optional<qint64> offset;
    std::optional<qint64> limit;
    if (pageObject) {
        const Json params = request.json();
        if (params.contains(pageObject->offset))
            offset = params[pageObject->offset].get<qint64>();
        if (params.contains(pageObject->limit))
            limit = params[pageObject->limit].get<qint64>();
    } else {
        if (query.hasQueryItem(u"offset"_s))
            offset = query.queryItemValue(u"offset"_s).toLongLong();
        if (query.hasQueryItem(u"limit"_s))
            limit = query.queryItemValue(u"limit"_s).toLongLong();
    }
    // The total and the offset count the rows left after the key filters, so a read on by key
    // starts at place 0 of what remains.
    const Json matching = rowsAfterKey(rows, request);
    const qint64 total = qint64(matching.size());
    qint64 from = offset.value_or(0);
    qint64 count = limit.value_or(total);
    int status = 200;
    bool range = true;
    switch (way) {
    case ListServerWay::honest:
        break;
    case ListServerWay::ignoresRange:
        from = 0;
        count = total;
        range = false;
        break;
    case ListServerWay::ignoresOffset:
        from = 0;
        range = false;
        break;
    case ListServerWay::capsAtSevenWithRange:
    case ListServerWay::changesBetweenPages:
        count = std::min<qint64>(count, cap);
        break;
    case ListServerWay::capsAtSevenWithoutRange:
        count = std::min<qint64>(count, cap);
        range = false;
        break;
    case ListServerWay::partialWithoutRange:
        count = std::min<qint64>(count, cap);
        range = false;
        status = 206;
        break;
    }
    // An offset past the end gives an empty page, not a negative count. With 10 rows, offset 7,
    // limit 5 and a cap of 7, the count goes from 5 to 3: places 7 to 9.
    count = std::max<qint64>(0, std::min(count, total - from));
    Json page = Json::array();
    for (qint64 i = from; i < from + count; ++i)
        page.push_back(matching[size_t(i)]);
    // Has to run after the page is copied out: it changes `rows`, and the answer in hand must
    // still show the list as it was before.
    const auto afterBetweenPages = [this, &page] {
        ++answered;
        if (afterAnswer)
            afterAnswer(answered, rows, page);
        if (answered == 1 && way == ListServerWay::changesBetweenPages) {
            if (betweenPages) {
                betweenPages(rows);
            } else if (rows.size() > 4) {
                // Rows a b c d e f become a b e f, then x a b e f with an inserted row x, so a
                // reader that goes on by offset meets shifted places.
                rows.erase(rows.begin() + 2, rows.begin() + 4);
                if (insertedRow)
                    rows.insert(rows.begin(), insertedRow());
            }
        }
    };
    if (pageObject) {
        const bool ignored = way == ListServerWay::ignoresRange || way == ListServerWay::ignoresOffset;
        // A way that ignores the offset sends from place 0 each time, so the end is worked out
        // from what was asked. With 20 rows and limit 5, offset 0 gives 5 and more rows, offset 15
        // gives 20 and no more.
        const qint64 end = ignored ? offset.value_or(0) + limit.value_or(total) : from + count;
        ScriptedReply reply = ScriptedReply::json(status, Json{{pageObject->rows, page}, {pageObject->more, end < total}});
        afterBetweenPages();
        if (reshape)
            reshape(reply);
        return reply;
    }
    ScriptedReply reply = ScriptedReply::json(status, page);
    reply.bareRows = true;
    if (range) {
        // Both ends are inclusive: 3 rows from place 7 are "7-9". An empty page has no such form
        // and sends "*".
        const QByteArray sent = count > 0 ? QByteArray::number(from) + '-' + QByteArray::number(from + count - 1) : "*";
        // As PostgREST: the total only where a count was asked for.
        const bool counted = request.header("Prefer").contains("count=exact");
        reply.headers.append({"Content-Range", sent + '/' + (counted ? QByteArray::number(total) : QByteArray("*"))});
    }
    afterBetweenPages();
    // Runs last, so it sees the finished reply with its headers and its changes are what the
    // client gets; `afterAnswer` has already seen the page unchanged.
    if (reshape)
        reshape(reply);
    return reply;
}

} // namespace quorvel::test
