#pragma once

#include "BackendJson.h"
#include "BackendRequest.h"
#include "PagedListWalk.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace quorvel {

class BackendClient;

// A filter value as PostgREST writes it: text as is, numbers and booleans in JSON form, null as null.
class FilterValue
{
public:
    FilterValue(QString text) : m_text(std::move(text)) {}
    FilterValue(const char16_t *text) : m_text(QString::fromUtf16(text)) {}
    FilterValue(bool value) : m_text(value ? QStringLiteral("true") : QStringLiteral("false")) {}
    FilterValue(int value) : m_text(QString::number(value)) {}
    FilterValue(qint64 value) : m_text(QString::number(value)) {}
    FilterValue(double value) : m_text(QString::number(value, 'g', 17)) {}
    FilterValue(std::nullptr_t) : m_text(QStringLiteral("null")) {}

    const QString &text() const { return m_text; }

private:
    QString m_text;
};

enum class IsValue { null, isTrue, isFalse };
enum class Returning { representation, minimal };
enum class CountOption { none, exact, planned, estimated };

struct OrderOptions
{
    bool ascending = true;
    std::optional<bool> nullsFirst;
};

struct WriteOptions
{
    Returning returning = Returning::representation;
    CountOption count = CountOption::none;
};

struct UpsertOptions
{
    QString onConflict;
    bool ignoreDuplicates = false;
    Returning returning = Returning::representation;
};

namespace postgrest {
// Quotes a value for in-lists and or-lists when it holds a character PostgREST reserves.
QString quoteListValue(const QString &value);
QString inList(const QList<FilterValue> &values);
// "column.operator.value" for or-strings, with the value quoted where needed.
QString condition(const QString &column, const QString &op, const FilterValue &value);
} // namespace postgrest

// A PostgREST request under /rest/v1, built by chaining and sent by execute().
// A reply is checked to be JSON before it is handed back (a truncated or HTML body fails there); replies of 64 KiB
// or more are checked on a worker, so a large page never holds the UI thread. A query's or procedure's answer past
// `BackendClientOptions::maxReplyBytes` fails with "The server's answer was too large to read.". The paged reads
// (`executeAllPages`, `executeRange`) serve every list read whole or by window; one failed page fails the read.
class PostgrestQuery
{
public:
    PostgrestQuery(QPointer<BackendClient> client, QString path);

    PostgrestQuery &select(QString columns = QStringLiteral("*"), CountOption count = CountOption::none, bool head = false);
    PostgrestQuery &insert(Json values, WriteOptions options = {});
    PostgrestQuery &update(Json values, WriteOptions options = {});
    PostgrestQuery &upsert(Json values, UpsertOptions options = {});
    PostgrestQuery &remove(WriteOptions options = {});
    // A procedure call; `head` asks for no body (count only).
    PostgrestQuery &call(Json params, CountOption count = CountOption::none, bool head = false);

