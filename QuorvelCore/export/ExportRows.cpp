/*
 * Maps the five kinds of export rows to and from JSON by means of one column table for each kind.
 * decodeRow and encodeRow walk a table and reach the right field through the member pointer in
 * each entry, while columnList turns the same table into the list of columns a read asks for. A
 * new column therefore takes a field in the row struct and a line in its table, and reading,
 * writing and requesting follow. The id stands outside the tables because it is not optional.
 */
#include "export/ExportRows.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>
#include <variant>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// One optional column of a row: its key and the member that holds it. Reading and writing walk the same
// table, so the two can never disagree about a key.
template<typename Row>
struct Column
{
    // Views a string literal from the tables below, which lasts as long as the program.
    std::string_view key;
    // Each alternative is a pointer to an optional field of a different value type, so the type of
    // the field named in a table entry decides how its column is converted. A field of a new type
    // needs an alternative here first.
    std::variant<std::optional<QString> Row::*, std::optional<QUuid> Row::*, std::optional<bool> Row::*,
                 std::optional<double> Row::*, std::optional<QStringList> Row::*, std::optional<Json> Row::*>
        member;
};

template<typename Row, std::size_t N>
Row decodeRow(const Json &json, const std::array<Column<Row>, N> &columns)
{
    const JsonReader reader(json);
    Row row;
    row.id = reader.required<QUuid>("id");
    for (const Column<Row> &column : columns) {
        // The generic lambda is compiled once for each alternative, so the field's type is known
        // inside it.
        std::visit(
            [&](auto member) {
                using Value = typename std::remove_reference_t<decltype(row.*member)>::value_type;
                // Value is the type inside the optional: for the "tags" column it is QStringList.
                // The reference has to be stripped first because row.*member is an lvalue.
                row.*member = reader.optional<Value>(column.key);
            },
            column.member);
    }
    return row;
}

template<typename Row, std::size_t N>
Json encodeRow(const Row &row, const std::array<Column<Row>, N> &columns)
{
    Json object = Json::object();
    object["id"] = encodeJsonValue(row.id); // upper-case text
    for (const Column<Row> &column : columns) {
        std::visit(
            [&](auto member) {
                // This tests whether the field is present, not what it holds: false, 0 and an
                // empty string are still written. A row read without "mood" is written without
                // that key rather than with a null.
                if (const auto &value = row.*member)
                    object[std::string(column.key)] = encodeJsonValue(*value);
            },
            column.member);
    }
    return object;
}

using P = ProfileRow;
// The size has to change with the entries. Too many entries do not compile, but too few do, and
// leave trailing columns with an empty key and a null member pointer.
const std::array<Column<P>, 6> profileColumns{{
    {"email", &P::email},
    {"full_name", &P::fullName},
    {"username", &P::username},
    {"created_at", &P::createdAt},
    {"timezone", &P::timezone},
    {"primary_recording_language", &P::primaryRecordingLanguage},
}};

using Pr = ProjectRow;
const std::array<Column<Pr>, 10> projectColumns{{
    {"name", &Pr::name},
    {"description", &Pr::description},
    {"goal", &Pr::goal},
    {"deadline", &Pr::deadline},
    {"keywords", &Pr::keywords},
    {"emoji", &Pr::emoji},
    {"color", &Pr::color},
    {"is_hidden", &Pr::isHidden},
    {"created_at", &Pr::createdAt},
    {"updated_at", &Pr::updatedAt},
}};

using T = ThemeRow;
// project_id is held as a QUuid, so it is converted as an id and not as free text.
const std::array<Column<T>, 5> themeColumns{{
    {"project_id", &T::projectId},
    {"name", &T::name},
    {"emoji", &T::emoji},
    {"summary", &T::summary},
    {"created_at", &T::createdAt},
}};

