// The title focus probe: on the real main window, a click in the open note's title gives the title editor
// the keyboard, and a reload of the notes list keeps it in that very editor.
#include "DemoWindowClose.h"
#include "EntryPageDemoInput.h"
#include "EntryPageDemoReport.h"
#include "EntryPageDemoRun.h"
#include "FrameReporter.h"

#include "MainWindowActivator.h"

#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>


namespace quorvel::EntryPageDemo {

namespace {

constexpr auto openPause = std::chrono::milliseconds(9000);
constexpr auto clickPause = std::chrono::milliseconds(300);
constexpr auto reloadPause = std::chrono::milliseconds(4000);

const QString openEntrySwitch = QStringLiteral("--open-entry");

std::optional<QUuid> focusEntryId(const QStringList &arguments)
{
    const std::optional<QString> value = launchValue(arguments, openEntrySwitch);
    if (!value)
        return std::nullopt;
    const QUuid id = QUuid::fromString(*value);
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

QString focusReportName(const QStringList &arguments)
{
    const std::optional<QUuid> id = focusEntryId(arguments);
    return QStringLiteral("entry-focus-") + (id ? lowerText(*id).left(8) : QStringLiteral("none")) + QStringLiteral(".txt");
}

bool focusEntryIsInvalid(const QStringList &arguments)
{
    return launchValue(arguments, openEntrySwitch) && !focusEntryId(arguments);
}

QCoro::Task<> runTitleFocusProbe(QStringList arguments, Clock &clock)
{
    ProbeReport lines = makeLog();
    const QString reportName = focusReportName(arguments);
    const ReportOnClose closing(lines, reportName);
    // The report's name comes from the id: a value that is no note id never names a file.
    if (focusEntryIsInvalid(arguments))
        lines.log(failLine(QStringLiteral("the value after --open-entry is not a note id, so this report is ") + reportName));
    co_await clock.sleep(openPause);

    QPointer<QQuickWindow> window = MainWindowActivator::shared().mainWindow();
    if (!window) {
        lines.log(failedLine(QStringLiteral("no main window (pass --open-entry <uuid>)")));
        writeReport(lines.lines(), reportName);
        co_return;
    }
    const auto reported = FrameReporter::frames().constFind(QStringLiteral("title"));
    if (reported == FrameReporter::frames().cend()) {
        lines.log(failLine(QStringLiteral("the page drew no title editor (static text only, or the entry never opened)")));
        writeReport(lines.lines(), reportName);
        co_return;
    }
    // The reporter gives a screen place; the click is in the window's own, half a line into the title.
    const QRectF frame = reported->translated(-QPointF(window->position()));
    const double lineHeight = titleLineHeight(window);
    const QPointF point(frame.left() + std::min(120.0, frame.width() / 3), frame.top() + lineHeight / 2);
    lines.log(QStringLiteral("title editor frame ") + rectText(frame) + QStringLiteral("; click point hits ")
              + describeHit(hitItem(window, point)));
    click(window, point);
    co_await clock.sleep(clickPause);

    QPointer<QQuickItem> titleEditor;
    if (window) {
        QQuickItem *focused = window->activeFocusItem();
        if (focused && hasProbeRole(focused, QStringLiteral("titleEditor")))
            titleEditor = focused;
        lines.log(QStringLiteral("after the click, first responder is ") + describeHit(focused));
    }
    NotificationCenter::shared().post(QStringLiteral("JournalEntriesRefreshed"));
    co_await clock.sleep(reloadPause);

    // The same object, not merely a title editor: a page that rebuilt its editor lost the caret.
    const bool stayed = titleEditor && window && window->activeFocusItem() == titleEditor.data();
    lines.log(QStringLiteral("still in the title 4s after a list reload: ") + truthText(stayed));
    lines.log(titleEditor && stayed ? passLine(QStringLiteral("clicking the title puts a caret in it")) : QStringLiteral("FAIL"));
    writeReport(lines.lines(), reportName);
}

} // namespace quorvel::EntryPageDemo
