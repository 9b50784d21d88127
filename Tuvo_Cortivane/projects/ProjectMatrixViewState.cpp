#include "ProjectMatrixViewState.h"

#include "ProjectTasksViewModel.h"
#include "Palette.h"
#include "support/UuidText.h"

namespace quorvel {

int ProjectMatrixViewState::openCount(const QList<JournalTask> &tasks, EisenhowerQuadrant quadrant)
{
    int count = 0;
    for (const JournalTask &task : tasks)
        count += !task.isCompleted && task.effectiveQuadrant() == quadrant;
    return count;
}

QString ProjectMatrixViewState::hint(EisenhowerQuadrant quadrant)
{
    switch (quadrant) {
    case EisenhowerQuadrant::q1: return QStringLiteral("Drag urgent + important tasks here");
    case EisenhowerQuadrant::q2: return QStringLiteral("Drag important, not-yet-urgent tasks here");
    case EisenhowerQuadrant::q3: return QStringLiteral("Drag urgent but lower-value tasks here");
    case EisenhowerQuadrant::q4: return QStringLiteral("Drag low-value tasks here to drop them");
    }
    return {};
}

QVariantList ProjectMatrixViewState::quadrants() const
{
    return cached("quadrants", [this] { return makeQuadrants(); }).toList();
}

QVariantList ProjectMatrixViewState::makeQuadrants() const
{
    const QList<JournalTask> &all = pageTasks();
    QVariantList cells;
    for (const EisenhowerQuadrant quadrant : allEisenhowerQuadrants()) {
        QVariantList cards;
        if (model()) {
            for (const JournalTask &task : model()->tasks(quadrant))
                cards.append(QVariantMap{{QStringLiteral("id"), upperText(task.id)},
                                         {QStringLiteral("title"), task.title},
                                         {QStringLiteral("completed"), task.isCompleted},
                                         {QStringLiteral("onActions"), task.addedToTodoList}});
        }
        cells.append(QVariantMap{{QStringLiteral("key"), toString(quadrant)},
                                 {QStringLiteral("title"), actionLabel(quadrant)},
                                 {QStringLiteral("subtitle"), title(quadrant)},
                                 {QStringLiteral("symbol"), symbolName(quadrant)},
                                 {QStringLiteral("hint"), hint(quadrant)},
                                 {QStringLiteral("color"), Palette::toQColor(color(quadrant))},
                                 {QStringLiteral("fill"), Palette::toQColor(backgroundColor(quadrant))},
                                 {QStringLiteral("openCount"), openCount(all, quadrant)},
                                 {QStringLiteral("cards"), cards}});
    }
    return cells;
}

} // namespace quorvel
