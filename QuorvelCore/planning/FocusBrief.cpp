/*
 * Converts focus briefs and a user's ventures and goals between JSON and plain values, and judges
 * how fresh the user's confirmation is. Reading has two degrees of strictness: some fields fall
 * back to a default or to nothing, while required ones throw JsonDecodingError. The strict element
 * types sit inside leniently read lists, so a broken element costs its own list and leaves the
 * neighbouring ones intact. A brief travels from row to content to lists, and toFocusBrief then
 * fills in a state where the row has none. Priorities take their own path, because their ids may
 * have to be computed from their place in the list.
 */
#include "planning/FocusBrief.h"

#include "support/DateCoding.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

// All or nothing: the list is read in one piece, so one element that fails to decode gives an
// empty list, not a shorter one.
template<typename T>
QList<T> wholeListOrEmpty(const JsonReader &reader, std::string_view key)
{
    return reader.tolerant<QList<T>>(key).value_or(QList<T>{});
}

// Like wholeListOrEmpty, each priority told its position so that a missing id derives from it.
QList<FocusPriority> prioritiesOrEmpty(const JsonReader &reader)
{
    const Json *value = reader.find("top_priorities");
    // A missing key and a value of another type, such as an object, both count as no priorities.
    if (!value || !value->is_array())
        return {};
    QList<FocusPriority> priorities;
    try {
        for (const Json &element : *value) {
            // One null element gives up the whole list: [a, null, b] reads as empty, not as a and
            // b. Skipping it instead would also shift the positions of the elements after it.
            if (element.is_null())
                return {};
            // The size before the append is this element's index: 0 for the first, 1 for the
            // second. The position therefore stays right only while no element is skipped.
            priorities.append(FocusPriority::fromJson(element, reader.options(), priorities.size()));
        }
    } catch (const JsonDecodingError &) {
        // Priorities already gathered are dropped too, which keeps the all-or-nothing rule of the
        // other lists. Other kinds of exception pass through.
        return {};
    }
    return priorities;
}

// The namespace of the name-based ids of priorities the backend sent without one.
const QUuid kPriorityIdNamespace = QUuid::fromString(u"9b14bbb1-6430-436f-8bb0-137e1fb11166");

} // namespace

Json FocusPriority::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("title", title).setOptional("why", why).setOptional("venture", venture);
    writer.set("rank", rank).setOptional("source_entry_id", sourceEntryId).setOptional("task_id", taskId);
    return writer.take();
}

// Version 5 UUIDs are computed from a namespace and a name, so equal input gives an equal id on
// every device and in every run. Changing the namespace, the field order or the separator changes
// every derived id, and dismissals already stored under the old ids no longer match.
QString FocusPriority::derivedId(const QString &title, qint64 rank, qsizetype position)
{
    const QString name = QString::number(position) + u'\n' + QString::number(rank) + u'\n' + title;
    return upperText(QUuid::createUuidV5(kPriorityIdNamespace, name.toUtf8()));
}

FocusPriority FocusPriority::fromJson(const Json &json, const JsonOptions &options, qsizetype position)
{
    const JsonReader reader(json, options);
    FocusPriority priority;
    priority.title = reader.tolerant<QString>("title").value_or(QString());
    priority.why = reader.tolerant<QString>("why");
    priority.venture = reader.tolerant<QString>("venture");
    priority.rank = reader.tolerant<qint64>("rank").value_or(0);
    priority.sourceEntryId = reader.tolerant<QString>("source_entry_id");
    priority.taskId = reader.tolerant<QString>("task_id");
    const std::optional<QString> id = reader.tolerant<QString>("id");
    // Title and rank must be read by now, since a missing id is built from them with their
    // fallbacks applied. An id that is present is kept as it came, and the position then plays no
    // part.
    priority.id = id ? *id : derivedId(priority.title, priority.rank, position);
    return priority;
}

Json VentureGlance::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("venture", venture).setOptional("one_liner", oneLiner).set("item_count", itemCount);
    return writer.take();
}

VentureGlance VentureGlance::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // No field is required, so an object with nothing usable in it still yields an entry with a
    // count of 0 and does not empty the list around it.
    return VentureGlance{reader.tolerant<QString>("venture").value_or(QString()), reader.tolerant<QString>("one_liner"),
                         reader.tolerant<qint64>("item_count").value_or(0)};
}

Json BriefCalendarItem::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("title", title).setOptional("start", start).setOptional("meeting_url", meetingUrl);
    return writer.take();
}

BriefCalendarItem BriefCalendarItem::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // The title is required: a calendar item without one throws, and FocusBriefContent::fromJson
    // turns that into an empty calendar.
    return BriefCalendarItem{reader.required<QString>("title"), reader.optional<QString>("start"),
                             reader.optional<QString>("meeting_url")};
}

Json DriftFlag::toJson(const JsonOptions &options) const
{
    return JsonWriter(options).set("message", message).set("severity", severity).take();
}

DriftFlag DriftFlag::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return DriftFlag{reader.required<QString>("message"), reader.required<QString>("severity")};
}

Json ParkingIdea::toJson(const JsonOptions &options) const
{
    return JsonWriter(options).set("idea", idea).setOptional("source_entry_id", sourceEntryId).take();
}

ParkingIdea ParkingIdea::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return ParkingIdea{reader.required<QString>("idea"), reader.optional<QString>("source_entry_id")};
}

