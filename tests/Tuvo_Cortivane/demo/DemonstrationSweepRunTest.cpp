// Every demonstration launched over a signed-in account whose box holds unsent words: once it has done what it
// shows, quit with status 0 or killed, the account's drafts and owed edits are byte for byte as they were and
// the temporary folder keeps nothing of the run (a killed run's folders go at the next start). A new
// demonstration gets a row in `demonstrations()`.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "StoredSession.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const char *const userId = "5e0c7a11-0000-4000-8000-0000000005e0";
const QByteArray unsentDraft = R"({"dashboard":"Call the plumber about the leak under the sink"})";
const QByteArray owedEdits = "{}";

struct Demonstration
{
    const char *name;
    QStringList arguments;
    // The demonstration has done what it shows (typed, seeded, drawn).
    std::function<bool(const AppLaunch &)> reached;
};

std::function<bool(const AppLaunch &)> said(const QString &text)
{
    return [text](const AppLaunch &launch) { return launch.output().contains(text); };
}

std::function<bool(const AppLaunch &)> wrote(const QString &snapshot)
{
    return [snapshot](const AppLaunch &launch) { return QFile::exists(launch.snapshot(snapshot)); };
}

// The launch switches run before the event loop; once it turns, the stored sign-in is back (and the app quits
// on SIGTERM through its own clean-up).
const auto startedUp = said(u"Auth initialization complete - isAuthenticated: true"_s);

QList<Demonstration> demonstrations()
{
    QList<Demonstration> all{
        {"capture card",
         {u"--demo-capture-attachments"_s, u"--snapshot"_s, u"sweep-card"_s, u"--snapshot-delay"_s, u"2"_s,
          u"--snapshot-window"_s, u"captureIslandWindow"_s},
         wrote(u"sweep-card.png"_s)},
        {"pending captures", {u"--demo-pending-captures"_s}, said(u"[PendingCapturesDemo] seeded"_s)},
        {"actions page", {u"--open-actions"_s, u"--demo-actions"_s, u"toggle"_s}, wrote(u"actions-toggle.txt"_s)},
        {"search palette", {u"--demo-search-palette"_s}, startedUp},
        {"notes search", {u"--demo-search"_s, u"plumber"_s}, startedUp},
        {"read aloud", {u"--demo-read-aloud"_s, u"chooser"_s}, startedUp},
        {"link save", {u"--demo-link-save"_s, u"saved"_s}, startedUp},
        {"meeting companion", {u"--demo-companion-panel"_s, u"--demo-companion-collapsed"_s}, startedUp},
        {"silence warning", {u"--demo-silence-warning"_s}, startedUp},
        {"stop note", {u"--demo-stop-note"_s}, startedUp},
        {"island card", {u"--demo-island-card"_s, u"dictate:reacting"_s}, startedUp},
        {"first-run try-out", {u"--force-first-run"_s, u"--demo-trial"_s, u"listening"_s}, startedUp},
        {"first-run system audio", {u"--force-first-run"_s, u"--demo-system-audio"_s, u"granted"_s}, startedUp},
        {"first-run permissions",
         {u"--force-first-run"_s, u"--demo-permissions"_s, u"granted"_s, u"--demo-permission-asked"_s},
         startedUp},
    };
    // Each of the note page's demonstrations: into its script where it says so on the way.
    for (const char *mode : {"todos", "title", "focus", "extras", "project"})
        all.append({mode, {u"--demo-entry-page"_s, QString::fromLatin1(mode)}, said(u"[entry-page-demo]"_s)});
    for (const char *mode : {"failed", "actions", "handoff"})
        all.append({mode, {u"--demo-entry-page"_s, QString::fromLatin1(mode)}, startedUp});
    return all;
}

