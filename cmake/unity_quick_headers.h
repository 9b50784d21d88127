// The list models and the QML engine, reached by a tenth to a third of the app's units: part of the
// precompiled header of targets over Qt Quick in unity builds only (cmake/ProjectOptions.cmake).
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtQml/QQmlEngine>
