/*
 * Puts a welcome note and its tasks on the backend, at most one run at a time per user. A call
 * first joins or registers a run, then goes through a catch-all into the checks: the local flag,
 * the server's count, then creation, where the note is inserted before the tasks that carry its
 * id. The preference flag is set once the note is known to exist, and the in-flight table lets
 * later callers wait on the same run. The service may be destroyed while a coroutine is suspended,
 * so code that resumes checks a QPointer before it touches members again.
 */
#include "onboarding/OnboardingContentService.h"

#include "backend/BackendError.h"
#include "backend/PostgrestQuery.h"
#include "gateway/SupabaseService.h"
#include "notes/JournalEntryDB.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/CoreDefaults.h"
#include "support/Logger.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"
#include "tasks/TaskWireRecords.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The error a task needs when it has no note to belong to.
class OnboardingTaskError : public QuorvelError
{
public:
    OnboardingTaskError()
        : QuorvelError(u"Onboarding tasks must have an entryId"_s)
    {
    }
};

// Static so that a line written after a suspension never needs the service.
const Logger &log()
{
    static const Logger logger(u"OnboardingContent"_s);
    return logger;
}

} // namespace

OnboardingContentService::TaskDBInsert OnboardingContentService::taskDBInsert(const JournalTask &task,
                                                                            const QString &userId)
{
    // The whole-row task body with this writer's own forms: upper-case ids, a description always sent,
    // every priority word, and the day as the user's calendar shows it.
    TaskDBInsert row = JournalTaskPayload::make(task, QUuid());
    row.id = upperText(task.id);
    // An absent note stays absent here; saveOnboardingTask refuses such a task before it builds a
    // row.
    row.entry_id = task.entryId ? std::optional<QString>(upperText(*task.entryId)) : std::nullopt;
    // Replaces the null id given to make above.
    row.user_id = userId;
    row.description = task.description.value_or(QString());
    row.priority = toString(task.priority);
    row.scheduled_date = deviceDayText(task.scheduledDate);
    return row;
}

// Keeps references, so the gateway, preferences, clock and id source must outlive the service.
OnboardingContentService::OnboardingContentService(SupabaseService &supabaseService, Preferences &standardPreferences,
                                                   Clock &clock, UuidSource &uuids, QObject *parent)
    : QObject(parent)
    , welcomeContentCreatedKeyPrefix(OnboardingContentServiceKeys::welcomeContentCreatedKeyPrefix)
    , m_supabaseService(supabaseService)
    , m_preferences(standardPreferences)
    , m_clock(clock)
    , m_uuids(uuids)
{
}

// The lower-case text is the in-flight key, the suffix of the preference key and the user_id
// filter on the server, so all of them must get it from here in one form.
std::optional<QString> OnboardingContentService::signedInUserText() const
{
    const std::optional<QUuid> id = m_supabaseService.currentUserId();
    if (!id)
        return std::nullopt;
    return lowerText(*id);
}

QCoro::Task<> OnboardingContentService::createWelcomeContentIfNeeded(WelcomePlatform platform)
{
    const std::optional<QString> userId = signedInUserText();
    if (!userId) {
        log().warning(u"⚠️", u"No authenticated user - skipping welcome content creation");
        co_return;
    }
    // value() gives a null pointer when this user has no run. A joining call only waits: its own
    // platform is not used.
    if (const std::shared_ptr<Settlement<bool>> running = m_inFlight.value(*userId)) {
        log().info(u"ℹ️", u"Seeding already in flight for "_s + *userId + u" — joining it"_s);
        co_await Settlement<bool>::result(running);
        co_return;
    }
    // Stored before the first suspension, so a call that follows finds it.
    auto job = std::make_shared<Settlement<bool>>();
    m_inFlight.insert(*userId, job);
    const QString key = *userId;
    QPointer<OnboardingContentService> self(this);
    // runSeeding lets no exception out, so the clean-up below is reached after a failure too;
    // otherwise joined callers would wait for ever.
    co_await runSeeding(self, std::move(platform));
    // Removes the entry only while it is still this run's own.
    if (self && m_inFlight.value(key) == job)
        m_inFlight.remove(key);
    // Settled after the removal, so a joined caller that resumes and calls again starts a new run
    // instead of joining one that has ended. The shared pointer keeps the job alive even if the
    // service is gone. The true says only that the run ended, not that it succeeded.
    job->succeed(true);
}

