// The app as a user works in it, on a private Xvfb under openbox with the X server's own keyboard and pointer,
// signed in against a backend of the real shape that fails on cue: a note's edits whose saves failed reach the
// backend by themselves once it answers again and are back on the note, words typed before the app was killed
// are back in their boxes after the next start, a failed refresh leaves the notes on screen with a sentence
// and Retry, and damaged files of an earlier run do not keep the app from starting.
#include "SignedInAppOnScreen.h"
#include "StoredSession.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <utility>

// Named, not anonymous: the test program is built in unity batches.
namespace faulty_backend_run {

using namespace Qt::StringLiterals;
using signed_in_app::AppLaunch;
using signed_in_app::BackendDouble;
using signed_in_app::RecordedRequest;
using signed_in_app::ScriptedReply;
using signed_in_app::Session;
using signed_in_app::User;
using signed_in_app::XScreenReader;
using signed_in_app::XTestKeyboard;
using signed_in_app::answeredTheFirstRunQuestions;
using signed_in_app::askedPaths;
using signed_in_app::waitUntil;
namespace sidebar = signed_in_app::sidebar;

using Json = nlohmann::ordered_json;

const char *const userId = "4f1c2d3e-0000-4000-8000-00000000a11c";
const char *const firstNote = "aaaaaaaa-0000-4000-8000-0000000000e1";
const char *const secondNote = "aaaaaaaa-0000-4000-8000-0000000000e2";

Json typedNote(const char *id, const char *title, const char *text, const char *when)
{
    return Json{{"id", id},
                {"user_id", userId},
                {"title", title},
                {"timestamp", when},
                {"raw_content", text},
                {"all_raw_content", Json::array({text})},
                {"processing_status", "completed"},
                {"source_type", "text"},
                {"created_at", when},
                {"updated_at", when}};
}

// The notes table as the backend keeps it: reads list or pick rows, a PATCH changes the row it names. Faults
// queued for the writes or the list reads are answered first, one per request.
class NotesBackend
{
public:
    NotesBackend()
    {
        rows = Json::array({typedNote(firstNote, "Garden plans", "Tomatoes by the fence", "2026-12-20T09:00:00+00:00"),
                            typedNote(secondNote, "Shopping", "Bread and milk", "2026-12-19T09:00:00+00:00")});
        signed_in_app::serveAccount(backend, userId, {"journal_entries"});
        backend.on("GET", "/rest/v1/journal_entries", [this](const RecordedRequest &request) { return read(request); });
        backend.on("PATCH", "/rest/v1/journal_entries", [this](const RecordedRequest &request) { return write(request); });
    }

    static std::optional<QString> idOf(const RecordedRequest &request)
    {
        const QUrlQuery query(QString::fromUtf8(request.rawQuery));
        const QString id = query.queryItemValue(u"id"_s, QUrl::FullyDecoded);
        if (!id.startsWith(u"eq."_s))
            return std::nullopt;
        return id.mid(3).toLower();
    }

    Json *row(const QString &id)
    {
        for (Json &candidate : rows)
            if (QString::fromStdString(candidate["id"].get<std::string>()) == id)
                return &candidate;
        return nullptr;
    }

    ScriptedReply read(const RecordedRequest &request)
    {
        const std::optional<QString> id = idOf(request);
        if (!id && failListsWith)
            return *failListsWith;
        if (!id)
            return ScriptedReply::json(200, rows);
        Json *found = row(*id);
        if (request.header("Accept").contains("vnd.pgrst.object"))
            return found ? ScriptedReply::json(200, *found)
                         : ScriptedReply::json(406, {{"code", "PGRST116"}, {"message", "JSON object requested, multiple (or no) rows returned"}});
        return ScriptedReply::json(200, found ? Json::array({*found}) : Json::array());
    }

