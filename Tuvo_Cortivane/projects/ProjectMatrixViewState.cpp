/*
 * Feeds a task matrix with one row model and one heading map per quadrant. Both constructors end
 * in followCards(), which creates the row models once; later changes refill those same objects, so
 * a pointer from cards() stays usable as long as this object lives. Position in
 * allEisenhowerQuadrants() ties the two halves together: cards(i) belongs to entry i of
 * quadrants().
 */
#include "ProjectMatrixViewState.h"

#include "ProjectTasksViewModel.h"
#include "Palette.h"
#include "support/UuidText.h"

#include <QtQml/QQmlEngine>

namespace quorvel {

ProjectMatrixViewState::ProjectMatrixViewState(QObject *parent)
    : ProjectTaskActions(parent)
{
    followCards();
}

ProjectMatrixViewState::ProjectMatrixViewState(ProjectTasksViewModel &model, NotificationCenter &notifications,
                                               QObject *parent)
    : ProjectTaskActions(model, notifications, parent)
{
    followCards();
}

void ProjectMatrixViewState::followCards()
{
    // A reference to the pointer, so the assignment lands in m_cards and not in a loop copy.
    for (ActionsListModel *&cards : m_cards) {
        cards = new ActionsListModel(this);
        // Handed to QML by a call, still ours.
        QQmlEngine::setObjectOwnership(cards, QQmlEngine::CppOwnership);
    }
    connect(this, &ProjectTaskActions::changed, this, &ProjectMatrixViewState::refreshCards);
    // Filled once by hand, because a model given to the constructor may already hold tasks before
    // any change is signalled.
    refreshCards();
}

void ProjectMatrixViewState::refreshCards()
{
    const auto quadrants = allEisenhowerQuadrants();
    for (qsizetype at = 0; at < qsizetype(m_cards.size()); ++at) {
        QList<ActionsListRow> rows;
        // Without a model `rows` stays empty and is still set below, which clears rows left from
        // before.
        if (model()) {
            const QString key = toString(quadrants[at]);
            for (const JournalTask &task : model()->tasks(quadrants[at]))
                rows.append(ActionsListRow{.kind = ActionsListRow::Kind::task,
                                           .taskId = upperText(task.id),
                                           .bucket = key,
                                           .label = task.title,
                                           .completed = task.isCompleted,
                                           .onActions = task.addedToTodoList});
        }
        m_cards[at]->setRows(std::move(rows));
    }
}

ActionsListModel *ProjectMatrixViewState::cards(int index) const
{
    // An index outside the array, such as -1, gives null, so callers must allow for it.
    return index >= 0 && index < int(m_cards.size()) ? m_cards[index] : nullptr;
}

int ProjectMatrixViewState::openCount(const QList<JournalTask> &tasks, EisenhowerQuadrant quadrant)
{
    int count = 0;
    // The condition adds 1 or 0. Of three q1 tasks with one completed, the count is 2.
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
    // The list is built inside a lambda, which leaves it to cached() whether makeQuadrants() has
    // to run.
    return cached("quadrants", [this] { return makeQuadrants(); }).toList();
}

QVariantList ProjectMatrixViewState::makeQuadrants() const
{
    const QList<JournalTask> &all = pageTasks();
    QVariantList cells;
    for (const EisenhowerQuadrant quadrant : allEisenhowerQuadrants()) {
        // Note the crossing of names: the cell's "title" is the action label, and title(quadrant)
        // becomes its "subtitle". Readers find the values by key string, so a renamed key fails
        // without a compile error.
        cells.append(QVariantMap{{QStringLiteral("key"), toString(quadrant)},
                                 {QStringLiteral("title"), actionLabel(quadrant)},
                                 {QStringLiteral("subtitle"), title(quadrant)},
                                 {QStringLiteral("symbol"), symbolName(quadrant)},
                                 {QStringLiteral("hint"), hint(quadrant)},
                                 {QStringLiteral("color"), Palette::toQColor(color(quadrant))},
                                 {QStringLiteral("fill"), Palette::toQColor(backgroundColor(quadrant))},
                                 {QStringLiteral("openCount"), openCount(all, quadrant)}});
    }
    return cells;
}

} // namespace quorvel