Json FocusBriefContent::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("top_priorities", topPriorities).set("by_venture", byVenture).set("calendar", calendar);
    writer.set("drift_flags", driftFlags).set("parking_lot_suggestions", parkingLotSuggestions);
    return writer.take();
}

// Only a JSON value that is not an object fails here. An empty object gives a brief with five
// empty lists.
FocusBriefContent FocusBriefContent::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    FocusBriefContent content;
    content.topPriorities = prioritiesOrEmpty(reader);
    content.byVenture = wholeListOrEmpty<VentureGlance>(reader, "by_venture");
    content.calendar = wholeListOrEmpty<BriefCalendarItem>(reader, "calendar");
    content.driftFlags = wholeListOrEmpty<DriftFlag>(reader, "drift_flags");
    content.parkingLotSuggestions = wholeListOrEmpty<ParkingIdea>(reader, "parking_lot_suggestions");
    return content;
}

FocusBriefContent FocusBriefContent::fromJSON(QByteArrayView utf8)
{
    const Json json = parseJson(utf8);
    return fromJson(json);
}

Json FocusBriefState::toJson(const JsonOptions &options) const
{
    return JsonWriter(options).set("dismissed_priority_ids", dismissedPriorityIds).set("order", order).take();
}

FocusBriefState FocusBriefState::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return FocusBriefState{wholeListOrEmpty<QString>(reader, "dismissed_priority_ids"),
                           wholeListOrEmpty<QString>(reader, "order")};
}

FocusBrief FocusBriefRow::toFocusBrief() const
{
    // A row without a state becomes a brief with nothing dismissed and no order, so users of
    // FocusBrief need not tell the two cases apart.
    return FocusBrief{id, kind, brief_date, content, state.value_or(FocusBriefState{})};
}

FocusBriefRow FocusBriefRow::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    FocusBriefRow row;
    row.id = reader.required<QUuid>("id");
    row.kind = reader.required<QString>("kind");
    row.brief_date = reader.required<QString>("brief_date");
    // The content must be present, though its lists may be missing or broken; a row without
    // content throws.
    row.content = reader.required<FocusBriefContent>("content");
    row.state = reader.optional<FocusBriefState>("state");
    return row;
}

Json Venture::toJson(const JsonOptions &options) const
{
    return JsonWriter(options).set("name", name).setOptional("description", description).setOptional("status", status).take();
}

Venture Venture::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return Venture{reader.required<QString>("name"), reader.optional<QString>("description"), reader.optional<QString>("status")};
}

Json Goal::toJson(const JsonOptions &options) const
{
    return JsonWriter(options).set("text", text).setOptional("horizon", horizon).take();
}

Goal Goal::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return Goal{reader.required<QString>("text"), reader.optional<QString>("horizon")};
}

Json UserFocusDraft::toJson(const JsonOptions &options) const
{
    return JsonWriter(options).set("ventures", ventures).set("goals", goals).take();
}

UserFocusDraft UserFocusDraft::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // Both lists are required, so a draft is read whole or not at all. UserFocus reads it
    // leniently, which turns a broken draft into no draft.
    return UserFocusDraft{reader.required<QList<Venture>>("ventures"), reader.required<QList<Goal>>("goals")};
}

std::optional<QDateTime> UserFocus::confirmedDate() const
{
    if (!confirmedAt)
        return std::nullopt;
    // The form with fractional seconds is tried first, then the plain one. Text that fits neither
    // gives no date, although isConfirmed() still answers true.
    if (std::optional<QDateTime> date = DateCoding::parseInternetDateTimeWithFraction(*confirmedAt))
        return date;
    return DateCoding::parseInternetDateTime(*confirmedAt);
}

bool UserFocus::isStale(const QDateTime &now) const
{
    const std::optional<QDateTime> confirmed = confirmedDate();
    // The limit is 7 * 86,400 * 1,000 = 604,800,000 ms and must be exceeded: a confirmation
    // exactly seven days old is still fresh. One dated after `now` gives a negative age and is not
    // stale.
    return confirmed && confirmed->msecsTo(now) > qint64(reconfirmAfterDays * 86400) * 1000;
}

bool UserFocus::needsConfirmation(const QDateTime &now) const
{
    // A confirmation whose time cannot be read is present and not stale, so it does not ask for
    // another one.
    return !confirmedAt || isStale(now);
}

UserFocus UserFocus::fromJSON(QByteArrayView utf8)
{
    const Json json = parseJson(utf8);
    return fromJson(json);
}

Json UserFocus::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("ventures", ventures).set("goals", goals).setOptional("auto_draft", autoDraft);
    writer.setOptional("confirmed_at", confirmedAt);
    return writer.take();
}

// One venture without a name empties the ventures, while the goals, draft and confirmation still
// read.
UserFocus UserFocus::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    UserFocus focus;
    focus.ventures = wholeListOrEmpty<Venture>(reader, "ventures");
    focus.goals = wholeListOrEmpty<Goal>(reader, "goals");
    focus.autoDraft = reader.tolerant<UserFocusDraft>("auto_draft");
    // Kept as the text received, because FocusBriefGateway::saveUserFocus sends this text back to
    // check that the row is still the one read.
    focus.confirmedAt = reader.tolerant<QString>("confirmed_at");
    return focus;
}

} // namespace quorvel
