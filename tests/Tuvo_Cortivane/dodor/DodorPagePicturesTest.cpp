// The whole dodor page of a fixture dodor drawn by the GPU scene graph (Mesa's software OpenGL on a private Xvfb)
// in a child process, light and dark: the sidebar with its rows on the left, the living map beside it with ink
// where the projects stand, and every part of the page in the same appearance as the map.
#include "PrivateXServer.h"
#include "../scenegraph/ScenePictureRun.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace dodor_page_pictures {

struct Shot
{
    QImage picture;
    QRect canvas;
    QList<QPoint> projects; // where the projects' discs stand, on the canvas or beyond its edges
};

// The shots the child saved, each with the node lines printed after it.
QMap<QString, Shot> readShots(const QString &output)
{
    QMap<QString, Shot> shots;
    QString current;
    static const QRegularExpression saved(u"^saved (\\S+) window$"_s);
    static const QRegularExpression node(u"^node (-?\\d+) (-?\\d+)$"_s);
    static const QRegularExpression canvas(u"^canvas (\\d+) (\\d+) (\\d+) (\\d+)$"_s);
    for (const QString &line : output.split(u'\n')) {
        if (const auto match = saved.match(line); match.hasMatch()) {
            current = QFileInfo(match.captured(1)).baseName();
            shots[current].picture = QImage(match.captured(1)).convertToFormat(QImage::Format_RGB32);
        } else if (const auto match = canvas.match(line); match.hasMatch() && !current.isEmpty()) {
            shots[current].canvas = QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                                          match.captured(4).toInt());
        } else if (const auto match = node.match(line); match.hasMatch() && !current.isEmpty()) {
            shots[current].projects.append({match.captured(1).toInt(), match.captured(2).toInt()});
        }
    }
    return shots;
}

// The spread of grey in a square around a point: a disc, its rim or its label against the background.
int spreadAround(const QImage &image, QPoint at, int reach)
{
    int low = 255;
    int high = 0;
    for (int y = at.y() - reach; y <= at.y() + reach; ++y) {
        for (int x = at.x() - reach; x <= at.x() + reach; ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const int grey = qGray(image.pixel(x, y));
            low = std::min(low, grey);
            high = std::max(high, grey);
        }
    }
    return high - low;
}

double meanGrey(const QImage &image, const QRect &area)
{
    qint64 sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return double(sum) / (double(area.width()) * area.height());
}

// Rows of text in the sidebar: lines across it where the grey changes clearly.
int inkedRows(const QImage &image, int width)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        int changes = 0;
        for (int x = 16; x < width - 16; ++x)
            changes += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y))) > 40;
        rows += changes >= 4;
    }
    return rows;
}

TEST(DodorPagePictures, TheSidebarAndTheLivingMapStandInBothAppearances)
{
    quorvel::test::PrivateXServer server{{}, u"1400x900x24"_s};
    if (!server.problem().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    const QString folder = quorvel::test::freshScenePictureFolder(u"dodorpage"_s);
    const QString output = quorvel::test::runScenePictureChild(server.display(), {}, u"dodorpage"_s, folder);
    EXPECT_FALSE(output.contains(u"not ready"_s)) << "the map never settled: " << output.toStdString();
    const QMap<QString, Shot> shots = readShots(output);
    ASSERT_TRUE(shots.contains(u"dodorpage-light"_s) && shots.contains(u"dodorpage-dark"_s)) << output.toStdString();

    QList<double> sidebarGrey;
    QList<double> mapGrey;
    for (const QString &name : {u"dodorpage-light"_s, u"dodorpage-dark"_s}) {
        const Shot &shot = shots[name];
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(shot.picture.size(), QSize(1280, 800));
        // The sidebar at its least width or more, the map beside it down to the window's edges.
        ASSERT_GE(shot.canvas.left(), 250) << output.toStdString();
        EXPECT_EQ(shot.canvas.right(), 1279);
        EXPECT_EQ(shot.canvas.height(), 800);
        const int sidebarWidth = shot.canvas.left() - 8;
        EXPECT_GE(inkedRows(shot.picture, sidebarWidth), 60) << "the sidebar lists its totals, area and projects";
        EXPECT_LE(spreadAround(shot.picture, QPoint(sidebarWidth / 2, 620), sidebarWidth / 2 - 12), 6)
            << "the sidebar below its rows is plain: nothing of the map reaches past the canvas";
        ASSERT_EQ(shot.projects.size(), 4) << "three projects and the unfiled notes: " << output.toStdString();
        int onCanvas = 0;
        for (const QPoint &at : shot.projects) {
            if (!shot.canvas.adjusted(10, 10, -10, -10).contains(at))
                continue;
            ++onCanvas;
            EXPECT_GT(spreadAround(shot.picture, at, 8), 40) << "a disc at " << at.x() << "," << at.y();
        }
        EXPECT_GE(onCanvas, 1) << "the focused project stands on the canvas";
        sidebarGrey.append(meanGrey(shot.picture, QRect(0, 0, sidebarWidth, 800)));
        mapGrey.append(meanGrey(shot.picture, shot.canvas));
    }
    // The sidebar and the map both follow the appearance: each is clearly darker in the dark picture.
    EXPECT_GT(sidebarGrey[0], sidebarGrey[1] + 80);
    EXPECT_GT(mapGrey[0], mapGrey[1] + 60);
}

} // namespace dodor_page_pictures
