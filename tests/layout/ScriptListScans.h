#pragma once

#include "LayoutCheck.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel::layout {

// Reads the list properties the app's headers declare (a Q_PROPERTY of QStringList, QVariantList, QVariantMap,
// QJsonArray or QList<…>) and names each line of the app's QML that walks one of them in script: script turns
// the whole C++ list into script values at each such evaluation, and a binding evaluates again at every change of
// its notify signal. What it finds, by the property's name after a dot:
// - a search or a walk of the list: `.<list>.indexOf(`, `.find(`, `.findIndex(`, `.filter(`, `.map(`, `.some(`,
//   `.every(`, `.includes(`, `.reduce(`, `.forEach(`;
// - a `for` loop over it (its header names the list);
// - a delegate's read of its own item from the whole list: `.<list>[index]` (each delegate reads all of it).
// The cure is a value the C++ side computes once per change (a row, a count, an item accessor) or a model.
// `allowedFile` lists the walks that stay, one a line as "<tree>/<path> | <list> | <why it is cheap there>":
// each allows that list in that file; one no longer walked is a problem too, so the list only shrinks. A QML
// property that shares a C++ list's name is found too: the allowance says it is the component's own.
QList<Problem> scriptListScans(const QString &appTree, const QString &allowedFile);

} // namespace quorvel::layout
