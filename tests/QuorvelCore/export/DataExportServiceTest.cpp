/*
 * Runs DataExportService against a scripted backend and checks the requests it sends, how it joins
 * pages, and the names, contents and permissions of the files it writes. SetUp fixes the time
 * zone, the temporary location and the clock before signing in, because file names come from local
 * time and the default folder from TMPDIR. scriptTables gives the five tables their answers;
 * runTask then drives the export to its end, and the returned bundle is compared with the recorded
 * requests and the files on disk. The failure cases also check that no folder is left behind.
 */
#include "export/DataExportService.h"

#include "export/DataExportError.h"

#include "SignedInGatewayFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>

#include <sys/stat.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Decodes the percent-encoded query, so tests can compare with plain text such as commas in an
// order clause. A key that is absent gives an empty string, which toInt() turns into 0.
QString queryValue(const RecordedRequest &request, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(request.rawQuery)).queryItemValue(key, QUrl::FullyDecoded);
}

// Answers a table's page with the rows at offset … offset + limit - 1 of `count` made-up rows.
BackendDouble::Handler table(int count, std::function<Json(int)> row)
{
    // Captures by value, because the handler is called long after table() has returned.
    return [count, row](const RecordedRequest &request) {
        const int offset = queryValue(request, u"offset"_s).toInt();
        const int limit = queryValue(request, u"limit"_s).toInt();
        Json rows = Json::array();
        // The smaller bound cuts the last page short: with 1234 rows, offset 998 and limit 500
        // give rows 998 to 1233, which is 236 rows. An offset at or past count gives an empty
        // array, not an error.
        for (int index = offset; index < std::min(count, offset + limit); ++index)
            rows.push_back(row(index));
        return ScriptedReply::json(200, rows);
    };
}

Json rowWithId(int index)
{
    // The index is padded with zeros to the 12 digits of a UUID's last group, so index 7 ends in
    // 000000000007. Decimal digits are valid hexadecimal, so each index gives a well-formed id of
    // its own.
    return {{"id", QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(index, 12, 10, QLatin1Char('0'))).toString(QUuid::WithoutBraces).toStdString()},
            {"created_at", "2026-01-01T00:00:00Z"}};
}

// Gives only the permission bits, as an octal value to compare with 0600 or 0700. A path that
// cannot be examined gives -1, which matches no mode, so a missing file fails the comparison.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Runs in Athens (two hours ahead of UTC in March), in a private temporary location.
class DataExportServiceTest : public SignedInGatewayTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        // The old values have to be read before they are overwritten below; TearDown puts them
        // back so that later tests in the same process are not affected.
        m_previousZone = qgetenv("TZ");
        m_previousTemp = qgetenv("TMPDIR");
        qputenv("TZ", "Europe/Athens");
        // The C library keeps the zone it has already read, so a changed TZ counts only after
        // tzset().
        tzset();
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        // 08:15:30 UTC is 10:15:30 in Athens, so a file name must say 1015 while the document says
        // 08:15:30Z. Mixing up the two zones would show in either place.
        clock.setWallTime(QDateTime(QDate(2026, 3, 4), QTime(8, 15, 30), Qt::UTC));
        signIn();
    }

    void TearDown() override
    {
        qputenv("TZ", m_previousZone);
        // qgetenv gives the same empty result for an unset variable and an empty one. An empty TZ
        // would mean UTC to the C library, so the variable is removed instead.
        if (m_previousZone.isEmpty())
            qunsetenv("TZ");
        tzset();
        qputenv("TMPDIR", m_previousTemp);
        if (m_previousTemp.isEmpty())
            qunsetenv("TMPDIR");
    }

    // Each table answers `count` rows, or the reply given for its path.
    void scriptTables(int projects, int entries, int tasks, const QMap<QByteArray, ScriptedReply> &replies = {})
    {
        // A reply listed for a path wins over the generated rows, so a test can make one table
        // fail while the others answer normally.
        const auto script = [&](const QByteArray &path, BackendDouble::Handler rows) {
            if (replies.contains(path))
                backend.on("GET", path, replies.value(path));
            else
                backend.on("GET", path, std::move(rows));
        };
        const Json profile = Json::array({profileRow()});
        // The profile handler ignores offset and limit, since that table is read for a single row.
        script("/rest/v1/profiles", [profile](const RecordedRequest &) { return ScriptedReply::json(200, profile); });
        script("/rest/v1/projects", table(projects, rowWithId));
        script("/rest/v1/project_themes", table(0, rowWithId));
        script("/rest/v1/journal_entries", table(entries, rowWithId));
        script("/rest/v1/journal_tasks", table(tasks, rowWithId));
    }

    DataExportService exporter() { return DataExportService::forCurrentUser(service, clock); }
    QString tempPath(const QString &name) const { return QDir(m_temp.path()).filePath(name); }

