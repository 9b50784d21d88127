#pragma once

#include "assistant/TuvoAction.h"
#include "support/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The body of every call to the tuvo-action server function: the verb and the keys it needs, ids as
// lower-case UUID text. Absent keys are left out, never written as null.
struct TuvoActionRequest
{
    QString verb;
    std::optional<QString> actionId;
    std::optional<QString> entryId;
    std::optional<QString> taskId;
    std::optional<qint64> minutes;
    std::optional<bool> enabled;

    static TuvoActionRequest forAction(const QString &verb, const QUuid &actionId);
    static TuvoActionRequest approve(const QUuid &actionId);
    static TuvoActionRequest approveAll(const QUuid &entryId);
    static TuvoActionRequest skip(const QUuid &actionId);
    static TuvoActionRequest undo(const QUuid &actionId);
    static TuvoActionRequest taskDone(const QUuid &taskId);
    static TuvoActionRequest taskSnooze(const QUuid &taskId, qint64 minutes);
    static TuvoActionRequest settingsGet();
    static TuvoActionRequest settingsSet(bool enabled);
    static TuvoActionRequest handoffReviewed(const QUuid &entryId);

    Json toJson() const;

    friend bool operator==(const TuvoActionRequest &, const TuvoActionRequest &) = default;
};

// The function's JSON reply, read strictly: "ok" must be a boolean, and every action in it must read.
struct TuvoActionResponse
{
    bool ok = false;
    std::optional<QString> code;
    std::optional<TuvoAction> action;
    std::optional<QList<TuvoAction>> actions;
    std::optional<bool> enabled;

    static TuvoActionResponse fromJson(const Json &json, const JsonOptions &options = {});
    // Nothing for a body that is not JSON or does not read as a reply.
    static std::optional<TuvoActionResponse> read(const QByteArray &body);
};

// What one call of the function answered: its HTTP status (error statuses included) and raw body.
struct TuvoActionHTTPResponse
{
    int status = 0;
    QByteArray body;

    friend bool operator==(const TuvoActionHTTPResponse &, const TuvoActionHTTPResponse &) = default;
};

} // namespace quorvel
