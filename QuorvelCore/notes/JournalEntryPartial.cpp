/*
 * Carries a slim table row between JSON and the app's full note. Reading and writing use the same
 * eight column names, and turning the row into a note is a separate step, so date or mood text
 * that makes no sense passes through reading and is dealt with only in that conversion.
 */
#include "notes/JournalEntryPartial.h"

#include "support/DateCoding.h"

namespace quorvel {

JournalEntry JournalEntryPartial::toJournalEntry(const Clock &clock) const
{
    // One reading of the clock serves the date fallback, createdAt and updatedAt, so the three
    // cannot differ by a few milliseconds.
    const QDateTime now = clock.now();
    JournalEntry entry;
    entry.id = id;
    entry.userId = QString();
    entry.title = title;
    // Postgres writes fractions and offsets: read them, or every recent note would be dated now.
    entry.timestamp = DateCoding::tryReadRowDate(timestamp).value_or(now);
    entry.rawContent = raw_content;
    entry.allRawContent = QStringList{raw_content};
    entry.aiSummary = ai_summary;
    entry.extractedContext = extracted_insights.value_or(QStringList{});
    entry.tags = tags.value_or(QStringList{});
    // Parsing is skipped for an absent mood, since the optional may be dereferenced only when set.
    entry.mood = mood ? parseMood(*mood) : std::nullopt;
    entry.processingStatus = ProcessingStatus::completed;
    entry.sourceType = EntrySourceType::text;
    entry.createdAt = now;
    entry.updatedAt = now;
    return entry;
}

Json JournalEntryPartial::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id);
    writer.set("raw_content", raw_content);
    writer.setOptional("title", title);
    writer.setOptional("ai_summary", ai_summary);
    writer.setOptional("extracted_insights", extracted_insights);
    writer.set("timestamp", timestamp);
    writer.setOptional("tags", tags);
    writer.setOptional("mood", mood);
    return writer.take();
}

JournalEntryPartial JournalEntryPartial::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    JournalEntryPartial row;
    row.id = reader.required<QUuid>("id");
    row.raw_content = reader.required<QString>("raw_content");
    row.title = reader.optional<QString>("title");
    row.ai_summary = reader.optional<QString>("ai_summary");
    row.extracted_insights = reader.optional<QStringList>("extracted_insights");
    // Required only as text here; whether it is a readable date is left to toJournalEntry.
    row.timestamp = reader.required<QString>("timestamp");
    row.tags = reader.optional<QStringList>("tags");
    row.mood = reader.optional<QString>("mood");
    return row;
}

} // namespace quorvel
