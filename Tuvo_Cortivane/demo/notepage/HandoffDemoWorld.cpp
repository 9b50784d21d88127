// The hand-off demonstration's world: the fixture note, its stubs, the strip and page models with the
// page's outward hooks, the window, and the small readings the script checks and waits on.
#include "HandoffDemo.h"

#include "DemoEntryDataStore.h"
#include "DemoHandoffBackend.h"
#include "DemoHandoffBriefs.h"
#include "DemoOpenAIChat.h"
#include "DemoTextToSpeech.h"
#include "EntryPageDemoChecks.h"
#include "EntryPageDemoWindow.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoTasks.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"

#include "assistant/HandoffBriefLimit.h"
#include "editing/EntryActionService.h"
#include "support/Clock.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::HandoffDemo {

namespace {

// Shared by the fixture note, its demo brief and the backend's first record, so the three agree on
// the title.
const QString noteTitle = u"Notes export"_s;
// The column name by which brief writes are told apart from the store's other recorded writes.
const QString briefColumn = u"handoff_brief"_s;

// Takes the weak pointer by value, so the coroutine owns its copy. The result is empty both when
// the world is gone and when the note has no brief.
QCoro::Task<std::optional<QString>> storedBrief(std::weak_ptr<World> world)
{
    std::optional<QString> brief;
    if (const std::shared_ptr<World> held = world.lock())
        brief = held->store->entry.handoffBrief;
    co_return brief;
}

// The world owns the page and the page keeps these hooks, so they hold the world weakly; a strong
// capture would make a cycle that never frees either. Once the world is gone, a copy is dropped
// and an open answers false.
void putPageHooks(World &world, const std::weak_ptr<World> &weak)
{
    ChatDetailViewModel &page = *world.page;
    page.handoff().copyPlainText = [weak](const QString &text) {
        if (const std::shared_ptr<World> held = weak.lock())
            held->copied.append(text);
    };
    page.handoff().openExternalURL = [weak](const QUrl &url) {
        const std::shared_ptr<World> held = weak.lock();
        if (!held)
            return false;
        // The store's brief is recorded together with the link, before the answer is given, so a
        // check can tell what was saved at that moment. The link is recorded even when opens is
        // false.
        held->opened.append({url, held->store->entry.handoffBrief});
        return held->opens;
    };
    // The id is ignored because this world holds a single note.
    page.handoff().fetchHandoffBrief = [weak](QUuid) { return storedBrief(weak); };
}

} // namespace

World::World(Clock &runClock)
    : clock(runClock)
    , notifications(EntryPageDemo::notifications())
{
}

World::~World() = default;

// Counts writes, not different texts: the same brief written twice counts as 2.
qsizetype World::briefWriteCount() const
{
    return std::count_if(store->extraWrites.cbegin(), store->extraWrites.cend(),
                         [](const DemoEntryDataStore::ExtraWrite &write) { return write.column == briefColumn; });
}

// A note without a brief matches no text, not even an empty one, because an empty optional never
// equals a string.
bool World::serverBrief(const QString &text) const
{
    return store->entry.handoffBrief == text;
}

// Needs a load later than loadsBefore, so a strip left from an earlier load cannot satisfy it:
// with loadsBefore at 3, the backend must have reached 4. A removed hand-off appears as a
// handoffAI action with status skipped.
bool World::stripShowsRemovedHandoff(qint64 loadsBefore) const
{
    if (backend->loads <= loadsBefore || !model)
        return false;
    for (const TuvoAction &action : model->actions())
        if (action.kind == TuvoActionKind::handoffAI && action.status == TuvoActionStatus::skipped)
            return true;
    return false;
}

// The backend's count alone could be right while the model is still working on the action, so the
// action must also have left the busy set. The count is exact, so this holds for the first undo
// and turns false after a second.
bool World::undoSettled(const QUuid &actionId) const
{
    return backend->undos.size() == 1 && model && !model->controller().busyIds().contains(actionId);
}

bool World::secondUndoClosedTab() const
{
    return backend->undos.size() == 2 && !showsHandoffTab(*page);
}