    ScriptedReply write(const RecordedRequest &request)
    {
        if (failWritesWith) {
            ++failedWrites;
            return *failWritesWith;
        }
        const std::optional<QString> id = idOf(request);
        Json *found = id ? row(*id) : nullptr;
        if (!found)
            return ScriptedReply::noRowChanged();
        const Json change = request.json();
        for (const auto &[column, value] : change.items())
            (*found)[column] = value;
        if (change.contains("raw_content"))
            (*found)["all_raw_content"] = Json::array({change["raw_content"]});
        taken.append(request);
        return ScriptedReply::json(200, Json::array({{{"id", (*found)["id"]}}}));
    }

    QString column(const char *id, const char *name)
    {
        Json *found = row(QString::fromLatin1(id));
        return found && (*found)[name].is_string() ? QString::fromStdString((*found)[name].get<std::string>()) : QString();
    }

    qsizetype listReads() const
    {
        qsizetype count = 0;
        for (const RecordedRequest &request : backend.requestsTo("GET", "/rest/v1/journal_entries"))
            count += !idOf(request).has_value();
        return count;
    }

    BackendDouble backend;
    Json rows;
    // While set, every write or list read is answered so.
    std::optional<ScriptedReply> failWritesWith;
    std::optional<ScriptedReply> failListsWith;
    int failedWrites = 0;
    // The writes the backend took.
    QList<RecordedRequest> taken;
};

ScriptedReply internalError()
{
    return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}});
}

ScriptedReply malformedJson()
{
    ScriptedReply cut;
    cut.body = "[{\"id\": \"aaaa";
    return cut;
}

// Where a user finds things in the main window, from its top-left corner (the window opens at 1100 x 720).
namespace place {
const QPoint firstRow(350, 162);
const QPoint secondRow(350, 226);
const QPoint noteTitle(700, 196);
const QRect titleArea(650, 176, 440, 44);
const QPoint noteText(700, 301);
const QPoint listRetry(573, 151);
// A spot of the banner over the list that says a refresh failed, and its colour.
const QPoint listProblem(286, 166);
const QRgb listProblemColour = qRgb(0xf4, 0xe7, 0xe7);
const QPoint dashboardComposer(675, 661);
// The composer box's left edge, there however tall a draft makes the box.
const QPoint dashboardComposerEdge(383, 661);
} // namespace place

// Where `part` shows within `picture` between rows `from` and `to` at column `x`, allowing a few pixels to differ
// (a caret, a hover); -1 where it does not.
int rowWhereShown(const QImage &picture, const QImage &part, int x, int from, int to)
{
    for (int y = from; y <= to && y + part.height() <= picture.height(); ++y) {
        qsizetype differing = 0;
        for (int py = 0; py < part.height(); py += 2)
            for (int px = 0; px < part.width(); px += 2)
                differing += picture.pixel(x + px, y + py) != part.pixel(px, py);
        if (differing * 4 < part.width() * part.height() / 20)
            return y;
    }
    return -1;
}

