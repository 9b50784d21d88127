#pragma once

#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "onboarding/WelcomeCopy.h"
#include "support/AsyncSettle.h"
#include "support/Json.h"
#include "tasks/TaskWireRecords.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class Preferences;
class SupabaseService;
class TaskStore;
class UuidSource;

// Gives every new account, once, a welcome note and its onboarding tasks on the backend. Once per
// account is held by a per-user preference, a look-up of a welcome-tagged note and the backend's
// unique index; a second call for a user whose seeding runs waits for it. Main thread only.
class OnboardingContentService : public QObject
{
    Q_OBJECT

public:
    // A row of journal_tasks as this service writes it: upper-case ids, the owner in lower case, the
    // description always present, the day as the user's calendar shows it; "completed_at" only for a
    // done task.
    using TaskDBInsert = JournalTaskPayload;
    static TaskDBInsert taskDBInsert(const JournalTask &task, const QString &userId);

    OnboardingContentService(SupabaseService &supabaseService, Preferences &standardPreferences, Clock &clock,
                             UuidSource &uuids, QObject *parent = nullptr);

    // Over the shared gateway and the standard preferences.
    static OnboardingContentService &shared();

    const QString welcomeContentCreatedKeyPrefix;
    // Told after a welcome note was created (or found to exist through the unique index).
    std::function<QCoro::Task<>()> onContentCreated;
    // Told the tasks this seeding wrote, as they were written (also when a later write failed).
    std::function<void(QList<JournalTask>)> onTasksSaved;
    // The tasks it writes are listed in that store at once, with no read of the list.
    void listSavedTasksIn(TaskStore &store);

    // Returns when the seeding (its own or the one it joined) has ended; never throws.
    QCoro::Task<> createWelcomeContentIfNeeded(WelcomePlatform platform);
    // Forgets the signed-in user's flag, so the next call asks the server again.
    void resetWelcomeContentFlag();

    bool isSeeding(const QString &userId) const { return m_inFlight.contains(userId); }
    QString welcomeContentCreatedKey(const QString &userId) const { return welcomeContentCreatedKeyPrefix + userId; }

    // The welcome note and its tasks (exposed for tests and the first-run preview).
    JournalEntry makeWelcomeEntry(const QString &userId, const WelcomeCopy &copy, const QDateTime &now);
    QList<JournalTask> makeOnboardingTasks(const QUuid &entryId, const QDateTime &scheduledDate,
                                           const WelcomePlatform &platform);

    // A refusal that means the welcome note already exists ("23505" or the index name in the text).
    static bool isWelcomeUniqueViolation(const std::exception &error);

private:
    QCoro::Task<> runSeeding(QPointer<OnboardingContentService> self, WelcomePlatform platform);
    QCoro::Task<> performSeeding(WelcomePlatform platform);
    QCoro::Task<bool> hasRemoteWelcomeContent(QString userId);
    void recordWelcomeContentCreated(const QString &userId);
    QCoro::Task<> createWelcomeContent(QString userId, WelcomePlatform platform);
    void reportSavedTasks(const QList<JournalTask> &saved) const;
    QCoro::Task<> saveWelcomeEntry(JournalEntry entry);
    QCoro::Task<> saveOnboardingTask(JournalTask task, QString userId);
    QCoro::Task<> notifyContentCreated();
    std::optional<QString> signedInUserText() const;

    SupabaseService &m_supabaseService;
    Preferences &m_preferences;
    Clock &m_clock;
    UuidSource &m_uuids;
    QHash<QString, std::shared_ptr<Settlement<bool>>> m_inFlight;
};

} // namespace quorvel
