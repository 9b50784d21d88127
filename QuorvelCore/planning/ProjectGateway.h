#pragma once

#include "planning/Project.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// Reads of the projects table for pickers and labels.
class ProjectGateway
{
public:
    explicit ProjectGateway(SupabaseService &service);

    // The signed-in user's projects, most recently updated first; empty without a request when signed out.
    QCoro::Task<QList<Project>> fetchProjects();
    // Every project row the backend lets the user read; empty without a request when signed out.
    QCoro::Task<QList<Project>> fetchAllProjects();
    // The project by id (sent lower-case), or none.
    QCoro::Task<std::optional<Project>> fetchProject(QUuid projectId);

private:
    SupabaseService &m_service;
};

} // namespace quorvel