TEST(FaultyBackendUnderXvfbTest, EditsWhoseSavesFailedReachTheBackendByThemselvesAndARefreshThatFailsKeepsTheList)
{
    NotesBackend notes;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    // scripts/setup installs Xvfb and openbox: a machine without them fails here rather than passing unseen.
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    launch.useBackend(notes.backend.url(), quorvel::test::storedSession(userId));
    answeredTheFirstRunQuestions(launch);
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    Session app(launch);
    ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();

    app.user.look(u"faulty-backend-0-dashboard"_s);
    app.click(sidebar::notes);
    ASSERT_TRUE(waitUntil([&] { return notes.listReads() >= 2; }, 30000)) << askedPaths(notes.backend);
    app.user.look(u"faulty-backend-1-notes"_s);

    // The rename's save answers 500, then the user goes to the other note.
    notes.failWritesWith = internalError();
    ASSERT_TRUE(app.clickDrawn(place::firstRow)) << "no rows: " << app.user.look(u"faulty-backend-1-no-rows"_s).toStdString();
    app.user.look(u"faulty-backend-2-first-note"_s);
    // The title turns into a box when clicked; Return ends the rename.
    ASSERT_TRUE(app.clickDrawn(place::noteTitle)) << "no title: " << app.user.look(u"faulty-backend-2-no-title"_s).toStdString();
    app.user.look(u"faulty-backend-2-renaming"_s);
    app.user.chord({XTestKeyboard::controlKey, 'a'});
    app.user.type(u"Garden plans for spring"_s);
    app.user.chord({XTestKeyboard::returnKey});
    ASSERT_TRUE(waitUntil([&] { return notes.failedWrites >= 1; }, 30000)) << askedPaths(notes.backend);
    app.user.look(u"faulty-backend-2-title-failed"_s);
    const QImage renamed = app.area(place::titleArea);
    app.click(place::secondRow);
    app.user.look(u"faulty-backend-3-left-the-renamed-note"_s);

    // The backend answers again: the title arrives with nothing more done by the user, and the row and the
    // page opened from it show it.
    notes.failWritesWith.reset();
    EXPECT_TRUE(waitUntil([&] { return notes.column(firstNote, "title") == u"Garden plans for spring"_s; }, 120000))
        << "title " << notes.column(firstNote, "title").toStdString();
    app.user.look(u"faulty-backend-4-title-sent-again"_s);
    app.click(place::firstRow);
    EXPECT_TRUE(waitUntil([&] { return User::changedPixels(app.area(place::titleArea), renamed) < 40; }, 30000))
        << "the page shows another title";
    app.user.look(u"faulty-backend-5-back-on-the-renamed-note"_s);

    // The text's save gets unreadable JSON, and the user leaves again.
    notes.failWritesWith = malformedJson();
    ASSERT_TRUE(app.clickDrawn(place::noteText));
    app.user.look(u"faulty-backend-6-writing"_s);
    app.user.chord({XTestKeyboard::controlKey, 'a'});
    app.user.type(u"Tomatoes by the fence and basil in pots"_s);
    ASSERT_TRUE(waitUntil([&] { return notes.failedWrites >= 2; }, 30000)) << askedPaths(notes.backend);
    app.user.look(u"faulty-backend-6-text-failed"_s);
    app.click(place::secondRow);
    app.user.look(u"faulty-backend-7-left-the-note"_s);
    EXPECT_EQ(notes.column(firstNote, "raw_content"), u"Tomatoes by the fence"_s);
    notes.failWritesWith.reset();
    EXPECT_TRUE(waitUntil([&] { return notes.column(firstNote, "raw_content") == u"Tomatoes by the fence and basil in pots"_s; }, 120000))
        << "text " << notes.column(firstNote, "raw_content").toStdString();
    app.click(place::firstRow);
    EXPECT_TRUE(waitUntil([&] { return User::changedPixels(app.area(place::titleArea), renamed) < 40; }, 30000))
        << "the note did not open again";
    app.user.look(u"faulty-backend-8-back-on-the-note"_s);
    ASSERT_TRUE(app.clickDrawn(place::noteText));
    app.user.look(u"faulty-backend-8-copying-the-text"_s);
    EXPECT_EQ(app.user.copyAll(), u"Tomatoes by the fence and basil in pots"_s);

    // The list is shown again and its load fails: the notes stay, under a sentence with Retry.
    const QImage shopping = app.area(QRect(place::secondRow - QPoint(0, 30), QSize(330, 60)));
    app.click(sidebar::dashboard);
    ASSERT_TRUE(waitUntil([&] { return app.user.screen.windowTitle(app.window) == "Dashboard"; }, 30000));
    notes.failListsWith = internalError();
    const qsizetype readsBefore = notes.listReads();
    app.click(sidebar::notes);
    ASSERT_TRUE(waitUntil([&] { return notes.listReads() > readsBefore; }, 30000));
    // The read is answered before the app has said so: Retry is there once the banner is drawn.
    EXPECT_TRUE(waitUntil([&] { return app.shows(place::listProblem, place::listProblemColour); }, 30000))
        << "no sentence over the list: " << app.user.look(u"faulty-backend-9-no-sentence"_s).toStdString() << " ("
        << QColor(app.area(QRect(place::listProblem, QSize(1, 1))).pixel(0, 0)).name().toStdString() << " there)";
    const QString failed = app.user.look(u"faulty-backend-9-refresh-failed"_s);
    const QImage list = app.area(QRect(QPoint(0, 0), app.frame.size()));
    EXPECT_GE(rowWhereShown(list, shopping, place::secondRow.x(), 130, 400), 0) << "the second note is gone: " << failed.toStdString();
    // Retry, with the backend well again, reads the list and the sentence goes.
    notes.failListsWith.reset();
    const qsizetype readsFailed = notes.listReads();
    app.click(place::listRetry);
    EXPECT_TRUE(waitUntil([&] { return notes.listReads() > readsFailed; }, 30000)) << "Retry read nothing";
    app.user.look(u"faulty-backend-10-retried"_s);
    EXPECT_NEAR(rowWhereShown(app.area(QRect(QPoint(0, 0), app.frame.size())), shopping, place::secondRow.x(), 130, 400),
                place::secondRow.y() - 30, 3)
        << "the rows are back under the search field";

    launch.stop();
}

