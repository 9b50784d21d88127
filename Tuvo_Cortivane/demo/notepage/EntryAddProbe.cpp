/*
 * Creates a scratch note, sends it the follow-ups one after another, logs what each changed, and
 * ends by reading the note back, listing its tasks and deleting it. The steps share one report,
 * and each catches and logs its own service errors, so a failed step doesn't keep the deletion
 * from running. They reach the outside only through the services they are handed. The launched
 * probe gets those from OwnWorld, where the conversation service works on an in-memory store and
 * the server's answer comes from continueInMemory.
 */
#include "EntryAddProbe.h"

#include "ProbeFrame.h"

#include "notes/EntryDataStore.h"
#include "notes/InMemoryEntryDataStore.h"
#include "notes/JournalEntry.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Json.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"

#include <QtCore/QSet>

#include <algorithm>

namespace quorvel {

namespace {

// With half a second after each check, 40 checks wait up to 20 seconds for a signed-in user before
// the run gives up.
constexpr int signInChecks = 40;
constexpr Clock::Duration signInPause{500};
const QString reportName = QStringLiteral("entry-add.txt");

QString lowerId(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

// A missing summary gives a list holding one empty line, not an empty list, because splitting an
// empty string yields one part.
QStringList summaryLines(const std::optional<QString> &summary)
{
    return summary.value_or(QString()).split(u'\n');
}

QString roleName(const ConversationMessage &message)
{
    return QStringLiteral("\"%1\"").arg(toString(message.role));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The summary's two lines are the baseline the first follow-up is compared with. The task is about
// the same PDF that the "duplicate" follow-up asks for, and its order of 1 is why added tasks are
// numbered from 2.
JournalEntry scratchNote(const QUuid &userId, const QDateTime &now)
{
    JournalTask task;
    task.id = QUuid::createUuid();
    task.title = QStringLiteral("Turn the harbour offer into a three-page PDF");
    task.priority = TaskPriority::medium;
    task.order = 1;
    task.scheduledDate = now;

    JournalEntry note;
    note.id = QUuid::createUuid();
    note.userId = lowerId(userId);
    note.title = QStringLiteral("Add-mode probe (deleted automatically)");
    note.timestamp = now;
    note.createdAt = now;
    note.updatedAt = now;
    note.rawContent = QStringLiteral("Planning the harbour offer and the shop's autumn changes.");
    note.aiSummary = QStringLiteral("- I will turn the **harbour offer** into a three-page PDF.\n"
                                    "- I will pause the **autumn campaign** until October.");
    note.generatedTasks = {task};
    note.processingStatus = ProcessingStatus::completed;
    note.sourceType = EntrySourceType::text;
    return JournalEntry::make(std::move(note));
}

class EntryAddRun
{
public:
    explicit EntryAddRun(EntryAddProbe::Services services)
        : m_services(std::move(services))
    {
    }

    QCoro::Task<QStringList> run()
    {
        std::optional<QUuid> user;
        for (int check = 0; check < signInChecks && !(user = m_services.currentUserId()); ++check)
            co_await m_services.clock->sleep(signInPause);
        // The loop ends on a pause, not a check, so an id that arrives during the fortieth pause
        // is only seen by asking once more.
        user = m_services.currentUserId();
        if (!user) {
            m_report.log(failedLine(QStringLiteral("not signed in")));
            co_return m_report.lines();
        }

        JournalEntry note;
        std::exception_ptr failure;
        try {
            note = co_await m_services.notes->insertEntry(scratchNote(*user, m_services.clock->now()));
        } catch (...) {
            failure = std::current_exception();
        }
        // Without an inserted note there is no id to work on, so every later step is skipped,
        // deletion included.
        if (failure) {
            m_report.log(failedLine(QStringLiteral("couldn't create the scratch note: ") + describeError(failure)));
            co_return m_report.lines();
        }
        m_report.log(QStringLiteral("scratch note ") + lowerId(note.id));

        const QStringList firstLines = summaryLines(note.aiSummary);
        // Carried from one follow-up to the next, so each reports only the lines that are new
        // since the last successful reading, not since the start.
        QSet<QString> previous(firstLines.begin(), firstLines.end());
        for (const EntryAddProbe::FollowUp &followUp : EntryAddProbe::followUps())
            co_await addFollowUp(note.id, followUp, previous);

        co_await readBack(note.id);
        co_await listTasks(note.id);
        co_await deleteNote(note.id);
        co_return m_report.lines();
    }

private:
    // Sends one follow-up, then fetches the note again to see its effect on the summary. A failure
    // ends this follow-up only and leaves `previous` as it was, so the next one that succeeds also
    // reports the lines missed here. Both references must outlive the waits: the table is static,
    // and `previous` lives in the frame of run(), which awaits this call.
    QCoro::Task<> addFollowUp(QUuid noteId, const EntryAddProbe::FollowUp &followUp, QSet<QString> &previous)
    {
        const Clock::Duration started = m_services.clock->monotonic();
        const QString prefix = QStringLiteral("add[%1]: ").arg(followUp.label);
        std::optional<EntryConversationService::AddResult> result;
        std::exception_ptr failure;
        try {
            result = co_await m_services.addText(noteId, followUp.text);
        } catch (...) {
            failure = std::current_exception();
        }
        // `result` is filled only when nothing was thrown, so it may be read only below this
        // return.
        if (failure) {
            m_report.log(prefix + failedLine(describeError(failure)));
            co_return;
        }
        const double seconds = double((m_services.clock->monotonic() - started).count()) / 1000.0;
        m_report.log(prefix + QStringLiteral("%1 new, %2 on Actions, summaryUpdated=%3 — “%4” in %5s")
                                  .arg(result->newTaskCount)
                                  .arg(result->onActionsCount)
                                  .arg(boolText(result->summaryUpdated), result->statusText(),
                                       QString::asprintf("%.1f", seconds)));

        std::optional<JournalEntry> reread;
        try {
            reread = co_await m_services.notes->fetchEntry(noteId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            m_report.log(prefix + failedLine(describeError(failure)));
            co_return;
        }
        // The live summary wins while the note has one; otherwise the saved summary is compared.
        const QStringList lines = summaryLines(reread->liveSummary ? reread->liveSummary : reread->aiSummary);
        for (const QString &line : lines)
            if (!previous.contains(line))
                m_report.log(QStringLiteral("    summary +") + line);
        // A set ignores order and repeats: a moved line, or a second copy of a known one, is not
        // reported as new, and neither is a line that disappeared.
        previous = QSet<QString>(lines.begin(), lines.end());
    }

    QCoro::Task<> readBack(QUuid noteId)
    {
        std::optional<JournalEntry> note;
        std::exception_ptr failure;
        try {
            note = co_await m_services.notes->fetchEntry(noteId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            m_report.log(failedLine(QStringLiteral("couldn't read the note back: ") + describeError(failure)));
            co_return;
        }
        m_report.log(QStringLiteral("live_summary cleared: ") + boolText(!note->liveSummary));
        m_report.log(QStringLiteral("ai_summary after:\n") + note->aiSummary.value_or(QStringLiteral("<nil>")));
        QStringList roles;
        for (const ConversationMessage &message : std::as_const(note->conversationMessages))
            roles << roleName(message);
        m_report.log(QStringLiteral("all_raw_content: %1 parts; follow-ups: [%2]")
                         .arg(note->allRawContent.size())
                         .arg(roles.join(QStringLiteral(", "))));
    }

    QCoro::Task<> listTasks(QUuid noteId)
    {
        QList<JournalTask> tasks;
        std::exception_ptr failure;
        try {
            tasks = co_await m_services.loadTasks();
        } catch (...) {
            failure = std::current_exception();
        }
        // A failed load doesn't return: the list stays empty and the count below is logged as 0,
        // so a 0 after this line means "not loaded".
        if (failure)
            m_report.log(failedLine(QStringLiteral("couldn't load the tasks: ") + describeError(failure)));
        QList<JournalTask> mine;
        std::copy_if(tasks.cbegin(), tasks.cend(), std::back_inserter(mine),
                     [&](const JournalTask &task) { return task.entryId == noteId; });
        // Stable, so tasks with the same order keep the sequence in which the store listed them.
        std::stable_sort(mine.begin(), mine.end(),
                         [](const JournalTask &a, const JournalTask &b) { return a.order < b.order; });
        m_report.log(QStringLiteral("tasks in TaskStore (what the Tasks section shows): %1").arg(mine.size()));
        for (const JournalTask &task : std::as_const(mine))
            m_report.log(QStringLiteral("  - %1 | onActions=%2 autoAdded=%3")
                             .arg(task.title, boolText(task.addedToTodoList), boolText(task.wasAutoAdded)));
    }

    QCoro::Task<> deleteNote(QUuid noteId)
    {
        std::exception_ptr failure;
        try {
            co_await m_services.notes->deleteEntry(noteId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            m_report.log(QStringLiteral("CLEANUP FAILED — delete %1 by hand: %2").arg(lowerId(noteId), describeError(failure)));
        else
            m_report.log(QStringLiteral("scratch note deleted"));
    }

    EntryAddProbe::Services m_services;
    ProbeReport m_report{EntryAddProbe::tag()};
};

} // namespace

const QString &EntryAddProbe::tag()
{
    static const QString value = QStringLiteral("🧪 [entry-add-probe] ");
    return value;
}

const QList<EntryAddProbe::FollowUp> &EntryAddProbe::followUps()
{
    // The first entry has a second role: continueInMemory compares the incoming text with it, so
    // whichever entry stands first is the one that gets a summary line and two tasks.
    static const QList<FollowUp> table = {
        {QStringLiteral("explicit"),
         QStringLiteral("Can you add three more actions for this? One is putting the new booking software on the till "
                        "this week, and the other is Priya following up with the lead generation agency.")},
        {QStringLiteral("musing"), QStringLiteral("I should probably look into better card readers at some point.")},
        {QStringLiteral("duplicate"), QStringLiteral("Add an action to turn the harbour offer into a three-page PDF.")},
    };
    return table;
}

namespace {

const QUuid probeAccount = QUuid::fromString(QStringLiteral("e0a77ad0-0000-4000-8000-00000000ad01"));

// The server's continuation as the probe's own store answers it: the explicit follow-up adds a summary line
// and two tasks (one onto Actions, one suggested), the others change nothing.
Json continueInMemory(InMemoryEntryDataStore &store, const Json &body)
{
    const QUuid id = QUuid::fromString(QString::fromStdString(body.value("entryId", std::string())));
    const QString text = QString::fromStdString(body.value("newContent", std::string()));
    // The text must equal the first follow-up exactly. Any other text, or an id the store doesn't
    // hold, gets a reply with an empty task list and leaves the store as it was.
    const auto found = store.entries.find(id);
    if (found == store.entries.end() || text != EntryAddProbe::followUps().constFirst().text)
        return Json{{"summaryUpdated", false}, {"newTasks", Json::array()}};
    found->aiSummary = found->aiSummary.value_or(QString()) + QStringLiteral("\n- Put the **booking software** on the till.");
    const struct
    {
        const char *title;
        bool onActions;
    } added[] = {{"Put the booking software on the till", true}, {"Priya follows up with the agency", false}};
    Json tasks = Json::array();
    // The scratch note's own task has order 1, so the two added here become 2 and 3 and sort after
    // it.
    int order = 2;
    for (const auto &task : added) {
        JournalTask made;
        made.id = QUuid::createUuid();
        made.entryId = id;
        made.title = QString::fromLatin1(task.title);
        made.order = order++;
        made.addedToTodoList = task.onActions;
        // Exactly one of the two flags is set on each task: the booking software goes onto
        // Actions, Priya's task is marked as auto-added instead.
        made.wasAutoAdded = !task.onActions;
        store.tasks.insert(made.id, made);
        tasks.push_back(Json{{"added_to_todo_list", task.onActions}});
    }
    return Json{{"summaryUpdated", true}, {"newTasks", tasks}};
}

// `notes` must stay declared before `conversation`, which is built with a reference to it. The
// reply callback captures `this`, so the object has to stay at one address, as the single heap
// instance in own() does.
struct OwnWorld
{
    InMemoryEntryDataStore notes{Clock::system(), UuidSource::system()};
    EntryConversationService conversation{{notes, Clock::system(), UuidSource::system()}};

    OwnWorld()
    {
        notes.userId = probeAccount;
        notes.functionReply = [this](const QString &, const Json &body) { return continueInMemory(notes, body); };
    }
};

} // namespace

EntryAddProbe::Services EntryAddProbe::Services::own()
{
    // The callbacks below can name `world` without capturing it because it is static. Every
    // Services returned from here therefore shares one store, and notes left by one run are seen
    // by the next.
    static OwnWorld *const world = new OwnWorld;
    Services services;
    services.currentUserId = [] { return world->notes.currentUserId(); };
    services.notes = &world->notes;
    services.addText = [](QUuid entryId, QString text) {
        return world->conversation.addText(entryId, std::move(text), false);
    };
    services.loadTasks = []() -> QCoro::Task<QList<JournalTask>> { co_return world->notes.tasks.values(); };
    services.clock = &Clock::system();
    return services;
}

// The run object lives in this coroutine's frame, so its task is awaited here; handing the task
// straight back would leave it working on a destroyed object.
QCoro::Task<QStringList> EntryAddProbe::run(Services services)
{
    EntryAddRun probe(std::move(services));
    co_return co_await probe.run();
}

void runEntryAddProbeIfRequested(const QStringList &arguments)
{
    if (!hasLaunchSwitch(arguments, QStringLiteral("--probe-entry-add")))
        return;
    // The lambda captures nothing on purpose of lifetime: it is gone at the end of this statement,
    // while its coroutine may still be suspended and would reach any captures through it.
    fireAndForget(
        []() -> QCoro::Task<> {
            const QStringList lines = co_await EntryAddProbe::run(EntryAddProbe::Services::own());
            quitAfterReport(lines, reportName);
        }(),
        QStringLiteral("EntryAddProbe"));
}

} // namespace quorvel