// Takes the page as an argument, so the toast can be looked for on a page other than the world's
// own, while the brief is read from this world's store.
bool World::briefRemovedWithToast(const ChatDetailViewModel &on) const
{
    return !store->entry.handoffBrief && showsRemovedToast(on);
}

// Makes a new id on each call and gives the note one time for all three dates. It sets no brief;
// buildWorld adds one when asked.
JournalEntry fixtureNote(const QString &owner, const QDateTime &now)
{
    JournalEntry note;
    note.id = QUuid::createUuid();
    note.userId = owner;
    note.title = noteTitle;
    note.timestamp = note.createdAt = note.updatedAt = now;
    note.rawContent = u"Walking back from lunch. The export: Settings, Your Data, one Markdown file per note and one JSON of "
                      u"everything. Send this to my agent, it can build it tonight."_s;
    note.aiSummary = u"## The export\n\nSettings \u2192 Your Data gets **Export**: one Markdown file per note and one JSON of "
                     u"everything.\n\n## Next\n\n- Hand the build to the coding agent tonight"_s;
    note.sourceType = EntrySourceType::voice;
    note.processingStatus = ProcessingStatus::completed;
    return JournalEntry::make(note);
}

// Builds from the inside out: the store comes first because the backend, the briefs and the action
// service refer to it, and the page comes after the services it is given. These links are
// references and raw pointers into the world, so the world has to outlive what uses them.
std::shared_ptr<World> buildWorld(std::optional<QUuid> signedIn, int take, bool empty, Clock &clock)
{
    auto world = std::make_shared<World>(clock);
    const std::weak_ptr<World> weak = world;
    world->owner = signedIn;
    // With nobody signed in, the note gets a random owner id so that it still has one, while the
    // store is told that there is no user.
    JournalEntry note = fixtureNote(lowerText(signedIn.value_or(QUuid::createUuid())), clock.now());
    if (!empty)
        note.handoffBrief = EntryPageDemo::demoBrief(take, noteTitle, note.id);

    world->store = std::make_shared<DemoEntryDataStore>(note, signedIn, clock);
    world->store->delay = 200ms;
    world->backend = std::make_shared<DemoHandoffBackend>(note.id, *world->store, clock, world->notifications);
    // onWritten is not connected yet and reports briefs written later, so the backend is told here
    // about the brief that the note starts with.
    if (note.handoffBrief)
        world->backend->briefWritten(*note.handoffBrief, noteTitle);
    world->briefs = std::make_shared<DemoHandoffBriefs>(*world->store, clock);
    // Carries each written brief on to the backend, with the title the note has at that time. The
    // capture is weak because the world owns the object that holds this callback.
    world->briefs->onWritten = [weak](const QString &brief) {
        if (const std::shared_ptr<World> held = weak.lock())
            held->backend->briefWritten(brief, held->store->entry.title.value_or(u"Untitled"_s));
    };
    world->briefs->onRemoved = [weak] {
        if (const std::shared_ptr<World> held = weak.lock())
            held->backend->briefRemoved();
    };

    world->tasks = std::make_unique<TuvoActionsDemoTasks>(signedIn.value_or(QUuid::createUuid()), QList<JournalTask>(), clock);
    world->taskStore = std::make_unique<TaskStore>(
        TaskStore::Collaborators{*world->tasks, clock, UuidSource::system(), world->analytics});
    world->taskStore->setReportsAnalytics(false);

    world->chat = std::make_unique<DemoOpenAIChat>(clock);
    world->speech = std::make_unique<DemoTextToSpeech>(clock);
    world->actions = EntryPageDemo::makeActionService(*world->store, world->chat.get(), world->speech.get(), world->briefs.get());
    // The page's Retry and title edits go to services over the store too: nothing reaches the account.
    int madeModels = 0;
    int sameService = 0;
    world->page = EntryPageDemo::makePageModel(
        *world->store, world->actions, madeModels, sameService,
        EntryPageDemo::PageStrip{world->backend.get(), world->taskStore.get(), &world->notifications}, &clock);
    // Points into the page's own model, so it is valid only as long as the page is.
    world->model = &world->page->tuvoActions();
    putPageHooks(*world, weak);

    world->window = EntryPageDemo::makeKeptWindow(u"Hand-off demo"_s, QSize(900, 900));
    // A run without a window still gets a complete world; there is just nothing to add to the
    // window list.
    if (world->window)
        TuvoActionsDemo::windows().append(world->window);
    return world;
}

