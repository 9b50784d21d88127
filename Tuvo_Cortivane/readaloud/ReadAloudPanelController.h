#pragma once

#include "ReadAloudCoordinator.h"
#include "ReadAloudPanelPlacement.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

// The read-aloud panel's floating window ("read-aloud"): under the toolbar button when the run began
// there, else centred near the bottom of the screen; it re-fits to its content keeping the edge it hangs
// from, and keeps the card on screen. It takes the keyboard only while text is pasted. Clicks in the
// transparent band around the card go to the windows below (X11).
// The window is a `FloatingPanel` placed by the pure `ReadAloudPanelPlacement` functions and re-fitted on every
// change of the content's `fittingSize` and of the phase; `ReadAloudToolbarAnchor.qml` reports the toolbar button's
// rectangle. main() sets the panel engine before the main window loads.
class ReadAloudPanelController final : public QObject, public ReadAloudPanelHost
{
    Q_OBJECT

public:
    static inline const QString windowName = QStringLiteral("read-aloud");

    struct Setup
    {
        // None: the app's panel engine (setReadAloudPanelEngine), looked up each time a window is made, so a
        // panel asked for before the engine exists still works once it does.
        QQmlEngine *engine = nullptr;
        ReadAloudCoordinator *coordinator = nullptr;
        std::function<bool()> islandVisible;
    };

    explicit ReadAloudPanelController(Setup setup, QObject *parent = nullptr);
    ~ReadAloudPanelController() override;

    void show() override;
    void hide() override;
    void orderOut() override;

    QQuickWindow *window() const { return m_window; }
    const ReadAloudPanelPlacement::Placement &placement() const { return m_placement; }

private:
    bool makeWindow();
    // Fits the window to its content and puts it where it belongs; the place it was put, if any.
    std::optional<QPoint> reposition(bool initial);
    void scheduleRefit();
    // Once per batch of changes of the content's fitting size, after they are all in.
    Q_SLOT void refitWhenSettled();
    void applyFocus();
    void applyInputShape();

    Setup m_setup;
    QPointer<QQuickWindow> m_window;
    ReadAloudPanelPlacement::Placement m_placement;
    QList<QMetaObject::Connection> m_subscription;
    bool m_refitPending = false;
};

// The engine the app's read-aloud window is built in (set once the QML engine exists).
void setReadAloudPanelEngine(QQmlEngine *engine);
QQmlEngine *readAloudPanelEngine();

} // namespace quorvel
