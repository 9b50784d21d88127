// The executable on a private Xvfb with the capture card's launch switches: the card shows in its own
// window, the probes click through it, write their reports beside the snapshots and quit.
#include "PrivateXServer.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using quorvel::test::PrivateXServer;

// One run of the app with its own X server and home, so runs side by side share no window, focus or file.
class CardLaunch
{
public:
    explicit CardLaunch(const QStringList &arguments)
    {
        if (m_server.display().isEmpty() || !m_home.isValid())
            return;
        m_app.setProcessEnvironment(environment());
        m_app.setProcessChannelMode(QProcess::MergedChannels);
        // A file, not a pipe: while a test waits on another run, nothing reads this one's output.
        m_app.setStandardOutputFile(m_home.filePath(QStringLiteral("output.txt")));
        m_app.start(QStringLiteral(TUVO_APP_EXECUTABLE), arguments);
    }
    ~CardLaunch() { stop(); }

    // Why the run could not start, or empty.
    QString problem() const
    {
        if (m_server.display().isEmpty())
            return m_server.problem();
        return m_home.isValid() ? QString() : QStringLiteral("no temporary folder for the app's home");
    }

    QProcess &app() { return m_app; }
    const QTemporaryDir &home() const { return m_home; }

    QString snapshot(const QString &name) const
    {
        return m_home.filePath(QStringLiteral("xdg_data_home/Quorvel/snapshots/") + name);
    }

    QString output() const { return contents(m_home.filePath(QStringLiteral("output.txt"))); }

    // Waits until the app quits by itself (a probe), with a generous ceiling.
    bool waitForQuit() { return quorvel::test::waitUntil([this] { return m_app.state() == QProcess::NotRunning; }, 180000); }

    void stop()
    {
        if (m_app.state() == QProcess::NotRunning)
            return;
        m_app.terminate();
        if (!m_app.waitForFinished(10000)) {
            m_app.kill();
            m_app.waitForFinished(10000);
        }
    }

    static QString contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<no %1>").arg(path);
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"TUVO_BACKEND_URL", "TUVO_BACKEND_ANON_KEY", "TUVO_PUBLIC_LINK_PREFIX",
                                 "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        const QString runtime = m_home.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("HOME"), m_home.path());
        for (const char *folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(folder), m_home.filePath(QString::fromLatin1(folder).toLower()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("TMPDIR"), m_home.filePath(QStringLiteral("tmp")));
        QDir().mkpath(m_home.filePath(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_server.display()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

    PrivateXServer m_server{{}, QStringLiteral("1280x800x24")};
    QTemporaryDir m_home;
    QProcess m_app;
};

class CaptureIslandProbesUnderXvfbTest : public ::testing::Test
{
protected:
    // Each test's launch switches, by the test's name.
    static const std::map<std::string, QStringList> &switchesByTest()
    {
        static const std::map<std::string, QStringList> switches = {
            {"ThePasteProbePassesAndPhotographsTheCard", {QStringLiteral("--probe-capture-paste")}},
            {"TheImporterProbeSeesBothOpenPanels", {QStringLiteral("--probe-capture-importer")}},
            {"TheDemonstrationShowsBothChipsAndItsText",
             {QStringLiteral("--demo-capture-attachments"), QStringLiteral("--snapshot"), QStringLiteral("capture-demo"),
              QStringLiteral("--snapshot-delay"), QStringLiteral("3"), QStringLiteral("--snapshot-window"),
              QStringLiteral("captureIslandWindow")}},
        };
        return switches;
    }

    // The runs of the tests that will run start together: they spend most of their time in the probes' own
    // pauses (3 to 11 s each), so side by side they take about as long as the longest.
    static void SetUpTestSuite()
    {
        const testing::TestSuite *suite = testing::UnitTest::GetInstance()->current_test_suite();
        for (int i = 0; i < suite->total_test_count(); ++i) {
            const testing::TestInfo *test = suite->GetTestInfo(i);
            const auto found = switchesByTest().find(test->name());
            if (test->should_run() && found != switchesByTest().end())
                launches.emplace(found->first, std::make_unique<CardLaunch>(found->second));
        }
    }
    static void TearDownTestSuite() { launches.clear(); }

    void SetUp() override
    {
        const auto found = launches.find(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(found, launches.end()) << "no launch switches for this test";
        launch = found->second.get();
        if (launch->problem().contains(QStringLiteral("Xvfb")))
            GTEST_SKIP() << launch->problem().toStdString();
        ASSERT_TRUE(launch->problem().isEmpty()) << launch->problem().toStdString();
        ASSERT_TRUE(launch->app().waitForStarted(10000)) << launch->app().errorString().toStdString();
    }

    // Runs until the app quits by itself (a probe); answers its output.
    QString runProbe()
    {
        const bool quit = launch->waitForQuit();
        if (!quit) {
            launch->stop();
            ADD_FAILURE() << "the probe did not quit:\n" << launch->output().toStdString();
        }
        return launch->output();
    }

    static inline std::map<std::string, std::unique_ptr<CardLaunch>> launches;
    CardLaunch *launch = nullptr;
};

TEST_F(CaptureIslandProbesUnderXvfbTest, ThePasteProbePassesAndPhotographsTheCard)
{
    const QString output = runProbe();
    const QStringList lines = CardLaunch::contents(launch->snapshot(QStringLiteral("capture-paste.txt"))).split(u'\n');
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString() << "\n" << output.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("after the paste: chip=https://www.tiktok.com/"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("after ✕: chip=none field=“what is the hook https://"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("after typing a link: chip=none field=“https://exa.test”"));
    EXPECT_EQ(lines[3], QStringLiteral("PASS"));
    const QImage picture(launch->snapshot(QStringLiteral("capture-paste.png")));
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 720);
}

TEST_F(CaptureIslandProbesUnderXvfbTest, TheImporterProbeSeesBothOpenPanels)
{
    const QString output = runProbe();
    EXPECT_EQ(CardLaunch::contents(launch->snapshot(QStringLiteral("capture-importer.txt"))),
              QStringLiteral("photo: PRESENTED\nfile: PRESENTED"))
        << output.toStdString();
}

TEST_F(CaptureIslandProbesUnderXvfbTest, TheDemonstrationShowsBothChipsAndItsText)
{
    const QString picturePath = launch->snapshot(QStringLiteral("capture-demo.png"));
    const bool written = quorvel::test::waitUntil(
        [&] { return QFile::exists(picturePath) || launch->app().state() == QProcess::NotRunning; }, 120000);
    launch->stop();
    ASSERT_TRUE(written && QFile::exists(picturePath)) << launch->output().toStdString();
    // The seeded files, as the card attached them.
    const QString folder = launch->home().filePath(QStringLiteral("tmp/capture-island-demo/"));
    EXPECT_EQ(QImage(folder + QStringLiteral("whiteboard.png")).size(), QSize(600, 600));
    EXPECT_EQ(CardLaunch::contents(folder + QStringLiteral("Q3 planning notes.txt")).count(u'\n'), 2);
    const QImage picture(picturePath);
    EXPECT_EQ(picture.width(), 720);
}

} // namespace
