#include "ScenePictureRun.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {

QString freshScenePictureFolder(const QString &name)
{
    QString base = qEnvironmentVariable("TUVO_TEST_OUTPUT");
    if (base.isEmpty())
        base = QDir::currentPath() + u"/test-output"_s;
    const QString folder = QDir(base).filePath(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

QString runScenePictureChild(const QByteArray &display, const QString &backend, const QString &scene,
                             const QString &folder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, QString::fromLatin1(display));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"LIBGL_ALWAYS_SOFTWARE"_s, u"1"_s);
    // No session bus: nothing in a picture reaches the desktop's keyring, portal or notifications.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + QDir(folder).filePath(u"no-session-bus"_s));
    if (backend.isEmpty())
        environment.remove(u"QT_QUICK_BACKEND"_s);
    else
        environment.insert(u"QT_QUICK_BACKEND"_s, backend);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(TUVO_SCENE_PICTURES), {scene, folder});
    if (!child.waitForStarted(10000))
        return {};
    QString output;
    const bool finished = test::waitUntil([&] {
        output += QString::fromUtf8(child.readAllStandardOutput());
        return output.contains(u"done"_s) || child.state() == QProcess::NotRunning;
    }, 120000);
    output += QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(finished) << "the picture child neither finished nor ended within two minutes";
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(10000);
    }
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    if (!output.contains(u"done"_s))
        ADD_FAILURE() << "the picture child stopped early: " << output.toStdString() << errors.toStdString();
    return output;
}

} // namespace quorvel::test