private:
    QTemporaryDir m_temp;
    QByteArray m_previousZone;
    QByteArray m_previousTemp;
};

TEST_F(DataExportServiceTest, ReadsEveryTableInPagesOf500AndWritesBothFilesIntoTheFolder)
{
    // 500 rows fill one page exactly and 1234 rows need three, which covers both ways a table can
    // end.
    scriptTables(500, 1234, 3);
    QList<DataExportProgress> progress;
    const QString folder = tempPath(u"chosen/deeper"_s);
    const DataExportBundle bundle = runTask(
        exporter().exportData(folder, [&](const DataExportProgress &step) { progress.append(step); }));

    const QList<RecordedRequest> projects = backend.requestsTo("GET", "/rest/v1/projects");
    // Exactly 500 rows cost one more page, from the last row read (it shows where the rows read end).
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(queryValue(projects[0], u"offset"_s), u"0"_s);
    // The second page starts at 499, not 500, and brings back row 499 alone. That single row
    // proves that the table ends there.
    EXPECT_EQ(queryValue(projects[1], u"offset"_s), u"499"_s);
    EXPECT_EQ(queryValue(projects[0], u"limit"_s), u"500"_s);
    EXPECT_EQ(queryValue(projects[0], u"order"_s), u"created_at.asc.nullslast,id.asc"_s);
    EXPECT_EQ(queryValue(projects[0], u"select"_s),
              u"id,name,description,goal,deadline,keywords,emoji,color,is_hidden,created_at,updated_at"_s);
    const QList<RecordedRequest> entries = backend.requestsTo("GET", "/rest/v1/journal_entries");
    // Each page from the last row of the one before; one shorter than the pages before is the end.
    ASSERT_EQ(entries.size(), 3);
    // Offset 0 brings rows 0 to 499, offset 499 brings 499 to 998, and offset 998 brings 998 to
    // 1233. The last answer has 236 rows, fewer than 500, and ends the reading.
    EXPECT_EQ(queryValue(entries[1], u"offset"_s), u"499"_s);
    EXPECT_EQ(queryValue(entries[2], u"offset"_s), u"998"_s);
    EXPECT_EQ(queryValue(entries[0], u"order"_s), u"timestamp.asc.nullslast,id.asc"_s);
    EXPECT_EQ(queryValue(backend.requestsTo("GET", "/rest/v1/journal_tasks").first(), u"select"_s),
              u"id,entry_id,project_id,title,description,priority,is_completed,completed_at,scheduled_date,created_at,"
              "is_recurring,recurrence_frequency,eisenhower_quadrant,was_auto_added,remind_at,reminded_at"_s);
    const RecordedRequest profile = backend.requestsTo("GET", "/rest/v1/profiles").first();
    // The filter sends the user's id in lower case, while the exported document writes it in upper
    // case, as checked further down.
    EXPECT_EQ(queryValue(profile, u"id"_s), u"eq."_s + QString::fromLatin1(lowerId));
    EXPECT_EQ(queryValue(profile, u"limit"_s), u"1"_s);

    // The three pages carry 500 + 500 + 236 = 1236 rows, of which rows 499 and 998 arrive twice. A
    // count of 1234 shows that the overlap is not exported twice.
    EXPECT_EQ(bundle.entryCount, 1234);
    EXPECT_EQ(bundle.taskCount, 3);
    EXPECT_EQ(bundle.projectCount, 500);
    // Local time without seconds for the name, UTC with "Z" inside.
    EXPECT_EQ(bundle.jsonURL.toLocalFile(), QDir(folder).filePath(u"Tuvo-export-2026-03-04-1015.json"_s));
    EXPECT_EQ(bundle.markdownURL.toLocalFile(), QDir(folder).filePath(u"Tuvo-export-2026-03-04-1015.md"_s));
    QFile json(bundle.jsonURL.toLocalFile());
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const Json document = Json::parse(json.readAll().toStdString());
    EXPECT_EQ(document["exported_at"], "2026-03-04T08:15:30Z");
    EXPECT_EQ(document["entries"].size(), 1234u);
    EXPECT_EQ(document["profile"]["id"], QString::fromLatin1(upperId).toStdString());
    EXPECT_EQ(modeOf(bundle.jsonURL.toLocalFile()), 0600);
    EXPECT_EQ(modeOf(bundle.markdownURL.toLocalFile()), 0600);

    ASSERT_FALSE(progress.isEmpty());
    // The last report must carry the final totals, again without the overlapping rows.
    EXPECT_EQ(progress.last().entries, 1234);
    EXPECT_EQ(progress.last().projects, 500);
    EXPECT_EQ(progress.last().tasks, 3);
    // Only this fragment is checked, which leaves the formatting of the numbers open.
    EXPECT_EQ((DataExportProgress{.entries = 1500, .tasks = 320}).sentence().contains(u"tasks read\u2026"_s), true);
}

