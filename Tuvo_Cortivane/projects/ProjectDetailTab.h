#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>

namespace quorvel {

// The three tabs of a project's page, in the order the header lists them.
enum class ProjectDetailTab { entries, tasks, matrix };

QString toString(ProjectDetailTab tab);
// Only the exact raw values ("entries", "tasks", "matrix"); letter case counts.
std::optional<ProjectDetailTab> parseProjectDetailTab(QStringView text);

// The tab a page opens on: the value after the first "--project-tab" when it names a tab, else the stored
// text ("tasks", "matrix"; anything else or nothing is Entries).
ProjectDetailTab initialProjectTab(const QStringList &arguments, const std::optional<QString> &stored);

} // namespace quorvel
