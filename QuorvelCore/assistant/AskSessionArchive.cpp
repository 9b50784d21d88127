/*
 * Holds one account's chats as a plain value: decoded from bytes, changed by upsert, prune and
 * removeSession, and encoded again. Nothing here touches the disk, so a change lasts only once the
 * caller stores the result of encoded(). The limits are applied by upsert and prune, not while
 * decoding, which is why session() checks the age itself.
 */
#include "assistant/AskSessionArchive.h"

#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The comparison is strict: with maxAge at 2592000 seconds, a session exactly 2592000000 ms old is
// already out. An update time later than `now` gives a negative age and counts as young.
bool isYoungerThanMaxAge(const AskSession &session, const QDateTime &now)
{
    return session.updatedAt.msecsTo(now) < std::chrono::milliseconds(AskSessionArchive::maxAge).count();
}

// An answer that never received text (and did not fail) is not worth keeping.
bool isEmptyAnswer(const ChatMessage &message)
{
    return message.role == u"assistant" && message.content.isEmpty() && !message.failure;
}

} // namespace

QHash<QUuid, QList<DodorChatSource>> AskSession::sourcesByMessage() const
{
    QHash<QUuid, QList<DodorChatSource>> result;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        // Keys that differ only in letter case parse to the same id; the one visited last replaces
        // the other's list.
        if (const std::optional<QUuid> id = parseUuidText(it.key()))
            result.insert(*id, it.value());
    }
    return result;
}

QMap<QString, QList<DodorChatSource>> AskSession::storedSources(const QHash<QUuid, QList<DodorChatSource>> &byMessage)
{
    QMap<QString, QList<DodorChatSource>> result;
    for (auto it = byMessage.cbegin(); it != byMessage.cend(); ++it)
        result.insert(lowerText(it.key()), it.value());
    return result;
}

Json AskSession::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("scopeKey", scopeKey).set("messages", messages).set("sources", sources).set("updatedAt", updatedAt);
    return writer.take();
}

AskSession AskSession::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    AskSession session;
    session.scopeKey = reader.required<QString>("scopeKey");
    session.messages = reader.required<QList<ChatMessage>>("messages");
    session.sources = reader.required<QMap<QString, QList<DodorChatSource>>>("sources");
    session.updatedAt = reader.required<QDateTime>("updatedAt");
    return session;
}

AskSessionArchive AskSessionArchive::decodeForAccount(const std::optional<QByteArray> &bytes, const QString &accountId)
{
    // The stored userId is compared exactly with this lower-cased id, so it has to be kept in
    // lower case for the archive to be recognised as the account's own.
    const QString owner = lowerCased(accountId);
    const AskSessionArchive empty{owner, {}};
    if (!bytes)
        return empty;
    const std::optional<Json> json = tryParseJson(*bytes);
    if (!json)
        return empty;
    // One field that does not decode gives up the whole archive, not just the session it belongs
    // to.
    try {
        AskSessionArchive archive = fromJson(*json);
        return archive.userId == owner ? archive : empty;
    } catch (const JsonDecodingError &) {
        return empty;
    }
}

std::optional<AskSession> AskSessionArchive::session(const QString &scopeKey, const QDateTime &now) const
{
    for (const AskSession &stored : sessions) {
        if (stored.scopeKey == scopeKey && isYoungerThanMaxAge(stored, now))
            return stored;
    }
    return std::nullopt;
}

void AskSessionArchive::upsert(const AskSession &session, const QDateTime &now)
{
    QList<ChatMessage> kept;
    for (const ChatMessage &message : session.messages) {
        if (!isEmptyAnswer(message))
            kept.append(message);
    }
    // Trimming follows the filter, so dropped answers take up no places: 45 messages with 3 empty
    // answers leave 42, of which the oldest 2 go.
    if (kept.size() > maxMessagesPerSession)
        kept = kept.mid(kept.size() - maxMessagesPerSession);

    // Sources must not outlive their message. Ids and keys are both lower-cased for the comparison
    // only; a kept entry retains its key as it came.
    QSet<QString> keptIds;
    for (const ChatMessage &message : std::as_const(kept))
        keptIds.insert(lowerText(message.id));
    QMap<QString, QList<DodorChatSource>> keptSources;
    for (auto it = session.sources.cbegin(); it != session.sources.cend(); ++it) {
        if (!it.value().isEmpty() && keptIds.contains(lowerCased(it.key())))
            keptSources.insert(it.key(), it.value());
    }

    // Runs even when no message is kept, which is how an emptied chat disappears; otherwise it
    // prevents a second session with the same key.
    removeSession(session.scopeKey);
    if (!kept.isEmpty())
        sessions.append(AskSession{session.scopeKey, kept, keptSources, session.updatedAt});
    prune(now);
}

void AskSessionArchive::prune(const QDateTime &now)
{
    // The order of the steps matters: expired sessions go first, and the cut at the end removes
    // the oldest only because the sort has put the newest in front. Breaking ties by key makes it
    // predictable which of two equally old sessions falls off.
    sessions.removeIf([&now](const AskSession &stored) { return !isYoungerThanMaxAge(stored, now); });
    std::stable_sort(sessions.begin(), sessions.end(), [](const AskSession &a, const AskSession &b) {
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return a.scopeKey < b.scopeKey;
    });
    if (sessions.size() > maxSessions)
        sessions.resize(maxSessions);
}

void AskSessionArchive::removeSession(const QString &scopeKey)
{
    sessions.removeIf([&scopeKey](const AskSession &stored) { return stored.scopeKey == scopeKey; });
}

Json AskSessionArchive::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("userId", userId).set("sessions", sessions);
    return writer.take();
}

AskSessionArchive AskSessionArchive::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return AskSessionArchive{reader.required<QString>("userId"), reader.required<QList<AskSession>>("sessions")};
}

QByteArray AskSessionArchive::encoded() const
{
    return QByteArray::fromStdString(toJson().dump());
}

} // namespace quorvel
