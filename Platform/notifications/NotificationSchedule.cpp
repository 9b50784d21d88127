/*
 * Holds the waiting requests, the shown notifications and the delivery times in memory, and writes
 * them together as one JSON document. The constructor loads the file; after that the members are
 * what counts, and save() hands the writer a full snapshot of them. put() waits for the write and
 * takes its change back when it fails, while remove(), setShown() and markDelivered() return at
 * once and leave a failure to the log. due() and earliestAfter() both rest on fireAt(), which
 * combines a trigger with the request's stored instant and its last delivery.
 */
#include "notifications/NotificationSchedule.h"

#include "support/DamagedFile.h"
#include "support/Json.h"
#include "support/Logger.h"
#include "support/StoredFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &scheduleLog()
{
    static const Logger log(u"NotificationSchedule"_s);
    return log;
}

// Integers of the listed types are stored as signed 64-bit numbers, so an int of 5 comes back as a
// qint64. A value that is neither a Boolean nor one of these numbers is stored as its text.
Json userInfoValueToJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

QVariant userInfoValueFromJson(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Integers are taken before the general number test, which accepts them too and would turn 5
    // into the double 5.0.
    if (value.is_number_integer())
        return QVariant::fromValue(value.get<qint64>());
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Null, lists and objects give an invalid value, which requestFromJson() leaves out while
    // keeping the rest of the request.
    return {};
}

// Identifiers remembered as shown; the oldest instants go first beyond this.
constexpr qsizetype deliveredKept = 256;

// Reads milliseconds since the epoch. Anything but an integer gives an invalid date, which load()
// treats as no date at all.
QDateTime instantFromJson(const Json &value)
{
    if (!value.is_number_integer())
        return {};
    return QDateTime::fromMSecsSinceEpoch(value.get<qint64>(), Qt::UTC);
}

std::optional<QDateTime> instantIn(const QHash<QString, QDateTime> &instants, const QString &identifier)
{
    const auto found = instants.constFind(identifier);
    return found != instants.cend() ? std::optional(*found) : std::nullopt;
}

// An empty `at` removes the entry, so a state read earlier with instantIn() can be put back
// exactly, including the state of having none.
void setInstantIn(QHash<QString, QDateTime> &instants, const QString &identifier, const std::optional<QDateTime> &at)
{
    if (at)
        instants.insert(identifier, *at);
    else
        instants.remove(identifier);
}

// Replaces the request of the same identifier in place; false when there is none.
bool replaceIn(QList<NotificationRequest> &requests, const NotificationRequest &request)
{
    for (NotificationRequest &kept : requests) {
        if (kept.identifier == request.identifier) {
            kept = request;
            return true;
        }
    }
    return false;
}

} // namespace

NotificationSchedule::NotificationSchedule(QString filePath, Clock *clock)
    : m_filePath(std::move(filePath))
    , m_writer(std::make_unique<LatestFileWriter>(clock))
{
    // The handler captures nothing of this object, so it doesn't depend on the schedule still
    // existing when it is called.
    m_writer->setOutcome([](bool allKept) {
        if (!allKept)
            scheduleLog().warning(u"⚠️", u"couldn't write the notification schedule"_s);
    });
    load();
}

NotificationSchedule::~NotificationSchedule() = default;

QString NotificationSchedule::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(u"Quorvel/scheduled-notifications.json"_s);
}

// Serves waiting and shown requests alike. The instant is not part of it; save() adds that to
// waiting entries. The interruption level and the trigger are written only when they differ from
// the default, and requestFromJson() reads a missing key as that default.
Json NotificationSchedule::toJson(const NotificationRequest &request)
{
    Json userInfo = Json::object();
    for (auto it = request.content.userInfo.cbegin(); it != request.content.userInfo.cend(); ++it)
        userInfo[it.key().toStdString()] = userInfoValueToJson(it.value());
    JsonWriter writer;
    writer.set("identifier", request.identifier)
        .set("title", request.content.title)
        .set("body", request.content.body)
        .set("sound", request.content.playsSound)
        .set("category", request.content.categoryIdentifier)
        .set("thread", request.content.threadIdentifier)
        .set("userInfo", userInfo);
    if (request.content.interruptionLevel == NotificationInterruptionLevel::timeSensitive)
        writer.set("interruption", u"timeSensitive"_s);
    if (request.trigger)
        writer.set("trigger", request.trigger->toJson());
    return writer.take();
}

