/*
 * Plays one database table behind PostgREST-style requests, holding its rows in memory under their
 * lower-case ids. The constructor routes GET, POST, PATCH and DELETE on the table's path to
 * `read`, `insert`, `update` and `remove`, while the methods ending in `Elsewhere` change rows as
 * another device would and announce this to the joined realtime channels. The doubles on one
 * backend find each other through `tablesOf`, which lets a foreign key refuse a write in one table
 * or null a column in another. Flags and hooks make single requests fail, lose their answer or
 * race with a change.
 */
#include "RowTableDouble.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrlQuery>
#include <QtCore/QUuid>

#include <algorithm>
#include <vector>

namespace quorvel::test {

namespace {

// The filters of a request as "column" -> "op.value", decoded.
std::map<std::string, std::string> filtersOf(const RecordedRequest &request)
{
    // Each name is kept once: if a request filters the same column twice, the later filter
    // replaces the earlier one.
    std::map<std::string, std::string> filters;
    const QUrlQuery query(QString::fromLatin1(request.rawQuery));
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        filters[key.toStdString()] = value.toStdString();
    return filters;
}

// An empty result stands for "no such filter", and callers rely on that: an empty id makes a read
// return all rows and an empty version switches the version check off.
std::string eqValue(const std::map<std::string, std::string> &filters, const std::string &column)
{
    const auto found = filters.find(column);
    if (found == filters.end() || found->second.rfind("eq.", 0) != 0)
        return {};
    return found->second.substr(3);
}

// Brings Postgres' text form into ISO form for Qt: "09:00:00+00" after a date and a space gets a
// "T" for the space and ends in "+00:00".
QDateTime instant(const std::string &text)
{
    QString value = QString::fromStdString(text);
    value.replace(QLatin1Char(' '), QLatin1Char('T'));
    if (value.endsWith(QLatin1String("+00")))
        value += QLatin1String(":00");
    return QDateTime::fromString(value, Qt::ISODateWithMs);
}

// Versions are compared as moments, so the same time written with "Z" and with "+00:00" matches.
// If either text is no date, the two must be equal letter for letter.
bool sameInstant(const Json &stored, const std::string &filter)
{
    if (!stored.is_string())
        return false;
    const QDateTime a = instant(stored.get<std::string>());
    const QDateTime b = instant(filter);
    return a.isValid() && b.isValid() ? a == b : stored.get<std::string>() == filter;
}

std::string lower(std::string text)
{
    // The cast is needed because std::tolower is undefined for negative values, which a plain char
    // can hold for bytes outside ASCII.
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The filters on other columns an update names: "eq." a value (a JSON column compared as JSON) or "is.null".
bool otherFiltersMatch(const Json &row, const std::map<std::string, std::string> &filters)
{
    for (const auto &[column, filter] : filters) {
        // These names are not judged here: the id is matched against the map key, `update`
        // compares the version as a moment, and `select` is no filter.
        if (column == "id" || column == "updated_at" || column == "select")
            continue;
        // A column the row lacks counts as null, so `is.null` matches it.
        const Json stored = row.contains(column) ? row[column] : Json();
        if (filter == "is.null") {
            if (!stored.is_null())
                return false;
        } else if (filter.rfind("eq.", 0) == 0) {
            // As in SQL, a null column equals nothing: "task_id=eq.<id>" never matches a row whose task_id is null.
            if (stored.is_null())
                return false;
            const std::string value = filter.substr(3);
            // A uuid column matches in any letter case, as Postgres compares uuids by value.
            const bool uuid = !QUuid::fromString(QString::fromStdString(value)).isNull();
            const auto same = [uuid](const std::string &a, const std::string &b) { return uuid ? lower(a) == lower(b) : a == b; };
            if (stored.is_string()) {
                if (!same(stored.get<std::string>(), value))
                    return false;
            } else {
                // Parsing without exceptions: `eq.5` equals a stored number 5, while `eq.abc` is
                // no JSON and simply fails to match.
                const Json parsed = Json::parse(value, nullptr, false);
                if (parsed.is_discarded() || stored != parsed)
                    return false;
            }
        }
    }
    return true;
}

// Orders the rows as a read's "order" asks ("timestamp.desc,created_at.desc", "order.asc.nullsfirst"); a column
// a row lacks counts as null, and nulls come first when descending unless the read says otherwise, as in Postgres.
void orderRows(Json &rows, const std::map<std::string, std::string> &filters)
{
    const auto order = filters.find("order");
    if (order == filters.end() || !rows.is_array())
        return;
    struct Key
    {
        std::string column;
        bool descending = false;
        bool nullsFirst = false;
    };
    QList<Key> keys;
    for (const QString &part : QString::fromStdString(order->second).split(u',', Qt::SkipEmptyParts)) {
        const QStringList pieces = part.trimmed().split(u'.');
        Key key{pieces.value(0).toStdString()};
        key.descending = pieces.contains(QStringLiteral("desc"));
        // "timestamp.desc" puts nulls first, "timestamp.desc.nullslast" and a plain "timestamp"
        // put them last.
        key.nullsFirst = pieces.contains(QStringLiteral("nullsfirst")) || (key.descending && !pieces.contains(QStringLiteral("nullslast")));
        keys.append(key);
    }
    // Has to be the stable sort: rows equal in all keys keep the order they were found in, so
    // repeated reads give the same list.
    std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) {
        for (const Key &key : std::as_const(keys)) {
            const Json left = a.contains(key.column) ? a[key.column] : Json();
            const Json right = b.contains(key.column) ? b[key.column] : Json();
            if (left == right)
                continue;
            // Exactly one side is null here, since two nulls were equal above. With nulls first
            // the null side wins; with nulls last the other side does. Values 1, null, 3 read
            // descending come out as null, 3, 1.
            if (left.is_null() || right.is_null())
                return left.is_null() == key.nullsFirst;
            return key.descending ? right < left : left < right;
        }
        return false;
    });
}

// The backend's foreign keys by "id" whose referring column becomes null when the row it names is deleted.
struct SetNullForeignKey
{
    const char *table;
    const char *column;
    const char *references;
};
// One entry works both ways: `namesMissingRow` refuses a write that names an absent row, and
// `rowDeleted` nulls the column when the named row goes.
constexpr SetNullForeignKey setNullForeignKeys[] = {
    {"action_item_proposals", "task_id", "journal_tasks"},
};

// The table doubles of each backend double, so a foreign key reaches the table it names.
std::map<const BackendDouble *, QList<RowTableDouble *>> &tablesOf()
{
    // Keyed by the backend's address. Constructors add to the list and destructors take away, so
    // tables of different backends never reach each other.
    static std::map<const BackendDouble *, QList<RowTableDouble *>> tables;
    return tables;
}

ScriptedReply foreignKeyViolation()
{
    return ScriptedReply::json(409, Json{{"code", "23503"}, {"message", "insert or update violates foreign key constraint"}});
}

ScriptedReply rowsAnswer(const Json &rows)
{
    ScriptedReply reply = ScriptedReply::json(200, rows);
    reply.headers.append({"Content-Range", rows.empty() ? QByteArray("*/0") : QByteArray("0-") + QByteArray::number(qsizetype(rows.size()) - 1) + "/*"});
    return reply;
}

} // namespace

