#pragma once

#include "ProjectTaskActions.h"

#include "ActionsListRows.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace quorvel {

// The project page's Tasks tab: the counts line, the add field, the due sections and the completed group,
// read afresh from the page's task model at every change. The list view draws `rows`, whose roles answer
// every question a row asks, so a row never reads the whole list.
class ProjectTasksViewState : public ProjectTaskActions
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
    Q_PROPERTY(bool hasTasks READ hasTasks NOTIFY changed)
    // [{id, title, ids}]: the open tasks' due sections, empty ones left out.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    // The sections' headings and rows, then the completed group's heading and (while open) its rows.
    Q_PROPERTY(quorvel::ActionsListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QStringList completedIds READ completedIds NOTIFY changed)
    // Task ids on the Actions list, for the menu's wording.
    Q_PROPERTY(QStringList onActionsIds READ onActionsIds NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY pageChanged)
    Q_PROPERTY(QString draftTask READ draftTask WRITE setDraftTask NOTIFY draftChanged)
    Q_PROPERTY(bool completedExpanded READ completedExpanded WRITE setCompletedExpanded NOTIFY completedExpandedChanged)

public:
    explicit ProjectTasksViewState(QObject *parent = nullptr);
    ProjectTasksViewState(ProjectTasksViewModel &model, NotificationCenter &notifications, QObject *parent = nullptr);

    // "2 on Actions · 1 suggested" while some open task is off the Actions list, else "3 open".
    static QString countsText(const QList<JournalTask> &tasks);

    QString countsText() const;
    bool hasTasks() const;
    QVariantList sections() const;
    QStringList completedIds() const;
    QStringList onActionsIds() const;
    QString placeholder() const;
    ActionsListModel *rows() const { return m_rows; }

    const QString &draftTask() const { return m_draftTask; }
    void setDraftTask(const QString &text);
    bool completedExpanded() const { return m_completedExpanded; }
    void setCompletedExpanded(bool expanded);

    // Return in the field and Add: a trimmed title that is not empty becomes a task of the project. The field
    // empties once the task is made (unless the user typed on meanwhile), so a refused add keeps the title.
    // One add at a time: Return or Add while a task is being written does nothing.
    Q_INVOKABLE void submitDraft();
    QCoro::Task<> submitting();
    Q_INVOKABLE void toggleOnActions(const QString &taskId);
    // At once, without asking.
    Q_INVOKABLE void deleteTask(const QString &taskId);

Q_SIGNALS:
    void draftChanged();
    void completedExpandedChanged();

private:
    void followRows();
    void refreshRows();

    ActionsListModel *m_rows = nullptr;
    QString m_draftTask;
    bool m_completedExpanded = false;
    bool m_isAdding = false;
};

} // namespace quorvel
