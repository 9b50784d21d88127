#pragma once

#include <QtGui/QImage>

#include <optional>

namespace QCoro {
template<typename T>
class Task;
}

class QQuickItem;

namespace quorvel {

class Clock;

// One rendered frame of the voice sphere as a picture, for snapshots of windows that show it.
namespace EchoSphereCapture {

// On the UI thread. None at once for an item that is no sphere; none when no frame comes within a
// second (hidden window, software scene graph) or the request is replaced by a later capture.
QCoro::Task<std::optional<QImage>> image(QQuickItem *item, Clock &clock);

} // namespace EchoSphereCapture

} // namespace quorvel
