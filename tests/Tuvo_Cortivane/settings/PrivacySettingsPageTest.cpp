// The Privacy page over the backend double: analytics consent, the two profile flags, the dictation
// history's deletion here and on the server, and the export's outcomes, in virtual time.
#include "EventWait.h"
#include "Gate.h"
#include "InlineWindow.h"
#include "LogCapture.h"
#include "QmlHarness.h"
#include "gateway/SignedInGatewayFixture.h"

#include "account/ProfileGateway.h"
#include "appearance/AppAppearance.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "export/DataExportError.h"
#include "export/DataExportService.h"
#include "settings/privacy/PrivacySettingsPageState.h"
#include "shell/FileChooser.h"

#include <QtCore/QUrlQuery>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QByteArray profilesPath = "/rest/v1/profiles";

// Surrounds the page with doubles for what it reaches outside itself. Consent, folder chooser,
// exporter and file manager are callbacks into this fixture, which note each call and answer from
// fields a test sets beforehand. Profile and dictation requests go to the scripted backend. The
// page isn't built by the constructor: each test calls makePage, before or after signing in as it
// needs.
class PrivacySettingsPageTest : public SignedInGatewayTest
{
protected:
    PrivacySettingsPageTest()
        : history(dataFolder.path(), clock)
        , dictations(service)
        , recent(RecentDictationsStore::Collaborators{service, dictations, history})
    {
    }
    // The page's callbacks capture this fixture, so it goes before the members they use.
    ~PrivacySettingsPageTest() override { page.reset(); }

    QCoro::Task<QList<QUrl>> pickFolder(FilePanel panel)
    {
        // Answers at once with whatever folder the test has set. An empty list stands for a
        // cancelled chooser.
        panels.append(panel);
        co_return chosenFolder;
    }
    QCoro::Task<DataExportBundle> exportInto(QString folder, DataExportService::ProgressHandler progress)
    {
        // Notes the folder, reports one fixed progress, then stops at a gate until the test
        // releases it. The bundle is looked at after the gate, so a test can still set or clear it
        // while the export waits.
        exportFolders.append(folder);
        if (progress)
            progress(DataExportProgress{.entries = 1500, .tasks = 320});
        Gate gate;
        // Tests release the copy in the list while this coroutine waits on the local one, so it
        // relies on both acting on the same gate.
        exportGates.append(gate);
        co_await gate;
        // No bundle set means the export fails as if nobody were signed in.
        if (!exportBundle)
            throw DataExportError::notAuthenticated();
        co_return *exportBundle;
    }

    void makePage()
    {
        // Filled by position, so the order of these entries has to match the members of Services.
        PrivacySettingsPageState::Services services{
            service,
            std::make_shared<ProfileGateway>(service),
            standard,
            [this] { return consent; },
            [this](std::optional<QString> id) {
                consent = true;
                // The marker makes a grant without a profile id visible in the list, apart from
                // one that carried an id.
                grantedIds.append(id.value_or(u"<none>"_s));
            },
            [this] { consent = false; },
            history,
            &recent,
            [this] { return dictations.deleteAll(); },
            [this](FilePanel panel) { return pickFolder(std::move(panel)); },
            [this](QString folder, DataExportService::ProgressHandler progress) {
                // Read when an export starts, not when the page is built, so either exporter can
                // be picked after makePage.
                if (realExport)
                    return DataExportService::forCurrentUser(service, clock).exportData(std::move(folder), std::move(progress));
                return exportInto(std::move(folder), std::move(progress));
            },
            [this](QStringList files, std::function<void(QString)> unanswered) {
                revealed.append(files);
                // Plays a desktop without a file manager: the callback gets the folder that holds
                // the first file. The list must not be empty here, as its first entry is taken
                // unchecked.
                if (!fileManagerAnswers && unanswered)
                    unanswered(QFileInfo(files.constFirst()).absolutePath());
            }};
        page = std::make_unique<PrivacySettingsPageState>(std::move(services));
    }

