#pragma once

#include "claudecode/CCBridgeRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Whether a finished job's chat should be handed to the desktop app: a UUID session, not a question,
// not a reply into an existing chat.
bool ccJobImportsChat(const QString &kind, const QString &mode, const std::optional<QString> &sessionId);

// Chats waiting for the desktop app to list them, and which of them to open at one pass.
namespace ClaudeChatImport {

inline const QString preferenceKey = QStringLiteral("claudeCodePendingChatImports");

struct Pending
{
    QString sessionId;
    QDateTime addedAt;
    qint64 attempts = 0;
    std::optional<QDateTime> lastTriedAt;
    friend bool operator==(const Pending &, const Pending &) = default;
};

struct Scene
{
    QSet<QString> imported;
    QSet<QString> running;
    double idle = 0;
    bool appRunning = false;
    QDateTime now;
};

struct Step
{
    QStringList open;
    QList<Pending> keep;
    friend bool operator==(const Step &, const Step &) = default;
};

QList<Pending> addPending(const QString &sessionId, const QList<Pending> &list, const QDateTime &now);
Step step(const QList<Pending> &list, const Scene &scene);

// The stored list: a JSON array, dates as seconds since 2001-01-01; anything unreadable is an empty list.
QByteArray encode(const QList<Pending> &list);
QList<Pending> decode(const QByteArray &bytes);

} // namespace ClaudeChatImport

// The first of the texts that is not blank once trimmed, trimmed.
std::optional<QString> firstFilledText(const QList<std::optional<QString>> &texts);

// The phase of a chat's reply as its job shows it.
struct ClaudeChatPhase
{
    enum class Kind { answered, failed, idle, sending, working };
    Kind kind = Kind::idle;
    QString text;

    static ClaudeChatPhase answered(QString text) { return {Kind::answered, std::move(text)}; }
    static ClaudeChatPhase failed(QString text) { return {Kind::failed, std::move(text)}; }
    static ClaudeChatPhase idle() { return {}; }
    static ClaudeChatPhase sending() { return {Kind::sending, {}}; }
    static ClaudeChatPhase working() { return {Kind::working, {}}; }
    static ClaudeChatPhase forJob(const std::optional<CCJob> &job);
    friend bool operator==(const ClaudeChatPhase &, const ClaudeChatPhase &) = default;
};

} // namespace quorvel
