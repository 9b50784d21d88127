/*
 * Holds what could be read from a run's final message, along with the helpers that read it and fit
 * a plan into its room. An unset optional means the message gave no usable value, so callers need
 * not test for words like "none".
 */
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The report block at the end of a run's final message, read leniently: useful even without the block.
struct ClaudeRunReport
{
    QString summary;
    std::optional<QString> spoken;
    std::optional<QString> tests; // "passed", "failed" or "not_run"
    std::optional<QString> testsDetail;
    std::optional<QString> prUrl;
    std::optional<QString> next;
    std::optional<QString> needs;
    std::optional<QString> branch;
    std::optional<QString> worktree;
    // The text before the report block, or the whole message when there is no block and the
    // summary holds only its end.
    std::optional<QString> body;

    static inline const QString header = QStringLiteral("TUVO-REPORT");
    static const QStringList keys;
    static const QStringList noneWords;
    // Room in graphemes that planText shares between the plan and its appendix.
    static constexpr qsizetype planRoom = 30000;

    static ClaudeRunReport parse(const QString &message);
    static std::optional<QString> cleanValue(const std::optional<QString> &value);
    static std::optional<QString> singleToken(const std::optional<QString> &value);
    static std::optional<QString> firstPullRequestURL(const QString &text);
    static QString clipPlan(const QString &text, qsizetype budget);
    static std::optional<QString> planText(const std::optional<QString> &plan, const std::optional<QString> &appendix);

    friend bool operator==(const ClaudeRunReport &, const ClaudeRunReport &) = default;
};

} // namespace quorvel
