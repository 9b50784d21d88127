#pragma once

#include "planning/Project.h"
#include "support/Logger.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// The signed-in user's projects as the main window and its sidebar show them. Every failure becomes one
// sentence in `errorMessage` and one log line; nothing throws to the caller.
class ProjectsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(int count READ count NOTIFY projectsChanged)

public:
    explicit ProjectsViewModel(SupabaseService &service, QObject *parent = nullptr);

    // Over SupabaseService::shared(); defined in SharedServices.cpp.
    static ProjectsViewModel &shared();

    // In the order the backend returned them on the last load (most recently updated first).
    const QList<Project> &projects() const { return m_projects; }
    int count() const { return int(m_projects.size()); }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    // The first project with that id.
    std::optional<Project> project(const std::optional<QUuid> &id) const;

    // Refreshes the list; a failure keeps the old list. Signed out: an empty list, no request. A change of
    // account empties the list at once.
    QCoro::Task<> load();
    // Deletes the project's row; the list loses it only once the backend confirmed.
    QCoro::Task<bool> deleteProject(QUuid projectId);

Q_SIGNALS:
    void projectsChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);

    QPointer<SupabaseService> m_service;
    QList<Project> m_projects;
    bool m_isLoading = false;
    // Rises with every change of the signed-in account.
    int m_accountGeneration = 0;
    int m_loadsInFlight = 0;
    // Projects deleted while a load was running, in order; emptied once no load runs.
    QList<QUuid> m_deletedDuringLoads;
    std::optional<QString> m_errorMessage;
    Logger m_log{QStringLiteral("ProjectsVM")};
};

} // namespace quorvel
