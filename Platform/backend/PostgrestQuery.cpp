/*
 * Builds a PostgREST request step by step and runs it. The chained methods write into one shared
 * m_request (method, headers, query items, body), and the execute methods work on copies of it, so
 * a query can be run again. Every request goes out through run(), which turns a non-2xx status
 * into a BackendError and checks that the body is JSON, on another thread when it is large. A
 * paged read sends one such request per page, lets PagedListWalk choose the next range and the
 * rows to keep, and joins the kept rows' bytes into one list.
 */
#include "PostgrestQuery.h"

#include "BackendClient.h"
#include "BackendError.h"
#include "BackendTransport.h"
#include "PagedListWalk.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace postgrest {

// Inside a list or a logic group, commas, dots and parentheses are syntax, so a value holding one
// is put in double quotes: a,b becomes "a,b" and plain abc stays as it is. An empty value becomes
// "", as it would otherwise vanish between two commas.
QString quoteListValue(const QString &value)
{
    static const QString reserved = u",.:()\"\\ "_s;
    bool needsQuotes = value.isEmpty();
    for (const QChar c : value) {
        if (reserved.contains(c) || c.isSpace()) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return value;
    QString escaped = value;
    // Backslashes first: the other way round, those added before the quotes would be doubled. The
    // value a"b ends as "a\"b".
    escaped.replace(QLatin1Char('\\'), u"\\\\"_s);
    escaped.replace(QLatin1Char('"'), u"\\\""_s);
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString inList(const QList<FilterValue> &values)
{
    QStringList items;
    for (const FilterValue &value : values)
        items.append(quoteListValue(value.text()));
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

// One term for orFilter() or andFilter(): column a, op eq and value x,y give a.eq."x,y". The value
// is quoted as a single text, so a ready-made list such as (1,2) can't be passed through here.
QString condition(const QString &column, const QString &op, const FilterValue &value)
{
    return column + QLatin1Char('.') + op + QLatin1Char('.') + quoteListValue(value.text());
}

} // namespace postgrest

QString toString(CountOption count)
{
    switch (count) {
    case CountOption::none: return {};
    case CountOption::exact: return u"exact"_s;
    case CountOption::planned: return u"planned"_s;
    case CountOption::estimated: return u"estimated"_s;
    }
    return {};
}

namespace {

QString returningText(Returning returning)
{
    return returning == Returning::minimal ? u"minimal"_s : u"representation"_s;
}

} // namespace

// The session generation is taken when the query is built, not when it runs, and the pages of a
// paged read all pass that same number to perform(). It is read from m_client because the
// parameter has been moved from by then, so m_client must stay declared before m_session.
PostgrestQuery::PostgrestQuery(QPointer<BackendClient> client, QString path)
    : m_client(std::move(client))
    , m_session(m_client ? std::optional<quint64>(m_client->sessionGeneration()) : std::nullopt)
{
    m_request.path = std::move(path);
    m_request.limitsReplySize = true;
}

// Replaces one entry of the comma-separated Prefer header and leaves the others: with
// "return=minimal,count=exact", setting return to representation gives
// "count=exact,return=representation". An empty value removes the entry, and the header goes with
// its last one. Entries are compared untrimmed, so they must be written without a space after the
// comma, as they are here.
void PostgrestQuery::setPrefer(const QString &name, const QString &value)
{
    QStringList parts;
    if (const auto existing = m_request.header("Prefer")) {
        for (const QString &part : QString::fromUtf8(*existing).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!part.startsWith(name + QLatin1Char('=')))
                parts.append(part);
        }
    }
    if (!value.isEmpty())
        parts.append(name + QLatin1Char('=') + value);
    if (parts.isEmpty())
        m_request.headers.removeIf([](const auto &h) { return h.first.compare("Prefer", Qt::CaseInsensitive) == 0; });
    else
        m_request.setHeader("Prefer", parts.join(QLatin1Char(',')).toUtf8());
}

// On a write this asks for the changed rows back, so it belongs after insert(), update(),
// upsert(), remove() or call(): it looks at the method set so far, and a later insert() would set
// the return entry again from its own options. `head` counts only while the method is GET.
PostgrestQuery &PostgrestQuery::select(QString columns, CountOption count, bool head)
{
    // Whitespace outside quotes means nothing to PostgREST; drop it so "*, notes(id, title)" stays compact.
    QString compact;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        compact.append(c);
    }
    m_request.query.append({u"select"_s, compact});
    if (m_request.method == "GET" && head)
        m_request.method = QByteArrayLiteral("HEAD");
    if (count != CountOption::none)
        setPrefer(u"count"_s, toString(count));
    if (m_request.method != "GET" && m_request.method != "HEAD")
        setPrefer(u"return"_s, u"representation"_s);
    return *this;
}

