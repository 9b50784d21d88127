#pragma once

#include "CornerPanelHost.h"

#include "meetings/MeetingAlertCoordinator.h"

#include <QtCore/QObject>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

class MeetingAlertCardState;

// Hosts the meeting alert card in a floating panel at the top right of the primary screen's free area.
// Each show after a hide builds a new panel, so the card slides in again.
class MeetingAlertPanelController final : public QObject, public MeetingAlertPanel
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int minimumHeight = 96;

    // The card's state outlives the panels; the engine must outlive the controller or be dropped first.
    MeetingAlertPanelController(QQmlEngine *engine, MeetingAlertCardState &card, QObject *parent = nullptr);

    void show() override { m_host.show(); }
    void hide() override { m_host.hide(); }
    // The engine is about to go: drops the panel and makes no other.
    void shutDown() { m_host.shutDown(); }

    QQuickWindow *panel() const { return m_host.panel(); }
    bool observesScreens() const { return m_host.observesScreens(); }

    static QPoint placement(const QRect &available, const QSize &size) { return CornerPanelHost::placement(available, size); }

private:
    CornerPanelHost m_host;
};

} // namespace quorvel
