// The note page demonstrations in the app as it is launched: the to-do clicks end in a report without a
// failure and a picture of the ticked page; the focus probe names its report only from a note id.
#include "AppLaunch.h"
#include "EventWait.h"
#include "PrivateSessionBus.h"
#include "TaskRunner.h"
#include "BackendDouble.h"

#include "backend/BackendClient.h"
#include "secrets/KeychainSecretStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnectionInterface>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

bool endsTheRun(const QString &line)
{
    return line.startsWith(u"PASS \u2014"_s) || line == u"FAIL"_s || line.startsWith(u"FAILED \u2014"_s);
}

QStringList reportLines(const AppLaunch &launch, const QString &name)
{
    return AppLaunch::contents(launch.snapshot(name)).split(u'\n');
}

TEST(NotePageDemoRunTest, TheToDoClicksShowOnTheRowAndAreSaved)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"todos"_s})) << launch.problem().toStdString();
    const bool ended = launch.waitForReportLine(u"entry-todos.txt"_s, endsTheRun);
    const QStringList lines = reportLines(launch, u"entry-todos.txt"_s);
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_TRUE(stillRunning) << "no demonstration quits the app";
    for (const QString &line : lines)
        EXPECT_FALSE(line.trimmed().startsWith(u"FAIL"_s)) << line.toStdString() << "\n" << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), u"PASS \u2014 each click showed on the row at once and was saved"_s);
    EXPECT_TRUE(lines.contains(u"the note's capture note survived the clicks: true"_s));

    // The page as the first click left it: a real page, not an empty window.
    const QImage picture(launch.snapshot(u"entry-todos-ticked.png"_s));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(900, 820));
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 8u) << "the picture shows the page's text and controls";
}

TEST(NotePageDemoRunTest, TheFocusProbeNamesItsReportOnlyFromANoteId)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // A value that would lead out of the report folder if it named the file.
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"focus"_s, u"--open-entry"_s, u"/../../x"_s}))
        << launch.problem().toStdString();
    const bool ended = launch.waitForReportLine(u"entry-focus-none.txt"_s, [](const QString &line) {
        return line == u"FAIL"_s || line.startsWith(u"FAILED \u2014"_s) || line.startsWith(u"FAIL \u2014 the page"_s);
    });
    const QStringList lines = reportLines(launch, u"entry-focus-none.txt"_s);
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_EQ(lines.first(), u"FAIL \u2014 the value after --open-entry is not a note id, so this report is entry-focus-none.txt"_s);
    const QStringList written = QDir(launch.dataFolder() + u"/snapshots"_s).entryList(QDir::Files);
    EXPECT_EQ(written, QStringList{u"entry-focus-none.txt"_s}) << "nothing else is written";
    EXPECT_FALSE(QFile::exists(launch.homeFile(u"x"_s)));
}

// A GNOME Keyring of the run's own on a private bus, holding the signed-in session the app reads at launch.
class RunKeyring
{
public:
    explicit RunKeyring(const AppLaunch &launch)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
            m_problem = QStringLiteral("gnome-keyring-daemon is not installed");
            return;
        }
        if (!m_bus.running()) {
            m_problem = QStringLiteral("no private session bus");
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        environment.insert(QStringLiteral("HOME"), launch.homePath());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), launch.homeFile(QStringLiteral("xdg_data_home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), launch.homeFile(QStringLiteral("run")));
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--foreground")});
        if (!m_daemon.waitForStarted(10000)) {
            m_problem = QStringLiteral("gnome-keyring-daemon did not start");
            return;
        }
        // The login keyring's password, then the end of input: the keyring is made and unlocked.
        m_daemon.write("run-keyring");
        m_daemon.closeWriteChannel();
        std::unique_ptr<QDBusConnection> connection = m_bus.connect(QStringLiteral("keyring-watch"));
        if (!waitUntil([&] { return connection->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); },
                       20000))
            m_problem = QStringLiteral("the keyring never took its bus name: ") + QString::fromLocal8Bit(m_daemon.readAll());
    }
    ~RunKeyring()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(5000);
            }
        }
    }

    const QString &problem() const { return m_problem; }
    const QString &address() const { return m_bus.address(); }