// The handlers capture `this`, so requests for this path may only come in while the double lives.
// Joining `tablesOf` is what makes the table visible to the foreign keys of its siblings.
RowTableDouble::RowTableDouble(BackendDouble &backend, QByteArray table)
    : m_backend(backend)
    , m_table(table)
{
    const QByteArray path = "/rest/v1/" + table;
    backend.replace("GET", path, [this](const RecordedRequest &request) { return read(request); });
    backend.replace("POST", path, [this](const RecordedRequest &request) { return insert(request); });
    backend.replace("PATCH", path, [this](const RecordedRequest &request) { return update(request); });
    backend.replace("DELETE", path, [this](const RecordedRequest &request) { return remove(request); });
    tablesOf()[&backend].append(this);
}

RowTableDouble::~RowTableDouble()
{
    QList<RowTableDouble *> &tables = tablesOf()[&m_backend];
    tables.removeAll(this);
    // An emptied entry is dropped, so no key stays behind for a backend that may be gone.
    if (tables.isEmpty())
        tablesOf().erase(&m_backend);
}

QList<const RowTableDouble *> RowTableDouble::tablesOn(const BackendDouble &backend)
{
    // Looks up with find, as indexing would leave an empty entry for a backend without tables.
    const auto found = tablesOf().find(&backend);
    return found == tablesOf().end() ? QList<const RowTableDouble *>() : QList<const RowTableDouble *>(found->second.begin(), found->second.end());
}