QCoro::Task<> OnboardingContentService::runSeeding(QPointer<OnboardingContentService> self, WelcomePlatform platform)
{
    if (!self)
        co_return;
    try {
        co_await self->performSeeding(std::move(platform));
    } catch (...) {
        // performSeeding logs its own failures; nothing reaches the caller.
    }
}

// Goes from the cheapest check to the dearest: the local flag, the look-up on the server, then the
// inserts. Each way that finds or makes the note sets the flag; any other failure leaves it unset,
// so a later call tries again.
QCoro::Task<> OnboardingContentService::performSeeding(WelcomePlatform platform)
{
    QPointer<OnboardingContentService> self(this);
    const std::optional<QString> signedIn = signedInUserText();
    if (!signedIn) {
        log().warning(u"⚠️", u"No authenticated user - skipping welcome content creation");
        co_return;
    }
    // Fixed for the whole run, so that a change of account during a suspension cannot set the flag
    // for another user.
    const QString userId = *signedIn;
    // A missing preference reads as false and leads on to the server check.
    if (m_preferences.boolValue(welcomeContentCreatedKey(userId)).value_or(false)) {
        log().info(u"ℹ️", u"Welcome content already created (local check) for user "_s + userId);
        co_return;
    }

    log().info(u"🔍", u"Creating welcome content... checking remote DB first");
    bool exists = false;
    std::exception_ptr checkError;
    try {
        exists = co_await hasRemoteWelcomeContent(userId);
    } catch (...) {
        checkError = std::current_exception();
    }
    if (!self)
        co_return;
    // A failed look-up does not stop the seeding: if the note does exist, the unique index refuses
    // the insert and the duplicate branch below takes over.
    if (checkError) {
        log().warning(u"⚠️", u"Failed to check remote content: "_s + describeError(checkError)
                                 + u". Proceeding with creation cautiously."_s);
    } else if (exists) {
        log().info(u"ℹ️", u"Welcome content found on server. Syncing local state.");
        // Nothing was created in this run, so the flag is set but the callback is not told.
        recordWelcomeContentCreated(userId);
        co_return;
    }

    log().info(u"🎉", u"Creating welcome content for new user...");
    // The error is carried out of the handler because C++ forbids co_await inside a catch block,
    // and the duplicate case below awaits the callback.
    std::exception_ptr createError;
    try {
        co_await createWelcomeContent(userId, std::move(platform));
    } catch (...) {
        createError = std::current_exception();
    }
    if (!self)
        co_return;
    if (!createError) {
        // Set before the callback is awaited, so the flag holds whatever the callback does or
        // however long it takes.
        recordWelcomeContentCreated(userId);
        log().info(u"✅", u"Welcome content created successfully!");
        co_await notifyContentCreated();
        co_return;
    }
    bool alreadyThere = false;
    // Thrown again only to get at the typed exception; one not derived from std::exception leaves
    // alreadyThere false.
    try {
        std::rethrow_exception(createError);
    } catch (const std::exception &error) {
        alreadyThere = isWelcomeUniqueViolation(error);
    } catch (...) {
    }
    // When the insert of the note is refused, createWelcomeContent stops there, so this run has
    // written no tasks and onTasksSaved is not called.
    if (alreadyThere) {
        log().info(u"ℹ️", u"Welcome entry already existed (unique index). Treating as success.");
        recordWelcomeContentCreated(userId);
        co_await notifyContentCreated();
        co_return;
    }
    log().error(u"❌", u"Failed to create welcome content: "_s + describeError(createError));
}

