#include "tasks/TodoItem.h"

#include "support/DateCoding.h"
#include "support/UuidText.h"
#include "tasks/TaskWireRecords.h"

namespace quorvel {

namespace {

// Separates two failures: a value that is not text raises typeMismatch, and text that cannot be
// read as a date raises corrupted with the text in its message.
QDateTime readTime(const Json &value)
{
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("date text"));
    const QString text = QString::fromStdString(value.get<std::string>());
    if (auto date = DateCoding::tryReadRowDate(text))
        return *date;
    throw JsonDecodingError::corrupted(QStringLiteral("Invalid date: ") + text);
}

QDateTime readDueDate(const Json &value)
{
    if (value.is_string()) {
        // "2024-05-07" becomes the first moment of 7 May in local time. startOfDay also copes with
        // zones where a clock change skips midnight.
        const QDate day = QDate::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODate);
        if (day.isValid())
            return day.startOfDay(Qt::LocalTime);
    }
    // Anything without a valid day goes on to readTime, so a number or null ends in its
    // typeMismatch error.
    return readTime(value);
}

std::optional<QDateTime> optionalDate(const JsonReader &reader, std::string_view key, QDateTime (*read)(const Json &))
{
    // Absence alone gives nullopt. A value that is present but malformed still throws, so a bad
    // date is not mistaken for no date.
    if (reader.isAbsent(key))
        return std::nullopt;
    return reader.decodeWith(key, read);
}

} // namespace

TodoItem TodoItem::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    TodoItem item;
    item.id = reader.required<QUuid>("id");
    item.userId = reader.required<QUuid>("user_id");
    item.title = reader.required<QString>("title");
    item.description = reader.optional<QString>("description");
    item.notes = reader.optional<QString>("notes");
    item.completed = reader.required<bool>("completed");
    item.priority = reader.required<int>("priority");
    item.dueDate = optionalDate(reader, "due_date", readDueDate);
    item.completedAt = optionalDate(reader, "completed_at", readTime);
    item.position = reader.required<int>("position");
    item.createdAt = reader.decodeWith("created_at", readTime);
    item.updatedAt = reader.decodeWith("updated_at", readTime);
    return item;
}

Json TodoItem::toJson() const
{
    JsonWriter writer;
    writer.set("id", upperText(id)).set("user_id", upperText(userId)).set("title", title);
    writer.setOptional("description", description).setOptional("notes", notes).set("completed", completed);
    writer.set("priority", priority);
    // Written as a day, not an instant, so that readDueDate gets the same day back on a device in
    // the same time zone.
    if (dueDate)
        writer.set("due_date", deviceDayText(*dueDate));
    if (completedAt)
        writer.set("completed_at", DateCoding::formatInternetDateTimeWithFraction(*completedAt));
    writer.set("position", position);
    writer.set("created_at", DateCoding::formatInternetDateTimeWithFraction(createdAt));
    writer.set("updated_at", DateCoding::formatInternetDateTimeWithFraction(updatedAt));
    return writer.take();
}

// Carries no id, completion time or row timestamps, unlike the full row.
Json CreateTodo::toJson() const
{
    JsonWriter writer;
    writer.set("user_id", upperText(userId)).set("title", title).setOptional("description", description);
    writer.setOptional("notes", notes).set("completed", completed).set("priority", priority);
    if (dueDate)
        writer.set("due_date", deviceDayText(*dueDate));
    writer.set("position", position);
    return writer.take();
}

} // namespace quorvel
