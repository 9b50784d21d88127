#include "SearchPaletteDemo.h"
#include "ProbeFrame.h"

#include "ActionsDemoSwitch.h"
#include "support/FireAndForget.h"
#include "tasks/TaskStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel {

namespace {

// Set by the first run in this process; never cleared.
bool searchPaletteDemoStarted = false;

const QString searchPaletteTag = QStringLiteral("🧪 [search-palette-demo] ");

QString truth(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

SearchPaletteDemo::SearchPaletteDemo(QObject *parent)
    : SearchPaletteDemo(QCoreApplication::arguments(), Clock::system(), searchPaletteDemoStarted, parent)
{
}

SearchPaletteDemo::SearchPaletteDemo(QStringList arguments, Clock &clock, bool &started, QObject *parent)
    : QObject(parent)
    , m_arguments(std::move(arguments))
    , m_clock(clock)
    , m_started(started)
{
}

SearchPaletteDemo::~SearchPaletteDemo() = default;

std::optional<QString> SearchPaletteDemo::modeIn(const QStringList &arguments)
{
    if (!hasLaunchSwitch(arguments, QStringLiteral("--demo-search-palette")))
        return std::nullopt;
    return launchValue(arguments, QStringLiteral("--demo-search-palette")).value_or(QStringLiteral("open"));
}

void SearchPaletteDemo::run()
{
    const std::optional<QString> mode = modeIn(m_arguments);
    if (!mode || m_started)
        return;
    m_started = true;
    m_timer = m_clock.singleShot(openDelay, [this, chosen = *mode] { present(chosen); });
}

void SearchPaletteDemo::setPresented(bool presented)
{
    if (m_presented == presented)
        return;
    m_presented = presented;
    Q_EMIT presentedChanged();
}

void SearchPaletteDemo::present(const QString &mode)
{
    Q_EMIT presentRequested();
    if (mode == QStringLiteral("clicks"))
        fireAndForget(checkClicks(), QStringLiteral("SearchPaletteDemo"));
}

QCoro::Task<> SearchPaletteDemo::checkClicks()
{
    QPointer<SearchPaletteDemo> self(this);
    Clock &clock = m_clock;
    co_await clock.sleep(clicksDelay);
    if (!self)
        co_return;
    QPointer<QQuickWindow> window = probeMainWindow();
    if (!window || !window->contentItem()) {
        writeReport({failedLine(QStringLiteral("no main window"))});
        co_return;
    }
    QStringList lines;
    postClick(window, QPointF(window->contentItem()->width() / 2, insideClickDepth));
    co_await clock.sleep(insideSettle);
    if (!self || !window)
        co_return;
    const bool openAfterInside = m_presented;
    lines.append(QStringLiteral("click inside the card → open=%1").arg(truth(openAfterInside)));

    const ActionsDemo::Hooks &actionsDemo = ActionsDemo::hooks();
    const std::optional<ActionsDemo::ClickTarget> target =
        actionsDemo.checkboxTarget ? actionsDemo.checkboxTarget() : std::nullopt;
    if (!target) {
        lines.append(failedLine(QStringLiteral("run with --open-actions --demo-actions for a click target")));
        writeReport(lines);
        co_return;
    }
    postClick(window, target->point);
    co_await clock.sleep(outsideSettle);
    if (!self)
        co_return;
    const bool openAfterOutside = m_presented;
    const TaskStore *store = actionsDemo.store ? actionsDemo.store() : nullptr;
    const std::optional<JournalTask> task = store ? store->taskWithId(target->taskId) : std::nullopt;
    const bool ticked = task && task->isCompleted;
    lines.append(QStringLiteral("click on a task checkbox beside the card → open=%1, task ticked=%2")
                     .arg(truth(openAfterOutside), truth(ticked)));
    lines.append(openAfterInside && !openAfterOutside && ticked
                     ? passLine(QStringLiteral("inside keeps it open; outside closes it and still reaches its target"))
                     : QStringLiteral("FAIL"));
    writeReport(lines);
}

void SearchPaletteDemo::writeReport(QStringList lines)
{
    // The whole report shows on the console first, then goes to its file in one piece.
    for (const QString &line : std::as_const(lines))
        printProbeLine(searchPaletteTag + line);
    writeProbeReport(lines, reportName);
    m_report = std::move(lines);
    Q_EMIT reportWritten();
}

} // namespace quorvel