// Only the identifier and the title are required; other missing keys take defaults. A decoding
// error is left to the caller: load() catches it for each entry, so one bad entry doesn't cost the
// others.
NotificationRequest NotificationSchedule::requestFromJson(const Json &json)
{
    const JsonReader reader(json);
    NotificationRequest request;
    request.identifier = reader.required<QString>("identifier");
    request.content.title = reader.required<QString>("title");
    request.content.body = reader.valueOr<QString>("body", {});
    request.content.playsSound = reader.valueOr<bool>("sound", false);
    request.content.categoryIdentifier = reader.valueOr<QString>("category", {});
    request.content.threadIdentifier = reader.valueOr<QString>("thread", {});
    if (const Json *userInfo = reader.find("userInfo"); userInfo && userInfo->is_object()) {
        for (auto it = userInfo->begin(); it != userInfo->end(); ++it) {
            if (QVariant value = userInfoValueFromJson(it.value()); value.isValid())
                request.content.userInfo.insert(QString::fromStdString(it.key()), value);
        }
    }
    if (reader.valueOr<QString>("interruption", {}) == u"timeSensitive"_s)
        request.content.interruptionLevel = NotificationInterruptionLevel::timeSensitive;
    if (reader.contains("trigger"))
        request.trigger = reader.decodeWith("trigger", [](const Json &value) { return NotificationTrigger::fromJson(value); });
    return request;
}

// Fills the members directly, without saving. Only the "requests" list is essential; "shown" and
// "delivered" may be missing.
void NotificationSchedule::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        scheduleLog().warning(u"⚠️", u"couldn't read the notification schedule: "_s + file.errorString());
        return;
    }
    const std::optional<Json> document = tryParseJson(file.readAll());
    file.close();
    const Json *requests = nullptr;
    if (document && document->is_object()) {
        if (const auto found = document->find("requests"); found != document->end())
            requests = &*found;
    }
    // Text that isn't JSON, a document that isn't an object and a "requests" that isn't a list are
    // all treated as damage.
    if (!requests || !requests->is_array()) {
        // Kept aside for a person to look at; the next change starts a fresh schedule.
        const std::optional<QString> aside = setDamagedFileAside(m_filePath);
        scheduleLog().warning(u"⚠️", aside ? u"the notification schedule was damaged and was moved to "_s + *aside
                                            : u"the notification schedule was damaged and could not be moved aside"_s);
        return;
    }
    for (const Json &element : *requests) {
        try {
            NotificationRequest request = requestFromJson(element);
            // A repeated identifier keeps its last entry, as a later add replaces an earlier one.
            m_requests.removeIf([&](const NotificationRequest &kept) { return kept.identifier == request.identifier; });
            // A missing or unreadable instant doesn't drop the request. A calendar trigger then
            // goes by the wall clock alone, while an interval, or a daily request with no recorded
            // delivery, has no date to count from and is reported by due() at once.
            if (const auto instant = element.find("instant"); instant != element.end())
                if (const QDateTime at = instantFromJson(*instant); at.isValid())
                    m_instants.insert(request.identifier, at);
            m_requests.append(std::move(request));
        } catch (const JsonDecodingError &error) {
            scheduleLog().warning(u"⚠️", u"skipped an unreadable scheduled notification: "_s + error.sentence());
        }
    }
    if (const auto shown = document->find("shown"); shown != document->end() && shown->is_array()) {
        for (const Json &element : *shown) {
            try {
                const JsonReader reader(element);
                Shown entry;
                entry.serverId = uint(reader.required<qint64>("id"));
                entry.owner = reader.valueOr<QString>("owner", {});
                entry.request = reader.decodeWith("request", [](const Json &value) { return requestFromJson(value); });
                entry.actionKeys = reader.valueOr<QStringList>("actions", {});
                // Reached only when the whole entry was read, so a half-filled one is never added.
                m_shown.append(std::move(entry));
            } catch (const JsonDecodingError &) {
                // A shown notification we cannot read only loses its buttons.
            }
        }
    }
    if (const auto delivered = document->find("delivered"); delivered != document->end() && delivered->is_object()) {
        // Inserted directly, because markDelivered() would write the file again for each entry
        // read. A list longer than the limit is cut at the next call of markDelivered().
        for (auto it = delivered->begin(); it != delivered->end(); ++it)
            if (const QDateTime at = instantFromJson(it.value()); at.isValid())
                m_delivered.insert(QString::fromStdString(it.key()), at);
    }
}

