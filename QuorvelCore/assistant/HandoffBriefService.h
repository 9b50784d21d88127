#pragma once

#include "support/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class BackendClient;
class Clock;
class NotificationCenter;

// Reaches a note's hand-off brief (the text a coding agent can work from).
class HandoffBriefProviding
{
public:
    virtual ~HandoffBriefProviding() = default;
    virtual QCoro::Task<QString> writeBrief(QUuid entryId, bool regenerate) = 0;
    virtual QCoro::Task<> removeBrief(QUuid entryId) = 0;
};

// Body of the entry-extras server function.
struct EntryExtrasRequest
{
    QString action;
    QString entryId;
    std::optional<bool> regenerate;

    static EntryExtrasRequest handoffBrief(const QUuid &entryId, bool regenerate);
    Json toJson() const;

    friend bool operator==(const EntryExtrasRequest &, const EntryExtrasRequest &) = default;
};

// Its reply; "ok" is required.
struct EntryExtrasResponse
{
    bool ok = false;
    std::optional<QString> code;
    std::optional<QString> handoffBrief;

    static EntryExtrasResponse fromJson(const Json &json);
};

// What the hand-off brief service needs of the backend.
class HandoffBriefBackend
{
public:
    struct Reply
    {
        int status = 0;
        QByteArray body;
    };

    virtual ~HandoffBriefBackend() = default;
    // One call of entry-extras; an HTTP error status is a reply, not an error.
    virtual QCoro::Task<Reply> invoke(EntryExtrasRequest request) = 0;
    // Sets handoff_brief to null on the note's row (`entryId` in lower case).
    virtual QCoro::Task<> clearBrief(QString entryId) = 0;
};

class SupabaseHandoffBriefBackend final : public HandoffBriefBackend
{
public:
    SupabaseHandoffBriefBackend(BackendClient &client, const Clock &clock);

    BackendClient &client() const { return m_client; }

    QCoro::Task<Reply> invoke(EntryExtrasRequest request) override;
    QCoro::Task<> clearBrief(QString entryId) override;

private:
    BackendClient &m_client;
    const Clock &m_clock;
};

// Asks the server to write or rewrite a note's brief, or removes it; every failure is one
// EntryActionError, and every change posts "QuorvelCore.tuvoActionsChanged" for the note.
class HandoffBriefService final : public HandoffBriefProviding
{
public:
    HandoffBriefService(std::shared_ptr<HandoffBriefBackend> backend, NotificationCenter &notificationCenter);

    // Over the gateway's client (which refuses every request in a run without a backend) and the default
    // notification centre; built once, on first use (a function-local static in SharedServices.cpp, so concurrent
    // first readers share one construction).
    static HandoffBriefService &shared();

    HandoffBriefBackend &backend() const { return *m_backend; }
    NotificationCenter &notificationCenter() const { return m_notificationCenter; }

    QCoro::Task<QString> writeBrief(QUuid entryId, bool regenerate) override;
    QCoro::Task<> removeBrief(QUuid entryId) override;

    // The error for a refused reply: the code decides first, then the status.
    static std::exception_ptr replyError(int status, const std::optional<QString> &code);

private:
    QCoro::Task<> postChanged(QUuid entryId);

    std::shared_ptr<HandoffBriefBackend> m_backend;
    NotificationCenter &m_notificationCenter;
};

} // namespace quorvel
