#pragma once

#include "planning/Project.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ProjectsViewModel;

// The coloured capsule that names a task's or note's project and opens it; without a known project it can
// name the note the task came from instead ("from · <title>"). Redraws when the projects list changes.
class ProjectChipState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The project's id as text (either case); empty for none.
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY changed)
    Q_PROPERTY(QString fallbackEntryTitle READ fallbackEntryTitle WRITE setFallbackEntryTitle NOTIFY changed)
    // Whether the presenter opens projects (it listens to openProject); an inert chip cannot be clicked.
    Q_PROPERTY(bool canOpen READ canOpen WRITE setCanOpen NOTIFY changed)
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY changed)
    Q_PROPERTY(bool showsChip READ showsChip NOTIFY changed)
    Q_PROPERTY(bool showsFallback READ showsFallback NOTIFY changed)
    Q_PROPERTY(QString fallbackText READ fallbackText NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // The project's emoji when it really is one; empty means the "folder" symbol.
    Q_PROPERTY(QString emoji READ emoji NOTIFY changed)
    // The name's and symbol's colour: the project's own, brought to a readable contrast over its tint.
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY changed)

public:
    // Looks projects up in appProjects() unless given another list.
    explicit ProjectChipState(QObject *parent = nullptr);
    ProjectChipState(ProjectsViewModel &projects, QObject *parent = nullptr);

    QString projectId() const { return m_projectId; }
    void setProjectId(const QString &id);
    QString fallbackEntryTitle() const { return m_fallbackEntryTitle; }
    void setFallbackEntryTitle(const QString &title);
    bool canOpen() const { return m_canOpen; }
    void setCanOpen(bool canOpen);
    bool isHovering() const { return m_isHovering; }

    std::optional<Project> project() const;
    bool showsChip() const { return project().has_value(); }
    bool showsFallback() const;
    QString fallbackText() const;
    QString name() const;
    QString emoji() const;
    QColor color() const;
    QColor backgroundColor() const;
    QString toolTip() const;

    // The pointer entered or left; an inert chip never brightens.
    Q_INVOKABLE void setHovered(bool hovered);
    // Asks the presenter to open the project (nothing for an inert chip or an unknown project).
    Q_INVOKABLE void open();

Q_SIGNALS:
    void changed();
    // The project's id as upper-case text.
    void openProject(const QString &projectId);

private:
    void follow(ProjectsViewModel &projects);

    QPointer<ProjectsViewModel> m_projects;
    QString m_projectId;
    QString m_fallbackEntryTitle;
    bool m_canOpen = false;
    bool m_isHovering = false;
};

} // namespace quorvel
