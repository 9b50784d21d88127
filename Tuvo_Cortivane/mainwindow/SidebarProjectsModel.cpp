/*
 * Mirrors the project list, with each project's folders, as list rows. A change signal from either
 * source leads to refresh(), which builds the wanted rows and edits m_rows toward them with
 * removals, inserts, moves and data changes instead of a model reset, so views can keep the rows
 * that stay. data() answers from the copies in m_rows, so what views read changes only through
 * refresh(). The empty text depends on the rows and on the load state, and has its own signal.
 */
#include "SidebarProjectsModel.h"

#include "MainWindowProjects.h"

#include "folders/ThemeStore.h"
#include "support/UuidText.h"

namespace quorvel {

SidebarProjectsModel::SidebarProjectsModel(MainWindowProjects &projects, ThemeStore &themes, QObject *parent)
    : QAbstractListModel(parent)
    , m_projects(projects)
    , m_themes(themes)
{
    connect(&projects, &MainWindowProjects::projectsChanged, this, &SidebarProjectsModel::refresh);
    connect(&themes, &ThemeStore::themesChanged, this, &SidebarProjectsModel::refresh);
    // A load can start or end without changing a row, so the text is announced apart from
    // refresh().
    connect(&projects, &MainWindowProjects::isLoadingChanged, this, &SidebarProjectsModel::emptyTextChanged);
    refresh();
}

int SidebarProjectsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarProjectsModel::data(const QModelIndex &index, int role) const
{
    // Also refuses rows past the end, which keeps the at() below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ProjectIdRole:
        return upperText(row.project.id);
    case NameRole:
    case Qt::DisplayRole:
        return row.project.name;
    case EmojiRole:
        return row.project.emoji;
    case FoldersRole: {
        QVariantList folders;
        for (const ThemeSummary &theme : row.folders) {
            folders.append(QVariantMap{{QStringLiteral("themeId"), upperText(theme.id)},
                                       {QStringLiteral("name"), theme.name},
                                       {QStringLiteral("emoji"), theme.emoji.value_or(QString())}});
        }
        return folders;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarProjectsModel::roleNames() const
{
    return {{ProjectIdRole, "projectId"}, {NameRole, "name"}, {EmojiRole, "emoji"}, {FoldersRole, "folders"}};
}

QString SidebarProjectsModel::emptyText() const
{
    if (!m_rows.isEmpty())
        return {};
    if (m_projects.isLoading())
        return QStringLiteral("Loading…");
    // "No projects" is what a load that succeeded says, never what a failed one leaves.
    return m_projects.loadFailed() ? QStringLiteral("Couldn't load projects") : QStringLiteral("No projects");
}

void SidebarProjectsModel::refresh()
{
    const bool wasEmpty = m_rows.isEmpty();
    QList<Row> next;
    for (const Project &project : m_projects.projects())
        next.append({project, m_themes.themesForProject(project.id)});
    const auto indexIn = [](const QList<Row> &rows, const QUuid &id, qsizetype from) {
        for (qsizetype i = from; i < rows.size(); ++i) {
            if (rows.at(i).project.id == id)
                return i;
        }
        return qsizetype(-1);
    };
    // Gone rows first, then insert or move each row into its place, then refresh what stayed.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        // Going from the last row to the first, a removal does not shift the indexes still to be
        // visited.
        if (indexIn(next, m_rows.at(i).project.id, 0) < 0) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (qsizetype i = 0; i < next.size(); ++i) {
        // Rows before i already match next, so the search starts at i. With rows A, B, C and next
        // C, A, D, B is already gone; C moves from 1 to 0, A is then in place at 1, and D is
        // inserted at 2.
        const qsizetype at = indexIn(m_rows, next.at(i).project.id, i);
        if (at == i)
            continue;
        if (at < 0) {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, next.at(i));
            endInsertRows();
        } else {
            // Here at is greater than i, so the row moves up and the destination, counted before
            // the move, equals its final index.
            beginMoveRows({}, int(at), int(at), {}, int(i));
            m_rows.move(at, i);
            endMoveRows();
        }
    }
    // A project listed twice before and once now leaves its extra row behind the placed ones.
    if (m_rows.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(m_rows.size()) - 1);
        m_rows.remove(next.size(), m_rows.size() - next.size());
        endRemoveRows();
    }
    for (qsizetype i = 0; i < next.size(); ++i) {
        const Row &fresh = next.at(i);
        Row &row = m_rows[i];
        // Both rows have the same id by now. Just inserted rows compare equal and send no second
        // signal; the assignment below runs either way, so the copy is current even in fields not
        // compared.
        const bool same = row.project.name == fresh.project.name && row.project.emoji == fresh.project.emoji
                          && row.folders == fresh.folders;
        row = fresh;
        if (!same)
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    if (wasEmpty != m_rows.isEmpty())
        Q_EMIT emptyTextChanged();
}

} // namespace quorvel