using E = EntryRow;
// The columns backed by Json fields, such as chat_history and metadata, carry nested structures
// through the same path as plain text. audio_duration is the only column in the five tables held
// as a number.
const std::array<Column<E>, 27> entryColumns{{
    {"timestamp", &E::timestamp},
    {"created_at", &E::createdAt},
    {"updated_at", &E::updatedAt},
    {"source_type", &E::sourceType},
    {"title", &E::title},
    {"raw_content", &E::rawContent},
    {"ai_summary", &E::aiSummary},
    {"live_summary", &E::liveSummary},
    {"extracted_insights", &E::extractedInsights},
    {"generated_tasks", &E::generatedTasks},
    {"tags", &E::tags},
    {"mood", &E::mood},
    {"detected_language", &E::detectedLanguage},
    {"project_id", &E::projectId},
    {"theme_id", &E::themeId},
    {"source_url", &E::sourceUrl},
    {"source_image_url", &E::sourceImageUrl},
    {"audio_url", &E::audioUrl},
    {"audio_duration", &E::audioDuration},
    {"processing_status", &E::processingStatus},
    {"chat_history", &E::chatHistory},
    {"conversation_messages", &E::conversationMessages},
    {"translations", &E::translations},
    {"linked_in_post", &E::linkedInPost},
    {"email_draft", &E::emailDraft},
    {"handoff_brief", &E::handoffBrief},
    {"metadata", &E::metadata},
}};

using Ta = TaskRow;
// Dates and times are held as text and not parsed, here as in the other tables. A missing entry_id
// is what puts a task in the Markdown's standalone section.
const std::array<Column<Ta>, 15> taskColumns{{
    {"entry_id", &Ta::entryId},
    {"project_id", &Ta::projectId},
    {"title", &Ta::title},
    {"description", &Ta::description},
    {"priority", &Ta::priority},
    {"is_completed", &Ta::isCompleted},
    {"completed_at", &Ta::completedAt},
    {"scheduled_date", &Ta::scheduledDate},
    {"created_at", &Ta::createdAt},
    {"is_recurring", &Ta::isRecurring},
    {"recurrence_frequency", &Ta::recurrenceFrequency},
    {"eisenhower_quadrant", &Ta::eisenhowerQuadrant},
    {"was_auto_added", &Ta::wasAutoAdded},
    {"remind_at", &Ta::remindAt},
    {"reminded_at", &Ta::remindedAt},
}};

template<typename Row, std::size_t N>
QString columnList(const std::array<Column<Row>, N> &columns)
{
    // For themeColumns the result is "id, project_id, name, emoji, summary, created_at".
    QString list = u"id"_s;
    for (const Column<Row> &column : columns)
        list += u", "_s + QString::fromUtf8(column.key.data(), qsizetype(column.key.size()));
    return list;
}

} // namespace

ProfileRow ProfileRow::fromJson(const Json &row) { return decodeRow(row, profileColumns); }
Json ProfileRow::toJson() const { return encodeRow(*this, profileColumns); }
ProjectRow ProjectRow::fromJson(const Json &row) { return decodeRow(row, projectColumns); }
Json ProjectRow::toJson() const { return encodeRow(*this, projectColumns); }
ThemeRow ThemeRow::fromJson(const Json &row) { return decodeRow(row, themeColumns); }
Json ThemeRow::toJson() const { return encodeRow(*this, themeColumns); }
EntryRow EntryRow::fromJson(const Json &row) { return decodeRow(row, entryColumns); }
Json EntryRow::toJson() const { return encodeRow(*this, entryColumns); }
TaskRow TaskRow::fromJson(const Json &row) { return decodeRow(row, taskColumns); }
Json TaskRow::toJson() const { return encodeRow(*this, taskColumns); }

namespace exportcolumns {
// These are filled during static initialisation and have to stay below the tables they read, since
// definitions in one source file are initialised in order. Static initialisers in other source
// files cannot count on them being filled yet.
const QString profile = columnList(profileColumns);
const QString projects = columnList(projectColumns);
const QString folders = columnList(themeColumns);
const QString entries = columnList(entryColumns);
const QString tasks = columnList(taskColumns);
} // namespace exportcolumns

} // namespace quorvel
