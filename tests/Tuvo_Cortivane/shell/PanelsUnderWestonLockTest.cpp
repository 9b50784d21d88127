// Weston's own lock screen (its desktop shell locks after the idle time) tells an XWayland program nothing: the app's
// floating panels with the user's words, on XWayland (the capture island and a card shown as the dictation card is)
// and natively, are covered by it all the same, a click where the island was reaches none of them, and all comes
// back after the unlock dialog's button is clicked. Read from the compositor's own screen over a background of one
// colour; weston's pointer moves on the X server it takes its seat from.
#include "EventWait.h"
#include "HeadlessWeston.h"
#include "TestOutput.h"
#include "WestonSeatPointer.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

constexpr QRgb background = 0x336699;
constexpr QRgb xwaylandCard = 0xff8000;
constexpr QRgb nativeCard = 0xff00ff;
// Where the test keeps weston's pointer while it only wakes the screen: its arrow is drawn there.
const QRect pointerCorner(1180, 700, 100, 100);
// Weston's unlock dialog, in the middle of the screen.
const QRect dialogArea(440, 250, 400, 300);

class PanelsUnderWestonLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile ini(folder.filePath(u"weston.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // No picture: the background is one colour, so anything else on the screen is a window.
        ini.write("[shell]\nbackground-color=0xff336699\nbackground-image=" + folder.filePath(u"none.png"_s).toUtf8()
                  + "\nlocking=true\n");
        ini.close();
        weston.emplace(HeadlessWeston::X::seatWithXWayland,
                       QStringList{u"--config="_s + ini.fileName(), u"--idle-time=3"_s});
        ASSERT_TRUE(weston->problem().isEmpty()) << weston->problem().toStdString();
        xwayland = xcb_connect(weston->display().toLatin1().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(xwayland));
        pointer.emplace(weston->seatDisplay().toLatin1(), xwayland);
    }
    void TearDown() override
    {
        for (QProcess *child : {&onXWayland, &native}) {
            if (child->state() == QProcess::NotRunning)
                continue;
            child->closeWriteChannel();
            if (!child->waitForFinished(10000)) {
                child->kill();
                child->waitForFinished(5000);
            }
        }
        pointer.reset();
        if (xwayland)
            xcb_disconnect(xwayland);
    }

    void start(QProcess &child, const QString &mode)
    {
        QProcessEnvironment environment = weston->clientEnvironment();
        if (mode == u"native") {
            environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
            environment.remove(u"DISPLAY"_s);
        } else {
            environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
            environment.insert(u"DISPLAY"_s, weston->display());
        }
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TUVO_PANELS_WESTON_LOCK_CHILD), {mode});
        ASSERT_TRUE(child.waitForStarted(10000));
    }
    // What the child printed so far, line by line.
    static QStringList said(QProcess &child, QString &seen)
    {
        seen += QString::fromUtf8(child.readAllStandardOutput());
        return seen.split(u'\n', Qt::SkipEmptyParts);
    }
    static std::optional<QRect> printedRect(const QStringList &lines, const QString &name)
    {
        for (const QString &line : lines) {
            const QStringList parts = line.split(u' ');
            if (parts.size() == 5 && parts.constFirst() == name)
                return QRect(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt());
        }
        return std::nullopt;
    }

    // Input, as a user touching the mouse: wakes the screen and keeps it awake.
    void nudge()
    {
        nudged = !nudged;
        pointer->sendTo(pointerCorner.topLeft() + QPoint(nudged ? 40 : 50, 40));
    }
    // The screen now. While weston's output sleeps it draws nothing and the shot waits for a frame (a shot ended
    // then leaves weston to fail later): one that takes long is answered once the pointer woke the screen.
    QImage screen()
    {
        QTemporaryDir shots;
        QProcess shooter;
        shooter.setProcessEnvironment(weston->clientEnvironment());
        shooter.setWorkingDirectory(shots.path());
        shooter.start(u"timeout"_s, {u"-k"_s, u"5"_s, u"120"_s, u"weston-screenshooter"_s});
        if (!shooter.waitForFinished(5000)) {
            asleep = true;
            nudge();
            shooter.waitForFinished(130000);
        }
        const QStringList pictures = QDir(shots.path()).entryList({u"*.png"_s});
        QImage shot;
        if (shooter.exitStatus() == QProcess::NormalExit && shooter.exitCode() == 0 && !pictures.isEmpty())
            shot.load(shots.filePath(pictures.constFirst()));
        return shot;
    }
    static int pixelsOf(const QImage &shot, QRgb colour, const QRect &area)
    {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                found += (shot.pixel(x, y) & 0xffffff) == colour;
        }
        return found;
    }
    // Weston's lock screen: its panel gone and its unlock dialog up.
    static bool isLockScreen(const QImage &shot)
    {
        return !shot.isNull() && pixelsOf(shot, background, QRect(200, 0, 900, 30)) == 900 * 30
            && pixelsOf(shot, background, QRect(dialogArea.center() - QPoint(50, 50), QSize(100, 100))) == 0;
    }
    // The app's panels as the screen shows them: the island's surface drawn in its own dark colours, each card.
    bool showsThePanels(const QImage &shot) const
    {
        if (shot.isNull())
            return false;
        // Its middle (its edges are round), where weston placed no native window of the app over it.
        const QRect inside = island.adjusted(island.width() / 4, island.height() / 4, -island.width() / 4, -island.height() / 4);
        int dark = 0;
        int seen = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                if ((pixel & 0xffffff) == nativeCard)
                    continue;
                ++seen;
                dark += qGray(pixel) < 60;
            }
        }
        return seen > 0 && dark > seen / 2 && pixelsOf(shot, xwaylandCard, shot.rect()) > 1000
            && pixelsOf(shot, nativeCard, shot.rect()) > 1000;
    }
    void save(const QImage &shot, const QString &name) const
    {
        if (!shot.isNull())
            shot.save(testOutputFolder() + u"/PanelsUnderWestonLock-"_s + name + u".png"_s);
    }

    QTemporaryDir folder;
    std::optional<HeadlessWeston> weston;
    xcb_connection_t *xwayland = nullptr;
    std::optional<WestonSeatPointer> pointer;
    QProcess onXWayland;
    QProcess native;
    QString xwaylandSaid;
    QString nativeSaid;
    QRect island;
    bool nudged = false;
    // A shot found the screen asleep.
    bool asleep = false;
};