// Waits for the signed-in user before building, since the note's owner and the store's user are
// fixed at construction.
QCoro::Task<std::shared_ptr<World>> makeWorld(int take, bool empty, Clock &clock)
{
    const std::optional<QUuid> signedIn = co_await TuvoActionsDemo::waitForSignedInUser(clock);
    std::shared_ptr<World> world = buildWorld(signedIn, take, empty, clock);
    // The page shown in the window runs on the world's stubs for the rest of the process.
    EntryPageDemo::keep(world);
    co_return world;
}

void install(std::shared_ptr<ChatDetailViewModel> page, QQuickWindow *window)
{
    EntryPageDemo::showPage(std::move(page), window);
}

// Replaces the fetch hook set by putPageHooks with one that returns the same stored brief and
// counts the calls. The probe is held strongly, so the count stays valid even if the world goes
// away first.
void installLateBriefHook(const std::shared_ptr<LateBriefProbe> &probe, const std::shared_ptr<World> &world)
{
    const std::weak_ptr<World> weak = world;
    world->page->handoff().fetchHandoffBrief = [probe, weak](QUuid) {
        ++probe->reads;
        return storedBrief(weak);
    };
}

// Hidden editors are left out, and a null root gives an empty list.
QList<QQuickItem *> plainTextViews(QQuickItem *root)
{
    if (!root)
        return {};
    return EntryPageDemo::subviews(root, [](const QQuickItem *item) {
        return item->isVisible() && EntryPageDemo::hasProbeRole(item, u"plainEditor"_s);
    });
}

QStringList sheetTexts(QQuickWindow *window)
{
    const std::optional<EntryPageDemo::Sheet> shown = EntryPageDemo::sheet(window);
    return shown ? EntryPageDemo::sheetTexts(*shown) : QStringList();
}

bool briefWriteContains(const QString &text, const DemoEntryDataStore &store)
{
    return EntryPageDemo::extraWritten(text, briefColumn, store);
}

// Looks at the column alone, so a brief write counts whatever its text.
bool anyBriefWrite(const DemoEntryDataStore &store)
{
    return std::any_of(store.extraWrites.cbegin(), store.extraWrites.cend(),
                       [](const DemoEntryDataStore::ExtraWrite &write) { return write.column == briefColumn; });
}

bool drawnReport(const QString &text)
{
    const std::optional<Drawn> &drawn = lastDrawn();
    return drawn && drawn->report == text;
}

bool showsRemovedToast(const ChatDetailViewModel &page)
{
    return page.sheets().pageToast() && page.sheets().pageToast()->text == u"Hand-off removed"_s;
}

// One definition serves both for selecting the tab and for looking it up among the visible ones,
// so the two cannot drift apart.
MacNoteTab handoffTab()
{
    return MacNoteTab::artifact(ArtifactKind::handoff);
}

bool showsHandoffTab(const ChatDetailViewModel &page)
{
    return EntryPageDemo::visibleTabs(page).contains(handoffTab());
}

// True for the limit message alone; another banner, or none, gives false.
bool showsBriefLimitBanner(const ChatDetailViewModel &page)
{
    return page.sheets().topBanner() == HandoffBriefLimit::message;
}

// Light and dark runs get separate names, so one does not overwrite the other's report.
QString reportName(bool dark)
{
    return dark ? u"entry-handoff-dark.txt"_s : u"entry-handoff.txt"_s;
}

void writeReport(TuvoActionsDemoLog &log)
{
    log.finish(reportName(isDarkAppearance()));
}

} // namespace quorvel::HandoffDemo