    void signInWithFlags(bool deleteAudio, bool cloudSync)
    {
        signIn();
        const Json row = profileRow({{"delete_audio_after_transcription", deleteAudio}, {"dictation_cloud_sync", cloudSync}});
        // The same row is the current profile and the backend's answer, so a reload doesn't change
        // the flags until a test scripts another reply.
        service.setUserProfile(UserProfile::fromJson(row));
        backend.on("GET", profilesPath, ScriptedReply::json(200, row));
    }

    // Declared in the order of use: the history store needs the folder's path, and the recent list
    // needs both the history and the dictation service.
    QTemporaryDir dataFolder;
    LocalDictationHistoryStore history;
    DictationService dictations;
    RecentDictationsStore recent;
    bool consent = false;
    QStringList grantedIds;
    QList<FilePanel> panels;
    // Empty until a test chooses a folder, which the page sees as a cancelled chooser.
    QList<QUrl> chosenFolder;
    QStringList exportFolders;
    QList<Gate> exportGates;
    std::optional<DataExportBundle> exportBundle;
    // The real export over the backend double instead of the gated stand-in.
    bool realExport = false;
    QList<QStringList> revealed;
    bool fileManagerAnswers = true;
    std::unique_ptr<PrivacySettingsPageState> page;
};

TEST_F(PrivacySettingsPageTest, TheTwoFlagsAreWrittenToTheProfileAndShowTheReloadedValues)
{
    signInWithFlags(false, false);
    makePage();
    EXPECT_FALSE(page->deleteAudioAfterTranscription());
    EXPECT_FALSE(page->dictationCloudSync());
    EXPECT_TRUE(page->syncExplanation().contains(u"kept only on this computer"_s));
    EXPECT_TRUE(page->syncExplanation().endsWith(u"needs this turned on."_s));

    // Clears the record so that the one GET waited for below is the read that appear() makes.
    backend.clearRequests();
    page->appear();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("GET", profilesPath).size() == 1; }));

    backend.on("PATCH", profilesPath, ScriptedReply::oneRowChanged());
    // The reloaded row turns both flags on although the first write sends just one, so a switch
    // that shows true has taken it from the server's row and not from the write.
    const Json updated = profileRow({{"delete_audio_after_transcription", true}, {"dictation_cloud_sync", true}});
    backend.on("GET", profilesPath, ScriptedReply::json(200, updated));
    page->setDeleteAudioAfterTranscription(true);
    // Until the reloaded profile arrives the switch keeps the stored value.
    EXPECT_FALSE(page->deleteAudioAfterTranscription());
    ASSERT_TRUE(waitUntil([&] { return page->deleteAudioAfterTranscription(); }));
    page->setDictationCloudSync(true);
    // Waits for the request, not for the flag: the first reload already brought cloud sync as
    // true, so the flag would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("PATCH", profilesPath).size() == 2; }));
    const QList<RecordedRequest> writes = backend.requestsTo("PATCH", profilesPath);
    // Each write carries its own flag alone, so setting one can't overwrite the other with an
    // older value.
    EXPECT_EQ(writes[0].json(), (Json{{"delete_audio_after_transcription", true}}));
    EXPECT_EQ(writes[1].json(), (Json{{"dictation_cloud_sync", true}}));
    EXPECT_TRUE(writes[1].rawQuery.contains("id=eq." + upperId)) << writes[1].rawQuery.toStdString();
    EXPECT_TRUE(page->syncExplanation().endsWith(u"Apple Watch dictation needs this on."_s));
    EXPECT_EQ(page->errorMessage(), QString());

    // A refused write is reported and the switch stays on the stored value.
    backend.on("PATCH", profilesPath, ScriptedReply::json(500, Json{{"message", "boom"}}));
    page->setDictationCloudSync(false);
    ASSERT_TRUE(waitUntil([&] { return page->hasErrorMessage(); }));
    EXPECT_TRUE(page->errorMessage().startsWith(u"Couldn't save that setting: "_s)) << page->errorMessage().toStdString();
    // The refused value was false, so a switch that followed the click instead of the stored
    // profile would fail here.
    EXPECT_TRUE(page->dictationCloudSync());
}

