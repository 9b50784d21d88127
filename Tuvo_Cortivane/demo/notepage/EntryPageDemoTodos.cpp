// The to-do demonstration: the first to-do of a typed note ticked and unticked by real clicks, each
// checked on the row (drawn within 0.3 s), in the page model and in the store (both within 2 s).
#include "DemoEntryDataStore.h"
#include "DemoWindowClose.h"
#include "EntryPageDemoInput.h"
#include "EntryPageDemoReport.h"
#include "EntryPageDemoRun.h"
#include "EntryPageDemoWindow.h"
#include "TodoReporter.h"

#include "ChatDetailViewModel.h"
#include "WindowSnapshot.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

#include <array>

namespace quorvel::EntryPageDemo {

namespace {

constexpr auto firstCheckPause = std::chrono::milliseconds(3000);
constexpr auto watchPause = std::chrono::milliseconds(50);
// Forty looks 50 ms apart make the two-second watch after a click.
constexpr int watchChecks = 40;
constexpr double drawnWithinSeconds = 0.3;

// One planned click: the state the to-do should be in afterwards, and the word for the log. A
// plain pointer to literal text lets the whole plan be a compile-time constant.
struct ClickStep
{
    bool completed;
    const char16_t *word;
};
// The order matters: the second step expects the row to go back from the state the first one left.
constexpr std::array<ClickStep, 2> clickPlan{{{true, u"ticked"}, {false, u"unticked"}}};

// Keeps three answers apart in the log: true, false, and nil for a to-do that was not found.
QString stateText(const std::optional<bool> &value)
{
    return value ? truthText(*value) : QStringLiteral("nil");
}

// No value means the note has no task with this id, which differs from a task that is not done; a
// click that lost the task therefore can't pass as an untick.
std::optional<bool> completedIn(const JournalEntry &entry, const QUuid &taskId)
{
    for (const JournalTask &task : entry.generatedTasks)
        if (task.id == taskId)
            return task.isCompleted;
    return std::nullopt;
}

// Leaves isCompleted at its default. The three to-dos share one creation time, so it is the order
// number, 0 to 2, that ranks them.
JournalTask demoTodo(const QString &title, qint64 order, const QDateTime &now)
{
    JournalTask task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.addedToTodoList = true;
    task.createdAt = now;
    task.order = order;
    return task;
}

// The source type text makes this a typed note. The capture note has no part in the clicks; it is
// there to be compared at the end, to show that saving a tick left it alone.
JournalEntry demoNote(const QUuid &owner, const QList<JournalTask> &tasks, const QDateTime &now)
{
    JournalEntry entry;
    entry.id = QUuid::createUuid();
    entry.userId = lowerText(owner);
    entry.title = QStringLiteral("Harbour offer follow-ups");
    entry.rawContent = QStringLiteral("Notes from Tuesday's call with the harbour group.");
    entry.allRawContent = {entry.rawContent};
    entry.generatedTasks = tasks;
    entry.processingStatus = ProcessingStatus::completed;
    entry.sourceType = EntrySourceType::text;
    entry.captureNote = QStringLiteral("Ask Greta about the Thursday slot before sending.");
    entry.timestamp = entry.createdAt = entry.updatedAt = now;
    return JournalEntry::make(entry);
}

// Adds to the log what is needed to explain a click that went nowhere: the item under the point
// and whether the window could take focus. It decides nothing, and the window must not be null.
QString diagnosis(QQuickWindow *window, const QRectF &frame, QPointF point)
{
    const bool canBecomeKey = window->isVisible() && !(window->flags() & Qt::WindowDoesNotAcceptFocus);
    // Linux has no activation policy; 0 is the regular application's.
    return QStringLiteral("  (frame %1, hits %2, key=%3 canBecomeKey=%4 active=%5 policy=0)")
        .arg(rectText(frame), describeHit(hitItem(window, point)), truthText(window->isActive()), truthText(canBecomeKey),
             truthText(QGuiApplication::applicationState() == Qt::ApplicationActive));
}

} // namespace

QCoro::Task<> runTodoDemo(Clock &clock)
{
    ProbeReport lines = makeLog();
    // Comes after the log it is given, so it is destroyed before it.
    const ReportOnClose closing(lines, QStringLiteral("entry-todos.txt"));
    const std::optional<QUuid> signedIn = co_await waitForSignedInUserId(SupabaseService::shared(), clock);
    // Without a sign-in the made-up owner is also the store's user, so the page may edit its own note.
    const QUuid owner = signedIn.value_or(QUuid::createUuid());
    const QDateTime now = clock.now();
    const QList<JournalTask> todos{demoTodo(QStringLiteral("Send the harbour group the three-page offer"), 0, now),
                                   demoTodo(QStringLiteral("Confirm the 3 pm slot with Greta"), 1, now),
                                   demoTodo(QStringLiteral("Book the photographer for the pricing page"), 2, now)};
    // Stays constant beside the store, as the original for the comparison of the capture note
    // after the clicks.
    const JournalEntry note = demoNote(owner, todos, now);
    auto store = std::make_shared<DemoEntryDataStore>(note, owner, clock);
    keep(store);
    int madeModels = 0;
    int sameService = 0;
    std::shared_ptr<ChatDetailViewModel> page = makePageModel(*store, makeActionService(*store), madeModels, sameService);
    QPointer<QQuickWindow> window = openPage(page);
    if (!window) {
        lines.log(failedLine(QStringLiteral("no window")));
        co_return;
    }
    lines.log(QStringLiteral("page for a typed note, canEditManualEntry=") + truthText(page->canEditBody()));
    co_await clock.sleep(firstCheckPause);

    // Refers into the local list, which lives in the coroutine's frame and is not changed, so it
    // stays valid across the pauses.
    const JournalTask &first = todos.first();
    const QString frameKey = TodoReporter::frameKey(upperText(first.id));
    bool allStepsGood = true;
    for (qsizetype index = 0; index < qsizetype(clickPlan.size()); ++index) {
        const ClickStep &step = clickPlan[size_t(index)];
        const QString word = QString::fromUtf16(step.word);
        // Looked up anew for each click, because the window may have moved or the row been laid
        // out again since the last one.
        const auto reported = TodoReporter::frames().constFind(frameKey);
        if (!window || reported == TodoReporter::frames().cend()) {
            lines.log(failedLine(QStringLiteral("the first to-do never reported a frame")));
            writeReport(lines.lines(), QStringLiteral("entry-todos.txt"));
            co_return;
        }
        // The reporters give screen places; the click is in the window's own.
        const QRectF frame = reported->translated(-QPointF(window->position()));
        // With the window at (300, 150), a box reported at (340, 400) and 20 by 20 in size lies at
        // (40, 250) in the window and is clicked at (50, 260).
        const QPointF point = frame.center();
        lines.log(QStringLiteral("click %1 on \u201c%2\u201d at %3 \u2014 expect %4").arg(index + 1).arg(first.title, pointText(point), word));
        lines.log(diagnosis(window, frame, point));
        click(window, point);
        // The clock is read once the click has been sent, so the delay leaves out the time taken
        // to send it.
        const Clock::Duration clickedAt = clock.monotonic();

        std::optional<Clock::Duration> drawDelay;
        // Goes through all forty looks even when the row has already changed, which gives the
        // model and the store the full two seconds before they are read. The first look comes
        // before any wait.
        for (int check = 0; check < watchChecks; ++check) {
            if (!drawDelay) {
                // The table still holds the old state until the row redraws. As the wanted state
                // is the opposite, a stale entry can't match unless the step before failed, and
                // that already fails the run.
                const auto drawn = todoStates().constFind(upperText(first.id));
                if (drawn != todoStates().cend() && *drawn == step.completed)
                    drawDelay = clock.monotonic() - clickedAt;
            }
            co_await clock.sleep(watchPause);
        }

        const std::optional<bool> modelState = completedIn(page->entry(), first.id);
        const std::optional<bool> savedState = completedIn(store->entry, first.id);
        const auto drawnEntry = todoStates().constFind(upperText(first.id));
        const std::optional<bool> rowState = drawnEntry == todoStates().cend() ? std::nullopt
                                                                                              : std::optional<bool>(*drawnEntry);
        // Turns milliseconds into seconds, 250 into 0.25. A row that never changed also gives 0.0,
        // so the verdict has to test drawDelay as well.
        const double delaySeconds = drawDelay ? double(drawDelay->count()) / 1000.0 : 0.0;
        lines.log(QStringLiteral("  row drew %1 after %2")
                      .arg(word, drawDelay ? QString::asprintf("%.2fs", delaySeconds) : QStringLiteral("NEVER (2s)")));
        lines.log(QStringLiteral("  view model completed=%1  saved completed=%2  row drawing completed=%3")
                      .arg(stateText(modelState), stateText(savedState), stateText(rowState)));
        // An absent state equals neither true nor false and fails the step. The limit is strict:
        // 0.25 s passes, 0.30 s does not. The looks come 50 ms apart, so a delay may read that
        // much longer than it was.
        const bool good = savedState == step.completed && modelState == step.completed && drawDelay
                          && delaySeconds < drawnWithinSeconds;
        if (!good)
            allStepsGood = false;
        // Taken after the first click alone, while the to-do should be ticked; the second click
        // undoes it.
        if (index == 0 && window)
            WindowSnapshot::writePNG(window, QStringLiteral("entry-todos-ticked"));
    }

    lines.log(QStringLiteral("to-dos kept on the note: %1, writes: %2")
                  .arg(page->entry().generatedTasks.size())
                  .arg(store->log.join(QStringLiteral(", "))));
    // A save that rebuilt the note from the to-dos alone would drop this text, so its survival
    // counts towards the result.
    const bool captureKept = page->entry().captureNote == note.captureNote;
    lines.log(QStringLiteral("the note's capture note survived the clicks: ") + truthText(captureKept));
    lines.log(captureKept && allStepsGood ? passLine(QStringLiteral("each click showed on the row at once and was saved"))
                                          : QStringLiteral("FAIL"));
    writeReport(lines.lines(), QStringLiteral("entry-todos.txt"));
}

} // namespace quorvel::EntryPageDemo
