#pragma once

#include "BackendDouble.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace quorvel::test {

using Json = nlohmann::ordered_json;

// One table's rows kept on the backend double as PostgREST keeps them (the table's routes are its own from
// then on): a read by "id=eq.", in the order it asks ("order="), an upsert on another key ("on_conflict") that merges the columns sent into the
// row holding that key, an insert that
// a taken id refuses (409, "23505"), and an update that changes only the rows its "id" and "updated_at"
// filters match (without an id, the rows its other filters match) (timestamps compared as instants; "eq." on another column compared as its value or JSON,
// "is.null" as null), answered with the changed rows or none (or, once asked,
// not at all after changing them). An update asking for its rows by `select=id` (or for nothing) is answered
// with their ids; one asking for other columns with the whole changed rows. A delete removes the rows its "id"
// filter names, answered as an update is (204 when it asks for nothing back).
// The backend's foreign keys between the table doubles of one backend double hold as on the server: deleting a
// task (here or elsewhere) sets action_item_proposals.task_id to null, and a write naming a task that is not
// there is refused (409, "23503").
// Another device's writes (`insertElsewhere`, `changeElsewhere`, `deleteElsewhere`) are also told over the realtime
// socket, as the backend tells them, on every channel the app joined (`announcesChangesElsewhere`).
class RowTableDouble
{
public:
    RowTableDouble(BackendDouble &backend, QByteArray table);
    ~RowTableDouble();
    RowTableDouble(const RowTableDouble &) = delete;
    RowTableDouble &operator=(const RowTableDouble &) = delete;

    std::map<std::string, Json> rows;
    // The table doubles kept on `backend`: everything its tables hold.
    static QList<const RowTableDouble *> tablesOn(const BackendDouble &backend);
    // Columns the table fills itself on insert when the row leaves them out ("created_at").
    Json defaults = Json::object();
    // The next insert makes its row, then its answer is lost (the connection is cut mid-answer).
    bool loseNextInsertAnswer = false;
    // The next insert is refused with a unique violation of another key than the id, making no row.
    bool refuseNextInsertAsDuplicate = false;
    // The next update changes its rows, then its answer is lost.
    bool loseNextUpdateAnswer = false;
    // Updates fail with an internal error while set (a backend that is down for writes).
    bool failUpdates = false;
    // Deletes fail with an internal error while set.
    bool failDeletes = false;
    int inserts = 0;

    void put(Json row)
    {
        const std::string id = row["id"].get<std::string>();
        rows[id] = std::move(row);
    }
    const Json *row(const QString &id) const;
    // Another device's write: the columns change and "updated_at" moves one second on. Kept in
    // `changesElsewhere`, so a test can tell whether each survived the app's own write.
    void changeElsewhere(const QString &id, const Json &columns);
    QList<Json> changesElsewhere;
    // Another device's new row, and its delete of a row (false when there was none).
    void insertElsewhere(Json row);
    bool deleteElsewhere(const QString &id);
    // Whether the writes elsewhere go out as realtime changes ("postgres_changes" on each joined channel).
    bool announcesChangesElsewhere = false;
    // The ids of the rows another device wrote or deleted since the app last read them: a read of the list
    // answers every row, one by "id=eq." that row.
    std::set<std::string> unreadChanges;
    // Run once right after the next read is answered: another device's write between the app's read and its
    // write.
    std::function<void()> afterNextRead;

private:
    ScriptedReply read(const RecordedRequest &request);
    ScriptedReply readRows(const RecordedRequest &request) const;
    ScriptedReply insert(const RecordedRequest &request);
    ScriptedReply update(const RecordedRequest &request);
    ScriptedReply remove(const RecordedRequest &request);
    void announce(const char *type, const Json &record, const Json &oldRecord);
    RowTableDouble *sibling(const char *table) const;
    // The rows of other tables that name the deleted row by a foreign key lose it.
    void rowDeleted(const std::string &id);
    // Whether the columns name, by a foreign key, a row its table double does not hold.
    bool namesMissingRow(const Json &columns) const;

    BackendDouble &m_backend;
    QByteArray m_table;
};

} // namespace quorvel::test
