// Draws a scene-graph item in a window of its own on a real X display (a test starts it on a private Xvfb) and
// saves one PNG per shot: `tuvo-scene-pictures <scene> <folder>`. Frames run on a stepped clock, so a shot
// shows the same animation time however fast the display is. Prints "saved <file> <how>" per shot, then "done".
#include "calls/EchoSphereCapture.h"
#include "calls/EchoSphereRenderer.h"
#include "support/Clock.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace quorvel;

namespace {

// Frames each shot waits before its picture: enough for the sphere's shapes to form.
constexpr int framesPerShot = 60;

struct Shot
{
    QString name;
    std::function<void()> prepare;
};

// A scene: the item in the window, its shots, and how to take a picture of the current frame.
struct Scene
{
    std::vector<Shot> shots;
    // Answers with the frame's picture, or with none when the item could not give one.
    std::function<void(std::function<void(std::optional<QImage>)>)> capture;
};

Scene echoSphereScene(QQuickWindow &window)
{
    auto *sphere = new EchoSphereRenderer(window.contentItem());
    sphere->setSize(QSizeF(200, 200));
    auto clock = std::make_shared<double>(0);
    sphere->setFrameClock([clock] { return *clock += 0.05; });
    sphere->setLevelProvider([sphere] {
        return sphere->mood() == EchoSphereMood::listening || sphere->mood() == EchoSphereMood::speaking ? 0.7f : 0.0f;
    });
    Scene scene;
    for (int raw = 0; raw <= int(EchoSphereMood::saved); ++raw) {
        const EchoSphereMood mood = *echoSphereMoodFromRaw(raw);
        scene.shots.push_back({QStringLiteral("echosphere-") + toString(mood), [sphere, mood] { sphere->setMood(mood); }});
    }
    scene.capture = [sphere](auto hook) { sphere->setCaptureNextFrame(std::move(hook)); };
    return scene;
}

QCoro::Task<> captureEchoSphere(EchoSphereRenderer *sphere, std::function<void(std::optional<QImage>)> hook)
{
    hook(co_await EchoSphereCapture::image(sphere, Clock::system()));
}

// One shot of the speaking sphere, read back through the capture that window snapshots use.
Scene echoSphereCaptureScene(QQuickWindow &window)
{
    Scene scene = echoSphereScene(window);
    auto *sphere = qobject_cast<EchoSphereRenderer *>(window.contentItem()->childItems().constLast());
    scene.shots = {{QStringLiteral("echosphere-capture"), [sphere] { sphere->setMood(EchoSphereMood::speaking); }}};
    auto running = std::make_shared<std::vector<QCoro::Task<>>>();
    scene.capture = [sphere, running](auto hook) { running->push_back(captureEchoSphere(sphere, std::move(hook))); };
    return scene;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tuvo-scene-pictures <scene> <folder>\n");
        return 2;
    }
    const QString sceneName = QString::fromLocal8Bit(argv[1]);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    QQuickWindow window;
    window.setColor(Qt::transparent);
    window.resize(200, 200);

    const std::map<QString, std::function<Scene(QQuickWindow &)>> scenes{
        {QStringLiteral("echosphere"), echoSphereScene}, {QStringLiteral("echospherecapture"), echoSphereCaptureScene}};
    const auto found = scenes.find(sceneName);
    if (found == scenes.end()) {
        std::fprintf(stderr, "no scene %s\n", argv[1]);
        return 2;
    }
    Scene scene = found->second(window);
    window.show();

    size_t shot = 0;
    int frames = 0;
    bool waiting = false;
    std::function<void()> startShot = [&] {
        scene.shots[shot].prepare();
        frames = 0;
        waiting = false;
        window.update();
    };
    auto finishShot = [&](const QImage &image, const char *how) {
        const QString file = folder.filePath(scene.shots[shot].name + QStringLiteral(".png"));
        image.save(file);
        std::printf("saved %s %s\n", qPrintable(file), how);
        std::fflush(stdout);
        if (++shot == scene.shots.size()) {
            std::printf("done\n");
            std::fflush(stdout);
            QTimer::singleShot(0, &app, &QGuiApplication::quit);
            return;
        }
        startShot();
    };
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&] {
        if (waiting || shot >= scene.shots.size())
            return;
        if (++frames < framesPerShot) {
            window.update();
            return;
        }
        waiting = true;
        scene.capture([&](std::optional<QImage> image) {
            // Outside the frame that answered: the window's own picture when the item gave none (nothing
            // drawn, or no GPU scene graph).
            QMetaObject::invokeMethod(&app, [&, image] {
                if (image)
                    finishShot(*image, "item");
                else
                    finishShot(window.grabWindow(), "window");
            }, Qt::QueuedConnection);
        });
        window.update();
    });
    startShot();
    return app.exec();
}
