#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class DodorMapCanvasEngine;
class DodorMapViewModel;
class DodorMapViewState;

// How long the window stalls while the user moves around a large dodor map: centring on the fullest project, on
// one of its records, Escape back and the whole dodor, 1.5 s apart. Through each action the UI thread is stamped
// every 5 ms and every frame the window shows is stamped as it is swapped. Started by the map screen in a launch
// with "--probe-dodor-actions"; writes "dodor-actions.txt" and quits.
namespace DodorActionsProbe {

// The longest gap between consecutive stamps (0 with fewer than two).
qint64 longestGap(const QList<qint64> &stamps);
// One report line per action: "<name>: UI thread held <n> ms, longest gap between frames <n> ms (<n> frames)".
QString actionLine(const QString &name, const QList<qint64> &uiStamps, const QList<qint64> &frameStamps);

QCoro::Task<> run(QPointer<DodorMapViewModel> model, QPointer<DodorMapViewState> screen);

} // namespace DodorActionsProbe

} // namespace quorvel
