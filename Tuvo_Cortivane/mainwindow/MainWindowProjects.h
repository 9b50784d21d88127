#pragma once

#include "planning/Project.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

class ProjectsViewModel;

// What the main window reads and asks of the user's project list.
class MainWindowProjects : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const QList<Project> &projects() const = 0;
    virtual bool isLoading() const = 0;
    // Whether the latest load failed (its reason is the list's own); announced with isLoadingChanged.
    virtual bool loadFailed() const = 0;
    // Never throws: a failure is the list's own to record.
    virtual QCoro::Task<> load() = 0;
    // Whether the backend deleted it.
    virtual QCoro::Task<bool> deleteProject(QUuid id) = 0;

    // The model the project editor saves through; none where the list is only read.
    virtual ProjectsViewModel *editing() { return nullptr; }

    std::optional<Project> projectWithId(const QUuid &id) const
    {
        for (const Project &project : projects()) {
            if (project.id == id)
                return project;
        }
        return std::nullopt;
    }

Q_SIGNALS:
    void projectsChanged();
    void isLoadingChanged();
};

} // namespace quorvel
