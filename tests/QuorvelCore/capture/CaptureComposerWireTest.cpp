/*
 * Runs the composer, and at the end the projects view model, over the gateway's service against a
 * scripted backend, and checks the rows sent and what happens when an answer is lost. Tests of a
 * row's content use fixed replies; tests of sending again use RowTableDouble, which keeps the rows
 * it was given. The rule behind the latter is that a create which failed keeps its id for the next
 * try, so the retry meets its own row, while a finished one gives way to a new id. Each test signs
 * in before it submits.
 */
#include "capture/CaptureComposer.h"

#include "capture/CaptureDocumentReading.h"
#include "sharing/CollaborationService.h"
#include "tasks/SupabaseDataStores.h"

#include "RowTableDouble.h"
#include "SignedInGatewayFixture.h"

#include "planning/ProjectsViewModel.h"

#include "support/UuidSource.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray entryRowsPath = "/rest/v1/journal_entries";
const QByteArray taskRowsPath = "/rest/v1/journal_tasks";

// Lets the composer be built where no file is attached: with no supported extension, there is
// nothing for it to read.
class NoDocuments final : public CaptureDocumentReading
{
public:
    QSet<QString> supportedExtensions() const override { return {}; }
    QString extractText(const QUrl &) const override { return {}; }
};

// Reads every text file as the same words.
class TextDocuments final : public CaptureDocumentReading
{
public:
    QSet<QString> supportedExtensions() const override { return {QStringLiteral("txt")}; }
    QString extractText(const QUrl &) const override { return QStringLiteral("Quarterly numbers, all green"); }
};

// Typed notes and tasks over the gateway's data stores, against the backend double; the task's day is
// checked in the process's own zone (ctest runs it again in Sydney and Los Angeles).
class CaptureComposerWireTest : public SignedInGatewayTest
{
protected:
    CaptureComposerWireTest()
    {
        // The entry store reads the inserted row back, so the reply echoes what was sent. For
        // tasks an empty 201 is enough.
        backend.on("POST", entryRowsPath, [](const RecordedRequest &request) { return ScriptedReply::json(201, request.json()); });
        backend.on("POST", taskRowsPath, ScriptedReply{201, {}});
    }

    // Sets mode and text afresh before sending. A test that sends the same capture again calls the
    // composer's own submit instead and leaves the box as it is.
    std::optional<CaptureResult> submit(CaptureMode mode, const QString &text)
    {
        composer.setMode(mode);
        composer.setText(text);
        return runTask(composer.submit());
    }

    SequentialUuidSource uuids;
    SupabaseEntryDataStore entries{service, &uuids};
    CollaborationService collaboration{service};
    SupabaseTaskDataStore tasks{service, collaboration, &uuids};
    NoDocuments documents;
    // There is no image reader, as none of these tests adds a photo.
    CaptureComposer composer{{.entryStore = entries, .taskStore = tasks, .imageTextExtractor = nullptr,
                              .documentReader = documents, .clock = clock, .uuids = uuids}};
};

TEST_F(CaptureComposerWireTest, ATypedNoteIsOneFinishedRow)
{
    QString longLine;
    // One visible character made of two code points, the thumb and its skin tone, which take four
    // UTF-16 units.
    for (int index = 0; index < 90; ++index)
        longLine += u"👍🏽"_s;
    signIn();
    ASSERT_TRUE(submit(CaptureMode::note, u"  "_s + longLine + u"\nsecond line  "_s));
    const QList<RecordedRequest> inserts = backend.requestsTo("POST", entryRowsPath);
    ASSERT_EQ(inserts.size(), 1);
    const Json row = inserts.first().json();
    EXPECT_EQ(row["user_id"], lowerId.toStdString());
    // The title stops at 80 characters, here 80 * 4 = 320 units, out of the 90 typed. The content
    // below keeps all 90 and the second line, without the outer spaces.
    EXPECT_EQ(row["title"], longLine.left(80 * 4).toStdString());
    EXPECT_EQ(row["raw_content"], (longLine + u"\nsecond line"_s).toStdString());
    EXPECT_EQ(row["processing_status"], "completed");
    EXPECT_EQ(row["source_type"], "text");
}

TEST_F(CaptureComposerWireTest, ATaskRowIsDueOnTheLocalDay)
{
    // 21:00 UTC is already tomorrow east of UTC+3; 04:00 UTC is still yesterday west of UTC-4.
    for (const QDateTime &now : {QDateTime(QDate(2026, 1, 5), QTime(21, 0), Qt::UTC),
                                 QDateTime(QDate(2026, 1, 8), QTime(4, 0), Qt::UTC)}) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        clock.advanceTo(now);
        signIn();
        QString text(250, u'x');
        ASSERT_TRUE(submit(CaptureMode::task, text));
        const QList<RecordedRequest> inserts = backend.requestsTo("POST", taskRowsPath);
        ASSERT_EQ(inserts.size(), 1);
        // Accepts the insert as a bare object or as a list holding one row.
        const Json row = inserts.first().json().is_array() ? inserts.first().json()[0] : inserts.first().json();
        // The column carries a plain date, the day in the process's zone. In Sydney 21:00 UTC on 5
        // January gives 2026-01-06; in Los Angeles 04:00 UTC on 8 January gives 2026-01-07. In UTC
        // itself both days stay the same, so that run alone could not tell local from UTC.
        EXPECT_EQ(row["scheduled_date"], now.toLocalTime().date().toString(Qt::ISODate).toStdString());
        EXPECT_EQ(row["title"], QString(200, u'x').toStdString());
        EXPECT_EQ(row["priority"], "medium");
        EXPECT_EQ(row["added_to_todo_list"], true);
        EXPECT_EQ(row["is_completed"], false);
        EXPECT_EQ(row["user_id"], lowerId.toStdString());
    }
}

// A create whose id the app chose meets its own row when it is sent again: saved once, never refused; a
// conflict with another row in the way stays a refusal.
struct SentAgainCase
{
    const char *name;
    CaptureMode mode;
    // The first send made its row, and its answer was lost on the way back.
    bool answerLost;
};

// Each case sends once and gets no result. When the answer was lost, the row exists, and a second
// send must find it; when another row is in the way, no row was made, and the refusal must stand.
TEST_F(CaptureComposerWireTest, ACreateWhoseAnswerWasLostIsSavedOnceWhenSentAgain)
{
    signIn();
    RowTableDouble notes(backend, "journal_entries");
    RowTableDouble taskRows(backend, "journal_tasks");
    taskRows.defaults = Json{{"created_at", "2026-01-05T09:00:00+00:00"}};
    const QString words = u"Call the printer about the invoice"_s;
    const std::vector<SentAgainCase> cases = {
        {"a note, its answer lost after the row was made", CaptureMode::note, true},
        {"a task, its answer lost after the row was made", CaptureMode::task, true},
        {"a note in the way of another row", CaptureMode::note, false},
        {"a task in the way of another row", CaptureMode::task, false},
    };
    for (const SentAgainCase &sentAgain : cases) {
        SCOPED_TRACE(sentAgain.name);
        RowTableDouble &table = sentAgain.mode == CaptureMode::note ? notes : taskRows;
        const QByteArray path = sentAgain.mode == CaptureMode::note ? entryRowsPath : taskRowsPath;
        // Rows and recorded requests are emptied for each case, so the counts below belong to this
        // case alone.
        table.rows.clear();
        backend.clearRequests();
        // Exactly one of the two flags is set per case, and the other is switched off again.
        table.loseNextInsertAnswer = sentAgain.answerLost;
        table.refuseNextInsertAsDuplicate = !sentAgain.answerLost;

        EXPECT_EQ(submit(sentAgain.mode, words), std::nullopt);
        // Both kinds of failure look alike at this point: no result, and the words are still in
        // the box.
        EXPECT_EQ(composer.text(), words);
        if (!sentAgain.answerLost) {
            EXPECT_TRUE(table.rows.empty());
            EXPECT_FALSE(composer.errorMessage().value_or(QString()).isEmpty()) << "a real conflict is still said";
            composer.setText(QString());
            continue;
        }
        ASSERT_EQ(table.rows.size(), 1u) << "the backend made the row";

        // Sent again as it stands: the same id, found already made.
        const std::optional<CaptureResult> result = runTask(composer.submit());
        ASSERT_TRUE(result);
        EXPECT_EQ(composer.text(), QString()) << "the box is emptied";
        EXPECT_EQ(composer.errorMessage(), std::nullopt) << "no refusal";
        EXPECT_EQ(table.rows.size(), 1u) << "no second row";
        const QList<RecordedRequest> inserts = backend.requestsTo("POST", path);
        // Two inserts went out but one row exists: the second was a duplicate of the first, and
        // the composer took that as success.
        ASSERT_EQ(inserts.size(), 2);
        // The repeated id is what makes this work; a fresh one would have added a second row.
        EXPECT_EQ(inserts[0].json()["id"], inserts[1].json()["id"]);
        const QUuid made = sentAgain.mode == CaptureMode::note ? result->entryId : result->taskId;
        // The table double keys its rows by id in lower-case text, so the id in the result must be
        // converted before comparing.
        EXPECT_EQ(lowerText(made).toStdString(), table.rows.begin()->first);

        // The next capture is a new one.
        EXPECT_TRUE(submit(sentAgain.mode, words + u" again"_s));
        // The id must not outlive the save that succeeded, or this capture would collide with the
        // row before it.
        EXPECT_EQ(table.rows.size(), 2u);
    }
}

