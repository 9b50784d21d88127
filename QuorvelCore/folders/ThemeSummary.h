#pragma once

#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A project folder: a row of project_themes ("id", "project_id", "name", "emoji", "sort_order").
struct ThemeSummary
{
    QUuid id;
    std::optional<QUuid> projectId;
    QString name;
    std::optional<QString> emoji;
    qint64 sortOrder = 0;

    // The emoji, one space and the name when there is an emoji; else the name.
    QString displayName() const;

    static ThemeSummary fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;

    friend bool operator==(const ThemeSummary &, const ThemeSummary &) = default;
};

size_t qHash(const ThemeSummary &theme, size_t seed = 0) noexcept;

} // namespace quorvel