private:
    PrivateSessionBus m_bus;
    QProcess m_daemon;
    QString m_problem;
};

QCoro::Task<> storeSecret(QString key, QByteArray value)
{
    KeychainSecretStore store(QStringLiteral("Quorvel"));
    co_await store.write(std::move(key), std::move(value));
}

TEST(NotePageDemoRunTest, TheCaretStaysInTheTitleThroughAListReload)
{
    const QString userId = u"9b2c1f00-0000-4000-8000-000000000001"_s;
    const QString noteId = u"ABCDEF12-1111-4111-8111-111111111111"_s;
    BackendDouble backend;
    const nlohmann::ordered_json user{{"id", userId.toStdString()}, {"email", "greta@example.org"}, {"aud", "authenticated"}};
    const nlohmann::ordered_json note{{"id", noteId.toLower().toStdString()},
                                      {"user_id", userId.toStdString()},
                                      {"title", "Harbour offer follow-ups"},
                                      {"timestamp", "2026-01-05T09:00:00Z"},
                                      {"created_at", "2026-01-05T09:00:00Z"},
                                      {"updated_at", "2026-01-05T09:00:00Z"},
                                      {"raw_content", "Notes from Tuesday's call with the harbour group."},
                                      {"all_raw_content", {"Notes from Tuesday's call with the harbour group."}},
                                      {"ai_summary", "The offer goes out on Friday."},
                                      {"generated_tasks", nlohmann::ordered_json::array()},
                                      {"processing_status", "completed"},
                                      {"source_type", "text"}};
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, user));
    backend.on("GET", "/rest/v1/journal_entries", [note](const RecordedRequest &request) {
        // One row asked for as an object, a list otherwise.
        if (request.header("Accept").contains("vnd.pgrst.object"))
            return ScriptedReply::json(200, note);
        return ScriptedReply::json(200, nlohmann::ordered_json::array({note}));
    });

    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    RunKeyring keyring(launch);
    if (!keyring.problem().isEmpty())
        GTEST_SKIP() << keyring.problem().toStdString();
    // This process writes the session into the run's keyring, as an earlier sign-in would have.
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.address().toUtf8());
    const qint64 expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;
    const nlohmann::ordered_json session{{"access_token", "run-access-token"}, {"token_type", "bearer"},
                                         {"expires_in", 3600},              {"expires_at", expiresAt},
                                         {"refresh_token", "run-refresh"}, {"user", user}};
    runTask(storeSecret(BackendClient::defaultStorageKey(backend.url()), QByteArray::fromStdString(session.dump())));

    // The user answered the first-run questions on an earlier day: no dialog over the note.
    QDir().mkpath(launch.homeFile(u"xdg_config_home/Quorvel"_s));
    QFile preferences(launch.homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write("[General]\nanalytics_consent_granted=false\nmac.analyticsConsent.answered=true\n"
                      "dictation.axSetupDismissed=true\nmacRecordingLanguageAsked=true\n");
    preferences.close();
    launch.setEnvironment(u"TUVO_BACKEND_URL"_s, backend.url().toString());
    launch.setEnvironment(u"TUVO_BACKEND_ANON_KEY"_s, u"run-anon-key"_s);
    launch.setEnvironment(u"DBUS_SESSION_BUS_ADDRESS"_s, keyring.address());
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"focus"_s, u"--open-entry"_s, noteId})) << launch.problem().toStdString();
    const QString report = u"entry-focus-abcdef12.txt"_s;
    const bool ended = launch.waitForReportLine(report, [](const QString &line) {
        return line == u"FAIL"_s || line.startsWith(u"FAILED \u2014"_s) || line.startsWith(u"PASS \u2014"_s)
               || line.startsWith(u"FAIL \u2014"_s);
    });
    const QStringList lines = reportLines(launch, report);
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_TRUE(lines.contains(u"still in the title 4s after a list reload: true"_s)) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), u"PASS \u2014 clicking the title puts a caret in it"_s) << launch.output().toStdString();
    EXPECT_FALSE(backend.requestsTo("GET", "/rest/v1/journal_entries").isEmpty()) << "the note came from the backend";
}

} // namespace
} // namespace quorvel::test
