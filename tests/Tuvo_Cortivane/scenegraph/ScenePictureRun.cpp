/*
 * Runs the scene picture program as a child process and collects what it prints. The constructor
 * builds the child's environment and starts it at once, while `output()` does the waiting, so
 * several children can draw at the same time and be waited for one after another. `m_started` and
 * `m_waited` decide whether `output()` waits or just hands back the collected text, and the
 * destructor ends a child that still runs.
 */
#include "ScenePictureRun.h"
#include "EventWait.h"
#include "TestOutput.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {

QString freshScenePictureFolder(const QString &name)
{
    const QString folder = QDir(testOutputFolder()).filePath(name);
    // Pictures left by an earlier run go first, so that a test cannot take an old one for its own.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

ScenePictureChild::ScenePictureChild(const QByteArray &display, const QString &backend, const QString &scene,
                                     const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, QString::fromLatin1(display));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"LIBGL_ALWAYS_SOFTWARE"_s, u"1"_s);
    // No session bus: nothing in a picture reaches the desktop's keyring, portal or notifications.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + QDir(folder).filePath(u"no-session-bus"_s));
    // The environment starts as a copy of the test's own, so the default needs the variable
    // removed: a back end set for the test run would otherwise reach the child.
    if (backend.isEmpty())
        environment.remove(u"QT_QUICK_BACKEND"_s);
    else
        environment.insert(u"QT_QUICK_BACKEND"_s, backend);
    m_child.setProcessEnvironment(environment);
    m_child.start(QStringLiteral(TUVO_SCENE_PICTURES), {scene, folder});
    m_started = m_child.waitForStarted(10000);
}

ScenePictureChild::~ScenePictureChild()
{
    if (m_child.state() != QProcess::NotRunning) {
        m_child.kill();
        m_child.waitForFinished(10000);
    }
}

QString ScenePictureChild::output()
{
    if (!m_started || m_waited)
        return m_output;
    m_waited = true;
    const bool finished = test::waitUntil([&] {
        m_output += QString::fromUtf8(m_child.readAllStandardOutput());
        return m_output.contains(u"done"_s) || m_child.state() == QProcess::NotRunning;
    }, 120000);
    m_output += QString::fromUtf8(m_child.readAllStandardOutput());
    EXPECT_TRUE(finished) << "the picture child neither finished nor ended within two minutes";
    // A child that printed "done" gets ten more seconds to exit by itself before it is killed.
    if (!m_child.waitForFinished(10000)) {
        m_child.kill();
        m_child.waitForFinished(10000);
    }
    const QString errors = QString::fromUtf8(m_child.readAllStandardError());
    if (!m_output.contains(u"done"_s))
        ADD_FAILURE() << "the picture child stopped early: " << m_output.toStdString() << errors.toStdString();
    return m_output;
}

QString runScenePictureChild(const QByteArray &display, const QString &backend, const QString &scene,
                             const QString &folder)
{
    return ScenePictureChild(display, backend, scene, folder).output();
}

} // namespace quorvel::test