    PostgrestQuery &eq(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("eq"), value); }
    PostgrestQuery &neq(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("neq"), value); }
    PostgrestQuery &gt(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("gt"), value); }
    PostgrestQuery &gte(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("gte"), value); }
    PostgrestQuery &lt(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("lt"), value); }
    PostgrestQuery &lte(const QString &column, const FilterValue &value) { return filter(column, QStringLiteral("lte"), value); }
    PostgrestQuery &like(const QString &column, const QString &pattern) { return filter(column, QStringLiteral("like"), pattern); }
    PostgrestQuery &ilike(const QString &column, const QString &pattern) { return filter(column, QStringLiteral("ilike"), pattern); }
    PostgrestQuery &in(const QString &column, const QList<FilterValue> &values);
    PostgrestQuery &is(const QString &column, IsValue value);
    // Array or object containment: a JSON array becomes {a,b}, an object its JSON text.
    PostgrestQuery &contains(const QString &column, const Json &value);
    PostgrestQuery &notFilter(const QString &column, const QString &op, const FilterValue &value);
    PostgrestQuery &notIn(const QString &column, const QList<FilterValue> &values);
    PostgrestQuery &orFilter(const QString &conditions);
    // Every one of the conditions (each may be an or(…) group of its own).
    PostgrestQuery &andFilter(const QString &conditions);
    PostgrestQuery &filter(const QString &column, const QString &op, const FilterValue &value);

    PostgrestQuery &order(const QString &column, OrderOptions options = {});
    PostgrestQuery &limit(qint64 count);
    PostgrestQuery &range(qint64 from, qint64 to);
    // Exactly one row, answered as an object (PGRST116 when there are none or several).
    PostgrestQuery &single();
    // At most one row: the reply is the object, or null when there is none.
    PostgrestQuery &maybeSingle();

    // Binds the query to the session a job of several reads began under (BackendClient::sessionGeneration):
    // it is not sent once that account has signed out. A query is bound to the one current when it was made.
    PostgrestQuery &forSession(quint64 generation)
    {
        m_session = generation;
        return *this;
    }

    const BackendRequest &request() const { return m_request; }
    QCoro::Task<BackendResponse> execute() const;
    // A list read whole although the server caps every answer at its row limit: page after page of at most
    // `pageRows` (offset and limit; the first page counts the rows), ordered as the query asks and then by
    // `tieBreak` (unless already in the order), as `PagedListWalk` leads it: each page after the first starts
    // at the last row kept, a read that lost its place (rows deleted or added elsewhere meanwhile) finds it
    // again, and every row the server held throughout is kept once, in its place. A procedure read from the
    // start gets no offset, so one answering its whole array whatever it is asked is read once. Past
    // `maxPagesRead` pages or `maxRowsRead` rows the read fails with "The server's answer was too large to
    // read.". The answer is every row as one JSON array, its `count` the rows kept; a failed page throws as
    // execute() does.
    QCoro::Task<BackendResponse> executeAllPages(QString tieBreak = QStringLiteral("id")) const;
    // The same in pages of `pageSize` rows, telling `onPage` the rows kept after each page; the read stops
    // (with the rows kept) when it answers false.
    using PageProgress = std::function<bool(qint64 rowsKept)>;
    QCoro::Task<BackendResponse> executeAllPages(QString tieBreak, qint64 pageSize, PageProgress onPage) const;
    // Up to `limit` rows from `offset` on (every row sent by a server that did not take the range), read as
    // executeAllPages() reads (no page asks for more than what
    // is still wanted, and the row kept last), whether the list goes on past them, and the last row's JSON
    // (where a list read on by its order's key goes on from).
    struct RowRange
    {
        BackendResponse rows;
        bool more = false;
        QByteArray lastRow;
    };
    QCoro::Task<RowRange> executeRange(qint64 offset, qint64 limit, QString tieBreak = QStringLiteral("id")) const;
    static constexpr qint64 pageRows = 1000;
    static constexpr qint64 maxPagesRead = PagedListWalk::maxPages;
    static constexpr qint64 maxRowsRead = PagedListWalk::maxRows;
    // A write that is done only when the server says which rows it changed: an update or delete asks for
    // them (return=representation, or count=exact when it returns minimal), and none fails with
    // BackendErrorKind::noRowChanged: the row is gone, or its row policy refused this user.
    QCoro::Task<BackendResponse> executeChangingRows() const;

    // The rows a write reply reports changed: its count when it carries one, else the rows it returned.
    static qint64 changedRowCount(const BackendResponse &response);

    // Shapes an HTTP reply as execute() does; throws BackendError for error statuses and bad bodies.
    static BackendResponse finish(BackendResponse response, bool maybeSingle);

private:
    void setPrefer(const QString &name, const QString &value);
    static QCoro::Task<BackendResponse> run(QPointer<BackendClient> client, BackendRequest request, bool maybeSingle,
                                            std::optional<quint64> session);
    static QCoro::Task<RowRange> readPages(PostgrestQuery query, qint64 offset, std::optional<qint64> limit,
                                           QString tieBreak, qint64 pageSize = pageRows, PageProgress onPage = {});

    QPointer<BackendClient> m_client;
    // The session the query was made under: it is sent for that account only (every page of it too).
    std::optional<quint64> m_session;
    BackendRequest m_request;
    QStringList m_orders;
    bool m_maybeSingle = false;
};

QString toString(CountOption count);

} // namespace quorvel
