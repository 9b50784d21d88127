#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ProjectsViewModel;

// The Actions list header's menu that limits the list to one project. `selection` is the chosen project
// (none: all projects); the list binds it to its own filter. Redraws when the projects list changes.
class ProjectFilterMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The chosen project's id as upper-case text; empty for all projects.
    Q_PROPERTY(QString selection READ selectionText WRITE setSelectionText NOTIFY selectionChanged)
    Q_PROPERTY(bool isFiltered READ isFiltered NOTIFY selectionChanged)
    // The chosen project's name, empty when none is chosen or it is not (or no longer) listed.
    Q_PROPERTY(QString labelName READ labelName NOTIFY changed)
    Q_PROPERTY(bool allProjectsTicked READ isAllProjectsTicked NOTIFY selectionChanged)
    // One entry per project in the list's order: id (upper-case text), title ("<emoji> <name>"), ticked.
    Q_PROPERTY(QVariantList projectEntries READ projectEntries NOTIFY changed)

public:
    static inline const QString allProjectsTitle = QStringLiteral("All projects");
    static inline const QString toolTip = QStringLiteral("Filter by project");

    // Offers the projects of appProjects() unless given another list.
    explicit ProjectFilterMenuState(QObject *parent = nullptr);
    ProjectFilterMenuState(ProjectsViewModel &projects, QObject *parent = nullptr);

    const std::optional<QUuid> &selection() const { return m_selection; }
    void setSelection(std::optional<QUuid> selection);
    QString selectionText() const;
    void setSelectionText(const QString &text);
    bool isFiltered() const { return m_selection.has_value(); }
    bool isAllProjectsTicked() const { return !m_selection.has_value(); }
    QString labelName() const;
    QVariantList projectEntries() const;

    Q_INVOKABLE void chooseAllProjects();
    // Choosing the ticked project clears the filter; any other project becomes the filter.
    Q_INVOKABLE void chooseProject(const QString &projectId);

Q_SIGNALS:
    void selectionChanged();
    void changed();

private:
    QPointer<ProjectsViewModel> m_projects;
    std::optional<QUuid> m_selection;
};

} // namespace quorvel
