#pragma once

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cstdio>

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

// Makes one of the app's views from its resource file with these properties and places it in the window at
// that size; none (errors on stderr) when it could not be made. Its types from other folders are found as
// the app finds them.
inline QQuickItem *placeSceneView(QQmlEngine &engine, const QString &file, const QVariantMap &properties,
                                  QQuickWindow &window, QSizeF size)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/TuvoCortivane/") + file));
    QObject *made = component.createWithInitialProperties(properties);
    if (!made) {
        for (const QQmlError &error : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    }
    auto *view = qobject_cast<QQuickItem *>(made);
    if (view) {
        view->setSize(size);
        view->setParentItem(window.contentItem());
    }
    return view;
}

// The whole dodor page over the backend double and a signed-in shared gateway, light and dark.
ScenePictureScene dodorPageScene(QQuickWindow &window);

} // namespace quorvel::test
