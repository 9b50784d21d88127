/*
 * Formats a project's fields and three counts for display in its header. No derived value is
 * stored: the getters work from the current members at every read, so the setters only replace
 * members and emit the signal their readers listen to.
 */
#include "ProjectHeaderBarState.h"

#include "Palette.h"

#include "support/Color.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

ProjectHeaderBarState::ProjectHeaderBarState(Project project, std::optional<QString> themeName, QObject *parent)
    : QObject(parent)
    , m_project(std::move(project))
    , m_themeName(std::move(themeName))
{
}

QStringList ProjectHeaderBarState::keywordChips(const QStringList &keywords)
{
    QStringList chips;
    // first() requires a length within the list, hence the minimum: three keywords give three
    // chips, eight give five.
    for (const QString &keyword : keywords.first(std::min(keywords.size(), keywordLimit)))
        chips.append(u'#' + keyword);
    return chips;
}

QString ProjectHeaderBarState::segmentTitle(ProjectDetailTab tab, int entryCount, int taskCount)
{
    switch (tab) {
    case ProjectDetailTab::entries:
        return u"Entries  "_s + QString::number(entryCount);
    case ProjectDetailTab::tasks:
        return u"Tasks  "_s + QString::number(taskCount);
    case ProjectDetailTab::matrix:
        return u"Matrix"_s;
    }
    return {};
}

QColor ProjectHeaderBarState::tileColor() const
{
    return Palette::toQColor(Color::fromHex(m_project.color).withOpacity(0.18));
}

QVariantList ProjectHeaderBarState::segments() const
{
    QVariantList segments;
    // This list sets both which tabs appear and their order; a new tab needs an entry here and a
    // case in segmentTitle().
    for (ProjectDetailTab tab : {ProjectDetailTab::entries, ProjectDetailTab::tasks, ProjectDetailTab::matrix})
        segments.append(QVariantMap{{u"tab"_s, toString(tab)}, {u"title"_s, segmentTitle(tab, m_entryCount, m_taskCount)}});
    return segments;
}

QString ProjectHeaderBarState::askToolTip() const
{
    return u"Ask AI about \u201C"_s + m_project.name + u"\u201D only"_s;
}

void ProjectHeaderBarState::setCounts(int entryCount, int taskCount, int meetingCount)
{
    // Unchanged counts emit nothing, which spares the bindings a rebuild of the segment list.
    if (entryCount == m_entryCount && taskCount == m_taskCount && meetingCount == m_meetingCount)
        return;
    m_entryCount = entryCount;
    m_taskCount = taskCount;
    m_meetingCount = meetingCount;
    Q_EMIT countsChanged();
}

void ProjectHeaderBarState::setProject(Project project, std::optional<QString> themeName)
{
    // Unlike setCounts(), nothing is compared, so every call emits.
    m_project = std::move(project);
    m_themeName = std::move(themeName);
    Q_EMIT projectChanged();
}

} // namespace quorvel
