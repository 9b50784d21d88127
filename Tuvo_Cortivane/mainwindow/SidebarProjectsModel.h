#pragma once

#include "folders/ThemeSummary.h"
#include "planning/Project.h"

#include <QtCore/QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class MainWindowProjects;
class ThemeStore;

// The sidebar's projects, each with its folders, in the list's order; rows follow the project list and
// the folder store by project id.
class SidebarProjectsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main window's state")
    // "Loading…" while the first load runs, "No projects" after it, empty while there are projects.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)

public:
    enum Role {
        ProjectIdRole = Qt::UserRole + 1, // upper-case UUID text
        NameRole,
        EmojiRole,
        // A list of maps: themeId, name, emoji (empty when the folder has none).
        FoldersRole,
    };

    SidebarProjectsModel(MainWindowProjects &projects, ThemeStore &themes, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString emptyText() const;

Q_SIGNALS:
    void emptyTextChanged();

private:
    struct Row
    {
        Project project;
        QList<ThemeSummary> folders;
    };

    void refresh();

    MainWindowProjects &m_projects;
    ThemeStore &m_themes;
    QList<Row> m_rows;
};

} // namespace quorvel
