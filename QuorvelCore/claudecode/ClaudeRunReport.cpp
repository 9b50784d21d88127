/*
 * Turns the final message of a run into report fields and cuts a long plan to size. parse splits
 * the message at the last report header: the text before it becomes the body, and the "KEY: value"
 * lines after it are collected and then passed through cleanValue, singleToken or
 * firstPullRequestURL. Without a header it falls back to the end of the message. planText joins a
 * plan and its appendix and relies on clipPlan for the length. Lengths are counted in graphemes,
 * so a cut does not split a visible character.
 */
#include "claudecode/ClaudeRunReport.h"

#include "support/IcuRegex.h"
#include "support/TextRules.h"

#include <QtCore/QMap>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
const QString reportFence = u"```"_s;
const QString reportMoreNote = u"\n\n(The rest of the plan is in the chat.)"_s;
} // namespace

// Only these words open a new value in parse, which compares them in upper case; a line such as
// "Note: retry" counts as more text of the value before it.
const QStringList ClaudeRunReport::keys{u"SUMMARY"_s, u"SPOKEN"_s, u"TESTS"_s, u"PR"_s,
                                        u"NEXT"_s,    u"NEEDS"_s,  u"BRANCH"_s, u"WORKTREE"_s};
const QStringList ClaudeRunReport::noneWords{u"none"_s, u"none."_s, u"n/a"_s, u"nothing"_s, u"-"_s};

// The whole value must be a none word to be dropped: "None." gives nothing, while "None of the
// tests ran" is kept.
std::optional<QString> ClaudeRunReport::cleanValue(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = trimmedWhitespaceAndNewlines(*value);
    if (trimmed.isEmpty() || noneWords.contains(lowerCased(trimmed)))
        return std::nullopt;
    return trimmed;
}

// The first line with text decides. Prose is told from a name by its inner space, so "feature/x"
// is returned but "not created yet" gives nothing.
std::optional<QString> ClaudeRunReport::singleToken(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    for (const QString &line : value->split(u'\n')) {
        const QString trimmed = trimmedWhitespace(line);
        if (trimmed.isEmpty())
            continue;
        if (trimmed.contains(u' ') || lowerCased(trimmed).startsWith(u"none"_s))
            return std::nullopt;
        return trimmed;
    }
    return std::nullopt;
}

std::optional<QString> ClaudeRunReport::firstPullRequestURL(const QString &text)
{
    static const IcuRegex pullRequest(u"https://github\\.com/[\\w.-]+/[\\w.-]+/pull/\\d+"_s);
    if (const std::optional<RegexMatch> match = pullRequest.firstMatch(text))
        return match->captured();
    return std::nullopt;
}

ClaudeRunReport ClaudeRunReport::parse(const QString &message)
{
    ClaudeRunReport report;
    const qsizetype at = message.lastIndexOf(header);
    if (at < 0) {
        const QString tail = trimmedWhitespaceAndNewlines(graphemeSuffix(message, 1500));
        report.summary = tail.isEmpty() ? u"The chat finished without a report."_s : tail;
        report.prUrl = firstPullRequestURL(message);
        const QString whole = trimmedWhitespaceAndNewlines(message);
        // The body is set only when the summary lost something; a message of up to 1500 graphemes
        // is already whole in the summary.
        if (graphemeCount(whole) > graphemeCount(tail))
            report.body = whole;
        return report;
    }
    QMap<QString, QString> values;
    std::optional<QString> current;
    for (const QString &raw : message.mid(at + header.size()).split(u'\n')) {
        // Bold marks go before the key is read, so "**TESTS:** passed" is found as TESTS with the
        // value "passed".
        const QString line = trimmedWhitespace(raw).remove(u"**"_s);
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0) {
            const QString key = upperCased(trimmedWhitespace(line.left(colon)));
            if (keys.contains(key)) {
                // A repeated key replaces the earlier value together with its continuation lines.
                values[key] = trimmedWhitespace(line.mid(colon + 1));
                current = key;
                continue;
            }
        }
        // Text before the first key has no value to join and is dropped. Fence lines are dropped
        // too, so the end of a fenced block does not stick to the last value.
        if (current && !line.isEmpty() && !line.startsWith(reportFence)) {
            QString &value = values[*current];
            value = value.isEmpty() ? line : value + u'\n' + line;
        }
    }
    const auto stored = [&values](const QString &key) -> std::optional<QString> {
        if (values.contains(key))
            return values.value(key);
        return std::nullopt;
    };
    if (const std::optional<QString> tests = cleanValue(stored(u"TESTS"_s))) {
        const QString lower = lowerCased(*tests);
        // Wording that starts with neither word counts as "not_run". For "passed - 12 ok - 1
        // skipped" the result is "passed" and the detail "12 ok - 1 skipped", because the later
        // parts are joined again.
        report.tests = lower.startsWith(u"passed"_s) ? u"passed"_s : lower.startsWith(u"failed"_s) ? u"failed"_s : u"not_run"_s;
        const QStringList parts = tests->split(u" - "_s);
        if (parts.size() >= 2)
            report.testsDetail = parts.mid(1).join(u" - "_s);
    }
    if (const std::optional<QString> pr = cleanValue(stored(u"PR"_s)))
        report.prUrl = firstPullRequestURL(*pr);
    // The link may stand in the prose instead, so the whole message is searched even when the PR
    // line says none.
    if (!report.prUrl)
        report.prUrl = firstPullRequestURL(message);
    const QString body = trimmedWhitespaceAndNewlines(message.left(at));
    if (!body.isEmpty())
        report.body = body;
    report.summary = cleanValue(stored(u"SUMMARY"_s)).value_or(graphemeSuffix(body, 1500));
    report.spoken = cleanValue(stored(u"SPOKEN"_s));
    report.next = cleanValue(stored(u"NEXT"_s));
    report.needs = cleanValue(stored(u"NEEDS"_s));
    report.branch = singleToken(stored(u"BRANCH"_s));
    report.worktree = singleToken(stored(u"WORKTREE"_s));
    return report;
}

QString ClaudeRunReport::clipPlan(const QString &text, qsizetype budget)
{
    if (graphemeCount(text) <= budget)
        return text;
    // A budget below 1 can come from planText when the appendix fills the room; then only the note
    // is returned.
    QString kept = budget < 1 ? QString() : graphemePrefix(text, budget);
    qsizetype fences = 0;
    for (const QString &line : kept.split(u'\n'))
        if (trimmedWhitespace(line).startsWith(reportFence))
            ++fences;
    // An odd count means the cut fell inside a code block, which is closed here so that the note
    // is not shown as code. The fence and the note come on top of the budget.
    if (fences % 2 == 1)
        kept += u'\n' + reportFence;
    return kept + reportMoreNote;
}

std::optional<QString> ClaudeRunReport::planText(const std::optional<QString> &plan, const std::optional<QString> &appendix)
{
    std::optional<QString> extra;
    if (appendix) {
        const QString trimmed = trimmedWhitespaceAndNewlines(*appendix);
        if (!trimmed.isEmpty())
            extra = trimmed;
    }
    if (!plan)
        return extra;
    if (!extra)
        return clipPlan(*plan, planRoom);
    if (trimmedWhitespaceAndNewlines(*plan).isEmpty())
        return extra;
    // The appendix is never cut; the plan gives way. The 2 stands for the blank line between them:
    // an appendix of 1000 graphemes leaves the plan 28998.
    return clipPlan(*plan, planRoom - graphemeCount(*extra) - 2) + u"\n\n"_s + *extra;
}

} // namespace quorvel