// A hosted backend answers fewer rows than a page asks for: a short answer is read on, never taken for the end.
TEST_F(DataExportServiceTest, TablesLongerThanTheServersCapAreExportedWhole)
{
    for (const bool counts : {true, false}) {
        SCOPED_TRACE(counts ? "counted" : "uncounted");
        // Without this the second round would also look at the requests of the first one in the
        // loop below.
        backend.clearRequests();
        backend.maxRows = 300;
        backend.countsCappedRows = counts;
        // Unlike table(), these replies hold the whole list at once; cutting it by offset, limit
        // and cap is left to the backend double.
        const auto rows = [](int count) {
            Json all = Json::array();
            for (int index = 0; index < count; ++index)
                all.push_back(rowWithId(index));
            return all;
        };
        backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, Json::array({profileRow()})));
        backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, rows(500)));
        backend.on("GET", "/rest/v1/project_themes", ScriptedReply::json(200, rows(0)));
        backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, rows(1234)));
        // 301 is one more than the cap of 300, so an export that stopped at the first short answer
        // would lose exactly one task.
        backend.on("GET", "/rest/v1/journal_tasks", ScriptedReply::json(200, rows(301)));

        const DataExportBundle bundle = runTask(exporter().exportData(tempPath(counts ? u"counted"_s : u"uncounted"_s)));
        EXPECT_EQ(bundle.entryCount, 1234);
        EXPECT_EQ(bundle.taskCount, 301);
        EXPECT_EQ(bundle.projectCount, 500);
        for (const RecordedRequest &read : backend.requestsTo("GET", "/rest/v1/journal_entries"))
            EXPECT_LE(queryValue(read, u"limit"_s).toInt(), 500) << "no page asks for more than a page";
    }
    backend.maxRows = 0;
    backend.countsCappedRows = true;
}

