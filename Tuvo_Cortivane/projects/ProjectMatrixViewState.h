#pragma once

#include "ProjectTaskActions.h"

#include "ActionsListRows.h"

#include <array>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The project page's Matrix tab: the four urgent/important cells, each with its look, its open count and
// its cards. A drop names a task by its id text (`moveTo`): only one of the page's tasks moves. A cell's
// cards are a row model of their own, so a cell builds only the cards in and near its view.
class ProjectMatrixViewState : public ProjectTaskActions
{
    Q_OBJECT
    QML_ELEMENT
    // [{key, title, subtitle, symbol, hint, color, fill, openCount}] in the order q1, q2, q3, q4.
    Q_PROPERTY(QVariantList quadrants READ quadrants NOTIFY changed)

public:
    explicit ProjectMatrixViewState(QObject *parent = nullptr);
    ProjectMatrixViewState(ProjectTasksViewModel &model, NotificationCenter &notifications, QObject *parent = nullptr);

    // The open tasks whose effective quadrant is `quadrant`, completed ones never counted.
    static int openCount(const QList<JournalTask> &tasks, EisenhowerQuadrant quadrant);
    // The empty cell's hint.
    static QString hint(EisenhowerQuadrant quadrant);

    QVariantList quadrants() const;
    // The cards of the cell at `index` (0 for q1): task rows whose roles carry the title and the done and
    // on-Actions marks.
    Q_INVOKABLE quorvel::ActionsListModel *cards(int index) const;

private:
    void followCards();
    void refreshCards();
    QVariantList makeQuadrants() const;

    std::array<ActionsListModel *, 4> m_cards{};
};

} // namespace quorvel
