#pragma once

#include "notes/EisenhowerQuadrant.h"
#include "support/Color.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// One item of a four-quadrant board, made from a step of a daily intention or from a note's task.
// Equality is id, quadrant, completion and project; the texts and sources take no part.
struct EisenhowerTask
{
    enum class TaskSource { intention, journal };

    QUuid id;
    QString title;
    bool isCompleted = false;
    EisenhowerQuadrant quadrant = EisenhowerQuadrant::q1;
    TaskSource source = TaskSource::journal;
    std::optional<QUuid> intentionStepId;
    std::optional<QUuid> journalTaskId;
    std::optional<QUuid> projectId;
    std::optional<QString> projectName;
    std::optional<QString> projectColor;
    std::optional<QString> projectEmoji;

    friend bool operator==(const EisenhowerTask &a, const EisenhowerTask &b)
    {
        return a.id == b.id && a.quadrant == b.quadrant && a.isCompleted == b.isCompleted && a.projectId == b.projectId;
    }
};

// "Intent" / "Entry" and their colours.
QString label(EisenhowerTask::TaskSource source);
Color color(EisenhowerTask::TaskSource source);

// The items of a board by quadrant, each list in display order.
struct MatrixState
{
    QList<EisenhowerTask> q1Tasks;
    QList<EisenhowerTask> q2Tasks;
    QList<EisenhowerTask> q3Tasks;
    QList<EisenhowerTask> q4Tasks;

    const QList<EisenhowerTask> &tasks(EisenhowerQuadrant quadrant) const;
    void setTasks(const QList<EisenhowerTask> &tasks, EisenhowerQuadrant quadrant);
    // q1, then q2, q3 and q4.
    QList<EisenhowerTask> allTasks() const;
    QList<EisenhowerTask> incompleteTasks() const;
    QList<EisenhowerTask> completedTasks() const;

    friend bool operator==(const MatrixState &, const MatrixState &) = default;
};

} // namespace quorvel
