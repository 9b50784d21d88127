#pragma once

#include "ProjectDetailViewState.h"

#include "notes/JournalTask.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>

#include <optional>

namespace quorvel {

class NotificationCenter;
class ProjectTasksViewModel;

// What the project page's Tasks and Matrix tabs do to a task: every change goes through the page's task
// model to the store, the detail sheet is one task id, and the sheet's links are posted to the window.
// Rows name tasks by id; an id that is not one of the page's tasks does nothing.
class ProjectTaskActions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quorvel::ProjectDetailViewState *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY pageChanged)
    Q_PROPERTY(bool showCompleted READ showCompleted WRITE setShowCompleted NOTIFY changed)
    Q_PROPERTY(QString detailTaskId READ detailTaskId NOTIFY detailChanged)
    // [{key, label}] for the "Move to" menu: "q1" and "DO — Urgent & Important", …
    Q_PROPERTY(QVariantList quadrantChoices READ quadrantChoices CONSTANT)

public:
    explicit ProjectTaskActions(QObject *parent = nullptr);
    ProjectTaskActions(ProjectTasksViewModel &model, NotificationCenter &notifications, QObject *parent = nullptr);

    ProjectDetailViewState *page() const { return m_page; }
    // The page's task model and notification centre; the page must be ready.
    void setPage(ProjectDetailViewState *page);
    bool ready() const { return m_model != nullptr; }
    ProjectTasksViewModel *model() const { return m_model; }

    bool showCompleted() const;
    void setShowCompleted(bool value);
    QString detailTaskId() const;
    static QVariantList quadrantChoices();

    // The page's task with this id, if it has one.
    std::optional<JournalTask> pageTask(const QString &taskId) const;
    // The page's tasks, read once per change of the model.
    const QList<JournalTask> &pageTasks() const;

    Q_INVOKABLE void toggle(const QString &taskId);
    Q_INVOKABLE void setOnActions(const QString &taskId, bool onList);
    // "q1" … "q4".
    Q_INVOKABLE void moveTo(const QString &taskId, const QString &quadrant);
    Q_INVOKABLE void openDetail(const QString &taskId);
    Q_INVOKABLE void closeDetail();
    // The detail sheet's links.
    Q_INVOKABLE void openEntry(const QString &entryId, const QString &taskId);
    Q_INVOKABLE void openProject(const QString &projectId);

Q_SIGNALS:
    void pageChanged();
    // The page's tasks or showCompleted changed.
    void changed();
    void detailChanged();

protected:
    // A value the views bind to, worked out once per change of the page's tasks.
    template<typename Make>
    QVariant cached(const char *key, Make make) const
    {
        auto found = m_cache.constFind(QLatin1StringView(key));
        if (found == m_cache.constEnd())
            found = m_cache.insert(QString::fromLatin1(key), QVariant::fromValue(make()));
        return *found;
    }

private:
    void attach(ProjectTasksViewModel *model, NotificationCenter *notifications);

    QPointer<ProjectDetailViewState> m_page;
    QPointer<ProjectTasksViewModel> m_model;
    NotificationCenter *m_notifications = nullptr;
    std::optional<QUuid> m_detail;
    QMetaObject::Connection m_modelConnection;
    mutable std::optional<QList<JournalTask>> m_pageTasks;
    mutable QHash<QString, QVariant> m_cache;
};

} // namespace quorvel
