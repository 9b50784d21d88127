/*
 * Checks two other ways of writing entries, a shared link and a note made as a guest, through the
 * gateway's data store against a scripted backend. The link takes two steps, an insert and then an
 * update of the same row. The guest note takes an audio upload, an entry insert and one insert per
 * task. The tests judge both by the requests the backend recorded, so names, letter case and
 * status words must match exactly.
 */
#include "capture/SharedLinkSaver.h"
#include "onboarding/GuestOnboardingImporter.h"
#include "tasks/SupabaseDataStores.h"

#include "SignedInGatewayFixture.h"

#include "support/UuidSource.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray entriesPath = "/rest/v1/journal_entries";
const QByteArray tasksPath = "/rest/v1/journal_tasks";

// The link saver and the guest import over the gateway's data store, against the backend double.
class CapturePeripheryWireTest : public SignedInGatewayTest
{
protected:
    CapturePeripheryWireTest()
    {
        signIn();
        // The insert reads the row back: echo what was sent.
        backend.on("POST", entriesPath, [](const RecordedRequest &request) { return ScriptedReply::json(201, request.json()); });
    }

    SequentialUuidSource uuids;
    SupabaseEntryDataStore store{service, &uuids};
};

TEST_F(CapturePeripheryWireTest, ASavedLinkIsInsertedThenHandedToTheBackend)
{
    backend.on("PATCH", entriesPath, ScriptedReply::oneRowChanged());
    // The saver asks for the time through a callback that reads the fixture's clock, so the saver
    // must not outlive the fixture.
    SharedLinkSaver saver(store, [this] { return clock.now(); }, uuids);
    const SharedLinkSaveOutcome outcome = runTask(saver.save(QUrl(u"https://example.com/a"_s), u"why it matters"_s));

    const RecordedRequest insert = backend.requestsTo("POST", entriesPath).first();
    EXPECT_EQ(insert.json()["source_type"], "share");
    // The row goes in as "processing", and the update that follows sets it to "pending". The
    // user's words are sent twice: as part of the content here, and as instructions in the
    // update's metadata.
    EXPECT_EQ(insert.json()["processing_status"], "processing");
    EXPECT_EQ(insert.json()["source_url"], "https://example.com/a");
    EXPECT_EQ(insert.json()["raw_content"], "why it matters\n\n🔗 **Link:** https://example.com/a");
    const RecordedRequest update = backend.requestsTo("PATCH", entriesPath).first();
    // The recorded query is still percent-encoded, so it is decoded before comparing. The filter
    // must name the inserted row, with its id in lower case and without braces.
    EXPECT_EQ(QUrl::fromPercentEncoding(update.rawQuery), u"id=eq."_s + outcome.entryId.toString(QUuid::WithoutBraces).toLower() + u"&select=id"_s);
    EXPECT_EQ(update.json()["processing_status"], "pending");
    EXPECT_EQ(update.json()["metadata"]["user_instructions"], "why it matters");
}

TEST_F(CapturePeripheryWireTest, AGuestNoteIsUploadedInsertedAndItsTasksWritten)
{
    QTemporaryDir folder;
    QFile audio(folder.filePath(u"guest.m4a"_s));
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.write("m4a bytes");
    // Closing writes the buffered bytes out, so that the importer finds them when it opens the
    // file by its URL.
    audio.close();

    // PostgREST's reply when a single row was asked for and none matched: the look-up finds no
    // entry for this note yet.
    backend.on("GET", entriesPath, ScriptedReply::json(406, Json{{"code", "PGRST116"}, {"message", "0 rows"}}));
    // The owner's id is the folder and the note's id starts the file name. Both must come out in
    // lower case, although the test passes them in with capitals.
    const QByteArray objectPath =
        "/storage/v1/object/journal-recordings/" + lowerId + "/5f0e0c1a-0000-4000-8000-000000000001-onboarding.m4a";
    backend.on("POST", objectPath, ScriptedReply::json(200, Json{{"Key", "journal-recordings/x"}}));
    // The upload is accepted under either method; what counts is that the two together add up to
    // one.
    backend.on("PUT", objectPath, ScriptedReply::json(200, Json{{"Key", "journal-recordings/x"}}));
    backend.on("POST", tasksPath, ScriptedReply{201, {}});

    const GuestOnboardingNote note{QUuid::fromString(u"5F0E0C1A-0000-4000-8000-000000000001"_s),
                                   QDateTime(QDate(2026, 1, 4), QTime(18, 0), Qt::UTC),
                                   u"Call the printer."_s, u"Printer"_s, u"A call."_s, {u"Call"_s, u"Pay"_s},
                                   u"Who?"_s, u"The printer."_s, 8};
    const QUuid owner = QUuid::fromString(QString::fromLatin1(upperId));
    runTask(GuestOnboardingImporter::save(note, QUrl::fromLocalFile(audio.fileName()), owner, store, clock, uuids));

    const int uploads = backend.requestsTo("POST", objectPath).size() + backend.requestsTo("PUT", objectPath).size();
    EXPECT_EQ(uploads, 1);
    const Json row = backend.requestsTo("POST", entriesPath).first().json();
    // The entry keeps the path inside the bucket, without the bucket's name or a full URL.
    EXPECT_EQ(row["audio_url"], (lowerId + "/5f0e0c1a-0000-4000-8000-000000000001-onboarding.m4a").toStdString());
    EXPECT_EQ(row["source_type"], "voice");
    EXPECT_EQ(row["processing_status"], "completed");
    const QList<RecordedRequest> taskRows = backend.requestsTo("POST", tasksPath);
    // The note's two tasks, "Call" and "Pay", go out as two separate requests, numbered from 1.
    ASSERT_EQ(taskRows.size(), 2);
    EXPECT_EQ(taskRows.at(0).json()["order"], 1);
    EXPECT_EQ(taskRows.at(1).json()["title"], "Pay");
    // Unlike a task typed into the composer, an imported one does not go on the to-do list.
    EXPECT_EQ(taskRows.at(0).json()["added_to_todo_list"], false);
}

} // namespace
} // namespace quorvel::test
