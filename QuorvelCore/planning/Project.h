#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <array>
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

    // Never fails: an unreadable creation or change time becomes the clock's current time.
    static Project initFromDB(const ProjectDB &row, const Clock &clock);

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

    Json toJson(const JsonOptions &options = {}) const;
    static ProjectDB fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const ProjectDB &, const ProjectDB &) = default;
};

} // namespace quorvel