QString accountFile(const AppLaunch &launch, const QString &name)
{
    const QByteArray owner =
        QCryptographicHash::hash(QByteArray(userId).toLower(), QCryptographicHash::Sha256).toHex();
    return QDir(launch.dataFolder()).filePath(name + u'-' + QString::fromLatin1(owner) + u".json"_s);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// What of the run is in its temporary folder; the app's own single-instance folder is no demonstration's.
QStringList leftInTemporary(const AppLaunch &launch)
{
    QStringList left = QDir(launch.homeFile(u"tmp"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeIf([](const QString &name) { return name.startsWith(u"tuvo-cortivane-"_s); });
    return left;
}

class DemonstrationSweepRunTest : public ::testing::Test
{
protected:
    // Signed in on an earlier day, with unsent words in the dashboard's box; false with a failure added.
    bool start(AppLaunch &launch, const Demonstration &demonstration)
    {
        backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "ines@example.org"}}));
        if (!launch.problem().isEmpty()) {
            ADD_FAILURE() << launch.problem().toStdString();
            return false;
        }
        launch.answerFirstRunPrompts();
        writeFile(accountFile(launch, u"composer-drafts"_s), unsentDraft);
        writeFile(accountFile(launch, u"owed-edits"_s), owedEdits);
        launch.useBackend(backend.url(), storedSession(userId, "ines@example.org"));
        if (!launch.start(demonstration.arguments)) {
            ADD_FAILURE() << launch.problem().toStdString();
            return false;
        }
        const auto there = [&] { return startedUp(launch) && demonstration.reached(launch); };
        const bool reached = waitUntil([&] { return there() || launch.app().state() == QProcess::NotRunning; }, 120000);
        if (!reached || !there()) {
            ADD_FAILURE() << "the demonstration never got there:\n" << launch.output().toStdString();
            launch.stop();
            return false;
        }
        return true;
    }

    // `then` with each demonstration's run once it got there.
    void sweep(const std::function<void(AppLaunch &)> &then)
    {
        for (const Demonstration &demonstration : demonstrations()) {
            SCOPED_TRACE(demonstration.name);
            AppLaunch launch(AppLaunch::Display::Offscreen);
            if (start(launch, demonstration))
                then(launch);
        }
    }

    void expectTheAccountsFilesAsTheyWere(const AppLaunch &launch)
    {
        EXPECT_EQ(bytesOf(accountFile(launch, u"composer-drafts"_s)), unsentDraft);
        EXPECT_EQ(bytesOf(accountFile(launch, u"owed-edits"_s)), owedEdits);
    }

    BackendDouble backend;
};

TEST_F(DemonstrationSweepRunTest, EachQuitWithStatusZeroLeavesTheAccountsFilesAndNoFolder)
{
    sweep([this](AppLaunch &launch) {
        // As at logout: the app quits through its own clean-up.
        ::kill(pid_t(launch.pid()), SIGTERM);
        ASSERT_TRUE(launch.waitForQuit(60000)) << launch.output().toStdString();
        EXPECT_EQ(launch.app().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launch.app().exitCode(), 0) << launch.output().toStdString();
        expectTheAccountsFilesAsTheyWere(launch);
        EXPECT_EQ(leftInTemporary(launch), QStringList());
    });
}

TEST_F(DemonstrationSweepRunTest, EachKilledLeavesTheAccountsFilesAndTheNextStartClearsItsFolder)
{
    sweep([this](AppLaunch &launch) {
        ::kill(pid_t(launch.pid()), SIGKILL);
        ASSERT_TRUE(launch.waitForQuit(60000));
        expectTheAccountsFilesAsTheyWere(launch);
        // The next start, a plain one, clears what the killed run left; it reads the account's files and
        // writes nothing of them.
        ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
        EXPECT_TRUE(waitUntil([&] { return leftInTemporary(launch).isEmpty(); }, 60000))
            << leftInTemporary(launch).join(u' ').toStdString();
        ::kill(pid_t(launch.pid()), SIGTERM);
        EXPECT_TRUE(launch.waitForQuit(60000));
        expectTheAccountsFilesAsTheyWere(launch);
    });
}

} // namespace
} // namespace quorvel::test
