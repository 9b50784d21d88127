#pragma once

#include "planning/Project.h"

#include <optional>

namespace quorvel {

// The project editor sheet's mode: create a project, or edit `project`.
struct ProjectEditorMode
{
    std::optional<Project> project;

    static ProjectEditorMode create() { return {}; }
    static ProjectEditorMode edit(Project project) { return {std::move(project)}; }
    bool creates() const { return !project.has_value(); }
};

} // namespace quorvel
