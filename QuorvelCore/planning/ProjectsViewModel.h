#pragma once

#include "planning/Project.h"
#include "planning/ProjectChanges.h"
#include "support/Logger.h"
#include "support/LatestLoad.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;
class UuidSource;

// What "suggest-project-meta" proposes for a project, keywords already lower-cased.
struct ProjectMetaSuggestion
{
    QString description;
    QStringList keywords;
    qint64 entryCountUsed = 0;

    friend bool operator==(const ProjectMetaSuggestion &, const ProjectMetaSuggestion &) = default;
};

// The signed-in user's projects as the main window and its sidebar show them. Every failure becomes one
// sentence in `errorMessage` and one log line; nothing throws to the caller.
class ProjectsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(int count READ count NOTIFY projectsChanged)

public:
    // New project ids come from `uuids`, or the process's random source when none is given.
    explicit ProjectsViewModel(SupabaseService &service, QObject *parent = nullptr, UuidSource *uuids = nullptr);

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
    // Inserts a project owned by the signed-in user and puts the backend's copy in front; none on failure
    // ("Not signed in", "Couldn't create the project: …").
    QCoro::Task<std::optional<Project>> create(QString name, std::optional<QString> description, QStringList keywords,
                                               QString color, QString emoji, bool isHidden);
    // Writes only the columns the user changed (hiding included). With keywords among them the write is
    // made over the row's version just read, and a refusal (the row changed elsewhere) reads it again and
    // applies the keywords added and removed to that. Answers the row as stored, which replaces the list
    // entry; none on failure.
    QCoro::Task<std::optional<Project>> update(QUuid projectId, ProjectChanges changes);
    // The project's row as the backend holds it now; none when it cannot be read.
    QCoro::Task<std::optional<Project>> fetchProject(QUuid projectId);
    // A description and keywords drawn from the project's notes; none on failure (logged, errorMessage
    // untouched: the caller shows its own text).
    QCoro::Task<std::optional<ProjectMetaSuggestion>> suggestMeta(QUuid projectId);

Q_SIGNALS:
    void projectsChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    void clearErrorStartingWith(const QString &prefix);

    QPointer<SupabaseService> m_service;
    UuidSource &m_uuids;
    QList<Project> m_projects;
    bool m_isLoading = false;
    // Rises with every change of the signed-in account.
    int m_accountGeneration = 0;
    // Overlapping loads: only the latest one's list (or failure) is shown.
    LatestLoad m_loads;
    int m_loadsInFlight = 0;
    // Projects deleted while a load was running, in order; emptied once no load runs.
    QList<QUuid> m_deletedDuringLoads;
    std::optional<QString> m_errorMessage;
    // The name and id of a create that failed: asked again, it keeps the id.
    std::optional<QPair<QString, QUuid>> m_pendingCreate;
    Logger m_log{QStringLiteral("ProjectsVM")};
};

} // namespace quorvel
