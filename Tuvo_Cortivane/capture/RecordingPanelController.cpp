#include "RecordingPanelController.h"

#include "RecordingPanelState.h"
#include "shell/ModuleWindow.h"

#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

namespace quorvel {

namespace {

// Top right of the screen's free area, clear of panels and docks.
void placeAtTopRight(QQuickWindow &panel)
{
    const QScreen *screen = panel.screen();
    if (!screen)
        return;
    constexpr int margin = 16;
    const QRect area = screen->availableGeometry();
    panel.setPosition(area.right() - panel.width() - margin + 1, area.top() + margin);
}

} // namespace

RecordingPanelController::RecordingPanelController(QObject *coordinator, QQmlEngine &engine, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_engine(engine)
{
}

RecordingPanelController::~RecordingPanelController() = default;

QQuickWindow *RecordingPanelController::panel() const
{
    return m_panel.get();
}

void RecordingPanelController::show()
{
    if (!m_panel) {
        auto state = std::make_unique<RecordingPanelState>(m_coordinator);
        std::unique_ptr<QQuickWindow> window(createModuleWindow(
            m_engine, QStringLiteral("capture/RecordingPanel.qml"), {{QStringLiteral("panelState"), QVariant::fromValue(state.get())}}));
        if (!window)
            return;
        window->resize(panelWidth, panelHeight);
        placeAtTopRight(*window);
        m_state = std::move(state);
        m_panel = std::move(window);
    }
    // The panel never takes the focus from what the user is doing.
    m_panel->show();
    m_panel->raise();
}

void RecordingPanelController::hide()
{
    if (!m_panel)
        return;
    m_panel->hide();
    // The window may be handling the click that asked for this: delete it after that returns, and its
    // state only after it, so no binding reads a state that is gone.
    QQuickWindow *window = m_panel.release();
    connect(window, &QObject::destroyed, m_state.release(), &QObject::deleteLater);
    window->deleteLater();
}

} // namespace quorvel
