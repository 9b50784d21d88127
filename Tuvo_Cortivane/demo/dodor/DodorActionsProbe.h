#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

namespace quorvel {

class DodorMapCanvasEngine;
class DodorMapViewModel;
class DodorMapViewState;

// How long the window stalls while the user moves around a large dodor map: centring on the fullest project, on
// one of its records, Escape back and the whole dodor, 1.5 s apart. Through each action the UI thread is stamped
// every 5 ms with the processor time it has used, and every frame the window shows is stamped as it is swapped. Started by the map screen in a launch
// with "--probe-dodor-actions"; writes "dodor-actions.txt" and quits.
namespace DodorActionsProbe {

// One stamp of the UI thread: the wall clock and the processor time the thread had used, both in ms.
struct ThreadStamp
{
    qint64 wallMs = 0;
    qint64 workMs = 0;
};

// The longest gap between consecutive stamps (0 with fewer than two).
qint64 longestGap(const QList<qint64> &stamps);
// The longest wall-clock step between consecutive thread stamps, and the thread's own work within it (the
// rest is the machine running other things).
std::pair<qint64, qint64> longestHold(const QList<ThreadStamp> &stamps);
// One report line per action: "<name>: UI thread held <n> ms (<n> ms of its own work), longest gap between
// frames <n> ms (<n> frames)".
QString actionLine(const QString &name, const QList<ThreadStamp> &uiStamps, const QList<qint64> &frameStamps);

QCoro::Task<> run(QPointer<DodorMapViewModel> model, QPointer<DodorMapViewState> screen);
// "--probe-dodor-loading": from the moment the home board is in until every project board has arrived, centres
// on the fullest project and goes back to the whole dodor in turn, 0.7 s each, timed as above; writes
// "dodor-loading.txt" and quits.
QCoro::Task<> runWhileLoading(QPointer<DodorMapViewModel> model, QPointer<DodorMapViewState> screen);

} // namespace DodorActionsProbe

} // namespace quorvel
