/*
 * Keeps one unowned pointer to the projects list in use; null, the initial value, selects the
 * shared list.
 */
#include "AppProjects.h"

#include "planning/ProjectsViewModel.h"

namespace quorvel {

namespace {
ProjectsViewModel *installedProjects = nullptr;
}

ProjectsViewModel &appProjects()
{
    return installedProjects ? *installedProjects : ProjectsViewModel::shared();
}

void setAppProjects(ProjectsViewModel *projects)
{
    installedProjects = projects;
}

} // namespace quorvel