TEST_F(PrivacySettingsPageTest, SignedOutTheFlagsReadOffAndAWriteSaysWhy)
{
    makePage();
    EXPECT_FALSE(page->deleteAudioAfterTranscription());
    EXPECT_FALSE(page->dictationCloudSync());
    page->setDeleteAudioAfterTranscription(true);
    ASSERT_TRUE(waitUntil([&] { return page->hasErrorMessage(); }));
    EXPECT_TRUE(page->errorMessage().startsWith(u"Couldn't save that setting: "_s));
    // The message has to go on after its opening words, so a reason is given; its wording is left
    // open.
    EXPECT_GT(page->errorMessage().size(), QString(u"Couldn't save that setting: "_s).size());
    // The write is turned down before a request is made.
    EXPECT_TRUE(backend.requestsTo("PATCH", profilesPath).isEmpty());
}

TEST_F(PrivacySettingsPageTest, ConsentIsMarkedAnsweredEitherWayAndGrantedWithTheProfileId)
{
    makePage();
    page->setAnalyticsConsent(true);
    EXPECT_TRUE(page->analyticsConsent());
    EXPECT_EQ(standard.boolValue(u"mac.analyticsConsent.answered"_s), true);
    page->setAnalyticsConsent(false);
    EXPECT_FALSE(page->analyticsConsent());
    // The marker records that the question was answered, so it stays true after a refusal while
    // the consent itself goes back to false.
    EXPECT_EQ(standard.boolValue(u"mac.analyticsConsent.answered"_s), true);

    signInWithFlags(false, false);
    page->setAnalyticsConsent(true);
    // Granted twice, first signed out and so without an id, then with the lower-case profile id.
    // The refusal in between adds nothing. The REST filters in this fixture use the upper-case
    // form.
    EXPECT_EQ(grantedIds, (QStringList{u"<none>"_s, QString::fromLatin1(lowerId)}));
}

TEST_F(PrivacySettingsPageTest, DeletingTheHistoryClearsThisComputerAtOnceThenTheServer)
{
    signInWithFlags(false, true);
    DictationRecord record;
    record.id = QUuid::createUuid();
    record.cleanedText = u"words"_s;
    record.createdAt = clock.now();
    history.append(record);
    // The store writes in the background, so the file can be expected only after this.
    history.waitForWrites();
    const QString file = dataFolder.filePath(QString::fromUtf16(LocalDictationHistoryStore::fileName));
    ASSERT_TRUE(QFile::exists(file));
    // The record now sits in the history file and in the recent list, so both local places can be
    // seen to empty.
    recent.setRecent({record});
    makePage();

    page->askToDeleteHistory();
    EXPECT_TRUE(page->confirmClearHistory());
    page->dismissDeleteHistory();
    EXPECT_FALSE(page->confirmClearHistory());
    // Asking and dismissing only open and close the question; nothing has been deleted yet.
    EXPECT_FALSE(page->isClearingHistory());

    backend.on("DELETE", "/rest/v1/dictations", ScriptedReply{204, {}});
    page->askToDeleteHistory();
    page->deleteDictationHistory();
    EXPECT_FALSE(page->confirmClearHistory());
    EXPECT_TRUE(page->isClearingHistory());
    // No waiting before these checks: both local copies are empty before the server has answered.
    EXPECT_TRUE(recent.recent().isEmpty());
    EXPECT_TRUE(history.load().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !page->isClearingHistory(); }));
    // Removing the file is background work too, so its absence is checked after the pending
    // writes.
    history.waitForWrites();
    EXPECT_FALSE(QFile::exists(file));
    const QList<RecordedRequest> deletes = backend.requestsTo("DELETE", "/rest/v1/dictations");
    ASSERT_EQ(deletes.size(), 1);
    // The filter is compared whole: the deletion covers the rows of this user and has no other
    // condition.
    EXPECT_EQ(deletes[0].rawQuery, "user_id=eq." + upperId);
    EXPECT_EQ(page->statusMessage(), u"Dictation history deleted."_s);

    // The server unreachable: this computer's copy stays cleared, the failure names the server.
    recent.setRecent({record});
    backend.on("DELETE", "/rest/v1/dictations", ScriptedReply::json(503, Json{{"message", "unavailable"}}));
    page->deleteDictationHistory();
    // The "deleted" line of the first run is cleared as the second starts, so it can't stand
    // beside the coming failure.
    EXPECT_EQ(page->statusMessage(), QString());
    EXPECT_TRUE(recent.recent().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !page->isClearingHistory(); }));
    EXPECT_TRUE(page->errorMessage().startsWith(u"Deleted on this computer, but couldn't reach the server: "_s))
        << page->errorMessage().toStdString();
}

