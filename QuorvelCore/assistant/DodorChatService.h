#pragma once

#include "assistant/DodorAgentEvent.h"
#include "notes/ChatMessage.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace quorvel {

class SupabaseService;

// What a finished answer cites: the notes of the stream's last "sources" event.
struct DodorChatReply
{
    QList<DodorChatSource> sources;
};

// The one client of the dodor-agent function: sends a question with the recent chat and reads the
// answer as it streams. Never retries or resumes on its own: a cut stream is a failure, so that a step
// that writes a task or note is never run twice behind the user's back.
class DodorChatService
{
public:
    using StatusCallback = std::function<void(const std::optional<DodorChatStatus> &)>;
    using DeltaCallback = std::function<void(const QString &)>;

    static constexpr std::chrono::seconds silenceLimit{90};

    // `timeZoneId` gives the device zone's IANA name; the system's when empty.
    explicit DodorChatService(SupabaseService &supabase, std::function<QString()> timeZoneId = {});
    ~DodorChatService();

    static DodorChatService &shared();

    // Streams one answer: `onStatus` gets each step and no status before each piece of text and at the
    // end, `onDelta` each piece. Throws DodorChatError, or the session's or the transport's error as is.
    // When `owner` is destroyed the request is aborted (the call then throws a cancelled transport error).
    QCoro::Task<DodorChatReply> stream(QString question, QList<ChatMessage> history, std::optional<QUuid> projectId,
                                       std::optional<QString> projectName, std::optional<QSet<QUuid>> pinnedEntryIds,
                                       StatusCallback onStatus, DeltaCallback onDelta, QPointer<QObject> owner = {});
    // The whole answer's text; the cited notes are dropped.
    QCoro::Task<QString> fullAnswer(QString question, QList<ChatMessage> history, std::optional<QUuid> projectId,
                                    std::optional<QString> projectName, std::optional<QSet<QUuid>> pinnedEntryIds);

private:
    SupabaseService &m_supabase;
    std::function<QString()> m_timeZoneId;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace quorvel
