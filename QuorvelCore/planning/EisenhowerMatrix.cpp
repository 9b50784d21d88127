/*
 * Keeps tasks in four separate quadrant lists and answers questions across them. The completed and
 * incomplete views are filtered copies built from allTasks on each call, so changing them does not
 * change the matrix.
 */
#include "planning/EisenhowerMatrix.h"

namespace quorvel {

namespace {

// Keeps the order of the input.
QList<EisenhowerTask> tasksWhereCompleted(const QList<EisenhowerTask> &tasks, bool completed)
{
    QList<EisenhowerTask> kept;
    for (const EisenhowerTask &task : tasks) {
        if (task.isCompleted == completed)
            kept.append(task);
    }
    return kept;
}

} // namespace

QString label(EisenhowerTask::TaskSource source)
{
    return source == EisenhowerTask::TaskSource::intention ? QStringLiteral("Intent") : QStringLiteral("Entry");
}

Color color(EisenhowerTask::TaskSource source)
{
    return source == EisenhowerTask::TaskSource::intention ? Color::brandPink() : Color::systemBlue();
}

// Returns a reference into this state, so it must not outlive the state, and a later setTasks for
// that quadrant changes what it shows.
const QList<EisenhowerTask> &MatrixState::tasks(EisenhowerQuadrant quadrant) const
{
    switch (quadrant) {
    case EisenhowerQuadrant::q1: return q1Tasks;
    case EisenhowerQuadrant::q2: return q2Tasks;
    case EisenhowerQuadrant::q3: return q3Tasks;
    case EisenhowerQuadrant::q4: return q4Tasks;
    }
    // Reached only by a value outside the four enumerators; setTasks ignores such a value.
    return q1Tasks;
}

void MatrixState::setTasks(const QList<EisenhowerTask> &tasks, EisenhowerQuadrant quadrant)
{
    switch (quadrant) {
    case EisenhowerQuadrant::q1: q1Tasks = tasks; return;
    case EisenhowerQuadrant::q2: q2Tasks = tasks; return;
    case EisenhowerQuadrant::q3: q3Tasks = tasks; return;
    case EisenhowerQuadrant::q4: q4Tasks = tasks; return;
    }
}

QList<EisenhowerTask> MatrixState::allTasks() const
{
    // Tasks come quadrant by quadrant, q1 first. One held in two quadrants appears twice.
    return q1Tasks + q2Tasks + q3Tasks + q4Tasks;
}

QList<EisenhowerTask> MatrixState::incompleteTasks() const
{
    return tasksWhereCompleted(allTasks(), false);
}

QList<EisenhowerTask> MatrixState::completedTasks() const
{
    return tasksWhereCompleted(allTasks(), true);
}

} // namespace quorvel
