#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantMap>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class DemoEntryDataStore;
class DemoHandoffBriefs;
class DemoOpenAIChat;
class DemoTextToSpeech;
class EntryActionService;
class MacTuvoActionsBackend;
class NotificationCenter;
class SupabaseService;
class TaskStore;

namespace EntryPageDemo {

// The engine the demonstration windows are made in (the app's); main sets it once it exists.
void setWindowEngine(QQmlEngine *engine);

// A demonstration window ("entry-demo", 900 × 820, centred, in front) with nothing in it; it replaces the
// window of an earlier demonstration. None when no engine is set or the window does not load.
QQuickWindow *makeWindow();
// A demonstration window ("entry-demo") of that title and content size, centred and in front, that no later
// window replaces; it stays for the rest of the run.
QQuickWindow *makeKeptWindow(const QString &title, QSize size);
// A kept window (as makeKeptWindow) named `name` whose whole content is the module's view `file`, made with
// these initial properties. The window stays empty when the view does not load; none when no window does.
QQuickWindow *makeKeptViewWindow(const QString &name, const QString &title, QSize size, const QString &file,
                                 const QVariantMap &properties);
// Makes the module's view `file` (with these initial properties) the whole content of the window, over
// whatever else it holds, following its size; none when the view does not load (the failure is logged).
QQuickItem *fillWithView(QQuickWindow *window, const QString &file, const QVariantMap &properties);
// A window from the module's `file`, centred, not yet shown; none when no engine is set or it does not load.
std::unique_ptr<QQuickWindow> makeWindowFrom(const QString &file);
// The latest demonstration window, kept open after its script ended.
QQuickWindow *window();
// Puts the real note page for `page` into the window (an empty window for none). Its notes list, its
// notices and its app-wide reads are the demonstration's own: nothing the page does reaches the backend
// but the signed-in user's id.
void showPage(std::shared_ptr<ChatDetailViewModel> page, QQuickWindow *window);
// A demonstration window with the real note page for `page`.
QQuickWindow *openPage(std::shared_ptr<ChatDetailViewModel> page);

// An extras service over the store and the stubs given; a fresh stub (0.4 s, no failure) for each one
// not given. The fresh stubs live as long as the service.
std::shared_ptr<EntryActionService> makeActionService(DemoEntryDataStore &store, DemoOpenAIChat *chat = nullptr,
                                                      DemoTextToSpeech *speech = nullptr, DemoHandoffBriefs *briefs = nullptr);
// Where a page's assistant strip reads and hears its actions; a quiet backend (no actions, verbs that do
// nothing), the app's task list and the demonstration's own notices for whatever is not given.
struct PageStrip
{
    MacTuvoActionsBackend *backend = nullptr;
    TaskStore *taskStore = nullptr;
    NotificationCenter *notifications = nullptr;
};
// A page model for a copy of the store's note: title, text and to-dos through a new manual-edit service over
// the store, extras through `actions`, Retry through an edit service over the store, the assistant strip over
// `strip`; its signed-in user is the one the store reports; what it owes and drafts stays in the
// demonstrations' own memory.
// Counts the model in `madeModels`, and in `sameService` when its extras service is `actions`.
// Its services run on `clock` (the system's when none is given).
std::shared_ptr<ChatDetailViewModel> makePageModel(DemoEntryDataStore &store, std::shared_ptr<EntryActionService> actions,
                                                   int &madeModels, int &sameService, PageStrip strip = {},
                                                   Clock *clock = nullptr);
// The demonstrations' own notification centre: what their pages announce stays out of the app's lists.
NotificationCenter &notifications();

// Keeps what a demonstration page still uses (its store, its stubs) for the rest of the run.
void keep(std::shared_ptr<void> object);

// The signed-in user's id: asked up to 30 times, 0.5 s apart while nobody is signed in.
QCoro::Task<std::optional<QUuid>> waitForSignedInUserId(SupabaseService &service, Clock &clock);

} // namespace EntryPageDemo

} // namespace quorvel
