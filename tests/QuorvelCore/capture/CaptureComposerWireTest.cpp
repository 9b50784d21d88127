#include "capture/CaptureComposer.h"

#include "capture/CaptureDocumentReading.h"
#include "sharing/CollaborationService.h"
#include "tasks/SupabaseDataStores.h"

#include "SignedInGatewayFixture.h"

#include "support/UuidSource.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray entryRowsPath = "/rest/v1/journal_entries";
const QByteArray taskRowsPath = "/rest/v1/journal_tasks";

class NoDocuments final : public CaptureDocumentReading
{
public:
    QSet<QString> supportedExtensions() const override { return {}; }
    QString extractText(const QUrl &) const override { return {}; }
};

// Typed notes and tasks over the gateway's data stores, against the backend double; the task's day is
// checked in the process's own zone (ctest runs it again in Sydney and Los Angeles).
class CaptureComposerWireTest : public SignedInGatewayTest
{
protected:
    CaptureComposerWireTest()
    {
        backend.on("POST", entryRowsPath, [](const RecordedRequest &request) { return ScriptedReply::json(201, request.json()); });
        backend.on("POST", taskRowsPath, ScriptedReply{201, {}});
    }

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
    CaptureComposer composer{{.entryStore = entries, .taskStore = tasks, .imageTextExtractor = nullptr,
                              .documentReader = documents, .clock = clock, .uuids = uuids}};
};

TEST_F(CaptureComposerWireTest, ATypedNoteIsOneFinishedRow)
{
    QString longLine;
    for (int index = 0; index < 90; ++index)
        longLine += u"👍🏽"_s;
    signIn();
    ASSERT_TRUE(submit(CaptureMode::note, u"  "_s + longLine + u"\nsecond line  "_s));
    const QList<RecordedRequest> inserts = backend.requestsTo("POST", entryRowsPath);
    ASSERT_EQ(inserts.size(), 1);
    const Json row = inserts.first().json();
    EXPECT_EQ(row["user_id"], lowerId.toStdString());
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
        const Json row = inserts.first().json().is_array() ? inserts.first().json()[0] : inserts.first().json();
        EXPECT_EQ(row["scheduled_date"], now.toLocalTime().date().toString(Qt::ISODate).toStdString());
        EXPECT_EQ(row["title"], QString(200, u'x').toStdString());
        EXPECT_EQ(row["priority"], "medium");
        EXPECT_EQ(row["added_to_todo_list"], true);
        EXPECT_EQ(row["is_completed"], false);
        EXPECT_EQ(row["user_id"], lowerId.toStdString());
    }
}

} // namespace
} // namespace quorvel::test