PostgrestQuery &PostgrestQuery::insert(Json values, WriteOptions options)
{
    m_request.method = QByteArrayLiteral("POST");
    m_request.setHeader("Content-Type", "application/json");
    m_request.body = dumpBackendJson(values);
    setPrefer(u"return"_s, returningText(options.returning));
    if (options.count != CountOption::none)
        setPrefer(u"count"_s, toString(options.count));
    return *this;
}

// The same body and preferences as an insert; only the verb differs, so it is set after insert()
// has put POST there.
PostgrestQuery &PostgrestQuery::update(Json values, WriteOptions options)
{
    insert(std::move(values), options);
    m_request.method = QByteArrayLiteral("PATCH");
    return *this;
}

// An insert whose resolution entry tells PostgREST to merge into or skip rows that are there
// already. Without onConflict the server matches them by primary key.
PostgrestQuery &PostgrestQuery::upsert(Json values, UpsertOptions options)
{
    insert(std::move(values), WriteOptions{options.returning});
    setPrefer(u"resolution"_s,
              options.ignoreDuplicates ? u"ignore-duplicates"_s : u"merge-duplicates"_s);
    if (!options.onConflict.isEmpty())
        m_request.query.append({u"on_conflict"_s, options.onConflict});
    return *this;
}

PostgrestQuery &PostgrestQuery::remove(WriteOptions options)
{
    m_request.method = QByteArrayLiteral("DELETE");
    setPrefer(u"return"_s, returningText(options.returning));
    if (options.count != CountOption::none)
        setPrefer(u"count"_s, toString(options.count));
    return *this;
}

PostgrestQuery &PostgrestQuery::call(Json params, CountOption count, bool head)
{
    m_request.method = head ? QByteArrayLiteral("HEAD") : QByteArrayLiteral("POST");
    if (!head) {
        m_request.setHeader("Content-Type", "application/json");
        // PostgREST takes the arguments as a JSON object, so null parameters go out as {}.
        m_request.body = dumpBackendJson(params.is_null() ? Json::object() : params);
    }
    if (count != CountOption::none)
        setPrefer(u"count"_s, toString(count));
    return *this;
}

// The value is not quoted here, unlike in condition(): in a query item of its own it runs to the
// end, so a comma in it is plain text. Items are appended, and PostgREST joins several filters
// with "and", also on the same column.
PostgrestQuery &PostgrestQuery::filter(const QString &column, const QString &op, const FilterValue &value)
{
    m_request.query.append({column, op + QLatin1Char('.') + value.text()});
    return *this;
}

PostgrestQuery &PostgrestQuery::in(const QString &column, const QList<FilterValue> &values)
{
    m_request.query.append({column, u"in."_s + postgrest::inList(values)});
    return *this;
}

PostgrestQuery &PostgrestQuery::notIn(const QString &column, const QList<FilterValue> &values)
{
    m_request.query.append({column, u"not.in."_s + postgrest::inList(values)});
    return *this;
}

PostgrestQuery &PostgrestQuery::is(const QString &column, IsValue value)
{
    const QString text = value == IsValue::null ? u"null"_s
                         : value == IsValue::isTrue ? u"true"_s
                                                    : u"false"_s;
    m_request.query.append({column, u"is."_s + text});
    return *this;
}

