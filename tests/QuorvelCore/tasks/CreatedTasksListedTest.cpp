#include "capture/CaptureComposer.h"
#include "capture/CaptureDocumentReading.h"
#include "editing/EntryManualEditService.h"
#include "notes/JournalEntryDB.h"
#include "onboarding/OnboardingContentService.h"
#include "sharing/CollaborationService.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/SupabaseDataStores.h"
#include "tasks/TaskStore.h"

#include "RowTableDouble.h"
#include "SignedInGatewayFixture.h"

#include "analytics/AnalyticsService.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class NoDocuments final : public CaptureDocumentReading
{
public:
    QSet<QString> supportedExtensions() const override { return {}; }
    QString extractText(const QUrl &) const override { return {}; }
};

// Every path by which the app itself writes a task row, over the backend double, wired as the app wires
// them: the task store lists each row at once, with no read of the list, on the to-do list Actions shows
// and, for a note's task, on that note's page.
class CreatedTasksListedTest : public SignedInGatewayTest
{
protected:
    static inline const QUuid pageNote = QUuid::fromString(u"4E0E0000-0000-4000-8000-0000000000A1");

    CreatedTasksListedTest()
    {
        // No welcome note yet: a brand-new account.
        backend.on("HEAD", "/rest/v1/journal_entries", ScriptedReply{200, "", {{"Content-Range", "*/0"}}});
        signIn();
        JournalEntry fields;
        fields.id = pageNote;
        fields.userId = QString::fromLatin1(lowerId);
        fields.title = u"Planning"_s;
        fields.timestamp = clock.now();
        fields.createdAt = clock.now();
        fields.updatedAt = clock.now();
        Json row = JournalEntryDB::initFromEntry(JournalEntry::make(std::move(fields))).toJson();
        // The double keys its rows as PostgREST compares them, in lower case.
        row["id"] = lowerText(pageNote).toStdString();
        notes.put(std::move(row));
        noteData.listSavedTasksIn(store);
        taskData.listSavedTasksIn(store);
        seeding.listSavedTasksIn(store);
    }

    // The tasks of that note as its page lists them, and the open to-do tasks Actions lists.
    QList<QUuid> onNotePage(const QUuid &entryId) const
    {
        QList<QUuid> ids;
        for (const JournalTask &task : store.tasks()) {
            if (task.entryId == entryId)
                ids.append(task.id);
        }
        return ids;
    }
    QList<QUuid> onActions() const
    {
        QList<QUuid> ids;
        for (const JournalTask &task : store.todoListTasks())
            ids.append(task.id);
        return ids;
    }
    QList<QUuid> rowsWritten() const
    {
        QList<QUuid> ids;
        for (const auto &[id, row] : taskRows.rows)
            ids.append(QUuid::fromString(QString::fromStdString(id)));
        return ids;
    }

    void seedWelcome() { runTask(seeding.createWelcomeContentIfNeeded(WelcomePlatform::mac(u"Fn"_s, u"Ctrl+Space"_s))); }
    std::optional<QUuid> welcomeNote() const
    {
        for (const auto &[id, row] : notes.rows) {
            if (row.value("title", "") == "Welcome to Tuvo Cortivane")
                return QUuid::fromString(QString::fromStdString(id));
        }
        return std::nullopt;
    }
    void typeTask()
    {
        composer.setMode(CaptureMode::task);
        composer.setText(u"Call the bank"_s);
        ASSERT_TRUE(runTask(composer.submit()));
    }
    void addOnNotePage() { runTask(manualEdits.addTask(pageNote, u"Book the room"_s, std::nullopt)); }
    void addThroughTheStore()
    {
        ASSERT_TRUE(runTask(store.addTask(u"Water the plants"_s, std::nullopt, std::nullopt, clock.now(), TaskPriority::medium)));
    }

    SequentialUuidSource uuids;
    InMemoryAnalyticsService analytics;
    RowTableDouble notes{backend, "journal_entries"};
    RowTableDouble taskRows{backend, "journal_tasks"};
    CollaborationService collaboration{service};
    SupabaseEntryDataStore noteData{service, &uuids};
    SupabaseTaskDataStore taskData{service, collaboration, &uuids};
    TaskStore store{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone(QByteArrayLiteral("UTC")),
                                             NoteWriteQueue::create()}};
    OnboardingContentService seeding{service, standard, clock, uuids};
    EntryManualEditService manualEdits{{noteData, clock, uuids, QTimeZone(QByteArrayLiteral("UTC")), NoteWriteQueue::create()}};
    NoDocuments documents;
    CaptureComposer composer{{.entryStore = noteData, .taskStore = taskData, .imageTextExtractor = nullptr,
                              .documentReader = documents, .clock = clock, .uuids = uuids}};
};

// A newcomer adds a row here for each new way the app writes a task.
struct CreatingPath
{
    const char *name;
    std::function<void()> create;
    // The note whose page lists the tasks, read after `create`; none for a task of no note.
    std::function<std::optional<QUuid>()> note;
};

TEST_F(CreatedTasksListedTest, EveryTaskTheAppWritesIsListedAtOnceWithoutARead)
{
    const std::vector<CreatingPath> paths = {
        {"the first run's welcome tasks", [this] { seedWelcome(); }, [this] { return welcomeNote(); }},
        {"a task typed in the capture box", [this] { typeTask(); }, [] { return std::optional<QUuid>(); }},
        {"a task added on a note's page", [this] { addOnNotePage(); }, [] { return std::optional<QUuid>(pageNote); }},
        {"a task added on Actions", [this] { addThroughTheStore(); }, [] { return std::optional<QUuid>(); }},
    };
    for (const CreatingPath &path : paths) {
        SCOPED_TRACE(path.name);
        const QList<QUuid> before = rowsWritten();
        backend.clearRequests();
        path.create();
        QList<QUuid> made = rowsWritten();
        for (const QUuid &id : before)
            made.removeAll(id);
        ASSERT_FALSE(made.isEmpty()) << "the path wrote a task row";
        EXPECT_TRUE(backend.requestsTo("GET", "/rest/v1/journal_tasks").isEmpty()) << "listed without a read";
        const std::optional<QUuid> note = path.note();
        for (const QUuid &id : std::as_const(made)) {
            EXPECT_TRUE(onActions().contains(id)) << "on Actions: " << upperText(id).toStdString();
            if (note)
                EXPECT_TRUE(onNotePage(*note).contains(id)) << "on the note's page";
        }
        // Listed once, however often it is told.
        EXPECT_EQ(qsizetype(store.tasks().size()), qsizetype(rowsWritten().size()));
    }
}

} // namespace
} // namespace quorvel::test