TEST_F(PrivacySettingsPageTest, SignedOutHistoryDeletionReportsTheServerPart)
{
    makePage();
    page->deleteDictationHistory();
    ASSERT_TRUE(waitUntil([&] { return !page->isClearingHistory(); }));
    EXPECT_EQ(page->errorMessage(), u"Deleted on this computer, but couldn't reach the server: Sign in to Quorvel to dictate."_s);
    // The server part fails before a request is made, and the local part is still reported as
    // done.
    EXPECT_TRUE(backend.requestsTo("DELETE", "/rest/v1/dictations").isEmpty());
}

TEST(PrivacyExportSentenceTest, CountsArePlainNumbersWithoutSingulars)
{
    struct Case
    {
        qint64 entries, tasks, projects;
        QString sentence;
    };
    // The noun stays plural for 1, and 1500 is written without a thousands separator.
    const QList<Case> cases{{0, 0, 0, u"Exported 0 entries, 0 tasks and 0 projects."_s},
                            {1, 1, 1, u"Exported 1 entries, 1 tasks and 1 projects."_s},
                            {1500, 320, 12, u"Exported 1500 entries, 320 tasks and 12 projects."_s}};
    for (const Case &c : cases) {
        DataExportBundle bundle;
        bundle.entryCount = c.entries;
        bundle.taskCount = c.tasks;
        bundle.projectCount = c.projects;
        EXPECT_EQ(PrivacySettingsPageState::exportedSentence(bundle), c.sentence);
    }
}

TEST_F(PrivacySettingsPageTest, ExportAsksForAFolderWritesThereAndShowsBothFiles)
{
    signInWithFlags(false, false);
    makePage();

    // A cancelled chooser changes nothing, not even the texts already shown.
    page->deleteDictationHistory();
    ASSERT_TRUE(waitUntil([&] { return !page->isClearingHistory(); }));
    // The two texts are joined, so the comparison holds whichever of them the deletion filled.
    const QString before = page->errorMessage() + page->statusMessage();
    page->exportEverything();
    ASSERT_TRUE(waitUntil([&] { return panels.size() == 1; }));
    EXPECT_EQ(panels[0].mode, FilePanel::Mode::openFolder);
    EXPECT_EQ(panels[0].acceptLabel, u"Export Here"_s);
    EXPECT_EQ(panels[0].title, u"Choose a folder for your Tuvo export."_s);
    // Gives an export wrongly started by the cancelled chooser the chance to show itself before
    // the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->isExporting());
    EXPECT_EQ(page->errorMessage() + page->statusMessage(), before);
    EXPECT_TRUE(exportFolders.isEmpty());

    chosenFolder = {QUrl::fromLocalFile(u"/home/ada/Exports"_s)};
    exportBundle = DataExportBundle{QUrl::fromLocalFile(u"/home/ada/Exports/Tuvo-export-1.json"_s),
                                    QUrl::fromLocalFile(u"/home/ada/Exports/Tuvo-export-1.md"_s), 42, 7, 1};
    page->exportEverything();
    ASSERT_TRUE(waitUntil([&] { return page->isExporting(); }));
    // Starting the export clears both lines, unlike the cancelled chooser above.
    EXPECT_EQ(page->statusMessage() + page->errorMessage(), QString());
    EXPECT_EQ(exportFolders, QStringList{u"/home/ada/Exports"_s});
    page->exportEverything(); // the button is disabled meanwhile
    // The export waits at its gate until this call; the second press before it must not have added
    // a folder.
    exportGates.last().release();
    ASSERT_TRUE(waitUntil([&] { return !page->isExporting(); }));
    EXPECT_EQ(exportFolders.size(), 1);
    EXPECT_EQ(page->statusMessage(), u"Exported 42 entries, 7 tasks and 1 projects."_s);
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_EQ(revealed[0], (QStringList{u"/home/ada/Exports/Tuvo-export-1.json"_s, u"/home/ada/Exports/Tuvo-export-1.md"_s}));

    exportBundle.reset();
    // Goes straight to the folder and skips the chooser.
    page->exportInto(u"/home/ada/Exports"_s);
    exportGates.last().release();
    ASSERT_TRUE(waitUntil([&] { return !page->isExporting(); }));
    EXPECT_EQ(page->statusMessage(), QString());
    EXPECT_EQ(page->errorMessage(), u"Export failed: Sign in to export your data."_s);
    // Still the one entry of the successful export: a failed one shows no files.
    EXPECT_EQ(revealed.size(), 1);
}

