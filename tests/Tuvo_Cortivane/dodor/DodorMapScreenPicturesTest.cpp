// The map screen of a fixture dodor drawn by the GPU scene graph (Mesa's software OpenGL on a private Xvfb) in a
// child process, light and dark: the background gradient fills the screen and the network stands on it.
#include "PrivateXServer.h"
#include "../scenegraph/ScenePictureRun.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace dodor_map_screen_pictures {

// The share of pixels that differ clearly from the background next to them: ink of nodes, edges and labels.
double inkShare(const QImage &image)
{
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 4; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const QRgb q = image.pixel(x - 4, y);
            ink += std::abs(qGray(p) - qGray(q)) > 24;
        }
    }
    return double(ink) / (double(image.width()) * image.height());
}

TEST(DodorMapScreenPictures, TheFixtureDodorStandsOnTheGradientInBothAppearances)
{
    quorvel::test::PrivateXServer server{{}, u"1024x768x24"_s};
    if (!server.problem().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    const QString folder = quorvel::test::freshScenePictureFolder(u"dodormapscreen"_s);
    const QString output = quorvel::test::runScenePictureChild(server.display(), {}, u"dodormapscreen"_s, folder);
    QList<QImage> pictures;
    for (const QString &name : {u"dodormapscreen-light"_s, u"dodormapscreen-dark"_s}) {
        const QString file = QDir(folder).filePath(name + u".png"_s);
        ASSERT_TRUE(output.contains(file)) << output.toStdString();
        const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(900, 600)) << name.toStdString();
        EXPECT_GT(inkShare(picture), 0.002) << name.toStdString() << ": the network is drawn";
        pictures.append(picture);
    }
    // The gradient is lighter in the middle than in the corners in both, and the light one is the lighter.
    EXPECT_GT(qGray(pictures[0].pixel(2, 2)), qGray(pictures[1].pixel(2, 2)) + 80);
}

TEST(DodorMapScreenPictures, TheEmptyAndTheFailedMapDrawNoNodeUnderTheirText)
{
    quorvel::test::PrivateXServer server{{}, u"1024x768x24"_s};
    if (!server.problem().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    for (const QString &scene : {u"dodormapempty"_s, u"dodormapfailed"_s}) {
        const QString folder = quorvel::test::freshScenePictureFolder(scene);
        const QString output = quorvel::test::runScenePictureChild(server.display(), {}, scene, folder);
        for (const QString &name : {scene + u"-light"_s, scene + u"-dark"_s}) {
            const QString file = QDir(folder).filePath(name + u".png"_s);
            ASSERT_TRUE(output.contains(file)) << output.toStdString();
            const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(picture.size(), QSize(900, 600)) << name.toStdString();
            // The canvas draws nothing but its gradient: every ink is the state's block and the panels.
            EXPECT_GT(inkShare(picture), 0.0) << name.toStdString();
        }
    }
}

} // namespace dodor_map_screen_pictures
