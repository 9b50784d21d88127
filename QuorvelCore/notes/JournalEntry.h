#pragma once

#include "notes/ChatMessage.h"
#include "notes/ConversationMessage.h"
#include "notes/EntrySourceType.h"
#include "notes/JournalTask.h"
#include "notes/NoteAttachments.h"
#include "notes/ProcessingState.h"
#include "people/SharedUserInfo.h"
#include "support/Clock.h"
#include "support/Json.h"
#include "support/UuidSource.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

struct JournalEntryDB;

// One note with everything the backend produced for it. Fields are in the order of the note's own
// JSON form (camelCase; dates in the coder's default form, seconds since 2001-01-01); `id`, `userId`,
// `timestamp` and `createdAt` never change after the note is built. Two notes are equal when their id
// and `updatedAt` are. Conversions from rows take a Clock and a UuidSource for the values they make up.
struct JournalEntry
{
    QUuid id;
    QString userId;
    std::optional<QUuid> projectId;
    std::optional<QUuid> themeId;
    std::optional<QString> title;
    QDateTime timestamp;
    QString rawContent;
    QStringList allRawContent;
    std::optional<QString> aiSummary;
    std::optional<QString> liveSummary;
    QStringList extractedContext;
    QStringList extractedInsights;
    QList<JournalTask> generatedTasks;
    QStringList tags;
    std::optional<Mood> mood;
    std::optional<QList<float>> embedding;
    QList<ChatMessage> chatHistory;
    QList<ConversationMessage> conversationMessages;
    std::optional<QString> audioURL;
    std::optional<double> audioDuration;
    std::optional<QString> sourceImageURL;
    ProcessingStatus processingStatus = ProcessingStatus::pending;
    std::optional<ProcessingStep> processingStep;
    std::optional<EntryProcessingError> lastError;
    std::optional<LinkExtraction> linkExtraction;
    std::optional<QString> captureNote;
    QList<EntryImageAttachment> imageAttachments;
    QList<EntryLinkAttachment> linkAttachments;
    QList<EntryDocumentAttachment> documentAttachments;
    std::optional<QString> metadataSharedURL;
    std::optional<QString> metadataSource;
    EntrySourceType sourceType = EntrySourceType::text;
    std::optional<QString> sourceURL;
    bool isSharedWithMe = false;
    bool hasSharedWithOthers = false;
    QList<SharedUserInfo> sharedWithUsers;
    std::optional<SharedUserInfo> ownerInfo;
    std::optional<QString> detectedLanguage;
    QMap<QString, QString> translations;
    std::optional<QString> linkedInPost;
    std::optional<QString> emailDraft;
    std::optional<QString> audioSummaryURL;
    std::optional<double> audioSummaryDuration;
    std::optional<QString> handoffBrief;
    QDateTime createdAt;
    QDateTime updatedAt;

    // The initializer's one rule: an empty `allRawContent` becomes the single element `rawContent`.
    // Build a note by filling the fields, then pass it through here.
    static JournalEntry make(JournalEntry fields);

    // `liveSummary` while present (even empty), else `aiSummary`.
    std::optional<QString> displaySummary() const;

    // The web address the note was made from, if any.
    std::optional<QUrl> sharedURL() const;
    std::optional<LinkProvider> linkProvider() const;

    // A row of journal_entries as a note; never fails (unreadable values take their defaults).
    static JournalEntry initFromRow(const JournalEntryDB &row, const Clock &clock, UuidSource &uuids);
    // The tolerant row-date reader; the clock's current time when nothing reads.
    static QDateTime parseRowDate(QStringView text, const Clock &clock);

    Json toJson(const JsonOptions &options = {}) const;
    // Strict: values are stored as read (an empty "allRawContent" stays empty).
    static JournalEntry fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const JournalEntry &a, const JournalEntry &b)
    {
        return a.id == b.id && a.updatedAt == b.updatedAt;
    }
};

} // namespace quorvel
