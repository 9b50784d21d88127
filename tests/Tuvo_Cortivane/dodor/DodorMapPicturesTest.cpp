// The map canvas drawn by the GPU scene graph (Mesa's software OpenGL on a private Xvfb) in a child process: a
// fixed forty-node map, dark and light, compared with the stored pictures; and nothing under the software
// scene graph.
#include "PrivateXServer.h"
#include "../scenegraph/ScenePictureRun.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

class DodorMapPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.problem().isEmpty())
            GTEST_SKIP() << server.problem().toStdString();
    }

    quorvel::test::PrivateXServer server{{}, u"800x600x24"_s};
};

// How far two pictures of the same frame are apart: the share of pixels off by more than 48 in a channel
// (fonts and rasterisers differ a little between machines).
double dodorPictureDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1;
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int worst = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q))});
            off += worst > 48;
        }
    }
    return double(off) / (double(a.width()) * a.height());
}

TEST_F(DodorMapPicturesTest, DarkAndLightFramesMatchTheStoredPictures)
{
    const QString folder = quorvel::test::freshScenePictureFolder(u"dodormap"_s);
    const QString output = quorvel::test::runScenePictureChild(server.display(), {}, u"dodormap"_s, folder);
    for (const QString &name : {u"dodormap-dark"_s, u"dodormap-light"_s}) {
        const QString file = QDir(folder).filePath(name + u".png"_s);
        ASSERT_TRUE(output.contains(file)) << output.toStdString();
        const QImage drawn = QImage(file).convertToFormat(QImage::Format_RGB32);
        const QImage stored =
            QImage(QStringLiteral(TUVO_DODOR_PICTURES) + u'/' + name + u".png"_s).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(drawn.isNull()) << name.toStdString();
        ASSERT_FALSE(stored.isNull()) << name.toStdString();
        const double difference = dodorPictureDifference(drawn, stored);
        EXPECT_LT(difference, 0.02) << name.toStdString() << ": " << difference * 100 << "% of the pixels differ";
    }
    // The two appearances really differ: dark corners, light corners.
    const QImage dark(QDir(folder).filePath(u"dodormap-dark.png"_s));
    const QImage light(QDir(folder).filePath(u"dodormap-light.png"_s));
    EXPECT_LT(qGray(dark.pixel(2, 2)), 40);
    EXPECT_GT(qGray(light.pixel(2, 2)), 200);
}

TEST_F(DodorMapPicturesTest, TheSoftwareSceneGraphDrawsNothing)
{
    const QString folder = quorvel::test::freshScenePictureFolder(u"dodormap-software"_s);
    const QString output = quorvel::test::runScenePictureChild(server.display(), u"software"_s, u"dodormap"_s, folder);
    const QImage image = QImage(QDir(folder).filePath(u"dodormap-dark.png"_s)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull()) << output.toStdString();
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) != 0;
    EXPECT_EQ(drawn, 0);
}

} // namespace
