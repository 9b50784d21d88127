#pragma once

#include "notes/ChatMessage.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace quorvel {

class Clock;
class UuidSource;

// One step of a day's intention; the record's own keys and the default coder. Identity, equality and
// hashing are the id alone.
struct IntentionStep
{
    QUuid id;
    QString title;
    bool isCompleted = false;
    int order = 0;

    Json toJson(const JsonOptions &options = {}) const;
    static IntentionStep fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const IntentionStep &a, const IntentionStep &b) { return a.id == b.id; }
};

size_t qHash(const IntentionStep &step, size_t seed = 0) noexcept;

// The user's plan for one day: title, ordered steps and the chat that shaped it.
struct DailyIntention
{
    QUuid id;
    QString userId;
    QDateTime date;
    QString title;
    QList<IntentionStep> steps;
    QList<ChatMessage> chatHistory;
    QDateTime createdAt;
    QDateTime updatedAt;

    // Completed steps over all steps; 0 without steps.
    double progress() const;
    // At least one step, and all of them completed.
    bool isComplete() const;
    int completedCount() const;

    // Edits leave updatedAt alone: whoever saves the intention stamps it. An index outside the list
    // changes nothing.
    void toggleStep(qsizetype index);
    void addStep(const IntentionStep &step);
    void removeStep(qsizetype index);
    void addMessage(const ChatMessage &message);

    // The record's own camelCase form; all eight keys required, dates in the coder's date form.
    Json toJson(const JsonOptions &options = {}) const;
    static DailyIntention fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const DailyIntention &, const DailyIntention &) = default;
};

// Lists as the intention row stores them: Base64 of compact JSON written by the default coder.
// Encoding never fails; decoding gives nothing for bad Base64 or JSON.
namespace IntentionListCoding {
QString encodeSteps(const QList<IntentionStep> &steps);
QString encodeChat(const QList<ChatMessage> &messages);
std::optional<QList<IntentionStep>> decodeSteps(const QString &base64);
std::optional<QList<ChatMessage>> decodeChat(const QString &base64);
} // namespace IntentionListCoding

// A daily_intentions row: eight texts, all required when read. Times are whole-second UTC texts.
struct DailyIntentionDB
{
    QString id;
    QString user_id;
    QString date;
    QString title;
    QString steps;
    QString chat_history;
    QString created_at;
    QString updated_at;

    static DailyIntentionDB initFromIntention(const DailyIntention &intention, const QUuid &userId);
    // Never fails: damaged lists read empty, an unreadable id becomes a fresh one, unreadable times "now".
    DailyIntention toIntention(const Clock &clock, UuidSource &uuids) const;

    // Bodies that replace only the steps, or only the chat, of a day's row.
    struct UpdateData
    {
        QString steps;
        Json toJson(const JsonOptions &options = {}) const;
    };
    struct UpdateChatData
    {
        QString chat_history;
        Json toJson(const JsonOptions &options = {}) const;
    };

    Json toJson(const JsonOptions &options = {}) const;
    static DailyIntentionDB fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const DailyIntentionDB &, const DailyIntentionDB &) = default;
};

} // namespace quorvel