// An array becomes a Postgres array literal: ["a", "b c"] gives cs.{a,"b c"}. Other values go as
// their JSON text, and a string goes unchanged, which lets a caller pass a literal already written
// out.
PostgrestQuery &PostgrestQuery::contains(const QString &column, const Json &value)
{
    QString text;
    if (value.is_array()) {
        QStringList items;
        for (const Json &item : value)
            items.append(postgrest::quoteListValue(item.is_string() ? QString::fromStdString(item.get<std::string>())
                                                                    : QString::fromStdString(item.dump())));
        text = QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    } else if (value.is_string()) {
        text = QString::fromStdString(value.get<std::string>());
    } else {
        text = QString::fromStdString(value.dump());
    }
    m_request.query.append({column, u"cs."_s + text});
    return *this;
}

PostgrestQuery &PostgrestQuery::notFilter(const QString &column, const QString &op, const FilterValue &value)
{
    m_request.query.append({column, u"not."_s + op + QLatin1Char('.') + value.text()});
    return *this;
}

// The conditions are taken as written, as in a.eq.1,b.eq.2, so values in them must be quoted
// beforehand with postgrest::condition().
PostgrestQuery &PostgrestQuery::orFilter(const QString &conditions)
{
    m_request.query.append({u"or"_s, QLatin1Char('(') + conditions + QLatin1Char(')')});
    return *this;
}

PostgrestQuery &PostgrestQuery::andFilter(const QString &conditions)
{
    m_request.query.append({u"and"_s, QLatin1Char('(') + conditions + QLatin1Char(')')});
    return *this;
}

// PostgREST reads one order item, so the terms gather in m_orders and the item is rebuilt on every
// call: a descending, then id ascending, gives a.desc,id.asc. readPages() also looks in m_orders
// to see whether its tie-break column is there.
PostgrestQuery &PostgrestQuery::order(const QString &column, OrderOptions options)
{
    QString term = column + (options.ascending ? u".asc"_s : u".desc"_s);
    if (options.nullsFirst)
        term += *options.nullsFirst ? u".nullsfirst"_s : u".nullslast"_s;
    m_orders.append(term);
    m_request.query.removeIf([](const auto &item) { return item.first == QLatin1String("order"); });
    m_request.query.append({u"order"_s, m_orders.join(QLatin1Char(','))});
    return *this;
}

PostgrestQuery &PostgrestQuery::limit(qint64 count)
{
    m_request.query.append({u"limit"_s, QString::number(count)});
    return *this;
}

// Both ends are included: range(20, 29) gives offset=20 and limit=10. Items are added, not
// replaced, so a query meant for a paged read, which adds its own, must not carry a range or limit
// already.
PostgrestQuery &PostgrestQuery::range(qint64 from, qint64 to)
{
    m_request.query.append({u"offset"_s, QString::number(from)});
    m_request.query.append({u"limit"_s, QString::number(to - from + 1)});
    return *this;
}

PostgrestQuery &PostgrestQuery::single()
{
    m_request.setHeader("Accept", "application/vnd.pgrst.object+json");
    return *this;
}

// Changes nothing in the request: the server still answers a list, and finish() makes one row or
// null of it.
PostgrestQuery &PostgrestQuery::maybeSingle()
{
    m_maybeSingle = true;
    return *this;
}

// Not a coroutine itself: run() gets copies of what it needs, so the query may be a temporary that
// ends before the reply comes.
QCoro::Task<BackendResponse> PostgrestQuery::execute() const
{
    return run(m_client, m_request, m_maybeSingle, m_session);
}

