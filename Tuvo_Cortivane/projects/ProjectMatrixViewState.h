#pragma once

#include "ProjectTaskActions.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The project page's Matrix tab: the four urgent/important cells, each with its look, its open count and
// its cards. A drop names a task by its id text (`moveTo`): only one of the page's tasks moves.
class ProjectMatrixViewState : public ProjectTaskActions
{
    Q_OBJECT
    QML_ELEMENT
    // [{key, title, subtitle, symbol, hint, color, fill, openCount, cards: [{id, title, completed, onActions}]}]
    // in the order q1, q2, q3, q4.
    Q_PROPERTY(QVariantList quadrants READ quadrants NOTIFY changed)

public:
    using ProjectTaskActions::ProjectTaskActions;

    // The open tasks whose effective quadrant is `quadrant`, completed ones never counted.
    static int openCount(const QList<JournalTask> &tasks, EisenhowerQuadrant quadrant);
    // The empty cell's hint.
    static QString hint(EisenhowerQuadrant quadrant);

    QVariantList quadrants() const;

private:
    QVariantList makeQuadrants() const;
};

} // namespace quorvel