TEST_F(DataExportServiceTest, AFailedReadReportsItsErrorAndWritesNothing)
{
    const ScriptedReply tasksDown = ScriptedReply::json(500, {{"code", "XX000"}, {"message", "tasks are down"}});
    scriptTables(3, 3, 3, {{"/rest/v1/journal_tasks", tasksDown}});
    const QString folder = tempPath(u"never"_s);
    try {
        runTask(exporter().exportData(folder));
        FAIL() << "the export succeeded";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 500);
    }
    // The target folder may be created only after all reads have succeeded, so a failed export
    // leaves not even an empty folder.
    EXPECT_FALSE(QFileInfo::exists(folder));

    // With several failing, the earliest in the order profile, projects, folders, notes, tasks is reported.
    scriptTables(3, 3, 3,
                 {{"/rest/v1/journal_tasks", tasksDown},
                  {"/rest/v1/projects", ScriptedReply::json(403, {{"code", "42501"}, {"message", "no"}})}});
    // The tasks still fail with 500 here, so getting 403 shows that the order of the tables
    // decides and not which failure happens to arrive first.
    try {
        runTask(exporter().exportData(folder));
        FAIL() << "the export succeeded";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 403);
    }

    // A row of the wrong shape fails the same way.
    scriptTables(3, 3, 3, {{"/rest/v1/journal_entries", ScriptedReply::json(200, Json::array({{{"id", "x"}}}))}});
    // The id "x" is not a UUID. The row is not skipped: one unreadable row fails the whole export,
    // again before the folder exists.
    EXPECT_THROW(runTask(exporter().exportData(folder)), JsonDecodingError);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(DataExportServiceTest, WithoutAProfileRowTheDocumentHasNoProfileKey)
{
    scriptTables(0, 0, 0, {{"/rest/v1/profiles", ScriptedReply::json(200, Json::array())}});
    const DataExportBundle bundle = runTask(exporter().exportData(tempPath(u"out"_s)));
    QFile json(bundle.jsonURL.toLocalFile());
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const Json document = Json::parse(json.readAll().toStdString());
    // A missing profile leaves the key out altogether instead of writing null, whereas an empty
    // table keeps its key with an empty list.
    EXPECT_FALSE(document.contains("profile"));
    EXPECT_EQ(document["tasks"], Json::array());
    EXPECT_EQ(bundle.entryCount, 0);
}

TEST_F(DataExportServiceTest, SignedOutAsksNothingAndWritesNothing)
{
    // Built directly without a user id, although SetUp has signed in, so the refusal depends on
    // that missing id alone.
    DataExportService signedOut(client, std::nullopt, clock);
    try {
        runTask(signedOut.exportData(tempPath(u"out"_s)));
        FAIL() << "the export succeeded";
    } catch (const DataExportError &error) {
        EXPECT_EQ(error.kind(), DataExportErrorKind::notAuthenticated);
        EXPECT_EQ(error.sentence(), u"Sign in to export your data."_s);
    }
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempPath(u"out"_s)));
}

TEST_F(DataExportServiceTest, WithoutAFolderAUserOnlyFolderInTheTemporaryLocationIsUsedAndReplacedWithinAMinute)
{
    scriptTables(1, 1, 1);
    const DataExportBundle first = runTask(exporter().exportData());
    // The default folder has the same minute-based name as the two files in it.
    const QString folder = tempPath(u"Tuvo-export-2026-03-04-1015"_s);
    EXPECT_EQ(first.jsonURL.toLocalFile(), QDir(folder).filePath(u"Tuvo-export-2026-03-04-1015.json"_s));
    EXPECT_EQ(modeOf(folder), 0700);

    scriptTables(1, 2, 1);
    // The clock now stands at 08:15:50, still within the same minute, so the second export gets
    // the same folder and file names.
    clock.advance(std::chrono::seconds(20));
    const DataExportBundle second = runTask(exporter().exportData());
    EXPECT_EQ(second.jsonURL, first.jsonURL);
    // Two files, not four: the second export replaced the first one's, and its entry count of 2
    // comes from the newly scripted rows.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(second.entryCount, 2);

    // A link planted under the name of the next minute's folder is refused, not followed.
    const QString elsewhere = tempPath(u"elsewhere"_s);
    // The target really exists, so an export that followed the link could write there and the last
    // check would notice.
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, tempPath(u"Tuvo-export-2026-03-04-1016"_s)));
    // 80 seconds after the first export it is 10:16:50 in Athens, which gives the name ending in
    // 1016 that the link occupies.
    clock.advance(std::chrono::seconds(60));
    EXPECT_THROW(runTask(exporter().exportData()), QuorvelError);
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace quorvel::test