// For writes that must hit something: PostgREST answers a PATCH or DELETE that matches no row with
// success. The reply has to show how many rows changed, so an exact count is asked for unless the
// query already requests the rows or a count. Zero then becomes noRowChanged.
QCoro::Task<BackendResponse> PostgrestQuery::executeChangingRows() const
{
    BackendRequest request = m_request;
    const QString prefer = QString::fromUtf8(request.header("Prefer").value_or(QByteArray()));
    if (!prefer.contains(u"return=representation"_s) && !prefer.contains(u"count="_s)) {
        PostgrestQuery counted = *this;
        counted.setPrefer(u"count"_s, toString(CountOption::exact));
        request = counted.m_request;
    }
    BackendResponse response = co_await run(m_client, std::move(request), m_maybeSingle, m_session);
    if (changedRowCount(response) == 0)
        throw BackendError(BackendErrorKind::noRowChanged,
                           u"This item no longer exists or you can't change it."_s);
    co_return response;
}

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The rows of one page: where each lies in the reply's bytes, and what tells it from every other row (its
// "id" where it has one, else its whole text), so a page that answers rows read already is seen.
struct PageRows
{
    QList<QPair<qsizetype, qsizetype>> spans; // start and length in the body
    QList<QByteArray> keys;
};

// Parses the body to check it and to read the ids, then scans the same bytes for where each row
// lies, so rows can be passed on exactly as the server wrote them. For [{"id":1}, {"id":2}] the
// spans are (1, 8) and (11, 8), with keys id:1 and id:2.
PageRows pageRowsOf(const QByteArray &body)
{
    PageRows rows;
    if (body.trimmed().isEmpty())
        return rows;
    const Json parsed = parseBackendJson(body);
    if (!parsed.is_array())
        throw BackendError(BackendErrorKind::decoding, u"Expected a list of rows"_s);
    qsizetype begin = body.indexOf('[') + 1;
    int depth = 0;
    bool inString = false;
    qsizetype itemStart = -1;
    const auto close = [&](qsizetype end) {
        // No row is open in an empty list, where the closing bracket comes first.
        if (itemStart < 0)
            return;
        qsizetype last = end;
        while (last > itemStart && isJsonSpace(body[last - 1]))
            --last;
        rows.spans.append({itemStart, last - itemStart});
        itemStart = -1;
    };
    for (qsizetype i = begin; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string and brackets in text are
            // not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (isJsonSpace(c))
            continue;
        // Must come before the depth is changed below: at depth 0 a closing bracket ends the whole
        // list, while deeper ones belong to a row.
        if (depth == 0 && (c == ',' || c == ']')) {
            close(i);
            if (c == ']')
                break;
            continue;
        }
        if (itemStart < 0)
            itemStart = i;
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
    }
    rows.keys.reserve(rows.spans.size());
    for (qsizetype i = 0; i < rows.spans.size(); ++i) {
        const Json &row = parsed[size_t(i)];
        // A row without an id is known by its bytes, so two such rows with the same text are kept
        // as one. The "id:" prefix sets the two sorts of key apart.
        const auto id = row.is_object() ? row.find("id") : row.end();
        if (row.is_object() && id != row.end() && !id->is_null())
            rows.keys.append(QByteArrayLiteral("id:") + dumpBackendJson(*id));
        else
            rows.keys.append(body.mid(rows.spans[i].first, rows.spans[i].second));
    }
    // Spans and parsed rows are paired by index, so a different number would tie keys to the wrong
    // bytes.
    if (qsizetype(parsed.size()) != rows.spans.size())
        throw BackendError(BackendErrorKind::decoding, u"Expected a list of rows"_s);
    return rows;
}

// Replies at least this long are read off the calling thread.
constexpr qsizetype offThreadPageBytes = 64 * 1024;

QCoro::Task<PageRows> readPageRows(QByteArray body)
{
    if (body.size() < offThreadPageBytes)
        co_return pageRowsOf(body);
    // Named: GCC destroys a capturing lambda inside a co_await expression twice.
    QFuture<std::optional<PageRows>> reading = QtConcurrent::run([body]() -> std::optional<PageRows> {
        // The worker reports a failure as nullopt instead of throwing across threads; the body is
        // then read a second time to raise the error.
        try {
            return pageRowsOf(body);
        } catch (const BackendError &) {
            return std::nullopt;
        }
    });
    std::optional<PageRows> rows = co_await reading;
    if (!rows)
        co_return pageRowsOf(body); // throws the same error here, on the caller's thread
    co_return std::move(*rows);
}

