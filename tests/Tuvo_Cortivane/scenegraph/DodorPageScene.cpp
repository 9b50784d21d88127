// The dodor page as the window shows it, over a signed-in gateway of a backend double on the loopback: a kitchen
// renovation, a garden and a reading list with their folders and notes, the unfiled notes, one area and the links
// between notes and projects.
#include "ScenePictureScene.h"

#include "../notes/NoteViewHost.h"

#include "gateway/BackendServiceFixture.h"
#include "DodorAccountBackend.h"

#include "DodorBoardViewState.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "appearance/AppAppearance.h"
#include "backend/AuthSession.h"
#include "dodor/map/canvas/DodorMapCanvas.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "boards/BoardService.h"
#include "gateway/SupabaseService.h"

#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;

namespace quorvel::test {

namespace dodor_page_scene {

DodorMapViewState *mapOf(QQuickWindow &window)
{
    QQuickItem *view = findVisualItem(&window, u"dodorMapView"_s);
    return view ? qobject_cast<DodorMapViewState *>(view->property("state").value<QObject *>()) : nullptr;
}

// The map is ready to be seen once its network is loaded, laid out and framed.
bool mapSettled(QQuickWindow &window)
{
    DodorMapViewState *map = mapOf(window);
    if (!map || !map->canvas() || map->vm().isLoading() || map->vm().isLoadingNetwork())
        return false;
    const DodorMapCanvasEngine &engine = *map->engine();
    // A still map draws only what changed: the picture is seen once the window shows the appearance's frame.
    return !engine.graph.nodes.isEmpty() && !engine.positions.isEmpty() && !engine.isCameraAnimating()
           && map->canvas()->renderInput().isDark == AppAppearance::shared().isDark() && map->canvas()->showsLatestInput();
}

} // namespace dodor_page_scene

ScenePictureScene dodorPageScene(QQuickWindow &window)
{
    using namespace dodor_page_scene;
    using dodor_account::serve;
    window.resize(1280, 800);
    struct Held
    {
        BackendServiceRig rig{u"anon-key-dodor-page"_s};
        BoardService boards{rig.service};
        QQmlEngine engine;
    };
    static Held held;
    serve(held.rig.backend);
    held.rig.service.publishSignedIn(BackendUser::fromJson(Json{{"id", "2b5a1c9e-0000-4000-8000-0000000000ef"},
                                                                {"email", "ada@example.com"},
                                                                {"created_at", "2026-01-01T00:00:00Z"}}));

    auto *page = new DodorBoardViewState(
        DodorBoardViewState::Collaborators{held.rig.service, held.boards, {u"tuvo-scene-pictures"_s}});
    QQuickItem *view = placeSceneView(held.engine, u"Dodor/board/DodorBoardView.qml"_s, {{u"page"_s, QVariant::fromValue(page)}},
                                      window, QSizeF(1280, 800));
    page->setParent(view);

    ScenePictureScene scene;
    const auto ready = [&window] {
        QQuickItem *list = findVisualItem(&window, u"dodorSidebarList"_s);
        return list && list->isVisible() && mapSettled(window);
    };
    for (const bool dark : {false, true}) {
        scene.shots.push_back({dark ? u"dodorpage-dark"_s : u"dodorpage-light"_s,
                               [dark] { AppAppearance::shared().setForced(dark ? ColorAppearance::dark : ColorAppearance::light); },
                               ready});
    }
    scene.capture = [](auto hook) { hook(std::nullopt); };
    // Where the canvas and the projects' discs stand in the window, for the test to look at.
    scene.report = [&window] {
        QStringList lines;
        DodorMapViewState *map = mapOf(window);
        if (!map || !map->canvas())
            return lines;
        const DodorMapCanvasEngine &engine = *map->engine();
        const QSizeF size(map->canvas()->width(), map->canvas()->height());
        const QRectF canvas = map->canvas()->mapRectToScene(QRectF(QPointF(), size));
        lines.append(u"canvas %1 %2 %3 %4"_s.arg(qRound(canvas.x())).arg(qRound(canvas.y())).arg(qRound(canvas.width()))
                         .arg(qRound(canvas.height())));
        lines.append(u"map loading %1 network %2 nodes %3 placed %4 flying %5"_s.arg(map->vm().isLoading())
                         .arg(map->vm().isLoadingNetwork()).arg(engine.graph.nodes.size()).arg(engine.positions.size())
                         .arg(engine.isCameraAnimating()));
        for (const DodorMapNode &node : engine.graph.nodes) {
            const std::optional<QPointF> world = engine.position(node.id);
            if (!node.isProject() || !world)
                continue;
            const QPointF at = map->canvas()->mapToScene(engine.camera.screenPoint(*world, size));
            lines.append(u"node %1 %2"_s.arg(qRound(at.x())).arg(qRound(at.y())));
        }
        return lines;
    };
    return scene;
}

} // namespace quorvel::test
