/*
 * Builds a note from filled fields, picks the summary to show, and turns a note into its own
 * camelCase JSON and back. toJson and fromJson are a pair: they use the same keys, and a key
 * written with set is read with required, one written with setOptional with optional. A new or
 * renamed field therefore has to change in both, with the same choice of the two. Only make fills
 * in an empty allRawContent; the JSON path leaves the lists as they are.
 */
#include "notes/JournalEntry.h"

namespace quorvel {

// Takes the fields by value, so the caller's own copy is not altered.
JournalEntry JournalEntry::make(JournalEntry fields)
{
    // With rawContent "Hi" and no blocks the list becomes ["Hi"]; with blocks "a" and "b" it stays
    // as it is, even if rawContent differs. An empty rawContent still gives one block, the empty
    // string, so the result is never an empty list.
    if (fields.allRawContent.isEmpty())
        fields.allRawContent = QStringList{fields.rawContent};
    return fields;
}

std::optional<QString> JournalEntry::displaySummary() const
{
    // Tests for presence, not for text: a live summary of "" hides a filled aiSummary. With
    // neither present the answer is an empty optional.
    if (liveSummary)
        return liveSummary;
    return aiSummary;
}

// Writes the stored fields as they stand, without any repair or check, so a note that skipped make
// is written with its empty block list.
Json JournalEntry::toJson(const JsonOptions &options) const
{
    JsonWriter w(options);
    w.set("id", id).set("userId", userId).setOptional("projectId", projectId).setOptional("themeId", themeId);
    w.setOptional("title", title).set("timestamp", timestamp).set("rawContent", rawContent);
    w.set("allRawContent", QList<QString>(allRawContent));
    // Both summaries are written apart, not the one displaySummary would pick, so the choice can
    // be made again after reading.
    w.setOptional("aiSummary", aiSummary).setOptional("liveSummary", liveSummary);
    w.set("extractedContext", QList<QString>(extractedContext));
    w.set("extractedInsights", QList<QString>(extractedInsights));
    w.set("generatedTasks", generatedTasks).set("tags", QList<QString>(tags));
    w.setOptional("mood", mood).setOptional("embedding", embedding);
    w.set("chatHistory", chatHistory).set("conversationMessages", conversationMessages);
    w.setOptional("audioURL", audioURL).setOptional("audioDuration", audioDuration);
    w.setOptional("sourceImageURL", sourceImageURL).set("processingStatus", processingStatus);
    w.setOptional("processingStep", processingStep).setOptional("lastError", lastError);
    w.setOptional("linkExtraction", linkExtraction).setOptional("captureNote", captureNote);
    w.set("imageAttachments", imageAttachments).set("linkAttachments", linkAttachments);
    w.set("documentAttachments", documentAttachments);
    w.setOptional("metadataSharedURL", metadataSharedURL).setOptional("metadataSource", metadataSource);
    w.set("sourceType", sourceType).setOptional("sourceURL", sourceURL);
    // Flags are written even when false, because fromJson requires their keys.
    w.set("isSharedWithMe", isSharedWithMe).set("hasSharedWithOthers", hasSharedWithOthers);
    w.set("sharedWithUsers", sharedWithUsers).setOptional("ownerInfo", ownerInfo);
    w.setOptional("detectedLanguage", detectedLanguage).set("translations", translations);
    w.setOptional("linkedInPost", linkedInPost).setOptional("emailDraft", emailDraft);
    w.setOptional("audioSummaryURL", audioSummaryURL).setOptional("audioSummaryDuration", audioSummaryDuration);
    w.setOptional("handoffBrief", handoffBrief).set("createdAt", createdAt).set("updatedAt", updatedAt);
    return w.take();
}

// Fills a local note key by key and returns it at the end, so an error thrown on the way never
// hands the caller a half-filled note. For rows of the database, with their snake_case columns,
// JournalEntryDB is the reader instead.
JournalEntry JournalEntry::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader r(json, options);
    JournalEntry e;
    e.id = r.required<QUuid>("id");
    e.userId = r.required<QString>("userId");
    e.projectId = r.optional<QUuid>("projectId");
    e.themeId = r.optional<QUuid>("themeId");
    e.title = r.optional<QString>("title");
    e.timestamp = r.required<QDateTime>("timestamp");
    e.rawContent = r.required<QString>("rawContent");
    // Read apart from rawContent and not compared with it, so the two may disagree in the result
    // just as they did in the JSON.
    e.allRawContent = r.required<QList<QString>>("allRawContent");
    e.aiSummary = r.optional<QString>("aiSummary");
    e.liveSummary = r.optional<QString>("liveSummary");
    e.extractedContext = r.required<QList<QString>>("extractedContext");
    e.extractedInsights = r.required<QList<QString>>("extractedInsights");
    e.generatedTasks = r.required<QList<JournalTask>>("generatedTasks");
    e.tags = r.required<QList<QString>>("tags");
    e.mood = r.optional<Mood>("mood");
    e.embedding = r.optional<QList<float>>("embedding");
    e.chatHistory = r.required<QList<ChatMessage>>("chatHistory");
    e.conversationMessages = r.required<QList<ConversationMessage>>("conversationMessages");
    e.audioURL = r.optional<QString>("audioURL");
    e.audioDuration = r.optional<double>("audioDuration");
    e.sourceImageURL = r.optional<QString>("sourceImageURL");
    // The default of pending in the struct does not stand in for this key, as it is required; the
    // same goes for sourceType and its default of text.
    e.processingStatus = r.required<ProcessingStatus>("processingStatus");
    e.processingStep = r.optional<ProcessingStep>("processingStep");
    e.lastError = r.optional<EntryProcessingError>("lastError");
    e.linkExtraction = r.optional<LinkExtraction>("linkExtraction");
    e.captureNote = r.optional<QString>("captureNote");
    e.imageAttachments = r.required<QList<EntryImageAttachment>>("imageAttachments");
    e.linkAttachments = r.required<QList<EntryLinkAttachment>>("linkAttachments");
    e.documentAttachments = r.required<QList<EntryDocumentAttachment>>("documentAttachments");
    e.metadataSharedURL = r.optional<QString>("metadataSharedURL");
    e.metadataSource = r.optional<QString>("metadataSource");
    e.sourceType = r.required<EntrySourceType>("sourceType");
    e.sourceURL = r.optional<QString>("sourceURL");
    e.isSharedWithMe = r.required<bool>("isSharedWithMe");
    e.hasSharedWithOthers = r.required<bool>("hasSharedWithOthers");
    e.sharedWithUsers = r.required<QList<SharedUserInfo>>("sharedWithUsers");
    e.ownerInfo = r.optional<SharedUserInfo>("ownerInfo");
    e.detectedLanguage = r.optional<QString>("detectedLanguage");
    // Required although it may hold nothing: a note without translations has an empty map here,
    // not a left-out key.
    e.translations = r.required<QMap<QString, QString>>("translations");
    e.linkedInPost = r.optional<QString>("linkedInPost");
    e.emailDraft = r.optional<QString>("emailDraft");
    e.audioSummaryURL = r.optional<QString>("audioSummaryURL");
    e.audioSummaryDuration = r.optional<double>("audioSummaryDuration");
    e.handoffBrief = r.optional<QString>("handoffBrief");
    e.createdAt = r.required<QDateTime>("createdAt");
    // Together with id this decides whether two notes are equal, so a note read back with another
    // updatedAt counts as different even if its texts match.
    e.updatedAt = r.required<QDateTime>("updatedAt");
    return e;
}

} // namespace quorvel
