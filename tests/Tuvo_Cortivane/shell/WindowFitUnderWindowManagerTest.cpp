// The app's windows on a small screen, as openbox frames them: each opens whole inside the screen, its title
// bar included, and its smallest size fits the screen too.
#include "AppLaunch.h"
#include "EventWait.h"
#include "XScreenReader.h"

#include "shell/WindowFit.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace quorvel::test {
namespace {

// Four 32-bit numbers of a window property, or none while it is unset.
std::optional<std::array<quint32, 4>> fourNumbers(const QByteArray &value, int first = 0)
{
    if (value.size() < (first + 4) * 4)
        return std::nullopt;
    std::array<quint32, 4> numbers{};
    std::memcpy(numbers.data(), value.constData() + first * 4, sizeof numbers);
    return numbers;
}

TEST(WindowFitTest, TheSizeAndMinimumShrinkToTheWorkAreaLessTheFrame)
{
    struct Case
    {
        const char *name;
        QRect workArea;
        QMargins frame;
        QSize wanted;
        QSize fitted;
    };
    const Case cases[] = {
        {"a large screen keeps the wanted size", QRect(0, 0, 1440, 900), QMargins(1, 21, 1, 1), QSize(1100, 720), QSize(1100, 720)},
        {"a 900 by 600 screen", QRect(0, 0, 900, 600), QMargins(1, 21, 1, 1), QSize(1100, 720), QSize(898, 578)},
        {"a minimum of the whole screen", QRect(0, 0, 900, 600), QMargins(1, 21, 1, 1), QSize(900, 600), QSize(898, 578)},
        {"a panel takes the top", QRect(0, 32, 900, 568), QMargins(0, 30, 0, 0), QSize(850, 620), QSize(850, 538)},
        {"no room at all", QRect(0, 0, 10, 10), QMargins(4, 30, 4, 4), QSize(400, 300), QSize(2, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowFit::fitted(c.wanted, WindowFit::room(c.workArea, c.frame)), c.fitted) << c.name;

    const QRect area(0, 32, 900, 568);
    EXPECT_EQ(WindowFit::inside(QPoint(100, 100), QSize(400, 300), area), QPoint(100, 100));
    EXPECT_EQ(WindowFit::inside(QPoint(700, 0), QSize(400, 300), area), QPoint(500, 32));
    EXPECT_EQ(WindowFit::inside(QPoint(-50, 500), QSize(400, 300), area), QPoint(0, 300));
}

TEST(WindowFitUnderWindowManagerTest, OnA900By600ScreenEveryWindowOpensInsideIt)
{
    AppLaunch launch(AppLaunch::Display::WindowManaged, QStringLiteral("900x600x24"));
    // scripts/setup installs Xvfb and openbox: a machine without them fails here with the reason.
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    launch.setEnvironment(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + launch.homeFile(QStringLiteral("no-sound-server")));
    ASSERT_TRUE(launch.start({QStringLiteral("--open-settings")})) << launch.problem().toStdString();
    XScreenReader screen(launch.display());
    const QRect whole(0, 0, 900, 600);

    // The windows this launch opens; a window the app opens on its own belongs here too.
    for (const QByteArray &title : {QByteArray("Tuvo Cortivane"), QByteArray("Settings")}) {
        SCOPED_TRACE(title.toStdString());
        QRect outer;
        std::array<quint32, 4> extents{};
        const auto inside = [&] {
            const xcb_window_t window = screen.windowTitled(title);
            const auto frame = window ? fourNumbers(screen.property(window, screen.atom("_NET_FRAME_EXTENTS"))) : std::nullopt;
            if (!frame)
                return false;
            extents = *frame;
            const QRect client = screen.frameOf(window);
            outer = client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
            return whole.contains(outer);
        };
        EXPECT_TRUE(waitUntil(inside, 120000)) << "the frame lies at " << outer.x() << "," << outer.y() << " "
                                               << outer.width() << "×" << outer.height() << "\n"
                                               << launch.output().toStdString();
        // WM_NORMAL_HINTS: flags, x, y, width, height, then the minimum width and height.
        const xcb_window_t window = screen.windowTitled(title);
        const QByteArray hints = screen.property(window, XCB_ATOM_WM_NORMAL_HINTS);
        const auto minimum = fourNumbers(hints, 4);
        ASSERT_TRUE(minimum) << "no size hints";
        EXPECT_LE(int((*minimum)[1] + extents[0] + extents[1]), whole.width()) << "the smallest width with the frame";
        EXPECT_LE(int((*minimum)[2] + extents[2] + extents[3]), whole.height()) << "the smallest height with the frame";
    }
    launch.stop();
}

} // namespace
} // namespace quorvel::test