// Null when the test set up no double for that table; callers then skip the foreign key instead of
// failing.
RowTableDouble *RowTableDouble::sibling(const char *table) const
{
    const auto found = tablesOf().find(&m_backend);
    if (found == tablesOf().end())
        return nullptr;
    for (RowTableDouble *other : found->second)
        if (other->m_table == table)
            return other;
    return nullptr;
}

// Call it after the row has left `rows`. Each row that named it gets a null in the referring
// column and is announced as an UPDATE by its own table, whose `announcesChangesElsewhere` decides
// whether that is sent. Its `updated_at` stays as it was.
void RowTableDouble::rowDeleted(const std::string &id)
{
    for (const SetNullForeignKey &key : setNullForeignKeys) {
        if (m_table != key.references)
            continue;
        RowTableDouble *referring = sibling(key.table);
        if (!referring)
            continue;
        for (auto &[referringId, row] : referring->rows) {
            const Json value = row.contains(key.column) ? row[key.column] : Json();
            if (!value.is_string() || lower(value.get<std::string>()) != lower(id))
                continue;
            row[key.column] = nullptr;
            referring->announce("UPDATE", row, Json{{"id", row.value("id", Json())}});
        }
    }
}

// Only a string can name a row: a null or absent column refers to nothing and passes. The check
// also passes when the referenced table has no double.
bool RowTableDouble::namesMissingRow(const Json &columns) const
{
    for (const SetNullForeignKey &key : setNullForeignKeys) {
        if (m_table != key.table || !columns.contains(key.column) || !columns[key.column].is_string())
            continue;
        const RowTableDouble *referenced = sibling(key.references);
        if (referenced && !referenced->row(QString::fromStdString(columns[key.column].get<std::string>())))
            return true;
    }
    return false;
}

// The pointer leads into `rows` and must not be used after that row is deleted. Any letter case of
// the id finds it.
const Json *RowTableDouble::row(const QString &id) const
{
    const auto found = rows.find(lower(id.toStdString()));
    return found == rows.end() ? nullptr : &found->second;
}

// An unknown id is not refused: indexing makes a new row holding just these columns and
// `updated_at`.
void RowTableDouble::changeElsewhere(const QString &id, const Json &columns)
{
    Json &stored = rows[lower(id.toStdString())];
    for (auto column = columns.begin(); column != columns.end(); ++column)
        stored[column.key()] = column.value();
    const QDateTime was = stored.contains("updated_at") && stored["updated_at"].is_string()
                              ? instant(stored["updated_at"].get<std::string>())
                              : QDateTime();
    // The version moves on by one second from the stored one, not from the clock, so it always
    // differs from what a client read before and runs repeat exactly. A row without a valid
    // version starts from the fixed time and gets 09:00:01. A client's update that names the old
    // version then matches nothing.
    const QDateTime now = (was.isValid() ? was : QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)).addSecs(1);
    stored["updated_at"] = now.toUTC().toString(Qt::ISODateWithMs).toStdString();
    changesElsewhere.append(columns);
    // Stays listed until a request reads this id or reads without one, see `read`.
    unreadChanges.insert(lower(id.toStdString()));
    announce("UPDATE", stored, Json{{"id", stored.value("id", Json())}});
}

// The row must carry a string id, or the JSON library throws. A row already stored under that id
// is replaced, and foreign keys are not checked.
void RowTableDouble::insertElsewhere(Json row)
{
    const std::string id = lower(row["id"].get<std::string>());
    row["id"] = id;
    for (auto column = defaults.begin(); column != defaults.end(); ++column) {
        // Only absent columns are filled in; one given as null stays null.
        if (!row.contains(column.key()))
            row[column.key()] = column.value();
    }
    rows[id] = row;
    unreadChanges.insert(id);
    announce("INSERT", row, Json::object());
}

bool RowTableDouble::deleteElsewhere(const QString &id)
{
    const auto found = rows.find(lower(id.toStdString()));
    if (found == rows.end())
        return false;
    // Copied first because erasing the entry ends the life of what `found` points to, and both the
    // announcement and `rowDeleted` still need it.
    const Json removed = found->second;
    const std::string key = found->first;
    rows.erase(found);
    unreadChanges.insert(key);
    // The DELETE goes out before the foreign keys are followed, so clients hear of the lost row
    // before the rows that named it change.
    announce("DELETE", Json::object(), Json{{"id", removed.value("id", Json())}});
    rowDeleted(key);
    return true;
}