// Builds the complete document each time and doesn't wait for the write. The result comes back
// through the outcome handler set in the constructor, and to put() through settled().
void NotificationSchedule::save() const
{
    Json requests = Json::array();
    for (const NotificationRequest &request : m_requests) {
        Json entry = toJson(request);
        if (const auto instant = m_instants.constFind(request.identifier); instant != m_instants.cend())
            entry["instant"] = instant->toMSecsSinceEpoch();
        requests.push_back(std::move(entry));
    }
    Json shown = Json::array();
    for (const Shown &entry : m_shown) {
        Json actions = Json::array();
        for (const QString &key : entry.actionKeys)
            actions.push_back(key.toStdString());
        shown.push_back(Json{{"id", entry.serverId}, {"owner", entry.owner.toStdString()}, {"actions", std::move(actions)}, {"request", toJson(entry.request)}});
    }
    Json delivered = Json::object();
    for (auto it = m_delivered.cbegin(); it != m_delivered.cend(); ++it)
        delivered[it.key().toStdString()] = it.value().toMSecsSinceEpoch();
    Json document = Json::object();
    document["version"] = 1;
    document["requests"] = std::move(requests);
    document["shown"] = std::move(shown);
    document["delivered"] = std::move(delivered);
    // The schedule holds task titles: the writer keeps it readable by the user only.
    m_writer->submit({m_filePath, QByteArray::fromStdString(document.dump())});
}

// Adds or replaces a request and finishes once the writer has settled the file, throwing notSaved
// when the write failed. The lists change before the wait, so find() and due() already see the new
// request while it is being written; that is why the earlier request and instant are remembered
// first.
QCoro::Task<> NotificationSchedule::put(NotificationRequest request, std::optional<QDateTime> instant)
{
    const QString identifier = request.identifier;
    const std::optional<NotificationRequest> before = find(identifier);
    const std::optional<QDateTime> instantBefore = instantIn(m_instants, identifier);
    // An invalid date counts as none, and the rest are turned into UTC, so m_instants holds only
    // valid dates.
    const std::optional<QDateTime> instantNow = instant && instant->isValid() ? std::optional(instant->toUTC()) : std::nullopt;
    setInstantIn(m_instants, identifier, instantNow);
    // Copied before the request may be moved into the list; the check after the wait needs it to
    // tell whether this change still stands.
    const NotificationRequest stored = request;
    if (!replaceIn(m_requests, request))
        m_requests.append(std::move(request));
    save();

    // The schedule may be destroyed during the wait. The weak pointer lives in the coroutine, so
    // it can be tested afterwards without touching a member; once it has expired, the call ends
    // quietly with no error.
    const std::weak_ptr<bool> alive = m_alive;
    const bool kept = co_await m_writer->settled(m_filePath);
    if (alive.expired() || kept)
        co_return;
    // Undone only where it still stands: a later change of the same identifier is the newer truth.
    if (find(identifier) == stored && instantIn(m_instants, identifier) == instantNow) {
        // If "a" was titled Old and put as New, Old returns to its place together with its
        // instant. If there was no "a" before, the new entry is removed.
        if (!before || !replaceIn(m_requests, *before))
            m_requests.removeIf([&identifier](const NotificationRequest &kept) { return kept.identifier == identifier; });
        setInstantIn(m_instants, identifier, instantBefore);
        // The writer's next try writes the schedule as it stands now.
        save();
    }
    // Thrown even when a later change left nothing to undo, since this caller's request was not
    // kept.
    throw UserNotificationError::notSaved();
}

// Returns how many waiting requests were taken out, and writes nothing when there were none. Shown
// entries and delivery times stay; fireAt() weighs a remaining delivery time against the instant
// of a request added later under the same identifier.
qsizetype NotificationSchedule::remove(const QStringList &identifiers)
{
    const qsizetype removed = m_requests.removeIf([&](const NotificationRequest &request) {
        return identifiers.contains(request.identifier);
    });
    for (const QString &identifier : identifiers)
        m_instants.remove(identifier);
    if (removed > 0)
        save();
    return removed;
}

