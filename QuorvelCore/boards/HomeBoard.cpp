/*
 * Decodes the home board and derives its ranked list of rows. Projects and the summary of unfiled
 * notes arrive separately; projectsWithUnfiled() turns the summary into one more row and sorts
 * them together, and activeProjects() and quietProjects() each filter that result, so both share
 * its order. Nothing is cached: each call copies and sorts again. Counts and totals are taken as
 * sent, not recomputed from the rows.
 */
#include "boards/HomeBoard.h"

#include "support/DateCoding.h"
#include "support/TextRules.h"

#include <algorithm>
#include <limits>

namespace quorvel {

HomeBoardProject HomeBoardProject::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    HomeBoardProject row;
    row.projectId = reader.optional<QString>("id");
    row.name = reader.required<QString>("name");
    row.emoji = reader.optional<QString>("emoji");
    row.color = reader.optional<QString>("color");
    row.description = reader.optional<QString>("description");
    row.entryCount = reader.required<qint64>("entryCount");
    row.openTaskCount = reader.required<qint64>("openTaskCount");
    row.overdueTaskCount = reader.required<qint64>("overdueTaskCount");
    row.lastActivity = reader.optional<QDateTime>("lastActivity");
    row.themes = reader.required<QList<BoardTheme>>("themes");
    return row;
}

// With 3 overdue and 4 open tasks the score is 3 × 10 + 4 = 34. The builtins report an overflow,
// which plain signed arithmetic would turn into undefined behaviour.
qint64 HomeBoardProject::attentionScore() const
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    qint64 weighted = 0;
    // The factor 10 is positive, so the sign of the count tells which limit was passed; the open
    // tasks are then left out.
    if (__builtin_mul_overflow(overdueTaskCount, qint64(10), &weighted))
        return overdueTaskCount > 0 ? most : least;
    qint64 score = 0;
    // A sum overflows only when both terms have the same sign, so the sign of either picks the
    // limit.
    if (__builtin_add_overflow(weighted, openTaskCount, &score))
        return openTaskCount > 0 ? most : least;
    return score;
}

std::optional<qint64> HomeBoardProject::daysSinceActivity(const QDateTime &now, const QString &zoneId) const
{
    if (!lastActivity)
        return std::nullopt;
    return DateCoding::wholeDaysBetween(*lastActivity, now, zoneId);
}

size_t qHash(const HomeBoardProject &row, size_t seed) noexcept
{
    seed = qHashOptional(row.projectId, seed);
    seed = qHashMulti(seed, row.name);
    seed = qHashOptional(row.emoji, seed);
    seed = qHashOptional(row.color, seed);
    seed = qHashOptional(row.description, seed);
    seed = qHashMulti(seed, row.entryCount, row.openTaskCount, row.overdueTaskCount);
    seed = qHashOptional(row.lastActivity, seed);
    return qHashMulti(seed, row.themes);
}

HomeBoard::UnfiledSummary HomeBoard::UnfiledSummary::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    UnfiledSummary summary;
    summary.entryCount = reader.required<qint64>("entryCount");
    summary.openTaskCount = reader.required<qint64>("openTaskCount");
    summary.overdueTaskCount = reader.required<qint64>("overdueTaskCount");
    summary.lastActivity = reader.optional<QDateTime>("lastActivity");
    summary.themes = reader.required<QList<BoardTheme>>("themes");
    return summary;
}

HomeBoard::Totals HomeBoard::Totals::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // Filled by position, so these reads must follow the order in which the fields are declared;
    // all three are qint64 and a swap would compile.
    return Totals{reader.required<qint64>("noteCount"), reader.required<qint64>("openTaskCount"),
                  reader.required<qint64>("overdueTaskCount")};
}

const HomeBoard &HomeBoard::empty()
{
    // Built once, on the first call, and shared by reference until the program ends.
    static const HomeBoard board;
    return board;
}

HomeBoard HomeBoard::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    HomeBoard board;
    board.projects = reader.required<QList<HomeBoardProject>>("projects");
    board.unfiled = reader.required<UnfiledSummary>("unfiled");
    board.computedAt = reader.optional<QDateTime>("computedAt");
    board.totals = reader.required<Totals>("totals");
    return board;
}

QList<HomeBoardProject> HomeBoard::projectsWithUnfiled() const
{
    QList<HomeBoardProject> rows = projects;
    // A board without unfiled notes gets no extra row, even if the summary carries task counts.
    if (unfiled.entryCount >= 1) {
        // projectId stays unset, which makes isUnfiled() true and id() "unfiled"; emoji and colour
        // are absent too.
        HomeBoardProject row;
        row.name = QStringLiteral("Unfiled");
        row.description = QStringLiteral("Notes that never got a project");
        row.entryCount = unfiled.entryCount;
        row.openTaskCount = unfiled.openTaskCount;
        row.overdueTaskCount = unfiled.overdueTaskCount;
        row.lastActivity = unfiled.lastActivity;
        row.themes = unfiled.themes;
        rows.append(row);
    }
    // The unfiled row was appended last, so in a full tie the stable sort leaves it behind the
    // projects.
    std::stable_sort(rows.begin(), rows.end(), [](const HomeBoardProject &a, const HomeBoardProject &b) {
        const qint64 scoreA = a.attentionScore();
        const qint64 scoreB = b.attentionScore();
        if (scoreA != scoreB)
            return scoreA > scoreB;
        // Two dated rows are settled here, and equal times count as a tie; names are compared only
        // when neither row has a date.
        if (a.lastActivity && b.lastActivity)
            return *a.lastActivity > *b.lastActivity;
        if (a.lastActivity || b.lastActivity)
            return bool(a.lastActivity);
        return compareCanonical(a.name, b.name) < 0;
    });
    return rows;
}

QList<HomeBoardProject> HomeBoard::activeProjects() const
{
    QList<HomeBoardProject> rows = projectsWithUnfiled();
    // isQuiet() looks at neither overdue tasks nor dates: 2 notes with 0 open tasks are dropped
    // here, while 3 notes or 1 open task keep the row.
    rows.removeIf([](const HomeBoardProject &row) { return row.isQuiet(); });
    return rows;
}

QList<HomeBoardProject> HomeBoard::quietProjects() const
{
    QList<HomeBoardProject> rows = projectsWithUnfiled();
    // The exact negation of the test in activeProjects(), so each row lands in one of the two
    // lists.
    rows.removeIf([](const HomeBoardProject &row) { return !row.isQuiet(); });
    return rows;
}

size_t qHash(const HomeBoard::UnfiledSummary &summary, size_t seed) noexcept
{
    seed = qHashMulti(seed, summary.entryCount, summary.openTaskCount, summary.overdueTaskCount);
    seed = qHashOptional(summary.lastActivity, seed);
    return qHashMulti(seed, summary.themes);
}

size_t qHash(const HomeBoard::Totals &totals, size_t seed) noexcept
{
    return qHashMulti(seed, totals.noteCount, totals.openTaskCount, totals.overdueTaskCount);
}

size_t qHash(const HomeBoard &board, size_t seed) noexcept
{
    seed = qHashMulti(seed, board.projects, board.unfiled);
    seed = qHashOptional(board.computedAt, seed);
    return qHashMulti(seed, board.totals);
}

} // namespace quorvel
