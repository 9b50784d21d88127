#pragma once

#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// How sure a project suggestion is, in three bands.
enum class ConfidenceLevel { high, medium, low };

QString label(ConfidenceLevel level);
QString symbol(ConfidenceLevel level);

// A proposed project: an existing one (matchedProjectId) or a new one by name. JSON keys are the field
// names; every key but matchedProjectId is required, with no defaults.
struct ProjectSuggestion
{
    QString suggestedName;
    QString reasoning;
    double confidence = 0;
    std::optional<QUuid> matchedProjectId;
    bool isNewProject = false;
    QStringList keywords;

    // high from 0.8 to 1.0, medium from 0.5 below 0.8, low for everything else (above 1.0 and NaN too).
    ConfidenceLevel confidenceLevel() const;

    Json toJson(const JsonOptions &options = {}) const;
    static ProjectSuggestion fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const ProjectSuggestion &, const ProjectSuggestion &) = default;
};

} // namespace quorvel
