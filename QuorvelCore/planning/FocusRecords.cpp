/*
 * Defines how focus sessions and conversations look as JSON, including the shared rules for their
 * dates and ids. The date functions are bundled into one strategy, and focusRecordOptions() joins
 * it with upper-case ids for the readers and writers that are given those options. Types for
 * inserts and updates are only written here, and the conversation reply is only read. A stored
 * session goes both ways.
 */
#include "planning/FocusRecords.h"

#include "support/DateCoding.h"

namespace quorvel {

namespace {

Json writeBackendDate(const QDateTime &date)
{
    return DateCoding::formatInternetDateTimeWithFraction(date).toStdString();
}

// Anything but text is a type mismatch, so a numeric timestamp is refused and not taken as a count
// of seconds. Text that is no date throws as corrupted, with the text in the message.
QDateTime readBackendDate(const Json &value)
{
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("text"));
    const QString text = QString::fromStdString(value.get_ref<const std::string &>());
    if (std::optional<QDateTime> date = DateCoding::tryReadRowDate(text))
        return *date;
    throw JsonDecodingError::corrupted(QStringLiteral("Invalid date: ") + text);
}

} // namespace

const DateStrategy &focusRecordDates()
{
    // Built on the first call and shared by later ones. As a local static it does not depend on
    // the order in which globals of different source files are initialised.
    static const DateStrategy strategy(QStringLiteral("backendDates"), writeBackendDate, readBackendDate);
    return strategy;
}

JsonOptions focusRecordOptions()
{
    return JsonOptions::withDates(focusRecordDates(), UuidCase::upper);
}

// The enumerator cannot be called break, a C++ keyword, but the stored text is "break". A further
// session type would also be written as "break" until it gets its own case here.
QString toString(FocusSessionType type)
{
    return type == FocusSessionType::focus ? QStringLiteral("focus") : QStringLiteral("break");
}

// The reverse of toString. The match is exact and case-sensitive: "Focus" gives nothing, and so
// does a type this code does not know.
std::optional<FocusSessionType> parseFocusSessionType(QStringView text)
{
    if (text == u"focus")
        return FocusSessionType::focus;
    if (text == u"break")
        return FocusSessionType::breakTime;
    return std::nullopt;
}

// Carries no id, created_at or updated_at, although FocusSession::fromJson requires all three in
// the row that comes back.
Json CreateFocusSession::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("user_id", userId).set("session_type", sessionType).set("duration_minutes", durationMinutes);
    writer.set("planned_duration", plannedDuration).set("completed", completed).set("started_at", startedAt);
    writer.setOptional("completed_at", completedAt).setOptional("notes", notes);
    return writer.take();
}

Json FocusSession::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("user_id", userId).set("session_type", sessionType);
    writer.set("duration_minutes", durationMinutes).set("planned_duration", plannedDuration);
    writer.set("completed", completed).set("started_at", startedAt).setOptional("completed_at", completedAt);
    writer.setOptional("notes", notes).set("created_at", createdAt).set("updated_at", updatedAt);
    return writer.take();
}

// Only the completion time and the notes may be absent, as in a session still running. Any other
// missing field throws, so a FocusSession never holds a half-read row.
FocusSession FocusSession::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    FocusSession session;
    session.id = reader.required<QUuid>("id");
    session.userId = reader.required<QUuid>("user_id");
    session.sessionType = reader.required<FocusSessionType>("session_type");
    session.durationMinutes = reader.required<int>("duration_minutes");
    session.plannedDuration = reader.required<int>("planned_duration");
    session.completed = reader.required<bool>("completed");
    session.startedAt = reader.required<QDateTime>("started_at");
    session.completedAt = reader.optional<QDateTime>("completed_at");
    session.notes = reader.optional<QString>("notes");
    session.createdAt = reader.required<QDateTime>("created_at");
    session.updatedAt = reader.required<QDateTime>("updated_at");
    return session;
}

// All three values are written each time, so an update replaces the stored duration along with the
// completion.
Json SessionUpdate::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("completed", completed).set("completed_at", completedAt).set("duration_minutes", durationMinutes);
    return writer.take();
}

Json CreateConversation::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("user_id", userId).set("started_at", startedAt).set("message_count", messageCount);
    return writer.take();
}

// Only the id is taken from the reply; other fields in it are neither needed nor checked.
ConversationResponse ConversationResponse::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return ConversationResponse{reader.required<QUuid>("id")};
}

// The message count set at the start is replaced by the one given here, not added to it.
Json ConversationUpdate::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("ended_at", endedAt).set("duration_seconds", durationSeconds).set("message_count", messageCount);
    writer.set("updated_at", updatedAt);
    return writer.take();
}

} // namespace quorvel
