// The project pictures in the app as it is launched: one picture of the six note headers, light or dark as
// asked, no report, and the app left running.
#include "AppLaunch.h"

#include "EventWait.h"
#include "TestOutput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The mean lightness (0–255) of the picture's left margin, where only the window background shows.
int marginLightness(const QImage &picture)
{
    qint64 sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); y += 5)
        for (int x = 0; x < 30; x += 5, ++count)
            sum += QColor(picture.pixel(x, y)).lightness();
    return count ? int(sum / count) : 0;
}

TEST(ProjectPicturesDemoRunTest, OnePictureOfTheSixHeadersInTheAskedAppearanceAndNoReport)
{
    struct Run {
        QStringList extra;
        QString picture;
        bool dark;
    };
    const std::vector<Run> runs{
        {{}, u"entry-project"_s, false},
        // Only an argument that is exactly the word asks for the dark appearance.
        {{u"darker"_s}, u"entry-project"_s, false},
        {{u"dark"_s}, u"entry-project-dark"_s, true},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.extra.join(u' ').toStdString());
        AppLaunch launch(AppLaunch::Display::Offscreen);
        ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
        ASSERT_TRUE(launch.start(QStringList{u"--demo-entry-page"_s, u"project"_s} + run.extra)) << launch.problem().toStdString();
        const QString line = u"🧪 [entry-page-demo] project bubble photographed"_s;
        const bool photographed = waitUntil(
            [&] { return launch.output().contains(line) || launch.app().state() == QProcess::NotRunning; }, 120000);
        const bool stillRunning = launch.app().state() == QProcess::Running;
        const QStringList written = QDir(launch.dataFolder() + u"/snapshots"_s).entryList(QDir::Files);
        const QImage picture(launch.snapshot(run.picture + u".png"_s));
        launch.stop();
        ASSERT_TRUE(photographed && launch.output().contains(line)) << launch.output().toStdString();
        EXPECT_TRUE(stillRunning) << "no demonstration quits the app";
        for (const char16_t *view : {u"EntryPageDemoWindow.qml:", u"EntryPageDemoRow.qml:", u"MacNoteProjectMenu.qml:",
                                     u"MacNoteDateRow.qml:"})
            EXPECT_FALSE(launch.output().contains(QString::fromUtf16(view))) << "a QML warning: " << launch.output().toStdString();
        EXPECT_EQ(written, QStringList{run.picture + u".png"_s}) << "one picture and no report";
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(800, 940));
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 8u) << "the headers are drawn, not an empty window";
        const int margin = marginLightness(picture);
        EXPECT_EQ(margin < 128, run.dark) << margin;
        // Kept beside the other test pictures, for a person to look at.
        const QString output = testOutputFolder();
        QFile::remove(output + u"/"_s + run.picture + u".png"_s);
        picture.save(output + u"/"_s + run.picture + u".png"_s);
    }
}

} // namespace
} // namespace quorvel::test
