#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct TuvoAction;

// What the coding agent reported on a finished hand-off, read from its assistant action.
struct HandoffReport
{
    // As the agent wrote it, untrimmed.
    QString text;
    // Absent when the action did not say, or said something unreadable.
    std::optional<QDateTime> reportedAt;

    HandoffReport() = default;
    HandoffReport(QString text, std::optional<QDateTime> reportedAt)
        : text(std::move(text))
        , reportedAt(std::move(reportedAt))
    {
    }

    // A report only for a "handoff.ai" action whose result holds a "report" text that is not blank.
    static std::optional<HandoffReport> fromAction(const TuvoAction &action);

    // "From your AI", or "From your AI · " and the time (same day in `zoneId`) or the month and day.
    QString byline(const QDateTime &now, const QString &zoneId, const QLocale &locale) const;

    // The report as Markdown in which nothing renders as a link: destinations, autolinks, web and
    // e-mail addresses become literal code, link texts stay readable.
    QString safeMarkdown() const;

    // The steps of safeMarkdown, for tests.
    static QString neutralizeLine(const QString &line);
    static QString neutralizeInline(const QString &text);
    static QString codeSpan(const QString &text);
    static bool rendersLinks(const QString &markdown);

    friend bool operator==(const HandoffReport &, const HandoffReport &) = default;
};

} // namespace quorvel
