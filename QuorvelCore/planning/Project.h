#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <array>
#include <functional>
#include <optional>

namespace quorvel {

class Clock;
struct ProjectDB;

// A user's project: the top-level grouping of notes and tasks. Equality is id + updatedAt.
struct Project
{
    QUuid id;
    QString userId; // upper-case UUID text
    QString name;
    std::optional<QString> description;
    std::optional<QString> goal;
    std::optional<QDateTime> deadline;
    QStringList keywords;
    QString color;
    QString emoji;
    bool isHidden = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static constexpr std::array<const char16_t *, 10> colorPalette{u"#FF69B4", u"#4A90E2", u"#50C878", u"#FFB347",
                                                                  u"#9B59B6", u"#E74C3C", u"#F39C12", u"#1ABC9C",
                                                                  u"#95A5A6", u"#34495E"};

    // Picks a number from 0 up to (not including) its argument, uniformly.
    using RandomIndex = std::function<int(int bound)>;
    // One of the palette's colours, uniformly at random (the system's random source by default).
    static QString randomColor(const RandomIndex &randomIndex = {});

    // Never fails: an unreadable creation or change time becomes the clock's current time.
    static Project initFromDB(const ProjectDB &row, const Clock &clock);

    // `emoji` when it really holds an emoji that can be shown (see emojiText).
    std::optional<QString> displayEmoji() const { return emojiText(emoji); }
    // The text trimmed, when one of its characters has emoji presentation, or is an emoji above U+238C
    // (so digits, "#" and "*" alone never count); nothing otherwise.
    static std::optional<QString> emojiText(QStringView text);

    // The deadline in the locale's medium date style, no time; nothing without a deadline.
    std::optional<QString> formattedDeadline(const QLocale &locale, const QString &zoneId = {}) const;
    // 0 to 7 whole days from now to the deadline (a deadline passed less than a day ago is 0 days).
    bool isDeadlineSoon(const QDateTime &now, const QString &zoneId = {}) const;
    bool isOverdue(const QDateTime &now) const;

    // The record's own camelCase form; dates in the coder's date form, no defaults applied.
    Json toJson(const JsonOptions &options = {}) const;
    static Project fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const Project &a, const Project &b) { return a.id == b.id && a.updatedAt == b.updatedAt; }
};

// A row of the projects table as the backend sends it. The four tolerant columns never fail a row.
struct ProjectDB
{
    QUuid id;
    QUuid user_id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> goal;
    std::optional<QString> deadline;
    QStringList keywords;
    QString color = QStringLiteral("#FF69B4");
    QString emoji = QStringLiteral("📁");
    bool is_hidden = false;
    QString created_at;
    QString updated_at;

    // The row sent to the backend, times in whole UTC seconds. Nothing when the project's userId is not a
    // UUID text: such a row would name no owner, so the caller reports the failure instead of sending it.
    static std::optional<ProjectDB> initFromProject(const Project &project);

    Json toJson(const JsonOptions &options = {}) const;
    static ProjectDB fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const ProjectDB &, const ProjectDB &) = default;
};

// Counts of one project's notes and tasks.
struct ProjectStats
{
    int entryCount = 0;
    int totalTasks = 0;
    int completedTasks = 0;
    int activeEntries = 0;
    std::optional<QDateTime> lastActivityDate;

    // Completed of total, in whole percent (truncated); 0 without tasks.
    int completionPercentage() const;
    // Active less than 7 whole days ago (a date ahead counts as recent).
    bool isRecentlyActive(const QDateTime &now, const QString &zoneId = {}) const;

    friend bool operator==(const ProjectStats &, const ProjectStats &) = default;
};

} // namespace quorvel