BackendError tooLongARead()
{
    return BackendError(BackendErrorKind::decoding, u"The server's answer was too large to read."_s);
}

} // namespace

QCoro::Task<BackendResponse> PostgrestQuery::executeAllPages(QString tieBreak) const
{
    // The pages are read from a copy: the query may be a temporary that is gone before they are.
    RowRange all = co_await readPages(*this, 0, std::nullopt, std::move(tieBreak));
    co_return std::move(all.rows);
}

// `onPage` gets the number of rows kept so far after every page, and returning false ends the read
// with those rows.
QCoro::Task<BackendResponse> PostgrestQuery::executeAllPages(QString tieBreak, qint64 pageSize, PageProgress onPage) const
{
    RowRange all = co_await readPages(*this, 0, std::nullopt, std::move(tieBreak), std::max<qint64>(1, pageSize),
                                      std::move(onPage));
    co_return std::move(all.rows);
}

// A negative offset or limit counts as 0. With limit 0 the walk ends before its first ask: no
// request is sent, the body is [] and `more` is true.
QCoro::Task<PostgrestQuery::RowRange> PostgrestQuery::executeRange(qint64 offset, qint64 limit, QString tieBreak) const
{
    return readPages(*this, std::max<qint64>(0, offset), std::max<qint64>(0, limit), std::move(tieBreak));
}

// Reads page after page until the walk ends. Pages overlap by a row: with a page size of 10 and a
// limit of 25 the asks are 0 to 9, 9 to 18 and 18 to 24, bringing 10, 9 and 6 new rows. A page
// that fails throws out of here, so the caller gets no partial list.
QCoro::Task<PostgrestQuery::RowRange> PostgrestQuery::readPages(PostgrestQuery ordered, qint64 offset,
                                                                std::optional<qint64> limit, QString tieBreak,
                                                                qint64 pageSize, PageProgress onPage)
{
    // Offsets mean the same rows from page to page only under a full order, so the tie-break is
    // added last unless a term such as id.desc already sorts by it.
    const bool tieBreakOrdered = std::any_of(ordered.m_orders.cbegin(), ordered.m_orders.cend(), [&](const QString &term) {
        return term.section(QLatin1Char('.'), 0, 0) == tieBreak;
    });
    if (!tieBreak.isEmpty() && !tieBreakOrdered)
        ordered.order(tieBreak);
    const bool counts = QString::fromUtf8(ordered.m_request.header("Prefer").value_or(QByteArray())).contains(u"count="_s);
    const bool procedure = ordered.m_request.path.startsWith(u"/rest/v1/rpc/"_s);

    RowRange range;
    PagedListWalk walk(offset, limit, pageSize);
    bool first = true;
    while (const std::optional<PagedListWalk::Ask> ask = walk.next()) {
        PostgrestQuery page = ordered;
        // A procedure that answers one array whatever it is asked gets no offset: read from the start, it
        // is read once.
        if (procedure && ask->from == 0)
            page.limit(ask->count);
        else
            page.range(ask->from, ask->from + ask->count - 1);
        // The walk uses the total of the first answer alone, so later pages don't ask the server
        // to count again.
        if (first && !counts)
            page.setPrefer(u"count"_s, toString(CountOption::exact));
        // Passes false even after maybeSingle(): a page has to stay a list.
        BackendResponse response = co_await run(page.m_client, page.m_request, false, page.m_session);
        const PageRows items = co_await readPageRows(response.body);
        const std::optional<QByteArray> sentRange = response.header("Content-Range");
        if (first) {
            range.rows.status = response.status;
            range.rows.headers = response.headers;
            // It describes the first page, not the joined list.
            range.rows.headers.removeIf([](const auto &h) { return h.first.compare("Content-Range", Qt::CaseInsensitive) == 0; });
            first = false;
        }
        const QByteArray &body = response.body;
        walk.answer(items.keys,
                    sentRange ? PagedListWalk::readContentRange(*sentRange, items.spans.size()) : PagedListWalk::SentRange{},
                    [&](qsizetype i) { return body.mid(items.spans[i].first, items.spans[i].second); });
        // stop() makes the next ask come back empty and sets `more`, unless the walk had already
        // ended by itself.
        if (onPage && !onPage(walk.kept()))
            walk.stop();
    }
    // Past its bound of pages or rows the read fails rather than passing a cut list for a whole
    // one.
    if (walk.exhausted())
        throw tooLongARead();
    const QList<QByteArray> kept = walk.rows();
    QByteArray rows = QByteArrayLiteral("[");
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (i > 0)
            rows.append(',');
        rows.append(kept[i]);
    }
    rows.append(']');
    if (!kept.isEmpty())
        range.lastRow = kept.last();
    range.more = walk.more();
    range.rows.body = std::move(rows);
    // The number of rows joined here, not the server's total.
    range.rows.count = walk.kept();
    co_return range;
}