// Rows of a table read by the export: only "id" is required.
Json idRows(int count, int from = 0)
{
    Json rows = Json::array();
    // The index is padded to twelve decimal digits, so idRows(2, 500) gives ids ending in
    // 000000000500 and 000000000501. Pages cut from different offsets therefore agree on the id of
    // a shared row.
    for (int index = from; index < from + count; ++index)
        rows.push_back(Json{{"id", QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(index, 12, 10, QLatin1Char('0')))
                                       .toString(QUuid::WithoutBraces)
                                       .toStdString()}});
    return rows;
}

// Runs the page with the real DataExportService, reading its tables from the scripted backend and
// writing into a temporary folder. The notes reply is left to each test; the other tables are
// scripted here.
class PrivacyRealExportTest : public PrivacySettingsPageTest
{
protected:
    void SetUp() override
    {
        signIn();
        realExport = true;
        makePage();
        backend.on("GET", profilesPath, ScriptedReply::json(200, Json::array({profileRow()})));
        for (const char *table : {"/rest/v1/projects", "/rest/v1/project_themes"})
            backend.on("GET", table, ScriptedReply::json(200, Json::array()));
        // The same rows come back whatever offset is asked for, which works because 320 rows fit
        // in one page.
        backend.on("GET", "/rest/v1/journal_tasks", ScriptedReply::json(200, idRows(320)));
    }

    // Follows the virtual clock in local time, to the minute, as the exported file names do. The
    // clock must not move to another minute between an export and the check of its names.
    QString stamp() const { return clock.now().toLocalTime().toString(u"yyyy-MM-dd-HHmm"_s); }

    QTemporaryDir target;
};

TEST_F(PrivacyRealExportTest, WhileTheReadsRunTheRowShowsHowManyNotesAndTasksAreRead)
{
    // 1,500 notes in pages of 500 (each from the last row of the one before), and the profile held back: the
    // export waits for it with every note and task read.
    backend.on("GET", "/rest/v1/journal_entries", [](const RecordedRequest &request) {
        const QUrlQuery query(QString::fromUtf8(request.rawQuery));
        const int offset = query.queryItemValue(u"offset"_s).toInt();
        const int limit = query.queryItemValue(u"limit"_s).toInt();
        // Cuts the page out of 1500 rows: 500 asked from offset 1400 give 100 rows, and from 1500
        // on none. The outer max keeps an offset past the end from giving a negative count.
        return ScriptedReply::json(200, idRows(std::max(0, std::min(limit, 1500 - offset)), offset));
    });
    // Takes the place of the reply scripted in SetUp, so the profile is the one read that stays
    // open.
    backend.replace("GET", profilesPath, [profile = profileRow()](const RecordedRequest &) {
        return ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::array({profile})));
    });

    page->exportInto(target.path());
    EXPECT_TRUE(page->isExporting());
    // Checked right after the call: the line for zero notes and tasks is there before a reply has
    // come in.
    EXPECT_EQ(page->exportProgress(), (DataExportProgress{}).sentence()) << "a line from the start";
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    const QString expected = DataExportProgress{.entries = 1500, .tasks = 320}.sentence();
    // The held profile may arrive at the backend before the last page of notes, so the full count
    // needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return page->exportProgress() == expected; })) << page->exportProgress().toStdString();
    // Only the end is compared, which leaves open how the number of notes is written.
    EXPECT_TRUE(expected.endsWith(u"notes and 320 tasks read\u2026"_s));
    EXPECT_TRUE(page->isExporting());

    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return !page->isExporting(); }));
    EXPECT_EQ(page->exportProgress(), QString()) << "the line goes with the export";
    EXPECT_EQ(page->statusMessage(), u"Exported 1500 entries, 320 tasks and 0 projects."_s);
    EXPECT_EQ(page->errorMessage(), QString());
}

