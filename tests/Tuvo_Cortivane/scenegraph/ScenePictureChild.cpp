// Draws a scene-graph item in a window of its own on a real X display (a test starts it on a private Xvfb) and
// saves one PNG per shot: `tuvo-scene-pictures <scene> <folder>`. Frames run on a stepped clock, so a shot
// shows the same animation time however fast the display is. Prints "saved <file> <how>" per shot, then "done".
#include "ScenePictureScene.h"

#include "DodorMapModelFixture.h"
#include "DodorMapViewState.h"
#include "echosphere/EchoSphereCapture.h"
#include "echosphere/EchoSphereRenderer.h"
#include "calls/EchoSphereRandom.h"
#include "dodor/map/canvas/DodorMapCanvas.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "support/StableHash.h"
#include "support/Clock.h"

#include <QCoro/QCoroTask>

#include "preferences/InMemoryPreferences.h"
#include "shell/VertexArraysAhead.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/QmlModulePlugins.h"

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Frames each shot waits before its picture: enough for the sphere's shapes to form.
constexpr int framesPerShot = 60;

using Shot = quorvel::test::ScenePictureShot;
using Scene = quorvel::test::ScenePictureScene;

Scene echoSphereScene(QQuickWindow &window)
{
    auto *sphere = new EchoSphereRenderer(window.contentItem());
    sphere->setSize(QSizeF(200, 200));
    auto clock = std::make_shared<double>(0);
    sphere->setFrameClock([clock] { return *clock += 0.05; });
    // The same dots in every run: a picture's counts do not follow where chance put them.
    sphere->setRandom(echoSphereSeededRandom(7));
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

// A fixed map of 40 nodes (4 projects, 8 folders, 28 notes) at a fixed motion time: drift and signals come
// from the hash, so the frames repeat. Dark and light, each with a hovered project and a marquee.
Scene dodorMapScene(QQuickWindow &window)
{
    window.resize(640, 420);
    auto *canvas = new DodorMapCanvas(window.contentItem());
    canvas->setSize(QSizeF(640, 420));
    DodorMapGraph graph;
    const char *colours[] = {"E51195", "2F80ED", "27AE60", "F2994A"};
    for (int p = 0; p < 4; ++p) {
        DodorMapNode project;
        project.id = QStringLiteral("project-%1").arg(p);
        project.label = QStringLiteral("Project %1").arg(QChar(u'A' + p));
        project.colorHex = QString::fromLatin1(colours[p]);
        project.entryCount = 7 * (p + 1);
        graph.nodes.append(project);
    }
    for (int t = 0; t < 8; ++t) {
        DodorMapNode theme;
        theme.id = QStringLiteral("theme-%1").arg(t);
        theme.kind = DodorMapNode::Kind::theme(QStringLiteral("project-%1").arg(t / 2));
        theme.label = QStringLiteral("Folder %1").arg(t + 1);
        theme.colorHex = QString::fromLatin1(colours[t / 2]);
        theme.entryCount = 3 + t;
        graph.nodes.append(theme);
        graph.edges.append({theme.id, theme.kind.parentId, DodorMapEdge::Kind::parent(), 1, false});
    }
    for (int d = 0; d < 28; ++d) {
        DodorMapNode note;
        note.id = QStringLiteral("note-%1").arg(d);
        note.kind = DodorMapNode::Kind::document(QStringLiteral("theme-%1").arg(d % 8));
        note.projectId = QStringLiteral("project-%1").arg((d % 8) / 2);
        note.label = QStringLiteral("Note %1").arg(d + 1);
        note.colorHex = QString::fromLatin1(colours[(d % 8) / 2]);
        graph.nodes.append(note);
        graph.edges.append({note.id, note.kind.parentId, DodorMapEdge::Kind::parent(), 1, false});
        const int linked = (d * 5 + 11) % 28;
        if (linked < d)
            graph.edges.append({note.id, QStringLiteral("note-%1").arg(linked), DodorMapEdge::Kind::semantic(0.7, {}), 0.7,
                                d % 5 == 0});
    }
    graph.edges.append({u"project-0"_s, u"project-1"_s, DodorMapEdge::Kind::related(0.5, {}, 2), 0.5, false});
    graph.edges.append({u"project-2"_s, u"project-3"_s, DodorMapEdge::Kind::related(0.4, {}, 1), 0.4, false});

    DodorMapCanvasEngine &engine = *canvas->engine();
    engine.setGraph(graph);
    const QPointF projectAt[] = {{-190, -90}, {170, -100}, {-160, 110}, {180, 100}};
    QHash<QString, QPointF> positions;
    for (const DodorMapNode &node : graph.nodes) {
        const double angle = 2 * 3.14159265358979 * StableHash::unit(node.id);
        const double reach = 30 + 40 * StableHash::unit(node.id, 7);
        if (node.isProject()) {
            positions.insert(node.id, projectAt[node.id.back().digitValue()]);
        } else {
            const QPointF base = positions.value(node.isTheme() ? node.kind.parentId : *node.projectId);
            positions.insert(node.id, base + reach * (node.isTheme() ? 1.0 : 1.6) * QPointF(std::cos(angle), std::sin(angle)));
        }
    }
    engine.positions = positions;
    engine.camera = DodorMapCamera{1.0, {}};
    engine.isNeural = true;
    engine.motionTime = 7.3;

    DodorNetworkRenderInput input;
    input.graph = graph;
    input.hoveredNodeId = u"project-1"_s;
    input.marquee = QRectF(400, 300, 120, 70);
    input.animateSignals = true;
    Scene scene;
    for (const bool dark : {true, false}) {
        scene.shots.push_back({dark ? QStringLiteral("dodormap-dark") : QStringLiteral("dodormap-light"),
                               [canvas, input, dark] {
                                   DodorNetworkRenderInput shot = input;
                                   shot.isDark = dark;
                                   canvas->setRenderInput(shot);
                               }});
    }
    // The window's own read-back: the canvas draws straight into it.
    scene.capture = [](auto hook) { hook(std::nullopt); };
    return scene;
}

// How the screen's dodor answers: the fixture's, an account without notes, or a failed home board.
enum class ScreenDodor { fixture, empty, failed };

// The map screen as the board page shows it: the fixture dodor (two projects with a folder, four notes, the
// unfiled notes) loaded through the screen's own model, framed, with motion running on the real clock.
Scene dodorMapScreenScene(QQuickWindow &window, ScreenDodor dodor, const QString &name)
{
    window.resize(900, 600);
    struct Held
    {
        quorvel::test::DodorMapModelFixture fixture;
        InMemoryPreferences preferences;
        QQmlEngine engine;
    };
    static Held held;
    if (dodor == ScreenDodor::empty) {
        held.fixture.home.answer = HomeBoard();
        held.fixture.noteLinks.answer = QList<DodorEntryLink>();
        held.fixture.boards.clear();
    } else if (dodor == ScreenDodor::failed) {
        held.fixture.home.answer.reset();
    }
    auto *state = new DodorMapViewState(DodorMapViewState::Collaborators{
        .model = held.fixture.model.release(),
        .preferences = held.preferences,
        .clock = Clock::system(),
        .notifications = held.fixture.centre,
        .arguments = {u"tuvo-scene-pictures"_s},
        .modifiers = [] { return Qt::KeyboardModifiers(); },
    });
    QQuickItem *view = quorvel::test::placeSceneView(held.engine, u"Dodor/map/DodorMapView.qml"_s,
                                                     {{u"state"_s, QVariant::fromValue(state)}}, window, QSizeF(900, 600));
    state->setParent(view);
    Scene scene;
    for (const bool dark : {false, true}) {
        scene.shots.push_back({name + (dark ? u"-dark"_s : u"-light"_s), [state, dark] { state->setDark(dark); }});
    }
    scene.capture = [](auto hook) { hook(std::nullopt); };
    return scene;
}

// Words in five colours over a flat ground with a veil across them: each colour is a batch of its own, seven in
// all, more than the four draws after which Mesa turns a window's vertex array. `turned`: the array is turned
// before the first batch, as the app does for every window.
Scene batchesScene(QQuickWindow &window, bool turned)
{
    static QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
Rectangle {
    width: 200; height: 200
    color: "#202020"
    Column {
        x: 12; y: 12; spacing: 4
        Repeater {
            model: ["#ff3030", "#30ff30", "#3080ff", "#ffb000", "#ff40ff"]
            Text { text: "Words " + index; color: modelData; font.pixelSize: 22; font.bold: index % 2 === 1 }
        }
    }
    Rectangle { x: 100; y: 0; width: 100; height: 200; color: "#60ffffff" }
})", QUrl(u"batches.qml"_s));
    auto *view = qobject_cast<QQuickItem *>(component.create());
    if (!view) {
        for (const QQmlError &error : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    } else {
        view->setParentItem(window.contentItem());
    }
    if (turned)
        VertexArraysAhead::follow(window);
    // The driver the window draws with, read where it draws: the array is turned only with Mesa's OpenGL.
    auto driver = std::make_shared<QString>();
    auto driverLock = std::make_shared<QMutex>();
    QObject::connect(
        &window, &QQuickWindow::sceneGraphInitialized, &window,
        [driver, driverLock] {
            QOpenGLContext *context = QOpenGLContext::currentContext();
            const QMutexLocker locked(driverLock.get());
            *driver = context ? QString::fromLatin1(reinterpret_cast<const char *>(
                                    context->functions()->glGetString(GL_VERSION)))
                              : u"no OpenGL context"_s;
        },
        Qt::DirectConnection);
    window.setColor(Qt::black);
    Scene scene;
    scene.shots.push_back({turned ? u"batches-turned"_s : u"batches"_s, [] {}});
    scene.capture = [](auto hook) { hook(std::nullopt); };
    scene.report = [driver, driverLock] {
        const QMutexLocker locked(driverLock.get());
        return QStringList{u"driver "_s + *driver};
    };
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
        {QStringLiteral("echosphere"), echoSphereScene}, {QStringLiteral("echospherecapture"), echoSphereCaptureScene},
        {QStringLiteral("dodormap"), dodorMapScene}, {QStringLiteral("dodormapscreen"),
         [](QQuickWindow &window) { return dodorMapScreenScene(window, ScreenDodor::fixture, u"dodormapscreen"_s); }},
        {QStringLiteral("dodormapempty"),
         [](QQuickWindow &window) { return dodorMapScreenScene(window, ScreenDodor::empty, u"dodormapempty"_s); }},
        {QStringLiteral("dodormapfailed"),
         [](QQuickWindow &window) { return dodorMapScreenScene(window, ScreenDodor::failed, u"dodormapfailed"_s); }},
        {QStringLiteral("dodorpage"), quorvel::test::dodorPageScene},
        {QStringLiteral("batches"), [](QQuickWindow &window) { return batchesScene(window, false); }},
        {QStringLiteral("batchesturned"), [](QQuickWindow &window) { return batchesScene(window, true); }}};
    const auto found = scenes.find(sceneName);
    if (found == scenes.end()) {
        std::fprintf(stderr, "no scene %s\n", argv[1]);
        return 2;
    }
    Scene scene = found->second(window);
    // Xvfb starts its pointer at the screen's centre, over the window: a hover there would light up whatever
    // drifts beneath it, so the pointer waits in the screen's far corner, off the window.
    if (QScreen *screen = window.screen())
        QCursor::setPos(screen, screen->geometry().bottomRight());
    window.show();
    // As a window the user works in: scenes whose frames run only while the app is active need it.
    window.requestActivate();

    size_t shot = 0;
    int frames = 0;
    bool waiting = false;
    QDeadlineTimer readyCeiling;
    std::function<void()> startShot = [&] {
        readyCeiling.setRemainingTime(20000);
        scene.shots[shot].prepare();
        frames = 0;
        waiting = false;
        window.update();
    };
    auto finishShot = [&](const QImage &image, const char *how) {
        const QString file = folder.filePath(scene.shots[shot].name + QStringLiteral(".png"));
        image.save(file);
        std::printf("saved %s %s\n", qPrintable(file), how);
        if (scene.report) {
            for (const QString &line : scene.report())
                std::printf("%s\n", qPrintable(line));
        }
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
        const Shot &current = scene.shots[shot];
        // A shot that never gets ready is taken anyway after a generous ceiling, and said so.
        const bool waitingForReady = current.ready && !current.ready();
        if (waitingForReady && readyCeiling.hasExpired())
            std::printf("not ready %s\n", qPrintable(current.name));
        else if (++frames < framesPerShot || waitingForReady) {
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
