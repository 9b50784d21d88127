#pragma once

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QPointer>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

class RecordingPanelState;

// Host of the floating recording panel: a 360 × 180 tool window above other windows showing the phase or
// the error, the running time, the wave bars, Stop and Discard of the capture coordinator it was made
// over. The panel is built on `show` and dropped on `hide`; the controller stays for the next show.
class RecordingPanelController : public QObject
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 360;
    static constexpr int panelHeight = 180;
    static constexpr int bottomOffset = 32;

    // Horizontally centred, its bottom edge 32 px above the bottom of the screen's free area.
    static QPoint placement(const QRect &available, const QSize &size);

    RecordingPanelController(QObject *coordinator, QQmlEngine &engine, QObject *parent = nullptr);
    ~RecordingPanelController() override;

    QObject *coordinator() const { return m_coordinator; }
    // The panel window; nullptr until shown and after `hide`.
    QQuickWindow *panel() const;
    bool hasPanel() const { return panel() != nullptr; }

    // Brings the panel to the front, building it first when there is none.
    void show();
    // Orders the panel out and drops it.
    void hide();

private:
    QPointer<QObject> m_coordinator;
    QQmlEngine &m_engine;
    // Declared first so that it is destroyed after the panel that binds to it.
    std::unique_ptr<RecordingPanelState> m_state;
    std::unique_ptr<QQuickWindow> m_panel;
};

} // namespace quorvel