// Takes the count where the reply has one, else the rows in the body. After single() or
// maybeSingle() the body is one object or null, which count as 1 and 0.
qint64 PostgrestQuery::changedRowCount(const BackendResponse &response)
{
    if (response.count)
        return *response.count;
    if (response.body.isEmpty())
        return 0;
    const Json rows = parseBackendJson(response.body);
    if (rows.is_array())
        return qint64(rows.size());
    return rows.is_null() ? 0 : 1;
}

namespace {

// Replies at least this long are checked off the calling thread.
constexpr qsizetype offThreadCheckBytes = offThreadPageBytes;

} // namespace

// Static, with its parameters by value, so it depends on no query that may be gone while it waits.
// A large 2xx body skips finish() and gets the same JSON check on a worker thread; a rule added to
// finish() for such replies has to be added here too.
QCoro::Task<BackendResponse> PostgrestQuery::run(QPointer<BackendClient> client, BackendRequest request, bool maybeSingle,
                                                 std::optional<quint64> session)
{
    if (!client)
        throw BackendError(BackendErrorKind::cancelled, u"The backend client was closed"_s);
    BackendResponse response = co_await client->perform(std::move(request), session);
    const bool success = response.status >= 200 && response.status <= 299;
    if (maybeSingle || !success || response.body.size() < offThreadCheckBytes)
        co_return finish(std::move(response), maybeSingle);
    // A page of rows runs to megabytes: its check would hold the calling (UI) thread for frames. The future
    // is a named local: GCC destroys a capturing lambda inside a co_await expression twice.
    QFuture<bool> checked = QtConcurrent::run([body = response.body] {
        try {
            checkBackendJson(body);
            return true;
        } catch (const BackendError &) {
            return false;
        }
    });
    const bool valid = co_await checked;
    if (!valid)
        checkBackendJson(response.body); // throws the same error here, on the caller's thread
    co_return response;
}

// The status comes first, since an error reply need not be JSON. For maybeSingle, [] or an empty
// body becomes null and [{"id":1}] becomes {"id":1}; parsing the list is already the check there.
BackendResponse PostgrestQuery::finish(BackendResponse response, bool maybeSingle)
{
    if (response.status < 200 || response.status > 299)
        throw BackendError::fromHttpReply(response.status, response.body);
    if (!maybeSingle && !response.body.isEmpty())
        checkBackendJson(response.body); // a truncated or HTML body is an error here, not later
    if (maybeSingle) {
        const Json rows = response.body.isEmpty() ? Json::array() : parseBackendJson(response.body);
        if (!rows.is_array())
            throw BackendError(BackendErrorKind::decoding, u"Expected a list of rows"_s);
        // Reported with the status and code PostgREST itself uses when single() meets several
        // rows, so callers handle both alike.
        if (rows.size() > 1)
            throw BackendError(BackendErrorKind::http,
                               BackendError::Reply{.status = 406,
                                                   .code = u"PGRST116"_s,
                                                   .message = u"JSON object requested, multiple (or no) rows returned"_s,
                                                   .details = u"Results contain %1 rows"_s.arg(rows.size())});
        response.body = rows.empty() ? QByteArrayLiteral("null") : dumpBackendJson(rows.front());
    }
    return response;
}

} // namespace quorvel
