#pragma once

#include "boards/ProjectBoard.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The backend's similarity of two projects; an absent side stands for the notes without a project.
struct ProjectLink
{
    std::optional<QString> a;
    std::optional<QString> b;
    double cosine = 0;

    static ProjectLink fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const ProjectLink &, const ProjectLink &) = default;
};

size_t qHash(const ProjectLink &link, size_t seed = 0) noexcept;

// The project board opened inside the map.
struct FocusedBoard
{
    QString projectId;
    ProjectBoard board;
};

// A note found by the search and placed on the map. Ids that are UUIDs are kept as lower-case text so
// they meet the map's other ids; other ids are kept as given.
struct SearchHitDocument
{
    SearchHitDocument(QString id, QString title, QString snippet, std::optional<QString> sourceType,
                      std::optional<QDateTime> timestamp, QString projectId, std::optional<QString> themeId);

    QString id;
    QString title;
    QString snippet;
    std::optional<QString> sourceType;
    std::optional<QDateTime> timestamp;
    QString projectId;
    std::optional<QString> themeId;
};

} // namespace quorvel
