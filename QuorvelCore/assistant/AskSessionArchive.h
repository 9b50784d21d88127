#pragma once

#include "assistant/DodorChatSource.h"
#include "notes/ChatMessage.h"
#include "support/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <chrono>
#include <optional>

namespace quorvel {

// One stored Ask chat. Its own dates are seconds since 2001-01-01 and its message ids upper case (the
// coder's defaults); the keys of `sources` are the answers' ids in lower case.
struct AskSession
{
    QString scopeKey;
    QList<ChatMessage> messages;
    QMap<QString, QList<DodorChatSource>> sources;
    QDateTime updatedAt;

    // `sources` by message id; keys that are not UUID text (either case) are left out.
    QHash<QUuid, QList<DodorChatSource>> sourcesByMessage() const;
    // The stored form of a chat's sources: each key the message id's lower-case text.
    static QMap<QString, QList<DodorChatSource>> storedSources(const QHash<QUuid, QList<DodorChatSource>> &byMessage);

    Json toJson(const JsonOptions &options = {}) const;
    static AskSession fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const AskSession &, const AskSession &) = default;
};

// Every stored Ask chat of one account: the whole content of "ask-sessions.json". Newest first, at most
// maxSessions, none older than maxAge, each with at most maxMessagesPerSession messages.
struct AskSessionArchive
{
    static constexpr int maxSessions = 12;
    static constexpr int maxMessagesPerSession = 40;
    static constexpr std::chrono::seconds maxAge{2592000};

    // The owner's id in lower case.
    QString userId;
    QList<AskSession> sessions;

    // The archive of `accountId` read from the file's bytes: empty (with that id) for no bytes, bytes
    // that do not read strictly, or another account's archive. Never fails.
    static AskSessionArchive decodeForAccount(const std::optional<QByteArray> &bytes, const QString &accountId);

    // The first session of that key younger than maxAge.
    std::optional<AskSession> session(const QString &scopeKey, const QDateTime &now) const;
    // Stores a chat in place of the session of its key: answers that never received text are dropped,
    // the last maxMessagesPerSession messages kept with their non-empty source lists; a chat with no
    // message left removes the session. Prunes afterwards.
    void upsert(const AskSession &session, const QDateTime &now);
    // Drops sessions maxAge old or older, orders newest first (equal times by key), keeps maxSessions.
    void prune(const QDateTime &now);
    void removeSession(const QString &scopeKey);

    Json toJson(const JsonOptions &options = {}) const;
    static AskSessionArchive fromJson(const Json &json, const JsonOptions &options = {});
    // The file's bytes: compact JSON with the coder's defaults.
    QByteArray encoded() const;

    friend bool operator==(const AskSessionArchive &, const AskSessionArchive &) = default;
};

} // namespace quorvel
