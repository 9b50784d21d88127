// The first-run coach card under the capture island on weston's XWayland with a seat (a child process, since the
// tests' own application is offscreen): each card hangs under the island, and once the app's main window was
// clicked (which weston raises in the X server's stacking), the card's buttons still take the pointer's clicks;
// a card that weston never gives the keyboard offers no field to press the keys in.
#include "HeadlessWeston.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(IslandCoachUnderWestonTest, TheCardHangsUnderTheIslandAndTakesClicksAfterTheMainWindowWasClicked)
{
    HeadlessWeston weston{HeadlessWeston::X::seatWithXWayland};
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
    QProcessEnvironment environment = weston.clientEnvironment();
    environment.insert(u"DISPLAY"_s, weston.display());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"TUVO_SEAT_DISPLAY"_s, weston.seatDisplay());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(TUVO_ISLAND_COACH_WESTON_CHILD), {});
    const bool finished = child.waitForFinished(180000);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(u'\n');
    EXPECT_TRUE(finished && child.exitCode() == 0) << errors.toStdString();
    EXPECT_EQ(lines, (QStringList{u"card under the island"_s, u"main clicked"_s, u"continue took the click"_s,
                                  u"card under the island"_s, u"key field not offered"_s, u"main clicked"_s,
                                  u"skip took the click"_s}))
        << errors.toStdString() << "\nweston:\n" << weston.log().toStdString();
}

} // namespace
} // namespace quorvel::test
