// Alert windows on a real X server with a window manager (openbox), whose decorations and size hints an
// offscreen render never meets: the whole content, buttons included, fits the window, and no symbol lies over a text.
#include "PrivateXServer.h"
#include "QmlHarness.h"
#include "TestOutput.h"

#include "RecordingConsentAlert.h"
#include "SystemAudioPrimer.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Set in the child process that shows the windows; names the folder for its screenshots.
constexpr char childVariable[] = "QUORVEL_ALERT_FIT_SCREENSHOTS";

QQuickWindow *visibleWindow(const QString &objectName)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == objectName && window->isVisible())
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Waits until the manager framed the window and the window took the height its content needs, then
// checks every named item lies inside it and saves a picture of the whole screen.
void expectContentFits(QQuickWindow *window, test::QmlHarness &harness, const QStringList &items, const QString &picture)
{
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return window->frameMargins().top() > 0; }, 10000)) << "no window manager framed the window";
    const auto fits = [&] {
        const QRectF inside(0, 0, window->width(), window->height());
        for (const QString &name : items) {
            QQuickItem *item = harness.findItem(name);
            if (!item || !item->isVisible() || !inside.contains(sceneRect(item)))
                return false;
        }
        return window->height() >= window->property("fittedHeight").toInt();
    };
    const bool fitted = test::waitUntil(fits, 10000);
    const QString folder = qEnvironmentVariable(childVariable);
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(picture + u".png"_s));
    EXPECT_TRUE(fitted) << picture.toStdString() << ": window " << window->width() << "x" << window->height()
                        << ", content needs " << window->property("fittedHeight").toInt();
    QQuickItem *message = harness.findItem(u"alertMessage"_s);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->property("truncated").toBool());
}

} // namespace

// The half that runs in the child process, on the xcb platform; skipped in an ordinary run.
TEST(AlertWindowUnderWindowManagerChild, ContentFitsTheFramedWindow)
{
    if (qEnvironmentVariableIsEmpty(childVariable))
        GTEST_SKIP() << "runs inside AlertWindowUnderWindowManagerTest";
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);

    // The primer's own message wraps to four lines at its width.
    {
        test::QmlHarness harness;
        QCoro::Task<void> presented = SystemAudioPrimer::present(&harness.engine());
        QQuickWindow *primer = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (primer = visibleWindow(u"systemAudioPrimerDialog"_s)) != nullptr; }, 10000));
        harness.adopt(primer);
        expectContentFits(primer, harness, {u"alertMessage"_s, u"systemAudioPrimerContinue"_s}, u"system-audio-primer-openbox"_s);
        primer->close();
        // Closing is a dismissal: the presentation ends and takes its window with it.
        EXPECT_TRUE(test::waitUntil([&] { return presented.isReady(); }, 10000));
    }

    // The recording-consent alert: its symbol beside the title, clear of the title and of the sentence under it
    // ("Tuvo captures…"), and all of it inside the framed window.
    {
        test::QmlHarness harness;
        harness.engine().addImportPath(u"qrc:/"_s);
        bool declined = false;
        QQuickWindow *consent = RecordingConsentAlert::present(harness.engine(), nullptr, [] {}, [&] { declined = true; });
        ASSERT_NE(consent, nullptr);
        harness.adopt(consent);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(consent, 10000));
        ASSERT_TRUE(test::waitUntil([&] { return consent->frameMargins().top() > 0; }, 10000)) << "no window manager framed it";
        const QStringList parts{u"recordingConsentSymbol"_s, u"recordingConsentTitle"_s, u"recordingConsentBody"_s,
                                u"recordingConsentAcknowledge"_s};
        const auto rectOf = [&](const QString &name) {
            QQuickItem *item = harness.findItem(name);
            return item && item->isVisible() ? sceneRect(item) : QRectF();
        };
        const auto laidOut = [&] {
            const QRectF inside(0, 0, consent->width(), consent->height());
            for (const QString &name : parts)
                if (rectOf(name).isEmpty() || !inside.contains(rectOf(name)))
                    return false;
            // What the symbol draws: its glyph, which may reach past the item it sits in.
            QQuickItem *glyph = harness.findItem(u"recordingConsentSymbol"_s)->findChild<QQuickItem *>(u"symbolGlyph"_s);
            const QRectF drawn = glyph ? sceneRect(glyph) : rectOf(u"recordingConsentSymbol"_s);
            return !drawn.intersects(rectOf(u"recordingConsentTitle"_s)) && !drawn.intersects(rectOf(u"recordingConsentBody"_s));
        };
        const bool clear = test::waitUntil(laidOut, 10000);
        const QString folder = qEnvironmentVariable(childVariable);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(u"recording-consent-alert-openbox.png"_s));
        const auto said = [&](const QString &name) {
            const QRectF r = rectOf(name);
            return QStringLiteral("%1 %2,%3 %4x%5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        EXPECT_TRUE(clear) << "window " << consent->width() << "x" << consent->height() << "; " << said(parts.at(0)) << "; "
                           << said(parts.at(1)) << "; " << said(parts.at(2)) << "; " << said(parts.at(3));
        consent->close();
        EXPECT_TRUE(test::waitUntil([&] { return declined; }, 10000));
    }
}

TEST(AlertWindowUnderWindowManagerTest, AlertsFitUnderOpenbox)
{
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
    if (openbox.isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    test::PrivateXServer server({}, u"1280x800x24"_s);
    if (server.display().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, QString::fromLatin1(server.display()));
    environment.remove(u"WAYLAND_DISPLAY"_s);
    QProcess manager;
    manager.setProcessEnvironment(environment);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(openbox, {});
    ASSERT_TRUE(manager.waitForStarted(10000));

    const QString folder = test::testOutputFolder();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(QString::fromLatin1(childVariable), folder);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=AlertWindowUnderWindowManagerChild.*"_s});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAll());

    manager.terminate();
    if (!manager.waitForFinished(5000)) {
        manager.kill();
        manager.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}
