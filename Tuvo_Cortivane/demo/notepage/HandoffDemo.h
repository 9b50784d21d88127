#pragma once

#include "EntryPageDemoInput.h"
#include "HandoffDemoDrawn.h"
#include "MacNoteTab.h"
#include "TuvoActionsDemo.h"

#include "analytics/AnalyticsService.h"
#include "assistant/TuvoAction.h"
#include "notes/JournalEntry.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class DemoEntryDataStore;
class DemoHandoffBackend;
class DemoHandoffBriefs;
class DemoOpenAIChat;
class DemoTextToSpeech;
class EntryActionService;
class MacEntryActionsModel;
class NotificationCenter;
class TaskStore;
class TuvoActionsDemoLog;
class TuvoActionsDemoTasks;

// The hand-off demonstration: the real note page of a fictional voice note, in a window of its own, over an
// in-memory note, brief service and assistant-actions backend; its Hand-off tab is driven from making a
// brief to the coding agent's report. It shares its log, waits and kept windows with the assistant-actions
// demonstration, which builds a world of its own for its hand-off pill.
namespace HandoffDemo {

using EntryPageDemo::textFields;
using TuvoActionsDemo::isDarkAppearance;
using TuvoActionsDemo::waitUntil;

// Everything one fictional note of the demonstration runs on. Its hooks into the page hold it weakly.
class World
{
public:
    struct Opened
    {
        QUrl url;
        // The note's brief in the store when the page asked to open the link.
        std::optional<QString> briefOnServer;
    };

    explicit World(Clock &clock);

    // First, so that the task store built over it goes before it.
    SilentAnalyticsService analytics;
    ~World();
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    // The number of the store's writes of "handoff_brief".
    qsizetype briefWriteCount() const;
    // The store's note holds exactly `text` as its brief.
    bool serverBrief(const QString &text) const;
    // The backend was read more than `loads` times and the strip holds a skipped hand-off.
    bool stripShowsRemovedHandoff(qint64 loads) const;
    // One undo was answered and the strip no longer counts the action as busy.
    bool undoSettled(const QUuid &actionId) const;
    // Two undos were answered and the page shows no Hand-off tab.
    bool secondUndoClosedTab() const;
    // The store's note has no brief and the page's toast reads "Hand-off removed".
    bool briefRemovedWithToast(const ChatDetailViewModel &on) const;

    Clock &clock;
    // The signed-in user when the world was built.
    std::optional<QUuid> owner;
    std::shared_ptr<DemoEntryDataStore> store;
    std::shared_ptr<DemoHandoffBriefs> briefs;
    std::shared_ptr<DemoHandoffBackend> backend;
    std::unique_ptr<DemoOpenAIChat> chat;
    std::unique_ptr<DemoTextToSpeech> speech;
    std::shared_ptr<EntryActionService> actions;
    std::unique_ptr<TuvoActionsDemoTasks> tasks;
    std::unique_ptr<TaskStore> taskStore;
    // The page's strip model, over `backend`.
    QPointer<MacEntryActionsModel> model;
    std::shared_ptr<ChatDetailViewModel> page;
    QPointer<QQuickWindow> window;
    // Where the page's notices and the strip's change signals go: the demonstration's own centre.
    NotificationCenter &notifications;
    QStringList copied;
    QList<Opened> opened;
    bool opens = true;
};

// The voice note "Notes export" of `owner`, made at `now`, without a brief.
JournalEntry fixtureNote(const QString &owner, const QDateTime &now);

// A world for the signed-in user (waited for as the assistant-actions demonstration does): the note with
// the brief of `take` unless `empty`, the stubs, the strip model, the page model with its hooks, and an
// empty 900 × 900 window that stays for the rest of the run. None of it reaches the backend. The world is
// kept for the rest of the process, since the page in its window runs on it.
QCoro::Task<std::shared_ptr<World>> makeWorld(int take, bool empty, Clock &clock);
// The same for a known signed-in user (none: nobody), without waiting; kept only as long as it is held
// (no window without the app's engine).
std::shared_ptr<World> buildWorld(std::optional<QUuid> signedIn, int take, bool empty, Clock &clock);
// The real note page for `page` in the window, built anew each time.
void install(std::shared_ptr<ChatDetailViewModel> page, QQuickWindow *window);

// The late-brief step's counters: reads of the page's brief hook, and "JournalEntriesRefreshed" heard.
struct LateBriefProbe
{
    int reads = 0;
    int refreshes = 0;
};
// A brief hook for the page that counts each read on the probe and answers the store note's brief (none
// once the world is gone).
void installLateBriefHook(const std::shared_ptr<LateBriefProbe> &probe, const std::shared_ptr<World> &world);

// Every visible plain-text editor under the item, in tree order; none for no item.
QList<QQuickItem *> plainTextViews(QQuickItem *root);
// The texts of the alert over the window: its title, its message lines, its fields; empty without one.
QStringList sheetTexts(QQuickWindow *window);
// Some "handoff_brief" write contains `text` (a cleared column as the empty text).
bool briefWriteContains(const QString &text, const DemoEntryDataStore &store);
// Some write is for "handoff_brief".
bool anyBriefWrite(const DemoEntryDataStore &store);
// The tab drew `text` as its report.
bool drawnReport(const QString &text);
bool showsRemovedToast(const ChatDetailViewModel &page);
// The page's Hand-off tab, and whether the page's tab strip holds it.
MacNoteTab handoffTab();
bool showsHandoffTab(const ChatDetailViewModel &page);
bool showsBriefLimitBanner(const ChatDetailViewModel &page);

// The whole run: steps 1 to 12 and the report "entry-handoff[-dark].txt"; the app and the windows stay.
QCoro::Task<> run(Clock &clock);
// Steps 1 to 5: the brief made, typed, refused over the limit, regenerated, removed, tried offline.
QCoro::Task<> runFirstSteps(std::shared_ptr<World> world, TuvoActionsDemoLog &log);
// Steps 6 to 7c: seen once, Copy as prompt, Open in Claude Code and its waits for the save. Gives the brief
// typed last, which the note holds at the end.
QCoro::Task<QString> runSendingSteps(std::shared_ptr<World> world, TuvoActionsDemoLog &log);
// Steps 6 to 10: seen once, sent to Claude Code, the agent's report, Undo, a note shared with the user.
QCoro::Task<> runMiddleSteps(std::shared_ptr<World> world, TuvoActionsDemoLog &log);
// Step 11: a brief written after the page opened, on a world of its own.
QCoro::Task<> runLateBriefStep(TuvoActionsDemoLog &log, Clock &clock);
// Step 12: a headless snapshot tells the server nothing, on a world of its own.
QCoro::Task<> runSnapshotStep(TuvoActionsDemoLog &log, Clock &clock);
// The RESULT line, then the report file; a report that cannot be written leaves the console lines.
void writeReport(TuvoActionsDemoLog &log);
// "entry-handoff.txt", or "entry-handoff-dark.txt".
QString reportName(bool dark);

} // namespace HandoffDemo

} // namespace quorvel
