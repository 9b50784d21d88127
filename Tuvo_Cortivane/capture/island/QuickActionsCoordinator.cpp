#include "QuickActionsCoordinator.h"

#include "QuickActionsPanelController.h"
#include "IslandTrace.h"

#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

namespace quorvel {

QuickActionsCoordinator::QuickActionsCoordinator(QObject *parent)
    : QObject(parent)
{
}

QuickActionsCoordinator::~QuickActionsCoordinator() = default;

QuickActionsCoordinator &QuickActionsCoordinator::shared()
{
    static QuickActionsCoordinator *instance = new QuickActionsCoordinator(nullptr);
    return *instance;
}

QuickActionsCoordinator *QuickActionsCoordinator::create(QQmlEngine *, QJSEngine *)
{
    QuickActionsCoordinator *instance = &shared();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void QuickActionsCoordinator::setServices(Services services)
{
    m_services = std::move(services);
    writeWidgetHandling(false);
}

void QuickActionsCoordinator::setIslandHovered(bool hovered)
{
    if (hovered == m_isIslandHovered)
        return;
    m_isIslandHovered = hovered;
    Q_EMIT isIslandHoveredChanged();
}

void QuickActionsCoordinator::setVisible(bool visible)
{
    if (visible == m_isVisible)
        return;
    m_isVisible = visible;
    Q_EMIT isVisibleChanged();
}

void QuickActionsCoordinator::setDisplayed(bool displayed)
{
    if (displayed == m_isIslandDisplayed)
        return;
    m_isIslandDisplayed = displayed;
    if (IslandTrace::enabled())
        IslandTrace::write(displayed ? QStringLiteral("island shown") : QStringLiteral("island not shown"));
    Q_EMIT isIslandDisplayedChanged();
}

void QuickActionsCoordinator::writeWidgetHandling(bool handling)
{
    if (m_services.setWidgetHandling)
        m_services.setWidgetHandling(handling);
}

void QuickActionsCoordinator::show()
{
    if (!m_controller && m_services.makeController) {
        m_controller = m_services.makeController();
        if (m_controller) {
            QPointer<QuickActionsCoordinator> self(this);
            m_controller->onDisplayStateChange = [self] {
                if (self)
                    self->refreshDisplayState();
            };
        }
    }
    setVisible(true);
    if (m_controller)
        m_controller->show();
    const bool displayed = displayTest();
    // Without a window the recording panel and the dictation card stay in charge.
    writeWidgetHandling(displayed);
    setDisplayed(displayed);
    if (m_services.startOnboarding)
        m_services.startOnboarding();
}

void QuickActionsCoordinator::hide()
{
    if (m_controller)
        m_controller->hide();
    setVisible(false);
    setDisplayed(false);
    setIslandHovered(false);
    writeWidgetHandling(false);
}

void QuickActionsCoordinator::resetPosition()
{
    if (!m_isVisible)
        show();
    if (m_controller)
        m_controller->resetPosition();
}

bool QuickActionsCoordinator::displayTest() const
{
    return m_controller && m_controller->isDisplayed();
}

void QuickActionsCoordinator::refreshDisplayState()
{
    const bool displayed = m_isVisible && displayTest();
    writeWidgetHandling(displayed);
    setDisplayed(displayed);
}

} // namespace quorvel