// What the realtime server sends a channel for a row change of a table it listens to.
void RowTableDouble::announce(const char *type, const Json &record, const Json &oldRecord)
{
    if (!announcesChangesElsewhere)
        return;
    QList<std::string> topics;
    // The topics come from the join messages clients have sent, each taken once even if a client
    // joined again, so that one change is not delivered twice on a topic. Which tables a join
    // asked for is not looked at.
    for (const Json &join : m_backend.socketMessages(QStringLiteral("phx_join"))) {
        const std::string topic = join.value("topic", std::string());
        if (!topic.empty() && !topics.contains(topic))
            topics.append(topic);
    }
    const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    for (const std::string &topic : std::as_const(topics)) {
        m_backend.sendToSockets(Json{{"topic", topic},
                                     {"event", "postgres_changes"},
                                     {"payload",
                                      {{"ids", Json::array()},
                                       {"data",
                                        {{"schema", "public"},
                                         {"table", m_table.toStdString()},
                                         {"commit_timestamp", now},
                                         {"type", type},
                                         {"columns", Json::array()},
                                         {"record", record},
                                         {"old_record", oldRecord},
                                         {"errors", nullptr}}}}},
                                     {"ref", nullptr}});
    }
}

// Reading by id marks just that row's outside change as seen; a read without an id marks all of
// them.
ScriptedReply RowTableDouble::read(const RecordedRequest &request)
{
    ScriptedReply answer = readRows(request);
    if (const std::string id = lower(eqValue(filtersOf(request), "id")); id.empty())
        unreadChanges.clear();
    else
        unreadChanges.erase(id);
    // Runs once the answer is built but before it is returned, so the client gets rows that are
    // already out of date. The hook is emptied before the call, which lets it set a new one, and
    // changes it makes stay in `unreadChanges` because the clearing came first.
    if (const std::function<void()> between = std::exchange(afterNextRead, nullptr))
        between();
    return answer;
}

// Only `id=eq.` narrows the rows; filters on other columns are not applied, so a test sees the
// whole table in the order asked for.
ScriptedReply RowTableDouble::readRows(const RecordedRequest &request) const
{
    const auto filters = filtersOf(request);
    const std::string id = lower(eqValue(filters, "id"));
    Json found = Json::array();
    for (const auto &[key, row] : rows) {
        if (id.empty() || key == id)
            found.push_back(row);
    }
    orderRows(found, filters);
    // A client asking for a single object gets an error unless exactly one row is found, never an
    // empty or shortened list.
    if (request.header("Accept").contains("vnd.pgrst.object")) {
        if (found.size() != 1)
            return ScriptedReply::json(406, Json{{"code", "PGRST116"}, {"message", "JSON object requested, multiple (or no) rows returned"}});
        return ScriptedReply::json(200, found[0]);
    }
    return rowsAnswer(found);
}

ScriptedReply RowTableDouble::insert(const RecordedRequest &request)
{
    // Counts requests, not rows: upserts and refused inserts are included.
    ++inserts;
    const Json body = request.json();
    // Of an array only the first row is taken.
    const Json row = body.is_array() && !body.empty() ? body[0] : body;
    // An upsert on another key: the row holding that key takes the columns sent, or a new row is made.
    const auto parameters = filtersOf(request);
    // A merge ends here, before the foreign key and duplicate checks, and leaves the one-time
    // flags below for a later insert. Columns not sent keep their stored values. Without a row
    // holding the same key value, the request goes on as a plain insert.
    const auto conflict = parameters.find("on_conflict");
    if (conflict != parameters.end() && request.header("Prefer").contains("merge-duplicates")) {
        const std::string key = conflict->second;
        for (auto &[id, stored] : rows) {
            if (stored.contains(key) && row.contains(key) && stored[key] == row[key]) {
                for (auto column = row.begin(); column != row.end(); ++column)
                    stored[column.key()] = column.value();
                return ScriptedReply::json(201, Json::array({stored}));
            }
        }
    }
    if (namesMissingRow(row))
        return foreignKeyViolation();
    const std::string id = lower(row.value("id", std::string()));
    // The exchange stands first so that the flag is used up by this request even when the id is
    // taken as well. Nothing is stored on refusal.
    if (std::exchange(refuseNextInsertAsDuplicate, false) || rows.count(id))
        return ScriptedReply::json(409, Json{{"code", "23505"},
                                             {"message", "duplicate key value violates unique constraint"}});
    Json stored = row;
    stored["id"] = id;
    for (auto column = defaults.begin(); column != defaults.end(); ++column) {
        if (!stored.contains(column.key()))
            stored[column.key()] = column.value();
    }
    rows[id] = stored;
    // The row is already stored when the answer is cut, so a client that sends the same id again
    // gets the duplicate error and has to see that its first try worked.
    if (std::exchange(loseNextInsertAnswer, false)) {
        ScriptedReply cut = ScriptedReply::json(201, Json::array({stored}));
        cut.truncate = true;
        return cut;
    }
    if (request.header("Accept").contains("vnd.pgrst.object"))
        return ScriptedReply::json(201, stored);
    if (request.header("Prefer").contains("return=minimal"))
        return ScriptedReply{201, QByteArray()};
    return ScriptedReply::json(201, Json::array({stored}));
}

