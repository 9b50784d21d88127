/*
 * Answers the storage list and remove calls of one bucket from the in-memory `objects` set of full
 * paths. The constructor routes both calls to this object. A listing turns the flat paths into the
 * direct children of one folder, then cuts out the page asked for; a removal erases paths from the
 * same set, so the next listing no longer shows them.
 */
#include "StorageListDouble.h"

#include <QtCore/QMap>

namespace quorvel::test {

using Json = nlohmann::ordered_json;

StorageListDouble::StorageListDouble(BackendDouble &backend, const QString &bucket)
{
    // Both handlers capture `this`, so this object must stay alive for as long as the backend can
    // call them.
    backend.replace("POST", "/storage/v1/object/list/" + bucket.toUtf8(), [this](const RecordedRequest &request) { return list(request); });
    backend.replace("DELETE", "/storage/v1/object/" + bucket.toUtf8(), [this](const RecordedRequest &request) { return remove(request); });
}

ScriptedReply StorageListDouble::list(const RecordedRequest &request)
{
    const Json body = request.json();
    QString prefix = QString::fromStdString(body.value("prefix", std::string()));
    // Trailing slashes go first so that "a", "a/" and "a//" all name the same folder.
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    const QString search = QString::fromStdString(body.value("search", std::string()));
    const qint64 limit = body.value("limit", qint64(100));
    const qint64 offset = ignoresOffset ? 0 : body.value("offset", qint64(0));
    // The folder's entries by name: a file, or a folder holding deeper objects (both may share a name).
    QMap<QString, std::pair<bool, bool>> children;
    // The added slash keeps "ab/x" out of folder "a". At the root `start` stays empty and every
    // path matches.
    const QString start = prefix.isEmpty() ? QString() : prefix + u'/';
    for (const QString &path : objects) {
        if (!path.startsWith(start))
            continue;
        const QString rest = path.mid(start.size());
        const qsizetype slash = rest.indexOf(u'/');
        const QString name = slash < 0 ? rest : rest.left(slash);
        if (!search.isEmpty() && !name.startsWith(search, Qt::CaseInsensitive))
            continue;
        // The first use of a name inserts a false/false pair, and later paths only set flags. With
        // prefix "a", the paths "a/c/1" and "a/c/2" therefore give one folder "c".
        auto &[file, folder] = children[name];
        (slash < 0 ? file : folder) = true;
    }
    Json entries = Json::array();
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        // Folders before files of the same name, as the server sorts them.
        if (it.value().second)
            entries.push_back({{"name", it.key().toStdString()}, {"id", nullptr}, {"metadata", nullptr}});
        if (it.value().first)
            entries.push_back({{"name", it.key().toStdString()}, {"id", "obj-" + (start + it.key()).toStdString()},
                               {"metadata", Json::object()}});
    }
    // An offset past the end gives zero, not a negative count. With 5 entries, offset 4 and limit
    // 3, one entry is left to answer.
    qint64 count = std::max<qint64>(0, std::min<qint64>(limit, qint64(entries.size()) - offset));
    if (cap > 0)
        count = std::min<qint64>(count, cap);
    Json page = Json::array();
    for (qint64 i = offset; i < offset + count; ++i)
        page.push_back(entries[size_t(i)]);
    ++listings;
    // The page is already copied here, so what the hook changes in `objects` shows up from the
    // next listing on.
    if (afterListing)
        afterListing(listings, objects);
    return ScriptedReply::json(200, page);
}

ScriptedReply StorageListDouble::remove(const RecordedRequest &request)
{
    ++removals;
    Json removed = Json::array();
    const Json body = request.json();
    for (const Json &path : body["prefixes"]) {
        const QString name = QString::fromStdString(path.get<std::string>());
        // Each path must match an object exactly: "a" does not remove "a/b". A missing or repeated
        // path erases nothing and is left out of the answer.
        if (objects.erase(name) > 0)
            removed.push_back({{"name", name.toStdString()}, {"id", "obj-" + name.toStdString()}, {"metadata", Json::object()}});
    }
    return ScriptedReply::json(200, removed);
}

} // namespace quorvel::test
