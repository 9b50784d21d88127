#pragma once

#include "boards/BoardDecoding.h"

#include <QtCore/QList>

namespace quorvel {

// One project row of the home board. The row without `projectId` stands for the notes of no project.
struct HomeBoardProject
{
    std::optional<QString> projectId; // JSON key "id"
    QString name;
    std::optional<QString> emoji;
    std::optional<QString> color;
    std::optional<QString> description;
    qint64 entryCount = 0;
    qint64 openTaskCount = 0;
    qint64 overdueTaskCount = 0;
    std::optional<QDateTime> lastActivity;
    QList<BoardTheme> themes;

    static HomeBoardProject fromJson(const Json &json, const JsonOptions &options = {});

    // The project id, or "unfiled" for the row of notes without a project.
    QString id() const { return projectId.value_or(QStringLiteral("unfiled")); }
    bool isUnfiled() const { return !projectId; }
    // Overdue tasks weigh ten open ones; held at the 64-bit limits rather than wrapping.
    qint64 attentionScore() const;
    // At most two notes and no open task.
    bool isQuiet() const { return entryCount <= 2 && openTaskCount == 0; }
    // Whole calendar days from lastActivity to `now` in the zone `zoneId` (the device's when empty);
    // negative for a future activity, absent without one.
    std::optional<qint64> daysSinceActivity(const QDateTime &now, const QString &zoneId = {}) const;

    friend bool operator==(const HomeBoardProject &, const HomeBoardProject &) = default;
};

size_t qHash(const HomeBoardProject &row, size_t seed = 0) noexcept;

// The board over all projects, with the summary of the notes of no project and totals.
struct HomeBoard
{
    struct UnfiledSummary
    {
        qint64 entryCount = 0;
        qint64 openTaskCount = 0;
        qint64 overdueTaskCount = 0;
        std::optional<QDateTime> lastActivity;
        QList<BoardTheme> themes;

        static UnfiledSummary fromJson(const Json &json, const JsonOptions &options = {});
        friend bool operator==(const UnfiledSummary &, const UnfiledSummary &) = default;
    };

    struct Totals
    {
        qint64 noteCount = 0;
        qint64 openTaskCount = 0;
        qint64 overdueTaskCount = 0;

        static Totals fromJson(const Json &json, const JsonOptions &options = {});
        friend bool operator==(const Totals &, const Totals &) = default;
    };

    QList<HomeBoardProject> projects;
    UnfiledSummary unfiled;
    std::optional<QDateTime> computedAt;
    Totals totals;

    static const HomeBoard &empty();
    static HomeBoard fromJson(const Json &json, const JsonOptions &options = {});

    // The project rows plus a row "Unfiled" when there are unfiled notes, most attention first, then
    // latest activity (rows without one after), then name; ties keep their order.
    QList<HomeBoardProject> projectsWithUnfiled() const;
    QList<HomeBoardProject> activeProjects() const;
    QList<HomeBoardProject> quietProjects() const;

    friend bool operator==(const HomeBoard &, const HomeBoard &) = default;
};

size_t qHash(const HomeBoard::UnfiledSummary &summary, size_t seed = 0) noexcept;
size_t qHash(const HomeBoard::Totals &totals, size_t seed = 0) noexcept;
size_t qHash(const HomeBoard &board, size_t seed = 0) noexcept;

} // namespace quorvel
