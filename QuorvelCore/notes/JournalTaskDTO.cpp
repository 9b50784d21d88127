/*
 * Reads task elements in the several shapes they may arrive in and writes them back in one. An
 * object goes to a field-by-field reader that fills gaps with defaults; a string is first tried as
 * JSON and otherwise becomes a title. The clock and id source are passed down both paths, so a
 * caller with fixed sources gets repeatable results.
 */
#include "notes/JournalTaskDTO.h"

#include "support/Clock.h"
#include "support/Logger.h"
#include "support/UuidSource.h"

namespace quorvel {

namespace {

// Built on the first call, so it does not depend on the order in which static objects elsewhere
// are set up.
const Logger &logger()
{
    static const Logger instance(QStringLiteral("JournalTaskDTO"));
    return instance;
}

QString nowText(const Clock &clock)
{
    return DateCoding::formatInternetDateTime(clock.now());
}

template<typename T>
std::optional<T> presentOfType(const JsonReader &reader, std::string_view key)
{
    // Repaired members: anything missing, null or mistyped takes the default.
    return reader.tolerant<T>(key);
}

JournalTaskDTO readObject(const Json &json, const Clock &clock, UuidSource &uuids)
{
    const JsonReader reader(json);
    JournalTaskDTO task;
    if (const auto id = presentOfType<QString>(reader, "id")) {
        task.id = *id;
    } else {
        // The id is drawn before the title is checked, so an object without a title uses up one id
        // even though it is then rejected.
        task.id = upperText(uuids.next());
        logger().warning(u"⚠️", u"Task missing 'id' field, generated new UUID");
    }
    task.project_id = reader.optional<QString>("project_id");
    task.title = reader.required<QString>("title");
    task.description = reader.optional<QString>("description");
    task.priority = presentOfType<QString>(reader, "priority").value_or(QStringLiteral("medium"));
    // A member that is a number but not a whole one also takes the default.
    task.order = presentOfType<qint64>(reader, "order").value_or(0);
    task.is_completed = presentOfType<bool>(reader, "is_completed").value_or(false);
    task.added_to_todo_list = presentOfType<bool>(reader, "added_to_todo_list").value_or(false);
    task.completed_at = reader.optional<QString>("completed_at");
    if (const auto scheduled = presentOfType<QString>(reader, "scheduled_date"))
        task.scheduled_date = *scheduled;
    else
        task.scheduled_date = nowText(clock);
    task.was_auto_added = presentOfType<bool>(reader, "was_auto_added").value_or(false);
    return task;
}

} // namespace

Json JournalTaskDTO::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).setOptional("project_id", project_id).set("title", title);
    writer.setOptional("description", description).set("priority", priority).set("order", order);
    writer.set("is_completed", is_completed).set("added_to_todo_list", added_to_todo_list);
    writer.setOptional("completed_at", completed_at).set("scheduled_date", scheduled_date);
    writer.set("was_auto_added", was_auto_added);
    return writer.take();
}

JournalTaskDTO JournalTaskDTO::fromJson(const Json &json, const JsonOptions &options)
{
    return read(json, options.clockOrSystem(), options.uuidsOrSystem());
}

JournalTaskDTO JournalTaskDTO::read(const Json &json, const Clock &clock, UuidSource &uuids)
{
    if (json.is_string()) {
        const std::string &text = json.get_ref<const std::string &>();
        if (const std::optional<Json> inner = tryParseJson(QByteArrayView(text.data(), qsizetype(text.size())))) {
            try {
                // The recursion unwraps text that was encoded more than once. The string "42"
                // parses as a number, the inner call throws, and the task ends up titled 42.
                return read(*inner, clock, uuids);
            } catch (const JsonDecodingError &) {
                // Not a task after all: the text is the title.
            }
        }
        // Fields not set here keep the struct's initializers: order 0, the flags false, the
        // optionals empty. Priority and date have no such default and would stay empty text.
        JournalTaskDTO task;
        task.id = upperText(uuids.next());
        task.title = QString::fromStdString(text);
        task.priority = QStringLiteral("medium");
        task.scheduled_date = nowText(clock);
        // The title is the user's content, so the line does not quote it.
        logger().warning(u"⚠️", u"Parsed plain string task");
        return task;
    }
    // Null, numbers, booleans and arrays end here. When the value came out of a string, this error
    // is what sends the outer call on to use the text as a title.
    if (!json.is_object())
        throw JsonDecodingError::typeMismatch(QStringLiteral("an object or text"));
    return readObject(json, clock, uuids);
}

} // namespace quorvel