// Whether a file of the app's data folder whose name starts with `prefix` holds `words`.
bool keptOnDisk(const AppLaunch &launch, const QString &prefix, const QString &words)
{
    const QDir folder(launch.dataFolder());
    for (const QString &name : folder.entryList({prefix + u"*.json"_s}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(words))
            return true;
    }
    return false;
}

void writeAged(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime));
}

TEST(FaultyBackendUnderXvfbTest, WordsTypedBeforeTheAppWasKilledAreBackInTheirBoxesAfterTheNextStart)
{
    NotesBackend notes;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    // scripts/setup installs Xvfb and openbox: a machine without them fails here rather than passing unseen.
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    launch.useBackend(notes.backend.url(), quorvel::test::storedSession(userId));
    answeredTheFirstRunQuestions(launch);
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    const QString unsent = u"Buy seeds on Saturday"_s;
    const QString body = u"Bread and milk and eggs"_s;
    {
        Session app(launch);
        ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();
        app.user.look(u"killed-1-dashboard"_s);
        ASSERT_TRUE(app.clickDrawn(place::dashboardComposer, place::dashboardComposerEdge));
        app.user.look(u"killed-1-composer"_s);
        app.user.type(unsent);
        // Not sent: the words are only in the box, and on disk.
        QElapsedTimer typed;
        typed.start();
        ASSERT_TRUE(waitUntil([&] { return keptOnDisk(launch, u"composer-drafts-"_s, unsent); }, 10000));
        ::testing::Test::RecordProperty("composerWordsOnDiskAfterMs", int(typed.elapsed()));
        app.user.look(u"killed-2-typed-unsent"_s);

        // The note's text goes to a backend that never answers; the app is killed while its save is out.
        app.click(sidebar::notes);
        ASSERT_TRUE(waitUntil([&] { return notes.listReads() >= 2; }, 30000)) << askedPaths(notes.backend);
        app.user.look(u"killed-3-notes"_s);
        ASSERT_TRUE(app.clickDrawn(place::secondRow)) << "no rows: " << app.user.look(u"killed-3-no-rows"_s).toStdString();
        app.user.look(u"killed-3-second-note"_s);
        ASSERT_TRUE(app.clickDrawn(place::noteText));
        app.user.look(u"killed-3-writing"_s);
        ScriptedReply unanswered;
        unanswered.silent = true;
        notes.failWritesWith = unanswered;
        app.user.chord({XTestKeyboard::controlKey, 'a'});
        app.user.type(body);
        typed.restart();
        ASSERT_TRUE(waitUntil([&] { return keptOnDisk(launch, u"owed-edits-"_s, body); }, 10000));
        ::testing::Test::RecordProperty("noteWordsOnDiskAfterMs", int(typed.elapsed()));
        app.user.look(u"killed-4-typed-before-the-kill"_s);
    }
    ::kill(pid_t(launch.pid()), SIGKILL);
    ASSERT_TRUE(launch.waitForQuit(20000));
    EXPECT_NE(notes.column(secondNote, "raw_content"), body) << "the backend never took the text before the kill";
    // What a crash between the lock's creation and its write leaves.
    writeAged(launch.homeFile(u"run/tuvo-cortivane.lock"_s), QByteArray("\x01\xfe junk", 7));

    notes.failWritesWith.reset();
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    Session app(launch);
    ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return notes.column(secondNote, "raw_content") == body; }, 60000))
        << "the text typed before the kill was not sent at the start: " << notes.column(secondNote, "raw_content").toStdString();
    app.user.look(u"killed-5-started-again"_s);
    ASSERT_TRUE(app.clickDrawn(place::dashboardComposer, place::dashboardComposerEdge));
    app.user.look(u"killed-5-composer"_s);
    EXPECT_EQ(app.user.copyAll(), unsent);

    const qsizetype readsBefore = notes.listReads();
    app.click(sidebar::notes);
    ASSERT_TRUE(waitUntil([&] { return notes.listReads() > readsBefore; }, 30000)) << askedPaths(notes.backend);
    app.user.look(u"killed-6-notes"_s);
    ASSERT_TRUE(app.clickDrawn(place::secondRow)) << "no rows: " << app.user.look(u"killed-6-no-rows"_s).toStdString();
    app.user.look(u"killed-6-second-note"_s);
    ASSERT_TRUE(app.clickDrawn(place::noteText));
    app.user.look(u"killed-6-copying"_s);
    EXPECT_EQ(app.user.copyAll(), body);
    launch.stop();
}

