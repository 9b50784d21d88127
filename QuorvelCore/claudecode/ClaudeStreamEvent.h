#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The final result line of a claude run.
struct ClaudeRunResult
{
    QString text;
    bool isError = false;
    QString subtype;
    std::optional<QString> sessionId;
    std::optional<double> costUsd;
    QStringList deniedTools;

    // The sentence that explains a failed or cut-off run; none when it succeeded.
    std::optional<QString> failureText() const;
    // failureText, unless the result's own text already begins with it.
    std::optional<QString> failureNote() const;
    friend bool operator==(const ClaudeRunResult &, const ClaudeRunResult &) = default;
};

// One output line of a run: its session start, a progress label, its result, or nothing of use.
struct ClaudeStreamEvent
{
    enum class Kind { started, progress, finished, other };
    Kind kind = Kind::other;
    QString text; // the session id of `started`, the label of `progress`
    ClaudeRunResult result;

    static ClaudeStreamEvent started(QString sessionId) { return {Kind::started, std::move(sessionId), {}}; }
    static ClaudeStreamEvent progress(QString label) { return {Kind::progress, std::move(label), {}}; }
    static ClaudeStreamEvent finished(ClaudeRunResult result) { return {Kind::finished, {}, std::move(result)}; }
    static ClaudeStreamEvent other() { return {}; }

    // Never fails: anything it cannot use is `other`.
    static ClaudeStreamEvent parse(const QString &line);
    static QString toolLabel(const QString &name, const QJsonObject &input);

    friend bool operator==(const ClaudeStreamEvent &a, const ClaudeStreamEvent &b)
    {
        return a.kind == b.kind && a.text == b.text && (a.kind != Kind::finished || a.result == b.result);
    }
};

} // namespace quorvel