TEST_F(PrivacyRealExportTest, AJsonWrittenAndAMarkdownRefusedNamesTheFileThatIsThere)
{
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, idRows(3)));
    // A folder where the Markdown file would go: the JSON file can be written, the companion cannot.
    const QString json = QDir(target.path()).filePath(u"Tuvo-export-"_s + stamp() + u".json"_s);
    const QString markdown = QDir(target.path()).filePath(u"Tuvo-export-"_s + stamp() + u".md"_s);
    // A file can't be opened for writing under a name that a folder already has, so just the
    // Markdown half fails.
    ASSERT_TRUE(QDir().mkpath(markdown));
    fileManagerAnswers = false;

    // Created before the export, so that it is listening when the warning is written.
    LogCapture log;
    page->exportInto(target.path());
    ASSERT_TRUE(waitUntil([&] { return !page->isExporting(); }));
    ASSERT_TRUE(QFileInfo(json).isFile());
    EXPECT_GT(QFileInfo(json).size(), 0);
    // A half-written export goes to the error line, yet it isn't called a failed export, since the
    // JSON file is there to use.
    EXPECT_EQ(page->statusMessage(), QString());
    EXPECT_EQ(page->errorMessage(), u"Saved Tuvo-export-"_s + stamp()
                                        + u".json, but couldn't write its Markdown companion beside it. No file manager "
                                          u"answered: the file is in "_s
                                        + QFileInfo(json).absolutePath() + u'.');
    EXPECT_FALSE(page->errorMessage().contains(u"Export failed"_s));
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_EQ(revealed[0], QStringList{json}) << "the file that was written is shown";
    EXPECT_TRUE(log.contains(u"The export's Markdown companion could not"_s)) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(u"(a folder has its name)"_s)) << "the log says why";
    EXPECT_FALSE(log.contains(u"Unknown error"_s));
}

TEST_F(PrivacyRealExportTest, WithNoFileManagerTheStatusSaysWhereBothFilesAre)
{
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, idRows(2)));
    fileManagerAnswers = false;
    page->exportInto(target.path());
    ASSERT_TRUE(waitUntil([&] { return !page->isExporting(); }));
    // With both files written the hint about the file manager is added to the status line, in the
    // plural; the error line used it in the singular.
    EXPECT_EQ(page->statusMessage(), u"Exported 2 entries, 320 tasks and 0 projects. No file manager answered: the files are in "_s
                                         + QFileInfo(target.path()).absoluteFilePath() + u'.');
    ASSERT_EQ(revealed.size(), 1);
    // Both files are handed over in one call, not one call each.
    EXPECT_EQ(revealed[0].size(), 2);
}

