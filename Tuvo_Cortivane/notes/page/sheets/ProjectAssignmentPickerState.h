#pragma once

#include "planning/Project.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The sheet that puts a note into one of the user's projects or takes it out: "No Project" first, then
// the projects whose name or keywords hold the search text. A choice is handed on and the sheet closes
// at once, without waiting for the assignment.
class ProjectAssignmentPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rowList NOTIFY changed)
    Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY changed)

public:
    using OnSelect = std::function<void(std::optional<Project>)>;

    explicit ProjectAssignmentPickerState(QObject *parent = nullptr);

    static QList<Project> filteredProjects(const QList<Project> &projects, const QString &searchText);
    // A project's circle: its colour read as hexadecimal, opaque black when unreadable.
    static QColor tint(const Project &project);

    QObject *pageObject() const;
    // Takes the note's project, the page's projects and update flag; a choice starts the page's assignment.
    void setPageObject(QObject *page);
    void setInputs(std::optional<QUuid> selectedProjectId, QList<Project> projects, bool isUpdating);
    void setOnSelect(OnSelect onSelect) { m_onSelect = std::move(onSelect); }

    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool isUpdating() const { return m_isUpdating; }
    QList<Project> filteredProjects() const { return filteredProjects(m_projects, m_searchText); }
    // {id ("" for none), name, symbol, tint, selected}
    QVariantList rowList() const;

    // A new presentation starts with an empty search.
    Q_INVOKABLE void begin() { setSearchText(QString()); }
    // A project's id, or "" for "No Project".
    Q_INVOKABLE void choose(const QString &projectId);

Q_SIGNALS:
    void changed();
    void dismissed();

private:
    void takeFromPage();

    QPointer<ChatDetailViewModel> m_page;
    QList<QMetaObject::Connection> m_watches;
    std::optional<QUuid> m_selectedProjectId;
    QList<Project> m_projects;
    bool m_isUpdating = false;
    OnSelect m_onSelect;
    QString m_searchText;
};

} // namespace quorvel
