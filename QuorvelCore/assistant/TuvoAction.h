#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <chrono>
#include <optional>

namespace quorvel {

// What an assistant action does, where it stands, what gave rise to it and whether it asks first.
// Every enumeration read from the backend ends in `unknown`, which any other text reads as.
enum class TuvoActionKind { taskCreate, taskComplete, taskReschedule, taskRemind, handoffAI, unknown };
enum class TuvoActionStatus { proposed, running, done, undoing, undone, skipped, failed, missed, unknown };
enum class TuvoActionOrigin { voice, voiceLong, add, note, manual, unknown };
enum class TuvoActionMode { automatic, ask, unknown };

// Wire values ("task.create", "voice_long", "auto", …).
QString toString(TuvoActionKind kind);
QString toString(TuvoActionStatus status);
QString toString(TuvoActionOrigin origin);
QString toString(TuvoActionMode mode);

// Exact, case-sensitive matches of a wire value; any other text gives nothing.
std::optional<TuvoActionKind> tuvoActionKindFromRawValue(QStringView text);
std::optional<TuvoActionStatus> tuvoActionStatusFromRawValue(QStringView text);
std::optional<TuvoActionOrigin> tuvoActionOriginFromRawValue(QStringView text);
std::optional<TuvoActionMode> tuvoActionModeFromRawValue(QStringView text);

// The same, with `unknown` for any other text.
TuvoActionKind parseTuvoActionKind(QStringView text);
TuvoActionStatus parseTuvoActionStatus(QStringView text);
TuvoActionOrigin parseTuvoActionOrigin(QStringView text);
TuvoActionMode parseTuvoActionMode(QStringView text);

// One row of tuvo_actions: something the assistant proposed or did on a note's tasks. Only ever read
// (from table rows and the tuvo-action function's replies); every change goes through a verb.
struct TuvoAction
{
    // The JSON keys in declaration order, as the column list of every read (147 characters).
    static inline const QString selectColumns = QStringLiteral(
        "id, entry_id, source_ref, kind, origin, target_key, mode, status, trigger_quote, summary, payload, undo, "
        "result, last_error, created_at, updated_at");
    // How long after its creation a done action can be undone (strictly less).
    static constexpr std::chrono::seconds undoWindow{86400};
    // A skip whose last error starts with this (case-sensitive) was unresolved.
    static inline const QString ambiguousPrefix = QStringLiteral("ambiguous");

    QUuid id;
    std::optional<QUuid> entryId;
    QString sourceRef;
    TuvoActionKind kind = TuvoActionKind::unknown;
    TuvoActionOrigin origin = TuvoActionOrigin::unknown;
    QString targetKey;
    TuvoActionMode mode = TuvoActionMode::unknown;
    TuvoActionStatus status = TuvoActionStatus::unknown;
    std::optional<QString> triggerQuote;
    std::optional<QString> summary;
    // JSON objects (never another JSON type).
    std::optional<Json> payload;
    std::optional<Json> result;
    bool hasUndo = false;
    std::optional<QString> lastError;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Tolerant of unknown enumeration texts and of malformed summary, payload, result, undo and
    // timestamps; throws JsonDecodingError when id, kind or status is missing or mistyped, a UUID text
    // does not read, or a text field holds another JSON type.
    static TuvoAction fromJson(const Json &json, const JsonOptions &options = {});

    // The task concerned: "task_id" of the result, then of the payload (texts that are UUIDs only),
    // then the target key.
    std::optional<QUuid> taskId() const;
    // Done, with an undo record, created less than a day before `now` (a creation after `now` passes).
    bool canUndo(const QDateTime &now) const;
    // Skipped because the assistant did not know which task or time was meant.
    bool isAmbiguous() const;
    // The text under `key` in the payload, else in the result (the opposite order from taskId()).
    std::optional<QString> payloadString(const QString &key) const;

    // Field by field; JSON objects compare as values, whatever their key order.
    friend bool operator==(const TuvoAction &a, const TuvoAction &b);
};

} // namespace quorvel
