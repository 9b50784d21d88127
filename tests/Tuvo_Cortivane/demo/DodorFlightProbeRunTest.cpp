// The flight probe in the launched app under a window manager, signed in to an account with three projects and
// the dodor map opened at launch: it writes its verdict, four pictures of the second flight, and quits.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "DodorAccountBackend.h"
#include "StoredSession.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;

TEST(DodorFlightProbeRunTest, TheFlightIsMeasuredPhotographedAndJudged)
{
    BackendDouble backend;
    quorvel::test::dodor_account::serve(backend);
    AppLaunch launch;
    // A tool the launch needs and cannot find skips the test, so a machine without it shows no
    // failure.
    if (launch.missingTool())
        GTEST_SKIP() << launch.problem().toStdString();
    launch.useBackend(backend.url(), quorvel::test::storedSession("4f1c2d3e-0000-4000-8000-00000000f117"));
    ASSERT_TRUE(launch.start({QStringLiteral("--open-dodor"), QStringLiteral("--probe-dodor-flight")}))
        << launch.problem().toStdString();
    // The report and pictures are read only once the app has quit, so none is caught half written.
    ASSERT_TRUE(launch.waitForQuit(150000)) << launch.output().toStdString();

    QFile file(launch.snapshot(QStringLiteral("dodor-flight.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << launch.output().toStdString();
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.endsWith('\n'));
    // The closing newline is checked on the raw bytes first, because trimming removes it. Left in,
    // it would make the split end in an empty item, and the last line would not be PASS.
    const QStringList lines = QString::fromUtf8(text).trimmed().split(u'\n');
    // The checks below index from both ends: three heading lines first, the summary and verdict
    // last, with whatever lies between left unjudged. Five lines are the fewest that keep the two
    // groups apart, and stopping here prevents an index past the end.
    ASSERT_GE(lines.size(), 5) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("centring Kitchen renovation ("))) << text.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("before: "))) << text.toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("after: "))) << text.toStdString();
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("scale "))) << text.toStdString();
    EXPECT_EQ(lines.constLast(), QStringLiteral("PASS")) << text.toStdString();
    for (const char *moment : {"0", "150", "400", "1000"}) {
        const QImage picture(launch.snapshot(QStringLiteral("dodor-flight-%1.png").arg(QLatin1String(moment))));
        EXPECT_FALSE(picture.isNull()) << moment;
    }
    EXPECT_TRUE(launch.output().contains(QStringLiteral("🧪 [dodor-flight-probe] wrote "))) << launch.output().toStdString();
}
