/*
 * Keeps the note's current project, the known projects and the search text, and builds the sheet's
 * rows from them on demand. The page model fills the first two through takeFromPage(), or a host
 * does so through setInputs(). choose() turns a row's id back into a project, hands it to
 * m_onSelect and then emits dismissed().
 */
#include "ProjectAssignmentPickerState.h"

#include "ChatDetailViewModel.h"

#include "support/Color.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QVariantMap>

namespace quorvel {

ProjectAssignmentPickerState::ProjectAssignmentPickerState(QObject *parent)
    : QObject(parent)
{
}

QList<Project> ProjectAssignmentPickerState::filteredProjects(const QList<Project> &projects, const QString &searchText)
{
    const QString query = lowerCased(searchText.trimmed());
    if (query.isEmpty())
        return projects;
    QList<Project> matches;
    for (const Project &project : projects) {
        // Name and keywords are tested apart, so no match spans the two, but one can span
        // neighbouring keywords: "home garden" finds the keywords {"home", "garden"}.
        if (lowerCased(project.name).contains(query) || lowerCased(project.keywords.join(QLatin1Char(' '))).contains(query))
            matches.append(project);
    }
    return matches;
}

QColor ProjectAssignmentPickerState::tint(const Project &project)
{
    const Color color = Color::fromHex(project.color);
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.opacity));
}

QObject *ProjectAssignmentPickerState::pageObject() const
{
    return m_page;
}

void ProjectAssignmentPickerState::setPageObject(QObject *page)
{
    auto *model = qobject_cast<ChatDetailViewModel *>(page);
    if (model == m_page)
        return;
    // The old page's connections go first, or its note and projects would keep replacing the new
    // page's.
    for (const QMetaObject::Connection &connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();
    m_page = model;
    if (m_page) {
        m_watches << connect(m_page, &ChatDetailViewModel::entryChanged, this, &ProjectAssignmentPickerState::takeFromPage)
                  << connect(m_page, &ChatDetailViewModel::projectsChanged, this, &ProjectAssignmentPickerState::takeFromPage)
                  << connect(m_page, &ChatDetailViewModel::isUpdatingProjectChanged, this,
                             &ProjectAssignmentPickerState::takeFromPage);
        QPointer<ChatDetailViewModel> weakPage(m_page);
        // Holds the page weakly, as the callback may outlive it; the choice is then dropped. The
        // assignment is started and not awaited, so choose() can close the sheet at once.
        m_onSelect = [weakPage](std::optional<Project> project) {
            if (weakPage)
                fireAndForget(weakPage->projects().assignProject(std::move(project)), QStringLiteral("ProjectAssignmentPicker"));
        };
        takeFromPage();
    }
    Q_EMIT changed();
}

void ProjectAssignmentPickerState::takeFromPage()
{
    if (m_page)
        setInputs(m_page->entry().projectId, m_page->projects().projects(), m_page->projects().isUpdatingProject());
}

// Replaces the three inputs together and signals once, so the rows are not rebuilt from a
// half-updated mix.
void ProjectAssignmentPickerState::setInputs(std::optional<QUuid> selectedProjectId, QList<Project> projects, bool isUpdating)
{
    m_selectedProjectId = selectedProjectId;
    m_projects = std::move(projects);
    m_isUpdating = isUpdating;
    Q_EMIT changed();
}

void ProjectAssignmentPickerState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT changed();
}

QVariantList ProjectAssignmentPickerState::rowList() const
{
    QVariantList rows;
    QVariantMap none;
    // This row is added outside the filter, so it shows whatever the search text is. Its empty id
    // is what choose() reads as "no project".
    none.insert(QStringLiteral("id"), QString());
    none.insert(QStringLiteral("name"), QStringLiteral("No Project"));
    none.insert(QStringLiteral("symbol"), QStringLiteral("—"));
    none.insert(QStringLiteral("tint"), QColor());
    none.insert(QStringLiteral("selected"), !m_selectedProjectId.has_value());
    rows.append(none);
    for (const Project &project : filteredProjects()) {
        QVariantMap row;
        row.insert(QStringLiteral("id"), lowerText(project.id));
        row.insert(QStringLiteral("name"), project.name);
        row.insert(QStringLiteral("symbol"), project.displayEmoji().value_or(project.emoji));
        row.insert(QStringLiteral("tint"), tint(project));
        // An empty selection equals no id, so then only the first row is marked. A selected
        // project that is not in the list leaves every row unmarked.
        row.insert(QStringLiteral("selected"), m_selectedProjectId == project.id);
        rows.append(row);
    }
    return rows;
}

void ProjectAssignmentPickerState::choose(const QString &projectId)
{
    std::optional<Project> chosen;
    if (!projectId.isEmpty()) {
        const QUuid id = QUuid::fromString(projectId);
        // Searches all projects, not the filtered ones, so a change of the search text cannot
        // invalidate a row already picked.
        for (const Project &project : std::as_const(m_projects)) {
            if (project.id == id)
                chosen = project;
        }
        // An unknown id must stop here: passed on as an empty choice, it would mean "No Project"
        // and take the note out of its project. The sheet stays open.
        if (!chosen)
            return;
    }
    if (m_onSelect)
        m_onSelect(std::move(chosen));
    Q_EMIT dismissed();
}

} // namespace quorvel
