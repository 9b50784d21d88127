/*
 * Extracts readable messages from a chat log and finds when the user last typed something. Both
 * scans parse the log with entries and rely on messageText to filter user messages; humanText adds
 * stricter checks, so that user entries written by a program are not taken for typing. Nothing is
 * kept between calls, and each scan parses the whole log again.
 */
#include "claudecode/ClaudeChatDigest.h"

#include "claudecode/CCBridgeRecords.h"
#include "support/TextRules.h"

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {
QList<Json> entries(const QString &log)
{
    QList<Json> result;
    const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // A line that does not parse, such as one still being written at the end of the log, is
        // dropped without losing the others.
        std::optional<Json> entry = tryParseJson(line.toUtf8());
        if (entry && entry->is_object())
            result.append(std::move(*entry));
    }
    return result;
}

bool isTrue(const Json &object, const char *key)
{
    // Demands a real boolean: a missing key, the number 1 or the text "true" all count as false.
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

std::optional<QString> textOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get_ref<const std::string &>());
}

bool humanOrigin(const Json &object)
{
    const auto origin = object.find("origin");
    return origin != object.end() && origin->is_object() && textOf(*origin, "kind") == QStringLiteral("human");
}
} // namespace

std::optional<QString> ClaudeChatDigest::messageText(const Json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto message = entry.find("message");
    if (message == entry.end() || !message->is_object())
        return std::nullopt;
    if (isTrue(entry, "isMeta") || isTrue(entry, "isSidechain"))
        return std::nullopt;
    QString raw;
    const auto content = message->find("content");
    if (content != message->end() && content->is_string()) {
        raw = QString::fromStdString(content->get_ref<const std::string &>());
    } else if (content != message->end() && content->is_array()) {
        // Text items are joined with line breaks and other items are dropped; with no text item
        // the result is empty and the entry is rejected below.
        QStringList parts;
        for (const Json &item : *content)
            if (item.is_object() && textOf(item, "type") == QStringLiteral("text"))
                if (std::optional<QString> text = textOf(item, "text"))
                    parts.append(*text);
        raw = parts.join(u'\n');
    }
    const QString text = trimmedWhitespaceAndNewlines(raw);
    // Tested after trimming, so leading blank lines cannot hide a marker.
    if (text.isEmpty() || text.startsWith(QStringLiteral("<system-reminder>")) || text.startsWith(QStringLiteral("<command-")))
        return std::nullopt;
    return text;
}

std::optional<QString> ClaudeChatDigest::humanText(const Json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const std::optional<QString> type = textOf(entry, "type");
    if (type == QStringLiteral("user")) {
        // An entry without an origin object passes, while one whose origin has a kind other than
        // human is refused.
        const auto origin = entry.find("origin");
        if (origin != entry.end() && origin->is_object() && !humanOrigin(entry))
            return std::nullopt;
        if (isTrue(entry, "isCompactSummary"))
            return std::nullopt;
        const auto message = entry.find("message");
        if (message != entry.end() && message->is_object()) {
            const auto content = message->find("content");
            // messageText would merely leave tool results out and return the text beside them;
            // here a single tool_result rejects the whole entry.
            if (content != message->end() && content->is_array())
                for (const Json &item : *content)
                    if (item.is_object() && textOf(item, "type") == QStringLiteral("tool_result"))
                        return std::nullopt;
        }
        std::optional<QString> text = messageText(entry);
        if (!text || text->startsWith(QStringLiteral("<task-notification>")) || text->startsWith(QStringLiteral("<scheduled-task>")))
            return std::nullopt;
        return text;
    }
    if (type == QStringLiteral("attachment")) {
        const auto attachment = entry.find("attachment");
        if (attachment == entry.end() || !attachment->is_object())
            return std::nullopt;
        // Unlike a user entry, a queued command has to state a human origin to count; a missing
        // one is refused.
        if (textOf(*attachment, "type") != QStringLiteral("queued_command") || !humanOrigin(*attachment))
            return std::nullopt;
        if (isTrue(entry, "isSidechain") || isTrue(*attachment, "isMeta"))
            return std::nullopt;
        return trimmedWhitespaceAndNewlines(textOf(*attachment, "prompt").value_or(QString()));
    }
    return std::nullopt;
}

QList<ClaudeDigestMessage> ClaudeChatDigest::messages(const QString &log)
{
    QList<ClaudeDigestMessage> result;
    for (const Json &entry : entries(log)) {
        const std::optional<QString> type = textOf(entry, "type");
        if (type != QStringLiteral("user") && type != QStringLiteral("assistant"))
            continue;
        if (std::optional<QString> text = messageText(entry))
            result.append({*type, *text});
    }
    return result;
}

std::optional<QDateTime> ClaudeChatDigest::lastHumanAt(const QString &log, const std::optional<QString> &skip)
{
    const std::optional<QString> skipText = skip ? std::optional(trimmedWhitespaceAndNewlines(*skip)) : std::nullopt;
    std::optional<QDateTime> latest;
    for (const Json &entry : entries(log)) {
        const std::optional<QString> text = humanText(entry);
        // text is set by the time of the comparison, so an absent skip equals nothing and no typed
        // text is passed over.
        if (!text || text == skipText)
            continue;
        const std::optional<QDateTime> at = CCDates::parse(textOf(entry, "timestamp"));
        // Takes the latest time, not the last line, so entries out of order do no harm. Entries
        // without a readable time are ignored.
        if (at && (!latest || *at > *latest))
            latest = at;
    }
    return latest;
}

} // namespace quorvel