std::optional<NotificationRequest> NotificationSchedule::find(const QString &identifier) const
{
    for (const NotificationRequest &request : m_requests) {
        if (request.identifier == identifier)
            return request;
    }
    return std::nullopt;
}

// Returns copies and leaves the schedule as it is, so a request is reported again on the next call
// until the caller removes it or, for a daily one, marks it delivered.
QList<NotificationRequest> NotificationSchedule::due(const QDateTime &now, const QTimeZone &zone) const
{
    QList<NotificationRequest> due;
    for (const NotificationRequest &request : m_requests) {
        const QDateTime at = fireAt(request, zone);
        // A request without a usable date, such as one with no trigger, is due at once.
        // earliestAfter() passes over it, so it would otherwise wait for good.
        if (!at.isValid() || at <= now)
            due.append(request);
    }
    return due;
}

// Looks strictly past `now`, while due() includes `now` itself, so a dated request falls to
// exactly one of them. With dates of 09:00, 10:00 and 12:00 and a `now` of 10:00, due() gives the
// first two and this gives 12:00. Empty when nothing lies ahead.
std::optional<QDateTime> NotificationSchedule::earliestAfter(const QDateTime &now, const QTimeZone &zone) const
{
    std::optional<QDateTime> earliest;
    for (const NotificationRequest &request : m_requests) {
        const QDateTime at = fireAt(request, zone);
        if (at.isValid() && at > now && (!earliest || at < *earliest))
            earliest = at;
    }
    return earliest;
}

// The stored instant plays a different part for each kind: the earliest allowed moment for a
// calendar trigger, the start of the count for an interval, and for a daily one the start unless a
// later delivery is recorded.
QDateTime NotificationSchedule::fireAt(const NotificationRequest &request, const QTimeZone &zone) const
{
    if (!request.trigger)
        return {};
    const auto found = m_instants.constFind(request.identifier);
    const QDateTime made = found != m_instants.cend() ? *found : QDateTime();
    switch (request.trigger->kind()) {
    case NotificationTrigger::Kind::calendar: {
        // A calendar trigger ignores its reference, so an empty one will do. Take 09:00 made for
        // 08:00 UTC, in a zone one hour ahead. Three hours ahead, the clock shows 09:00 at 06:00
        // UTC, so the later 08:00 UTC is used; five hours behind, it shows it at 14:00 UTC, which
        // is later than the stored instant and is used itself.
        const QDateTime wallClock = request.trigger->nextFireDate({}, zone);
        // A zone further east shows the same wall-clock time earlier: the request still waits for its moment.
        return wallClock.isValid() && made.isValid() && made > wallClock ? made : wallClock;
    }
    case NotificationTrigger::Kind::interval:
        return request.trigger->nextFireDate(made, zone);
    case NotificationTrigger::Kind::daily: {
        // The next day's time once today's was shown.
        const std::optional<QDateTime> shown = deliveredFor(request.identifier);
        // The later of the two wins. A 09:00 request stored at 12:00 on the 1st and delivered for
        // 09:00 on the 2nd comes next on the 3rd. If it is replaced at 08:00 on the 3rd, the count
        // starts from that newer instant and still gives 09:00 on the 3rd.
        const QDateTime after = shown && (!made.isValid() || *shown > made) ? *shown : made;
        return request.trigger->nextFireDate(after, zone);
    }
    }
    return {};
}

// Takes the complete list, not an addition to it. An equal list causes no write, so it can be
// passed again without cost to the file.
void NotificationSchedule::setShown(QList<Shown> shown)
{
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    save();
}

std::optional<QDateTime> NotificationSchedule::deliveredFor(const QString &identifier) const
{
    const auto found = m_delivered.constFind(identifier);
    return found != m_delivered.cend() ? std::optional<QDateTime>(*found) : std::nullopt;
}

void NotificationSchedule::markDelivered(const QString &identifier, const QDateTime &instant)
{
    m_delivered.insert(identifier, instant.toUTC());
    // What goes is the entry with the oldest instant, not the one inserted first: a 257th entry
    // that is older than the other 256 is itself removed. The search goes through the whole hash
    // because its order says nothing about time.
    while (m_delivered.size() > deliveredKept) {
        auto oldest = m_delivered.begin();
        for (auto it = m_delivered.begin(); it != m_delivered.end(); ++it)
            if (*it < *oldest)
                oldest = it;
        m_delivered.erase(oldest);
    }
    save();
}

} // namespace quorvel
