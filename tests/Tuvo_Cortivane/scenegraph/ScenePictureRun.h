#pragma once

#include "PrivateXServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>

#include <memory>

namespace quorvel::test {

// `tuvo-scene-pictures` started at once and waited for later, so that several run side by side.
class ScenePictureChild
{
public:
    ScenePictureChild(const QByteArray &display, const QString &backend, const QString &scene, const QString &folder);
    ~ScenePictureChild();
    ScenePictureChild(const ScenePictureChild &) = delete;
    ScenePictureChild &operator=(const ScenePictureChild &) = delete;

    // Its output once it said "done" or ended, as runScenePictureChild answers it.
    QString output();

private:
    QProcess m_child;
    bool m_started = false;
    bool m_waited = false;
    QString m_output;
};

// Runs `tuvo-scene-pictures <scene> <folder>` on the given X display (Mesa's software OpenGL), with the
// scene-graph back end given (empty: the default). Returns its output once it said "done" or ended; adds a
// test failure when it stopped early.
QString runScenePictureChild(const QByteArray &display, const QString &backend, const QString &scene,
                             const QString &folder);

// A fresh folder of that name in the test output folder (testOutputFolder).
QString freshScenePictureFolder(const QString &name);

// One child with an X server of its own and a folder of its own: ctest runs the picture tests side by side, and
// one's clean-up or pictures must not reach the other's. No child when the server did not start.
struct ScenePictureRun
{
    ScenePictureRun(const QString &name, const QString &backend, const QString &scene)
        : folder(freshScenePictureFolder(name))
    {
        if (server.problem().isEmpty())
            child = std::make_unique<ScenePictureChild>(server.display(), backend, scene, folder);
    }

    PrivateXServer server{{}, QStringLiteral("320x240x24")};
    QString folder;
    std::unique_ptr<ScenePictureChild> child;
};

} // namespace quorvel::test
