#pragma once

#include "ProbeFrame.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class DodorMapViewModel;
class NotificationCenter;
struct BoardTask;
struct DodorMapNode;

// Clicks through the dodor map's inspector the way a person would and reports, after every click, how the
// map's centre, its selection and its two lists changed, and what the screen asked the app to open. Started by
// the map screen in a launch with "--probe-dodor-inspector" ("--probe-compact": the 1512 px walk through the
// popover; "--focus-project <id>": the project to centre); writes "dodor-inspector.txt" and quits.
namespace DodorInspectorProbe {

// Posted by the probe, no object; the map screen opens its inspector popover when it is too narrow to dock it.
inline const QString openCompactInspector = QStringLiteral("Quorvel.Probe.OpenCompactInspector");
inline const QString reportName = QStringLiteral("dodor-inspector.txt");

bool isRequested();

// The anchor's bounds in its window's coordinates; none when it is not registered, has no window or is hidden.
std::optional<QRectF> anchorFrame(const QString &id);
bool isOnScreen(const QString &id);

// "centre=<c> selected=<s> tasksOpen=<t> othersOpen=<o>"; a model that is gone reads as one with neither.
QString stateLine(const DodorMapViewModel *model);
// "open" when the inspector title shows inside the map's popover, "in <window class>" elsewhere, else "closed".
QString popoverState();
// The visible windows of the app, each by class, the key one followed by "(key)".
QString windowsSummary();
QString recordVerdict(const QString &documentId, const std::optional<BoardTask> &task);
QString navigationVerdict(const QUuid &project, const QString &centredProjectId);

// The main window back to the frame it had before the probe sized it; run right before the report is written.
std::function<void()> &restoreWindow();

// What one run and its steps share.
struct ProbeRun
{
    ProbeRun(QPointer<DodorMapViewModel> model, Clock &clock, NotificationCenter &notifications, QStringList arguments);

    QPointer<DodorMapViewModel> model;
    Clock &clock;
    NotificationCenter &notifications;
    QStringList arguments;
    ProbeReport report;
    // Stands in for the application's quit in tests.
    std::function<void()> quit;
};

// Posts a click at the anchor's centre and logs the state before and after. With `tookEffect`, the click waits
// for the anchor to hold still, and a click whose effect has not shown after the first wait is watched a while
// longer and, still without it, given once more.
QCoro::Task<> clickAnchor(ProbeRun &run, QString label, QString id, std::function<bool()> tookEffect = {});
// Centres the map on the record and waits (at most 31.5 s) until it shows; answers whether it is the centre.
QCoro::Task<bool> centreAndWait(ProbeRun &run, QString id, bool expectDetailsButton);
QCoro::Task<> openPopoverProgrammatically(ProbeRun &run);
// Restores the window, writes the report (silently) and quits: a run writes one report.
void writeProbeReport(ProbeRun &run);

// The project to centre: the focus value's project, else the one with the most open tasks (ties: the id that
// sorts last); never the unfiled notes.
std::optional<DodorMapNode> chooseProject(const QList<DodorMapNode> &nodes, const std::optional<QString> &focus);
// The next window width while the map is narrower than 1000 px: none once it is wide enough, three widenings were
// made, the width reached 3000 or the walk is the compact one.
std::optional<double> widenedWidth(double targetWidth, std::optional<double> canvasWidth, int widenings, bool compact);

QCoro::Task<> run(ProbeRun &run);
// Over the app's clock, notification centre and launch arguments.
QCoro::Task<> run(QPointer<DodorMapViewModel> model);

} // namespace DodorInspectorProbe

} // namespace quorvel
