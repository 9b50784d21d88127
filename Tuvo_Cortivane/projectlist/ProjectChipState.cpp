/*
 * Derives what a project chip draws from a project id, looking the project up afresh on each read
 * instead of caching it. The setters, the projects list and the palette all raise the single
 * changed signal, on which the properties are read again. With no project found, the name is empty
 * and the colours are invalid, and the fallback text can take their place. A click leaves through
 * open(), which only signals the id to the presenter.
 */
#include "ProjectChipState.h"

#include "AppProjects.h"
#include "Palette.h"
#include "planning/ProjectsViewModel.h"
#include "support/Color.h"
#include "support/UuidText.h"

namespace quorvel {

ProjectChipState::ProjectChipState(QObject *parent)
    : ProjectChipState(appProjects(), parent)
{
}

ProjectChipState::ProjectChipState(ProjectsViewModel &projects, QObject *parent)
    : QObject(parent)
{
    follow(projects);
    connect(&Palette::shared(), &Palette::changed, this, &ProjectChipState::changed);
}

void ProjectChipState::follow(ProjectsViewModel &projects)
{
    m_projects = &projects;
    connect(&projects, &ProjectsViewModel::projectsChanged, this, &ProjectChipState::changed);
}

void ProjectChipState::setProjectId(const QString &id)
{
    m_projectId = id;
    Q_EMIT changed();
}

void ProjectChipState::setFallbackEntryTitle(const QString &title)
{
    m_fallbackEntryTitle = title;
    Q_EMIT changed();
}

void ProjectChipState::setCanOpen(bool canOpen)
{
    m_canOpen = canOpen;
    // An inert chip loses its hover here, before the signal, so a listener reads the two flags in
    // agreement.
    if (!canOpen)
        m_isHovering = false;
    Q_EMIT changed();
}

std::optional<Project> ProjectChipState::project() const
{
    // The QPointer turns null when the list is destroyed, after which the chip behaves as if its
    // project were unknown.
    if (!m_projects)
        return std::nullopt;
    return m_projects->project(parseUuidText(m_projectId));
}

bool ProjectChipState::showsFallback() const
{
    return !showsChip() && !m_fallbackEntryTitle.isEmpty();
}

QString ProjectChipState::fallbackText() const
{
    return showsFallback() ? QStringLiteral("from · ") + m_fallbackEntryTitle : QString();
}

QString ProjectChipState::name() const
{
    const std::optional<Project> found = project();
    return found ? found->name : QString();
}

QString ProjectChipState::emoji() const
{
    const std::optional<Project> found = project();
    return found ? found->displayEmoji().value_or(QString()) : QString();
}

QColor ProjectChipState::color() const
{
    // The project's colour is the user's: its words are deepened (or lightened) until they read on its tint.
    const std::optional<Project> found = project();
    // Contrast is worked out against the current tint, so hovering, which raises its opacity from
    // 0.18 to 0.3, can change the text colour too.
    return found ? Palette::shared().readableOn(Palette::toQColor(Color::fromHex(found->color)), backgroundColor()) : QColor();
}

QColor ProjectChipState::backgroundColor() const
{
    const std::optional<Project> found = project();
    if (!found)
        return QColor();
    return Palette::toQColor(Color::fromHex(found->color).withOpacity(m_isHovering ? 0.3 : 0.18));
}

QString ProjectChipState::toolTip() const
{
    const QString projectName = name();
    return m_canOpen ? QStringLiteral("Open \u201C") + projectName + QStringLiteral("\u201D") : projectName;
}

void ProjectChipState::setHovered(bool hovered)
{
    m_isHovering = m_canOpen && hovered;
    Q_EMIT changed();
}

void ProjectChipState::open()
{
    const std::optional<Project> found = project();
    if (m_canOpen && found)
        Q_EMIT openProject(upperText(found->id));
}

} // namespace quorvel
