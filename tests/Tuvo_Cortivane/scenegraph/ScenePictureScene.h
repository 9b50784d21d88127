#pragma once

#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>
#include <optional>
#include <vector>

class QQuickWindow;

namespace quorvel::test {

struct ScenePictureShot
{
    QString name;
    std::function<void()> prepare;
    // None: the shot is taken after its frames. Else it also waits until this holds.
    std::function<bool()> ready = {};
};

// A scene: the item in the window, its shots, and how to take a picture of the current frame.
struct ScenePictureScene
{
    std::vector<ScenePictureShot> shots;
    // Answers with the frame's picture, or with none when the item could not give one.
    std::function<void(std::function<void(std::optional<QImage>)>)> capture;
    // Lines printed after each shot's "saved" line, e.g. where things stand in the picture.
    std::function<QStringList()> report = {};
};

// The whole dodor page over the backend double and a signed-in shared gateway, light and dark.
ScenePictureScene dodorPageScene(QQuickWindow &window);

} // namespace quorvel::test