TEST(FaultyBackendUnderXvfbTest, ADamagedPreferencesFileIsSetAsideAndSaidAndTheWindowOpens)
{
    NotesBackend notes;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    // scripts/setup installs Xvfb and openbox: a machine without them fails here rather than passing unseen.
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    // Signed out: the start writes nothing into the preferences before the app reads them.
    launch.useBackend(notes.backend.url());
    const QByteArray junk("\x00\xff\xfe\x13\x89junk", 9);
    const QString preferences = launch.homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s);
    writeAged(preferences, junk);
    writeAged(launch.homeFile(u"run/tuvo-cortivane.lock"_s), {});
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    XScreenReader screen(launch.display());
    EXPECT_TRUE(waitUntil([&] { return screen.windowTitled("Tuvo Cortivane") || launch.app().state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
    User user(launch.display());
    const QRect frame = screen.frameOf(screen.windowTitled("Tuvo Cortivane"));
    // The window's notice banner above the sign-in, once drawn: its warning outline (an amber, whatever the
    // appearance) crosses the row just inside the window's left edge.
    const QRect bannerEdge(frame.topLeft() + QPoint(4, 52), QSize(20, 1));
    const auto outlineDrawn = [&] {
        const QImage row = screen.pixels(bannerEdge);
        for (int x = 0; x < row.width(); ++x) {
            const QColor c = row.pixelColor(x, 0);
            if (c.red() - c.blue() > 60 && c.green() > c.blue() && c.red() > c.green())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(outlineDrawn, 60000))
        << "no notice over the window: " << user.look(u"damaged-1-started"_s).toStdString();
    user.look(u"damaged-1-started"_s);
    QFile aside(preferences + u".damaged"_s);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the damaged file is not kept";
    EXPECT_EQ(aside.readAll(), junk);
    launch.stop();
    EXPECT_TRUE(launch.output().contains(u"preferences.conf"_s)) << "nothing logged:\n" << launch.output().toStdString();
}

} // namespace faulty_backend_run
