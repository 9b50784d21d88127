/*
 * Turns gestures on task rows, which name a task by id text, into writes through the page's task
 * model. setPage hands the page's model and notification centre to attach, which follows the model
 * and drops the remembered list and values at each change before passing it on. Writes look the
 * task up in that list first and are started without being awaited, so the caller learns nothing
 * of the outcome. The detail sheet's links are posted as window requests and need no lookup.
 */
#include "ProjectTaskActions.h"

#include "ProjectDetailViewState.h"
#include "ProjectTasksViewModel.h"
#include "MainWindowRequests.h"
#include "EntryOpenRequest.h"
#include "support/NotificationCenter.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {
const QString projectTaskActionsTag = QStringLiteral("project tasks");
}

ProjectTaskActions::ProjectTaskActions(QObject *parent)
    : QObject(parent)
{
}

ProjectTaskActions::ProjectTaskActions(ProjectTasksViewModel &model, NotificationCenter &notifications, QObject *parent)
    : QObject(parent)
{
    attach(&model, &notifications);
}

void ProjectTaskActions::setPage(ProjectDetailViewState *page)
{
    if (page == m_page)
        return;
    m_page = page;
    // Attaching comes before pageChanged, so a handler of that signal already reads the new model.
    // A null page detaches both, which leaves an empty task list.
    attach(page ? page->tasks() : nullptr, page ? &page->notifications() : nullptr);
    Q_EMIT pageChanged();
}

void ProjectTaskActions::attach(ProjectTasksViewModel *model, NotificationCenter *notifications)
{
    // Without this the former model would go on clearing the caches after a page switch.
    QObject::disconnect(m_modelConnection);
    m_model = model;
    m_notifications = notifications;
    // Both caches go before changed is emitted, because its listeners read the tasks and cached
    // values straight away and would get the old ones.
    auto forget = [this] {
        m_pageTasks.reset();
        m_cache.clear();
        Q_EMIT changed();
    };
    if (model)
        m_modelConnection = connect(model, &ProjectTasksViewModel::changed, this, forget);
    // A new model has not signalled yet, so the first reset is made by hand; it also runs when the
    // model is null.
    forget();
}

bool ProjectTaskActions::showCompleted() const
{
    return m_model ? m_model->showCompleted() : true;
}

void ProjectTaskActions::setShowCompleted(bool value)
{
    if (m_model)
        m_model->setShowCompleted(value);
}

QString ProjectTaskActions::detailTaskId() const
{
    return m_detail ? upperText(*m_detail) : QString();
}

QVariantList ProjectTaskActions::quadrantChoices()
{
    QVariantList choices;
    for (const EisenhowerQuadrant quadrant : allEisenhowerQuadrants())
        choices.append(QVariantMap{{QStringLiteral("key"), toString(quadrant)},
                                   {QStringLiteral("label"), actionLabel(quadrant) + QStringLiteral(" \u2014 ") + title(quadrant)}});
    return choices;
}

const QList<JournalTask> &ProjectTaskActions::pageTasks() const
{
    // The optional separates a list not read yet from one that is empty, so a project without
    // tasks is not read again on every call.
    if (!m_pageTasks)
        m_pageTasks = m_model ? m_model->projectTasks() : QList<JournalTask>();
    return *m_pageTasks;
}

std::optional<JournalTask> ProjectTaskActions::pageTask(const QString &taskId) const
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    if (!id)
        return std::nullopt;
    for (const JournalTask &task : pageTasks())
        if (task.id == *id)
            return task;
    return std::nullopt;
}

void ProjectTaskActions::toggle(const QString &taskId)
{
    if (const std::optional<JournalTask> task = pageTask(taskId))
        fireAndForget(m_model->toggleCompleted(*task), projectTaskActionsTag);
}

void ProjectTaskActions::setOnActions(const QString &taskId, bool onList)
{
    if (const std::optional<JournalTask> task = pageTask(taskId))
        fireAndForget(m_model->setOnTodoList(*task, onList), projectTaskActionsTag);
}

void ProjectTaskActions::moveTo(const QString &taskId, const QString &quadrant)
{
    const std::optional<EisenhowerQuadrant> target = parseEisenhowerQuadrant(quadrant);
    const std::optional<JournalTask> task = target ? pageTask(taskId) : std::nullopt;
    if (task)
        fireAndForget(m_model->setQuadrant(*task, *target), projectTaskActionsTag);
}

void ProjectTaskActions::openDetail(const QString &taskId)
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    if (!id || id == m_detail)
        return;
    m_detail = id;
    Q_EMIT detailChanged();
}

void ProjectTaskActions::closeDetail()
{
    if (!m_detail)
        return;
    m_detail.reset();
    Q_EMIT detailChanged();
}

void ProjectTaskActions::openEntry(const QString &entryId, const QString &taskId)
{
    const std::optional<QUuid> entry = parseUuidText(entryId);
    if (!entry || !m_notifications)
        return;
    // The task id is optional here: text that does not parse goes along as none and the entry is
    // still requested.
    const EntryOpenRequest request{*entry, parseUuidText(taskId)};
    m_notifications->post(MainWindowRequests::openEntry, nullptr,
                          MainWindowRequests::withPayload(QVariant::fromValue(request)));
}

void ProjectTaskActions::openProject(const QString &projectId)
{
    const std::optional<QUuid> id = parseUuidText(projectId);
    if (!id || !m_notifications)
        return;
    m_notifications->post(MainWindowRequests::openProject, nullptr,
                          MainWindowRequests::withPayload(QVariant::fromValue(*id)));
}

} // namespace quorvel
