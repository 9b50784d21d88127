// A window whose vertex array was turned before its first batch (Mesa's software OpenGL on a private Xvfb, in a
// child process) draws the same pixels as one left alone: words in five colours under a veil, more batches than
// the four after which Mesa turns the array by itself.
#include "../scenegraph/ScenePictureRun.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

using quorvel::test::ScenePictureRun;

// The picture a run saved, once its child said where; a null image when it saved none.
QImage pictureOf(ScenePictureRun &run, const QString &shot)
{
    const QString file = QDir(run.folder).filePath(shot + u".png"_s);
    const QString output = run.child->output();
    EXPECT_TRUE(output.contains(u"saved "_s + file)) << output.toStdString();
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// Pixels near `colour`, the words' own hue under their anti-aliasing.
int pixelsNear(const QImage &image, QRect area, QColor colour)
{
    int near = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            near += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                        + std::abs(pixel.blue() - colour.blue())
                    < 60;
        }
    return near;
}

TEST(VertexArraysAheadPicturesTest, AWindowWhoseArrayWasTurnedDrawsWhatOneLeftAloneDraws)
{
    // Side by side: each spends most of its time waiting on its X server and frames.
    ScenePictureRun alone(u"vertexarrays-alone"_s, QString(), u"batches"_s);
    ScenePictureRun turned(u"vertexarrays-turned"_s, QString(), u"batchesturned"_s);
    // Xvfb comes with scripts/setup: a machine without it fails here rather than passing a skip.
    ASSERT_TRUE(alone.server.problem().isEmpty()) << alone.server.problem().toStdString();
    ASSERT_TRUE(turned.server.problem().isEmpty()) << turned.server.problem().toStdString();

    const QImage left = pictureOf(alone, u"batches"_s);
    const QImage right = pictureOf(turned, u"batches-turned"_s);
    // Where the array is turned at all: Mesa's OpenGL, on the GPU scene graph.
    EXPECT_TRUE(turned.child->output().contains(u"driver "_s) && turned.child->output().contains(u"Mesa"_s))
        << turned.child->output().toStdString();
    ASSERT_FALSE(left.isNull());
    ASSERT_FALSE(right.isNull());
    ASSERT_EQ(left.size(), right.size());

    // Every word's colour is drawn, left of the veil, in both.
    const QRect words(0, 0, 100, left.height());
    for (const QColor colour : {QColor(0xff3030), QColor(0x30ff30), QColor(0x3080ff), QColor(0xffb000), QColor(0xff40ff)}) {
        EXPECT_GT(pixelsNear(left, words, colour), 20) << colour.name().toStdString();
        EXPECT_GT(pixelsNear(right, words, colour), 20) << colour.name().toStdString();
    }
    int differing = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
            differing += left.pixel(x, y) != right.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace
