/*
 * Drives the primer and the no-audio alert as a user would, through real QML windows. A test calls
 * present(), looks the window up by object name, hands it to the shared harness, reads its texts
 * and then answers by click, close or key. The outcome is polled with time limits, because
 * windows, coroutines and started programs finish on later turns of the event loop. The settings
 * programs are scripts or empty folders in the test's own temp folder, so the result does not
 * depend on what the machine has installed.
 */
#include "QmlHarness.h"
#include "TempFolderTest.h"

#include "NoSystemAudioAlert.h"
#include "SafeLinkOpener.h"
#include "SystemAudioPrimer.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Hidden windows are skipped, so one that was closed but not yet destroyed is not taken for the
// one being waited for. The result is also null when the named window is not a QQuickWindow.
QQuickWindow *topLevelWindow(const QString &objectName)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == objectName && window->isVisible())
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

// Parameters by value: the flag outlives the suspension.
QCoro::Task<void> presentPrimer(QQmlEngine *engine, bool *dismissed)
{
    // Control returns to the caller here while the dialog is up, so the flag stays false until
    // present() completes. The tests poll that flag as the sign that the meeting may start.
    co_await SystemAudioPrimer::present(engine);
    *dismissed = true;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    // The mouse event wants window coordinates, so the item's centre is mapped to the scene first;
    // the item must exist, as its size is read here.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

class MeetingDialogsTest : public test::TempFolderTest
{
protected:
    QQuickWindow *waitForWindow(const char *objectName)
    {
        QQuickWindow *window = nullptr;
        const QString name = QString::fromLatin1(objectName);
        // The lambda stores the window as it tests for it, so a successful wait leaves it set.
        // Exposure is awaited too, since clicks and grabs need a window that is really shown; if
        // either wait fails the caller gets null.
        if (!test::waitUntil([&] { return (window = topLevelWindow(name)) != nullptr; }, 5000)
            || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        // The dialogs create their own windows, so each is handed to the harness before the tests
        // go on to find(), findItem() and saveGrab().
        harness.adopt(window);
        return window;
    }

    QString text(const char *name) const
    {
        QObject *found = harness.find(QString::fromLatin1(name));
        // A missing object reads as an empty string, so a comparison with the expected wording
        // fails instead of crashing.
        return found ? found->property("text").toString() : QString();
    }

    // The message lies inside the window uncut, under a symbol that has a glyph.
    void expectLaidOut(QQuickWindow *window, const char *textName)
    {
        QQuickItem *body = harness.findItem(QString::fromLatin1(textName));
        // ASSERT leaves only this helper, not the test that called it; the test carries on with
        // its next line.
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->property("truncated").toBool());
        const QRectF box = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
        EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(box));
        QObject *symbol = harness.find(QStringLiteral("alertSymbol"));
        ASSERT_NE(symbol, nullptr);
        EXPECT_TRUE(symbol->property("known").toBool()) << "the symbol has a glyph";
    }

    // A sound-settings program in a private folder that notes when it ran.
    SoundSettingsLauncher launcherWithPavucontrol()
    {
        const QString bin = pathTo(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile program(QDir(bin).filePath(QStringLiteral("pavucontrol")));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        // $0 is the script's own path, so running it leaves bin/pavucontrol.ran beside it, the
        // file the alert test waits for.
        program.write("#!/bin/sh\ntouch \"$0.ran\"\n");
        // Closing flushes the script to disk before anything tries to run it.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return SoundSettingsLauncher({bin});
    }

    // The folder exists but holds no program, which is the "not installed" case even on a machine
    // that has one.
    SoundSettingsLauncher launcherWithNothing()
    {
        const QString empty = pathTo(QStringLiteral("empty"));
        QDir().mkpath(empty);
        return SoundSettingsLauncher({empty});
    }

    // gtest builds a new fixture for each test, so no window or engine carries over from one test
    // to the next.
    test::QmlHarness harness;
};

} // namespace

TEST_F(MeetingDialogsTest, PrimerExplainsAndContinueLetsTheMeetingStart)
{
    bool dismissed = false;
    QCoro::Task<void> task = presentPrimer(&harness.engine(), &dismissed);
    QQuickWindow *window = waitForWindow("systemAudioPrimerDialog");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Record meetings on this computer"));
    EXPECT_EQ(text("alertHeading"), QStringLiteral("Record meetings on this computer"));
    EXPECT_EQ(text("alertMessage"),
              QStringLiteral("To capture the other side of the call, Tuvo Cortivane records what this computer plays, together "
                             "with your microphone. The meeting is recorded locally — nothing joins the call and nobody is notified."));
    EXPECT_EQ(text("systemAudioPrimerContinue"), QStringLiteral("Continue"));
    expectLaidOut(window, "alertMessage");
    harness.saveGrab(QStringLiteral("system-audio-primer"));

    // Pending events get their turn first, so a coroutine that did not really wait would have set
    // the flag by now.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dismissed) << "the meeting waits while the primer is up";
    // A QPointer turns null when the window is destroyed, where the raw pointer would dangle.
    QPointer<QQuickWindow> guard = window;
    click(window, harness.findItem(QStringLiteral("systemAudioPrimerContinue")));
    EXPECT_TRUE(test::waitUntil([&] { return dismissed; }, 5000));
    // Checked without a further wait: the window must already be gone when the awaiting code
    // resumes.
    EXPECT_TRUE(guard.isNull()) << "the primer's window goes with its answer";
}

TEST_F(MeetingDialogsTest, ClosingThePrimerAlsoLetsTheMeetingStart)
{
    bool dismissed = false;
    QCoro::Task<void> task = presentPrimer(&harness.engine(), &dismissed);
    QQuickWindow *window = waitForWindow("systemAudioPrimerDialog");
    ASSERT_NE(window, nullptr);
    // No button is pressed here; the wait has to end on a plain close as well, or the meeting
    // would never start.
    window->close();
    EXPECT_TRUE(test::waitUntil([&] { return dismissed; }, 5000));
}

TEST_F(MeetingDialogsTest, NoAudioAlertOffersTheSoundSettingsWhenInstalled)
{
    QPointer<QQuickWindow> window = NoSystemAudioAlert::present(harness.engine(), launcherWithPavucontrol());
    ASSERT_TRUE(window);
    // Besides waiting for exposure, this proves that the window found by name is the very one
    // present() returned.
    ASSERT_EQ(waitForWindow("noSystemAudioAlertDialog"), window.data());
    EXPECT_EQ(window->title(), QStringLiteral("No system audio reached this recording"));
    EXPECT_EQ(text("alertHeading"), QStringLiteral("No system audio reached this recording"));
    EXPECT_EQ(text("alertMessage"), NoSystemAudioAlert::text());
    EXPECT_FALSE(NoSystemAudioAlert::text().contains(QStringLiteral("macOS")));
    EXPECT_TRUE(NoSystemAudioAlert::text().contains(QStringLiteral("Quick note in the tray window")));
    QQuickItem *open = harness.findItem(QStringLiteral("noSystemAudioOpenSettings"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->property("text").toString(), QStringLiteral("Open Sound Settings"));
    EXPECT_EQ(text("noSystemAudioCancel"), QStringLiteral("Cancel"));
    expectLaidOut(window, "alertMessage");
    harness.saveGrab(QStringLiteral("no-system-audio-alert"));

    click(window, open);
    const QString ran = pathTo(QStringLiteral("bin/pavucontrol.ran"));
    // The marker file shows that the program actually ran, not just that the button took the
    // click.
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(ran); }, 10000)) << "the sound settings did not open";
    EXPECT_TRUE(test::waitUntil([&] { return window.isNull(); }, 5000)) << "the alert stays after its answer";
}

// A settings program that is there but cannot start: the alert goes, and what opened nothing is said.
TEST_F(MeetingDialogsTest, NoAudioAlertSaysWhenTheSoundSettingsCouldNotStart)
{
    const QString bin = pathTo(QStringLiteral("broken"));
    QDir().mkpath(bin);
    QFile program(QDir(bin).filePath(QStringLiteral("pavucontrol")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The file exists and is executable, so the button is offered, but the system cannot start it
    // because the interpreter on its first line does not exist.
    program.write("#!/nonexistent/interpreter\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The spy listens before the click, so a signal sent straight away is not missed.
    QSignalSpy said(&SafeLinkOpener::shared(), &SafeLinkOpener::notOpened);
    QPointer<QQuickWindow> window = NoSystemAudioAlert::present(harness.engine(), SoundSettingsLauncher({bin}));
    ASSERT_TRUE(window);
    ASSERT_EQ(waitForWindow("noSystemAudioAlertDialog"), window.data());
    click(window, harness.findItem(QStringLiteral("noSystemAudioOpenSettings")));
    ASSERT_TRUE(test::waitUntil([&] { return !said.isEmpty(); }, 10000)) << "the sound settings opened nothing, in silence";
    // First emission, first argument: the sentence meant for the user.
    EXPECT_EQ(said.first().first().toString(), SoundSettingsLauncher::notOpenedSentence);
    EXPECT_TRUE(test::waitUntil([&] { return window.isNull(); }, 5000));
}

TEST_F(MeetingDialogsTest, NoAudioAlertWithoutSettingsProgramOffersOnlyCancel)
{
    QPointer<QQuickWindow> window = NoSystemAudioAlert::present(harness.engine(), launcherWithNothing());
    ASSERT_TRUE(window);
    ASSERT_EQ(waitForWindow("noSystemAudioAlertDialog"), window.data());
    QQuickItem *open = harness.findItem(QStringLiteral("noSystemAudioOpenSettings"));
    ASSERT_NE(open, nullptr);
    // The button is still in the scene and only hidden, hence the null check before it.
    EXPECT_FALSE(open->isVisible());
    QQuickItem *cancel = harness.findItem(QStringLiteral("noSystemAudioCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    harness.saveGrab(QStringLiteral("no-system-audio-alert-without-settings"));

    // Escape answers Cancel.
    window->requestActivate();
    // Key presses go to the active window's focus, so Escape is sent only once the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return window.isNull(); }, 5000));
}
