#pragma once

#include "CornerPanelHost.h"

#include "meetings/DetectedCallCoordinator.h"

#include <QtCore/QObject>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

class DetectedCallCardState;

// Hosts the detected-call card in a floating panel at the top right of the primary screen's free area;
// the panel exists exactly while a card is up.
class DetectedCallPanelController final : public QObject, public DetectedCallPanel
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int minimumHeight = 96;

    // The card's state outlives the panels; the engine must outlive the controller or be dropped first.
    DetectedCallPanelController(QQmlEngine *engine, DetectedCallCardState &card, QObject *parent = nullptr);

    void show() override { m_host.show(); }
    void close() override { m_host.hide(); }
    void shutDown() { m_host.shutDown(); }

    QQuickWindow *panel() const { return m_host.panel(); }
    bool observesScreens() const { return m_host.observesScreens(); }

private:
    CornerPanelHost m_host;
};

} // namespace quorvel
