// The voice sphere drawn by the GPU scene graph (Mesa's software OpenGL on a private Xvfb) in a child process,
// one picture per mood under test-output/; and the same item under the software scene graph, which draws nothing.
#include "PrivateXServer.h"
#include "../scenegraph/ScenePictureRun.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

using quorvel::test::ScenePictureRun;

class EchoSpherePicturesTest : public ::testing::Test
{
protected:
    // Each test's child: its folder, scene-graph back end (empty: the default) and scene.
    static const std::map<std::string, std::array<QString, 3>> &childrenByTest()
    {
        static const std::map<std::string, std::array<QString, 3>> children = {
            {"EachMoodDrawsPinkDotsWithTransparentCorners", {u"echosphere"_s, QString(), u"echosphere"_s}},
            {"TheSoftwareSceneGraphLeavesThePlaceEmpty", {u"echosphere-software"_s, u"software"_s, u"echosphere"_s}},
            {"TheCaptureReturnsARealFrame", {u"echosphere-capture"_s, QString(), u"echospherecapture"_s}},
        };
        return children;
    }

    // The children of the tests that will run start together: each spends about half its time waiting on
    // its X server and frames, so side by side they take little more than the longest.
    static void SetUpTestSuite()
    {
        const testing::TestSuite *suite = testing::UnitTest::GetInstance()->current_test_suite();
        for (int i = 0; i < suite->total_test_count(); ++i) {
            const testing::TestInfo *test = suite->GetTestInfo(i);
            const auto found = childrenByTest().find(test->name());
            if (test->should_run() && found != childrenByTest().end()) {
                const auto &[name, backend, scene] = found->second;
                runs.emplace(found->first, std::make_unique<ScenePictureRun>(name, backend, scene));
            }
        }
    }
    static void TearDownTestSuite() { runs.clear(); }

    void SetUp() override
    {
        const auto found = runs.find(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(found, runs.end()) << "no picture child for this test";
        run = found->second.get();
        if (!run->server.problem().isEmpty())
            GTEST_SKIP() << run->server.problem().toStdString();
        folder = run->folder;
    }

    // The child's output once it said "done" or ended; empty output when it never got there.
    QString childOutput() { return run->child->output(); }

    // Pink once the alpha is taken out (the picture is premultiplied), and at least `alpha` opaque.
    static bool isBrandPink(QRgb pixel, int alpha)
    {
        const QColor colour = QColor::fromRgba(pixel);
        return colour.alpha() >= alpha && colour.red() > colour.green() + 40 && colour.blue() > colour.green();
    }

    static inline std::map<std::string, std::unique_ptr<ScenePictureRun>> runs;
    ScenePictureRun *run = nullptr;
    QString folder;
};

TEST_F(EchoSpherePicturesTest, EachMoodDrawsPinkDotsWithTransparentCorners)
{
    const QString output = childOutput();
    for (const char *mood : {"resting", "listening", "thinking", "speaking", "searching", "saved"}) {
        const QString file = QDir(folder).filePath(u"echosphere-"_s + QString::fromLatin1(mood) + u".png"_s);
        EXPECT_TRUE(output.contains(file + u" item"_s)) << mood << " came from the item's own read-back";
        const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << mood;
        EXPECT_GE(image.width(), 200) << mood;
        for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                                    QPoint(image.width() - 1, image.height() - 1)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << mood << " corner " << corner.x() << "," << corner.y();
        // The glow tints the whole centre; the dots stand out of it.
        int tinted = 0;
        int dots = 0;
        const QRect centre(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
        for (int y = centre.top(); y <= centre.bottom(); ++y)
            for (int x = centre.left(); x <= centre.right(); ++x) {
                tinted += isBrandPink(image.pixel(x, y), 8);
                dots += isBrandPink(image.pixel(x, y), 40);
            }
        EXPECT_GT(tinted, centre.width() * centre.height() / 2) << mood << ": " << tinted << " tinted pixels in the centre";
        EXPECT_GT(dots, 40) << mood << ": " << dots << " bright pink pixels in the centre";
    }
}

TEST_F(EchoSpherePicturesTest, TheSoftwareSceneGraphLeavesThePlaceEmpty)
{
    const QString output = childOutput();
    const QString file = QDir(folder).filePath(u"echosphere-listening.png"_s);
    EXPECT_TRUE(output.contains(file + u" window"_s)) << output.toStdString();
    const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) != 0;
    EXPECT_EQ(drawn, 0);
}

TEST_F(EchoSpherePicturesTest, TheCaptureReturnsARealFrame)
{
    const QString output = childOutput();
    const QString file = QDir(folder).filePath(u"echosphere-capture.png"_s);
    EXPECT_TRUE(output.contains(file + u" item"_s)) << output.toStdString();
    const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(isBrandPink(image.pixel(image.width() / 2, image.height() / 2), 8));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

} // namespace