TEST_F(PanelsUnderWestonLockTest, TheLockCoversEveryPanelAndTakesTheirClicksUntilItIsUnlocked)
{
    start(onXWayland, u"xwayland"_s);
    start(native, u"native"_s);
    // Kept awake until everything is drawn.
    ASSERT_TRUE(waitUntil([&] {
        nudge();
        return printedRect(said(onXWayland, xwaylandSaid), u"card"_s) && said(native, nativeSaid).contains(u"card shown"_s);
    }, 60000)) << xwaylandSaid.toStdString() << nativeSaid.toStdString();
    island = printedRect(said(onXWayland, xwaylandSaid), u"island"_s).value_or(QRect());
    ASSERT_TRUE(island.isValid() && !island.intersects(dialogArea) && !island.intersects(pointerCorner))
        << xwaylandSaid.toStdString();
    QImage shot;
    ASSERT_TRUE(waitUntil([&] {
        nudge();
        return showsThePanels(shot = screen());
    }, 60000)) << "the panels were not drawn";

    // Left alone, weston locks and its output sleeps; the pointer wakes it to the lock screen.
    const bool locked = waitUntil([&] {
        // Once it slept it has locked: kept awake from then on, so the shot is not one of its fading frames.
        if (asleep)
            nudge();
        return isLockScreen(shot = screen());
    }, 180000);
    if (!locked)
        save(shot, u"not-locked"_s);
    ASSERT_TRUE(locked) << "weston did not lock" << (asleep ? " (its screen slept)" : "");
    EXPECT_EQ(pixelsOf(shot, xwaylandCard, shot.rect()), 0) << "the XWayland card is drawn over the lock";
    EXPECT_EQ(pixelsOf(shot, nativeCard, shot.rect()), 0) << "the native card is drawn over the lock";
    int other = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint at(x, y);
            other += !dialogArea.contains(at) && !pointerCorner.contains(at) && (shot.pixel(at) & 0xffffff) != background;
        }
    }
    EXPECT_EQ(other, 0) << "something besides the lock is drawn (the island was at " << island.x() << "," << island.y() << ")";
    if (HasFailure())
        save(shot, u"locked"_s);

    // A click where the island was; then the dialog's button, found by its green.
    pointer->sendTo(island.center());
    pointer->press();
    pointer->release();
    QPoint button;
    ASSERT_TRUE(waitUntil([&] {
        nudge();
        shot = screen();
        if (!isLockScreen(shot))
            return false;
        QPoint sum;
        int green = 0;
        for (int y = dialogArea.top(); y <= dialogArea.bottom(); ++y) {
            for (int x = dialogArea.left(); x <= dialogArea.right(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                if (qGreen(pixel) > 120 && qRed(pixel) < 80 && qBlue(pixel) < 80) {
                    sum += QPoint(x, y);
                    ++green;
                }
            }
        }
        button = green > 100 ? sum / green : QPoint();
        return green > 100;
    }, 60000)) << "no unlock button";
    pointer->sendTo(button);
    pointer->press();
    pointer->release();

    // Unlocked, all is drawn again, and the island takes a click: its first.
    ASSERT_TRUE(waitUntil([&] {
        nudge();
        return showsThePanels(shot = screen());
    }, 60000)) << "the panels did not come back after the unlock";
    // By now the click made on the lock screen has long been handled: the island must not have had it.
    const QStringList pressedBefore = said(onXWayland, xwaylandSaid).filter(u"press "_s);
    EXPECT_EQ(pressedBefore, QStringList()) << "the click on the lock screen reached the island";
    ASSERT_TRUE(pointer->moveTo(island.center()));
    pointer->press();
    pointer->release();
    ASSERT_TRUE(waitUntil([&] { return said(onXWayland, xwaylandSaid).contains(u"release 1"_s); }, 30000))
        << "the island took no click after the unlock";
    EXPECT_EQ(said(onXWayland, xwaylandSaid).filter(u"press "_s), QStringList{u"press 1"_s}) << "one click came as more";
}

} // namespace
} // namespace quorvel::test