// Failures of the callback end here, so they cannot turn a seeding that worked into a failed one.
QCoro::Task<> OnboardingContentService::notifyContentCreated()
{
    if (!onContentCreated)
        co_return;
    // A copy: the callback may be replaced while it runs.
    const std::function<QCoro::Task<>()> callback = onContentCreated;
    try {
        co_await callback();
    } catch (...) {
        log().warning(u"⚠️", u"The welcome-content callback failed");
    }
}

QCoro::Task<bool> OnboardingContentService::hasRemoteWelcomeContent(QString userId)
{
    const Json welcomeTag = Json::array({"welcome"});
    PostgrestQuery query = m_supabaseService.client().from(u"journal_entries"_s);
    query.select(u"id"_s, CountOption::exact, true).eq(u"user_id"_s, userId).contains(u"tags"_s, welcomeTag);
    const BackendResponse response = co_await query.execute();
    // A missing count is taken as zero, so the seeding goes on to create the note.
    co_return response.count.value_or(0) > 0;
}

void OnboardingContentService::recordWelcomeContentCreated(const QString &userId)
{
    m_preferences.setBool(welcomeContentCreatedKey(userId), true);
    log().info(u"✅", u"Marked welcome content as created for user "_s + userId);
}

// Builds the note in memory without saving it. One moment serves as timestamp, creation and update
// time, so the three agree exactly.
JournalEntry OnboardingContentService::makeWelcomeEntry(const QString &userId, const WelcomeCopy &copy,
                                                        const QDateTime &now)
{
    JournalEntry fields;
    fields.id = m_uuids.next();
    fields.userId = userId;
    fields.title = u"Welcome to Tuvo Cortivane"_s;
    fields.timestamp = now;
    fields.createdAt = now;
    fields.updatedAt = now;
    fields.rawContent = copy.message;
    fields.allRawContent = {copy.message};
    fields.aiSummary = copy.summary;
    fields.extractedContext = {u"Topic: App onboarding and introduction"_s, u"Assistant: Tuvo"_s,
                               u"Features: voice capture, meetings, projects, sharing, Claude connector"_s};
    // hasRemoteWelcomeContent searches for the "welcome" tag; changing it here alone would hide
    // the note from that check.
    fields.tags = {u"onboarding"_s, u"welcome"_s};
    fields.mood = Mood::motivated;
    // Without audio, both fields keep their defaults.
    if (copy.audio) {
        fields.audioURL = copy.audio->path;
        fields.audioDuration = copy.audio->duration;
    }
    fields.processingStatus = ProcessingStatus::completed;
    fields.sourceType = EntrySourceType::ixa;
    return JournalEntry::make(std::move(fields));
}

// Builds the tasks in the order of the copy, each tied to the given note; saving them is left to
// createWelcomeContent.
QList<JournalTask> OnboardingContentService::makeOnboardingTasks(const QUuid &entryId, const QDateTime &scheduledDate,
                                                                 const WelcomePlatform &platform)
{
    const WelcomeCopy copy = WelcomeCopy::make(platform);
    QList<JournalTask> tasks;
    for (qsizetype i = 0; i < copy.tasks.size(); ++i) {
        const WelcomeCopy::TaskCopy &item = copy.tasks.at(i);
        JournalTask task;
        task.id = m_uuids.next();
        task.entryId = entryId;
        task.title = item.title;
        task.description = item.description;
        task.isCompleted = item.done;
        task.addedToTodoList = true;
        // Only a task that starts out done gets a completion time.
        if (item.done)
            task.completedAt = m_clock.now();
        // The first two tasks are high: of four, indexes 0 and 1 are high, 2 and 3 medium.
        task.priority = i < 2 ? TaskPriority::high : TaskPriority::medium;
        task.order = i;
        task.scheduledDate = scheduledDate;
        tasks.append(task);
    }
    return tasks;
}

