#pragma once

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <functional>

class QObject;
class QQuickWindow;

namespace quorvel::test {

// The objects of a window's scene that `matches` picks, as "type objectName in owner" (the nearest named
// parent); a view's delegates count, found through the visual tree.
QStringList objectsInScene(const QQuickWindow *window, const std::function<bool(const QObject *)> &matches);

// What still changes a window's picture by itself, as "type objectName in owner": images and loaders still
// loading, and animations that will end (a looping one never does: IdleFrames names those).
QStringList stillChanging(const QQuickWindow *window);

// Turns the event loop until nothing of stillChanging is left and the loop has settled, so a grab shows the
// state the test set rather than a moment of its way there; a failure naming what still changed after
// `timeoutMs`.
::testing::AssertionResult waitUntilAtRest(QQuickWindow *window, int timeoutMs = 10000);

} // namespace quorvel::test