TEST_F(PrivacySettingsPageTest, PicturesSignedOutSignedInAndAfterAnExportInLightAndDark)
{
    AppAppearance &appearance = AppAppearance::shared();
    // The appearance is shared by the whole process, so the earlier choice is kept here and put
    // back at the end.
    const std::optional<ColorAppearance> before = appearance.forced();
    makePage();
    QmlHarness harness;
    // The harness is local to this test, so the window is gone before the fixture destroys the
    // page.
    harness.engine().rootContext()->setContextProperty(u"testPage"_s, page.get());
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import TuvoCortivane
        import TuvoCortivane.Appearance
        import TuvoCortivane.Settings
        import QtQuick
        Window {
            width: 640; height: 760; visible: true
            color: Palette.window
            PrivacySettingsPage { anchors.fill: parent; pageState: testPage }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto prop = [&](const char *name, const char *property) {
        // The object has to exist, as its property is read without a check.
        return harness.find(QString::fromLatin1(name))->property(property);
    };

    appearance.setForced(ColorAppearance::light);

    // The colours have to settle before a picture is taken, or it could show the old appearance.
    settlePalette();
    EXPECT_FALSE(prop("deleteAudioSwitch", "checked").toBool());
    EXPECT_FALSE(harness.saveGrab(u"privacy-page-signed-out-light"_s).isEmpty());
    appearance.setForced(ColorAppearance::dark);
    settlePalette();
    EXPECT_FALSE(harness.saveGrab(u"privacy-page-signed-out-dark"_s).isEmpty());

    signInWithFlags(true, true);
    // The sign-in happens with the page already open, so the switches have to follow the new
    // profile by themselves.
    EXPECT_TRUE(waitUntil([&] { return prop("deleteAudioSwitch", "checked").toBool(); }));
    EXPECT_TRUE(prop("cloudSyncSwitch", "checked").toBool());
    EXPECT_FALSE(harness.saveGrab(u"privacy-page-signed-in-dark"_s).isEmpty());

    page->askToDeleteHistory();
    EXPECT_TRUE(waitUntil([&] { return prop("deleteHistoryConfirmDialog", "visible").toBool(); }));
    EXPECT_FALSE(harness.saveGrab(u"privacy-page-delete-history-question"_s).isEmpty());
    page->dismissDeleteHistory();
    EXPECT_TRUE(waitUntil([&] { return !prop("deleteHistoryConfirmDialog", "visible").toBool(); }));

    exportBundle = DataExportBundle{QUrl::fromLocalFile(u"/tmp/x/Tuvo-export.json"_s),
                                    QUrl::fromLocalFile(u"/tmp/x/Tuvo-export.md"_s), 1284, 311, 9};
    page->exportInto(u"/tmp/x"_s);
    // The button changes its text and is disabled as soon as the export starts; the progress line
    // is waited for separately.
    EXPECT_EQ(prop("exportButton", "text").toString(), u"Exporting…"_s);
    EXPECT_FALSE(prop("exportButton", "enabled").toBool());
    ASSERT_TRUE(waitUntil([&] { return prop("exportProgress", "visible").toBool(); }));
    EXPECT_EQ(prop("exportProgress", "text").toString(), (DataExportProgress{.entries = 1500, .tasks = 320}).sentence());
    EXPECT_FALSE(harness.saveGrab(u"privacy-page-exporting-dark"_s).isEmpty());
    exportGates.last().release();
    ASSERT_TRUE(waitUntil([&] { return prop("privacyStatus", "visible").toBool(); }));
    EXPECT_EQ(prop("privacyStatus", "text").toString(), u"Exported 1284 entries, 311 tasks and 9 projects."_s);
    EXPECT_FALSE(prop("exportProgress", "visible").toBool());
    backend.on("PATCH", profilesPath, ScriptedReply::json(500, Json{{"message", "boom"}}));
    page->setDeleteAudioAfterTranscription(false);
    ASSERT_TRUE(waitUntil([&] { return prop("privacyError", "visible").toBool(); }));
    // A failed setting adds its error beside the export's result and doesn't clear it, so the last
    // pictures have both lines.
    EXPECT_TRUE(prop("privacyStatus", "visible").toBool());
    EXPECT_FALSE(harness.saveGrab(u"privacy-page-export-done-dark"_s).isEmpty());
    appearance.setForced(ColorAppearance::light);
    settlePalette();
    EXPECT_FALSE(harness.saveGrab(u"privacy-page-export-done-light"_s).isEmpty());
    appearance.setForced(before);
}

} // namespace
} // namespace quorvel::test
