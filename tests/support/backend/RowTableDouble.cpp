#include "RowTableDouble.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrlQuery>

namespace quorvel::test {

namespace {

// The filters of a request as "column" -> "op.value", decoded.
std::map<std::string, std::string> filtersOf(const RecordedRequest &request)
{
    std::map<std::string, std::string> filters;
    const QUrlQuery query(QString::fromLatin1(request.rawQuery));
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        filters[key.toStdString()] = value.toStdString();
    return filters;
}

std::string eqValue(const std::map<std::string, std::string> &filters, const std::string &column)
{
    const auto found = filters.find(column);
    if (found == filters.end() || found->second.rfind("eq.", 0) != 0)
        return {};
    return found->second.substr(3);
}

QDateTime instant(const std::string &text)
{
    QString value = QString::fromStdString(text);
    value.replace(QLatin1Char(' '), QLatin1Char('T'));
    if (value.endsWith(QLatin1String("+00")))
        value += QLatin1String(":00");
    return QDateTime::fromString(value, Qt::ISODateWithMs);
}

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
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The filters on other columns an update names: "eq." a value (a JSON column compared as JSON) or "is.null".
bool otherFiltersMatch(const Json &row, const std::map<std::string, std::string> &filters)
{
    for (const auto &[column, filter] : filters) {
        if (column == "id" || column == "updated_at" || column == "select")
            continue;
        const Json stored = row.contains(column) ? row[column] : Json();
        if (filter == "is.null") {
            if (!stored.is_null())
                return false;
        } else if (filter.rfind("eq.", 0) == 0) {
            const std::string value = filter.substr(3);
            if (stored.is_string() ? stored.get<std::string>() != value : stored != Json::parse(value, nullptr, false))
                return false;
        }
    }
    return true;
}

ScriptedReply rowsAnswer(const Json &rows)
{
    ScriptedReply reply = ScriptedReply::json(200, rows);
    reply.headers.append({"Content-Range", rows.empty() ? QByteArray("*/0") : QByteArray("0-") + QByteArray::number(qsizetype(rows.size()) - 1) + "/*"});
    return reply;
}

} // namespace

RowTableDouble::RowTableDouble(BackendDouble &backend, QByteArray table)
{
    const QByteArray path = "/rest/v1/" + table;
    backend.replace("GET", path, [this](const RecordedRequest &request) { return read(request); });
    backend.replace("POST", path, [this](const RecordedRequest &request) { return insert(request); });
    backend.replace("PATCH", path, [this](const RecordedRequest &request) { return update(request); });
}

const Json *RowTableDouble::row(const QString &id) const
{
    const auto found = rows.find(lower(id.toStdString()));
    return found == rows.end() ? nullptr : &found->second;
}

void RowTableDouble::changeElsewhere(const QString &id, const Json &columns)
{
    Json &stored = rows[lower(id.toStdString())];
    for (auto column = columns.begin(); column != columns.end(); ++column)
        stored[column.key()] = column.value();
    const QDateTime was = stored.contains("updated_at") && stored["updated_at"].is_string()
                              ? instant(stored["updated_at"].get<std::string>())
                              : QDateTime();
    const QDateTime now = (was.isValid() ? was : QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)).addSecs(1);
    stored["updated_at"] = now.toUTC().toString(Qt::ISODateWithMs).toStdString();
    changesElsewhere.append(columns);
}

ScriptedReply RowTableDouble::read(const RecordedRequest &request)
{
    ScriptedReply answer = readRows(request);
    if (const std::function<void()> between = std::exchange(afterNextRead, nullptr))
        between();
    return answer;
}

ScriptedReply RowTableDouble::readRows(const RecordedRequest &request) const
{
    const std::string id = lower(eqValue(filtersOf(request), "id"));
    Json found = Json::array();
    for (const auto &[key, row] : rows) {
        if (id.empty() || key == id)
            found.push_back(row);
    }
    if (request.header("Accept").contains("vnd.pgrst.object")) {
        if (found.size() != 1)
            return ScriptedReply::json(406, Json{{"code", "PGRST116"}, {"message", "JSON object requested, multiple (or no) rows returned"}});
        return ScriptedReply::json(200, found[0]);
    }
    return rowsAnswer(found);
}

ScriptedReply RowTableDouble::insert(const RecordedRequest &request)
{
    ++inserts;
    const Json body = request.json();
    const Json row = body.is_array() && !body.empty() ? body[0] : body;
    // An upsert on another key: the row holding that key takes the columns sent, or a new row is made.
    const auto parameters = filtersOf(request);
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
    const std::string id = lower(row.value("id", std::string()));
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

ScriptedReply RowTableDouble::update(const RecordedRequest &request)
{
    if (failUpdates)
        return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}});
    const auto filters = filtersOf(request);
    const std::string id = lower(eqValue(filters, "id"));
    const std::string version = eqValue(filters, "updated_at");
    const Json columns = request.json();
    const auto selected = filters.find("select");
    const bool wholeRows = selected != filters.end() && selected->second != "id";
    Json changed = Json::array();
    for (auto &[key, row] : rows) {
        if (key != id)
            continue;
        if (!version.empty() && !sameInstant(row.value("updated_at", Json()), version))
            continue;
        if (!otherFiltersMatch(row, filters))
            continue;
        for (auto column = columns.begin(); column != columns.end(); ++column)
            row[column.key()] = column.value();
        changed.push_back(wholeRows ? row : Json{{"id", key}});
    }
    if (std::exchange(loseNextUpdateAnswer, false)) {
        ScriptedReply cut = ScriptedReply::json(200, changed);
        cut.truncate = true;
        return cut;
    }
    return rowsAnswer(changed);
}

} // namespace quorvel::test