// Builds the note and tasks completely before the first suspension, then writes them one after
// another.
QCoro::Task<> OnboardingContentService::createWelcomeContent(QString userId, WelcomePlatform platform)
{
    QPointer<OnboardingContentService> self(this);
    const QDateTime now = m_clock.now();
    // The day is the user's, not UTC's: at 23:30 UTC on a Monday, a device two hours ahead is at
    // 01:30 on Tuesday, and the tasks go to Tuesday. startOfDay also copes with days on which a
    // clock change skips midnight.
    const QDateTime startOfToday = now.toLocalTime().date().startOfDay();
    const WelcomeCopy copy = WelcomeCopy::make(platform);
    const JournalEntry entry = makeWelcomeEntry(userId, copy, now);
    const QList<JournalTask> tasks = makeOnboardingTasks(entry.id, startOfToday, platform);

    co_await saveWelcomeEntry(entry);
    QList<JournalTask> saved;
    for (const JournalTask &task : tasks) {
        // If the service went away during the last write, the remaining tasks are not sent.
        if (!self)
            co_return;
        // Say the third of four inserts fails: the first two are reported, the fourth is not
        // tried, and the error goes on to performSeeding, which decides about the flag.
        try {
            co_await saveOnboardingTask(task, userId);
        } catch (...) {
            // The rows the backend took are the user's already.
            if (self)
                reportSavedTasks(saved);
            throw;
        }
        saved.append(task);
    }
    if (!self)
        co_return;
    reportSavedTasks(saved);
    log().info(u"📝", u"Saved welcome entry and %1 onboarding tasks"_s.arg(tasks.size()));
}

// Called once at the end of the task writes or once on a failure; an empty list is not reported.
void OnboardingContentService::reportSavedTasks(const QList<JournalTask> &saved) const
{
    if (onTasksSaved && !saved.isEmpty())
        onTasksSaved(saved);
}

void OnboardingContentService::listSavedTasksIn(TaskStore &store)
{
    // Replaces any earlier onTasksSaved. The weak pointer lets the store be destroyed first, in
    // which case the report is dropped.
    onTasksSaved = [store = QPointer<TaskStore>(&store)](QList<JournalTask> tasks) {
        if (store)
            store->listCreated(tasks);
    };
}

// Takes the entry by value, so the coroutine owns it across the suspension.
QCoro::Task<> OnboardingContentService::saveWelcomeEntry(JournalEntry entry)
{
    const Json row = JournalEntryDB::initFromEntry(entry).toJson();
    PostgrestQuery query = m_supabaseService.client().from(u"journal_entries"_s);
    // The id was chosen on this side, so no row has to come back.
    query.insert(row, WriteOptions{.returning = Returning::minimal});
    co_await query.execute();
    log().info(u"💾", u"Saved welcome entry: "_s + upperText(entry.id));
}

QCoro::Task<> OnboardingContentService::saveOnboardingTask(JournalTask task, QString userId)
{
    // Checked before any request is made.
    if (!task.entryId)
        throw OnboardingTaskError();
    const Json row = taskDBInsert(task, userId).toJson();
    PostgrestQuery query = m_supabaseService.client().from(u"journal_tasks"_s);
    query.insert(row, WriteOptions{.returning = Returning::minimal});
    co_await query.execute();
    log().info(u"💾", u"Saved task: "_s + Logger::lengthOf(task.title));
}

// Recognises the refusal by its text.
bool OnboardingContentService::isWelcomeUniqueViolation(const std::exception &error)
{
    QString text;
    if (const auto *backend = dynamic_cast<const BackendError *>(&error))
        text = backend->sentence() + u' ' + backend->details() + u' ' + backend->hint();
    else if (const auto *known = dynamic_cast<const QuorvelError *>(&error))
        text = known->sentence();
    else
        text = QString::fromUtf8(error.what());
    return text.contains(u"23505"_s) || text.contains(u"journal_entries_one_welcome_per_user"_s);
}

// Clears the local flag only. A note still on the server is found by its tag on the next call,
// which sets the flag again without creating anything.
void OnboardingContentService::resetWelcomeContentFlag()
{
    const std::optional<QString> userId = signedInUserText();
    if (!userId)
        return;
    m_preferences.remove(welcomeContentCreatedKey(*userId));
    log().info(u"🔄", u"Reset welcome content flag for testing");
}

} // namespace quorvel
