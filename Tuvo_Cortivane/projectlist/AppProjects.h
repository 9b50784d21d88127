#pragma once

namespace quorvel {

class ProjectsViewModel;

// The projects list the chips, filter menus and pickers look projects up in: ProjectsViewModel::shared()
// unless a test or demonstration installs another before its views load.
ProjectsViewModel &appProjects();
void setAppProjects(ProjectsViewModel *projects);

} // namespace quorvel
