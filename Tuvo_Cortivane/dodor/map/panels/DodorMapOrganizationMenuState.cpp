/*
 * Builds the sorted project list from a graph and derives the organise menu's texts and rows from
 * the projects, the centred id, the unfiled count and the busy flag. Each setter compares first
 * and emits only on a real change. The derived values are stored nowhere but computed on every
 * read, so the signals are what makes bound QML read them again. The QML-facing setters convert
 * rows or text and pass them to the typed setters, which keeps the comparison in one place.
 */
#include "DodorMapOrganizationMenuState.h"

#include "dodormap/DodorMapGraph.h"
#include "support/TextRules.h"

#include <QtCore/QVariantMap>

#include <algorithm>

namespace quorvel {

QList<DodorMapOrganizationProject> DodorMapOrganizationProject::ofGraph(const DodorMapGraph &graph)
{
    QList<DodorMapOrganizationProject> projects;
    for (const DodorMapNode &node : graph.nodes) {
        if (node.isProject())
            projects.append({node.id, node.label});
    }
    const LocalizedStandardOrder order;
    // Stable, so projects whose names compare equal keep their order in the graph: two projects
    // named "Inbox" stay in node order.
    std::stable_sort(projects.begin(), projects.end(),
                     [&order](const DodorMapOrganizationProject &a, const DodorMapOrganizationProject &b) {
                         return order(a.name, b.name);
                     });
    return projects;
}

DodorMapOrganizationMenuState::DodorMapOrganizationMenuState(QObject *parent)
    : QObject(parent)
{
}

void DodorMapOrganizationMenuState::setProjects(QList<DodorMapOrganizationProject> projects)
{
    if (projects == m_projects)
        return;
    m_projects = std::move(projects);
    // Both signals are needed: the projects property listens to projectsChanged alone, while the
    // submenu's rows, its enabled state and the current project's label listen to changed.
    Q_EMIT projectsChanged();
    Q_EMIT changed();
}

QVariantList DodorMapOrganizationMenuState::projectRows() const
{
    return rowsOf(m_projects);
}

void DodorMapOrganizationMenuState::setProjectRows(const QVariantList &rows)
{
    QList<DodorMapOrganizationProject> projects;
    projects.reserve(rows.size());
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        // A row that is no map, or lacks a key, still gives an entry with empty strings, so the
        // list keeps the length of the rows passed in.
        projects.append({map.value(QStringLiteral("id")).toString(), map.value(QStringLiteral("name")).toString()});
    }
    setProjects(std::move(projects));
}

void DodorMapOrganizationMenuState::setCurrentProjectId(std::optional<QString> id)
{
    if (id == m_currentProjectId)
        return;
    m_currentProjectId = std::move(id);
    Q_EMIT changed();
}

void DodorMapOrganizationMenuState::setCurrentProjectIdText(const QString &id)
{
    // Empty text has to become nullopt: an optional holding "" would count as a centre and switch
    // the submenu title to "Organize another project".
    setCurrentProjectId(id.isEmpty() ? std::nullopt : std::optional(id));
}

void DodorMapOrganizationMenuState::setUnfiledCount(int count)
{
    if (count == m_unfiledCount)
        return;
    m_unfiledCount = count;
    Q_EMIT changed();
}

void DodorMapOrganizationMenuState::setIsBusy(bool busy)
{
    if (busy == m_isBusy)
        return;
    m_isBusy = busy;
    Q_EMIT changed();
}

QString DodorMapOrganizationMenuState::labelText() const
{
    return m_isBusy ? QStringLiteral("Organizing…") : QStringLiteral("Organize");
}

QString DodorMapOrganizationMenuState::projectsHeader() const
{
    return QStringLiteral("Projects · %1 unfiled records").arg(m_unfiledCount);
}

std::optional<DodorMapOrganizationProject> DodorMapOrganizationMenuState::currentProject() const
{
    if (!m_currentProjectId)
        return std::nullopt;
    // The id may name a project that is not in the list; the result is then nullopt and the menu
    // hides its current project entry.
    for (const DodorMapOrganizationProject &project : m_projects) {
        if (project.id == *m_currentProjectId)
            return project;
    }
    return std::nullopt;
}

QString DodorMapOrganizationMenuState::currentProjectLabel() const
{
    const std::optional<DodorMapOrganizationProject> project = currentProject();
    return project ? QStringLiteral("Organize categories in ") + project->name : QString();
}

QString DodorMapOrganizationMenuState::submenuTitle() const
{
    return m_currentProjectId ? QStringLiteral("Organize another project") : QStringLiteral("Organize project categories");
}

QList<DodorMapOrganizationProject> DodorMapOrganizationMenuState::otherProjects() const
{
    QList<DodorMapOrganizationProject> others;
    for (const DodorMapOrganizationProject &project : m_projects) {
        // With projects A, B and C and B centred this gives A and C; with no centre it gives all
        // three. Menu order is kept either way.
        if (!m_currentProjectId || project.id != *m_currentProjectId)
            others.append(project);
    }
    return others;
}

QVariantList DodorMapOrganizationMenuState::otherProjectRows() const
{
    return rowsOf(otherProjects());
}

QVariantList DodorMapOrganizationMenuState::rowsOf(const QList<DodorMapOrganizationProject> &projects)
{
    QVariantList rows;
    rows.reserve(projects.size());
    for (const DodorMapOrganizationProject &project : projects)
        rows.append(QVariantMap{{QStringLiteral("id"), project.id}, {QStringLiteral("name"), project.name}});
    return rows;
}

} // namespace quorvel