TEST_F(CaptureComposerWireTest, AnAttachmentNoteWhoseAnswerWasLostIsSavedOnceWhenSentAgain)
{
    signIn();
    RowTableDouble notes(backend, "journal_entries");
    TextDocuments texts;
    // Needs its own composer, because the fixture's document reader supports no files. Stores,
    // clock and ids are shared with it.
    CaptureComposer withFiles{{.entryStore = entries, .taskStore = tasks, .imageTextExtractor = nullptr,
                               .documentReader = texts, .clock = clock, .uuids = uuids}};
    ASSERT_TRUE(runTask(withFiles.addDocument(QUrl::fromLocalFile(u"/home/ada/Documents/q3.txt"_s))));
    // From here the next insert makes its row but reports a failure, so the first submit returns
    // empty while the table already holds the note.
    notes.loseNextInsertAnswer = true;
    EXPECT_EQ(runTask(withFiles.submit()), std::nullopt);
    ASSERT_EQ(notes.rows.size(), 1u);
    EXPECT_EQ(withFiles.attachments().size(), 1) << "kept for the next press";

    const std::optional<CaptureResult> saved = runTask(withFiles.submit());
    ASSERT_TRUE(saved);
    EXPECT_EQ(notes.rows.size(), 1u) << "no second note";
    // The second submit reports the id of the row made by the first, and only then are the
    // attachments let go.
    EXPECT_EQ(lowerText(saved->entryId).toStdString(), notes.rows.begin()->first);
    EXPECT_TRUE(withFiles.attachments().isEmpty());
    EXPECT_EQ(withFiles.errorMessage(), std::nullopt);
}

// The same rule outside the composer: the view model chooses a project's id and has to keep it
// across a failed create.
TEST_F(CaptureComposerWireTest, AProjectWhoseAnswerWasLostIsCreatedOnce)
{
    signIn();
    RowTableDouble projectRows(backend, "projects");
    ProjectsViewModel projects(service, nullptr, &uuids);
    projectRows.loseNextInsertAnswer = true;
    EXPECT_EQ(runTask(projects.create(u"Garden"_s, std::nullopt, {}, u"green"_s, u"🌱"_s, false)), std::nullopt);
    ASSERT_EQ(projectRows.rows.size(), 1u);
    // Called with the same values as before. The result must name the row that the first call
    // made.
    const std::optional<Project> created = runTask(projects.create(u"Garden"_s, std::nullopt, {}, u"green"_s, u"🌱"_s, false));
    ASSERT_TRUE(created);
    EXPECT_EQ(lowerText(created->id).toStdString(), projectRows.rows.begin()->first);
    EXPECT_EQ(projectRows.rows.size(), 1u);

    // Here the duplicate is a real one: the table holds only Garden and no row for Orchard, so the
    // refusal cannot be read as an earlier success.
    projectRows.refuseNextInsertAsDuplicate = true;
    EXPECT_EQ(runTask(projects.create(u"Orchard"_s, std::nullopt, {}, u"green"_s, u"🍎"_s, false)), std::nullopt);
    EXPECT_EQ(projectRows.rows.size(), 1u);
    EXPECT_TRUE(projects.errorMessage()) << "another row in the way stays an error";
}

} // namespace
} // namespace quorvel::test
