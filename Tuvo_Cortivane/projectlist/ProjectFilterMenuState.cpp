/*
 * Holds the optional project id that filters a list and turns the projects list into menu entries.
 * Menu picks and text set from QML both pass through setSelection(), the one place that stores the
 * id and signals it. The label and entries are built from the projects list on each read, so they
 * follow edits to it.
 */
#include "ProjectFilterMenuState.h"

#include "AppProjects.h"
#include "planning/ProjectsViewModel.h"
#include "support/UuidText.h"

#include <QtCore/QVariantMap>

namespace quorvel {

ProjectFilterMenuState::ProjectFilterMenuState(QObject *parent)
    : ProjectFilterMenuState(appProjects(), parent)
{
}

ProjectFilterMenuState::ProjectFilterMenuState(ProjectsViewModel &projects, QObject *parent)
    : QObject(parent)
    , m_projects(&projects)
{
    connect(&projects, &ProjectsViewModel::projectsChanged, this, &ProjectFilterMenuState::changed);
    // The label and the ticks depend on the selection as well as on the list, so a new selection
    // must also raise changed, their notify signal.
    connect(this, &ProjectFilterMenuState::selectionChanged, this, &ProjectFilterMenuState::changed);
}

void ProjectFilterMenuState::setSelection(std::optional<QUuid> selection)
{
    // Setting the same value again stays silent, which keeps a two-way binding from looping.
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

QString ProjectFilterMenuState::selectionText() const
{
    return m_selection ? upperText(*m_selection) : QString();
}

void ProjectFilterMenuState::setSelectionText(const QString &text)
{
    setSelection(parseUuidText(text));
}

QString ProjectFilterMenuState::labelName() const
{
    if (!m_projects)
        return {};
    const std::optional<Project> chosen = m_projects->project(m_selection);
    return chosen ? chosen->name : QString();
}

QVariantList ProjectFilterMenuState::projectEntries() const
{
    QVariantList entries;
    if (!m_projects)
        return entries;
    for (const Project &project : m_projects->projects()) {
        entries.append(QVariantMap{{QStringLiteral("id"), upperText(project.id)},
                                   {QStringLiteral("title"), project.emoji + QLatin1Char(' ') + project.name},
                                   {QStringLiteral("ticked"), m_selection == project.id}});
    }
    return entries;
}

void ProjectFilterMenuState::chooseAllProjects()
{
    setSelection(std::nullopt);
}

void ProjectFilterMenuState::chooseProject(const QString &projectId)
{
    const std::optional<QUuid> id = parseUuidText(projectId);
    // With A ticked, choosing A gives none and choosing B gives B; text that parses to no id also
    // clears the filter.
    setSelection(id && id == m_selection ? std::nullopt : id);
}

} // namespace quorvel
