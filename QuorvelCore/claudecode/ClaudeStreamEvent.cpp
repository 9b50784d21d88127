/*
 * Reads the JSON lines of a run one at a time and words its outcome for the user.
 * ClaudeStreamEvent::parse keeps no state between lines: it picks a branch by the "type" field and
 * yields a session id, a short progress label or a filled ClaudeRunResult. That result then
 * explains itself through failureText and failureNote.
 */
#include "claudecode/ClaudeStreamEvent.h"

#include "support/TextRules.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
const QString signInSentence = u"Claude Code on this computer isn't signed in. Run claude setup-token on this computer."_s;
} // namespace

// The two limit subtypes are tested before isError, so a run that hit a limit gets its sentence
// even if it was not flagged as an error. After that, only flagged results count as failures.
std::optional<QString> ClaudeRunResult::failureText() const
{
    if (subtype == u"error_max_budget_usd"_s)
        return u"It hit its spending cap before finishing."_s;
    if (subtype == u"error_max_turns"_s)
        return u"It ran out of turns before finishing."_s;
    if (!isError)
        return std::nullopt;
    const QString trimmed = trimmedWhitespaceAndNewlines(text);
    // One of these words anywhere in the error text, in any case, replaces that text with the
    // sign-in advice.
    for (const QString &word : {u"authenticate"_s, u"login"_s, u"oauth"_s})
        if (trimmed.contains(word, Qt::CaseInsensitive))
            return signInSentence;
    if (!trimmed.isEmpty())
        return graphemePrefix(trimmed, 300);
    return u"Claude Code stopped with an error."_s;
}

std::optional<QString> ClaudeRunResult::failureNote() const
{
    std::optional<QString> failure = failureText();
    // A plain error text is its own failureText, so it would be shown twice; the note remains for
    // the fixed sentences, which the text does not begin with.
    if (!failure || trimmedWhitespaceAndNewlines(text).startsWith(*failure))
        return std::nullopt;
    return failure;
}

QString ClaudeStreamEvent::toolLabel(const QString &name, const QJsonObject &input)
{
    const QJsonValue path = input.value(u"file_path"_s);
    // Only the last part of the path is shown: "/src/app/main.cpp" gives "Editing main.cpp".
    const QString file = path.isString() ? QFileInfo(path.toString()).fileName() : u"a file"_s;
    if (name == u"Edit"_s || name == u"Write"_s || name == u"MultiEdit"_s)
        return u"Editing "_s + file;
    if (name == u"Read"_s)
        return u"Reading "_s + file;
    if (name == u"Bash"_s) {
        const QStringList words = input.value(u"command"_s).toString().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return u"Running a command"_s;
        // Three words keep the label short: "git commit -m fix" becomes "Running git commit -m".
        return u"Running "_s + words.mid(0, 3).join(u' ');
    }
    if (name == u"Grep"_s || name == u"Glob"_s)
        return u"Searching the code"_s;
    if (name == u"TodoWrite"_s)
        return u"Planning the steps"_s;
    return u"Using "_s + name;
}

ClaudeStreamEvent ClaudeStreamEvent::parse(const QString &line)
{
    // Text that is not valid JSON gives a null document, which is not an object, so it ends as
    // other.
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    if (!document.isObject())
        return other();
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(u"type"_s);
    if (!type.isString())
        return other();
    if (type.toString() == u"system"_s) {
        const QJsonValue session = object.value(u"session_id"_s);
        if (object.value(u"subtype"_s).toString() == u"init"_s && session.isString())
            return started(session.toString());
        return other();
    }
    if (type.toString() == u"assistant"_s) {
        const QJsonValue content = object.value(u"message"_s).toObject().value(u"content"_s);
        if (!object.value(u"message"_s).isObject() || !content.isArray())
            return other();
        const QJsonArray items = content.toArray();
        // Runs from the end so that the newest usable item gives the label: a text followed by a
        // tool call shows the tool. Blank texts and tool calls without a name are passed over for
        // an earlier item.
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            const QJsonObject item = items.at(i).toObject();
            const QString itemType = item.value(u"type"_s).toString();
            if (itemType == u"tool_use"_s && item.value(u"name"_s).isString())
                return progress(toolLabel(item.value(u"name"_s).toString(), item.value(u"input"_s).toObject()));
            if (itemType == u"text"_s) {
                const QString text = trimmedWhitespaceAndNewlines(item.value(u"text"_s).toString());
                if (!text.isEmpty())
                    return progress(graphemePrefix(text, 200));
            }
        }
        return other();
    }
    if (type.toString() == u"result"_s) {
        ClaudeRunResult result;
        // Missing or wrongly typed fields become an empty string or false here, while the session
        // id and cost below stay unset, so an unknown cost differs from a cost of 0.
        result.text = object.value(u"result"_s).toString();
        result.isError = object.value(u"is_error"_s).toBool(false);
        result.subtype = object.value(u"subtype"_s).toString();
        if (const QJsonValue session = object.value(u"session_id"_s); session.isString())
            result.sessionId = session.toString();
        if (const QJsonValue cost = object.value(u"total_cost_usd"_s); cost.isDouble())
            result.costUsd = cost.toDouble();
        // A tool denied twice is listed twice, in the order reported.
        for (const QJsonValue denial : object.value(u"permission_denials"_s).toArray())
            if (const QJsonValue tool = denial.toObject().value(u"tool_name"_s); tool.isString())
                result.deniedTools << tool.toString();
        return finished(result);
    }
    return other();
}

} // namespace quorvel