// `failDeletes` holds until the test resets it, unlike the flags that serve one request. A row
// goes only if its id and the other filters match, so without an id no row that has one is
// deleted.
ScriptedReply RowTableDouble::remove(const RecordedRequest &request)
{
    if (failDeletes)
        return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}});
    const auto filters = filtersOf(request);
    const std::string id = lower(eqValue(filters, "id"));
    const auto selected = filters.find("select");
    // Any `select` other than "id" brings back the whole row, not just the columns named.
    const bool wholeRows = selected != filters.end() && selected->second != "id";
    Json removed = Json::array();
    std::vector<std::string> deletedIds;
    for (auto at = rows.begin(); at != rows.end();) {
        if (at->first != id || !otherFiltersMatch(at->second, filters)) {
            ++at;
            continue;
        }
        removed.push_back(wholeRows || request.header("Prefer").contains("return=representation") ? at->second : Json{{"id", at->first}});
        deletedIds.push_back(at->first);
        at = rows.erase(at);
    }
    // Follows the foreign keys only after the loop, when every matching row is gone and `rows` is
    // no longer being walked.
    for (const std::string &deleted : deletedIds)
        rowDeleted(deleted);
    // With a `select` or a representation asked for, the client gets the list of deleted rows, and
    // an empty one tells it that nothing matched.
    if (selected == filters.end() && !request.header("Prefer").contains("return=representation"))
        return ScriptedReply{204, QByteArray()};
    return rowsAnswer(removed);
}

ScriptedReply RowTableDouble::update(const RecordedRequest &request)
{
    if (failUpdates)
        return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}});
    const auto filters = filtersOf(request);
    const std::string id = lower(eqValue(filters, "id"));
    const std::string version = eqValue(filters, "updated_at");
    const Json columns = request.json();
    // Checked before looking for rows, so a bad reference is refused even if no row would match,
    // and nothing is half changed.
    if (namesMissingRow(columns))
        return foreignKeyViolation();
    const auto selected = filters.find("select");
    const bool wholeRows = selected != filters.end() && selected->second != "id";
    // Without an id, the rows its other filters name ("user_id=eq.", "token_hash=eq.", "revoked_at=is.null").
    const bool byOtherColumns = id.empty() && std::any_of(filters.cbegin(), filters.cend(), [](const auto &filter) {
        // `updated_at` alone does not count as naming rows: a request with neither an id nor
        // another such filter changes nothing instead of the whole table.
        return filter.first != "select" && filter.first != "updated_at"
            && (filter.second.rfind("eq.", 0) == 0 || filter.second == "is.null");
    });
    Json changed = Json::array();
    for (auto &[key, row] : rows) {
        if (id.empty() ? !byOtherColumns : key != id)
            continue;
        // The optimistic lock: if the row has moved on since the client read it, it is skipped and
        // the answer is an empty list with status 200, not an error.
        if (!version.empty() && !sameInstant(row.value("updated_at", Json()), version))
            continue;
        if (!otherFiltersMatch(row, filters))
            continue;
        // Only the columns sent are written. `updated_at` is not advanced here, so the version
        // changes only if the body carries a new one.
        for (auto column = columns.begin(); column != columns.end(); ++column)
            row[column.key()] = column.value();
        changed.push_back(wholeRows ? row : Json{{"id", key}});
    }
    // The changes are in place by now; only the answer is lost, so a retry with the old version
    // may match nothing.
    if (std::exchange(loseNextUpdateAnswer, false)) {
        ScriptedReply cut = ScriptedReply::json(200, changed);
        cut.truncate = true;
        return cut;
    }
    return rowsAnswer(changed);
}

} // namespace quorvel::test
