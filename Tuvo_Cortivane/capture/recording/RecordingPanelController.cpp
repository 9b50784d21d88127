#include "RecordingPanelController.h"

#include "DesktopWorkArea.h"
#include "RecordingPanelState.h"
#include "FloatingPanel.h"
#include "ModuleWindow.h"

#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

namespace quorvel {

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
            m_engine, QStringLiteral("Capture/recording/RecordingPanel.qml"), {{QStringLiteral("panelState"), QVariant::fromValue(state.get())}}));
        if (!window)
            return;
        window->resize(panelWidth, panelHeight);
        // Placed once, at the bottom centre; where the user drags it, it stays until it is hidden.
        const QScreen *screen = window->screen();
        const QPoint where = screen ? placement(DesktopWorkArea::of(*screen), window->size()) : window->position();
        m_state = std::move(state);
        m_panel = std::move(window);
        FloatingPanel::show(m_panel.get(), where, FloatingPanel::Layer::overFullScreen);
        return;
    }
    // The panel never takes the focus from what the user is doing.
    m_panel->show();
    m_panel->raise();
}

QPoint RecordingPanelController::placement(const QRect &available, const QSize &size)
{
    return FloatingPanel::bottomCentre(available, size, bottomOffset);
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
