#pragma once

#include "meetings/MeetingAlertCoordinator.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

class MeetingAlertCardState;

// Hosts the meeting alert card in a floating panel at the top right of the primary screen's free area,
// placed again whenever the screens change. Each show after a hide builds a new panel, so the card
// slides in again; a show while it is up only places it again.
class MeetingAlertPanelController final : public QObject, public MeetingAlertPanel
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int minimumHeight = 96;
    static constexpr int rightMargin = 16;
    static constexpr int topMargin = 12;

    // The card's state outlives the panels; the engine must outlive the controller or be dropped first.
    MeetingAlertPanelController(QQmlEngine *engine, MeetingAlertCardState &card, QObject *parent = nullptr);
    ~MeetingAlertPanelController() override;

    void show() override;
    void hide() override;
    // The engine is about to go: drops the panel and makes no other.
    void shutDown();

    QQuickWindow *panel() const { return m_panel.get(); }
    bool observesScreens() const { return !m_screenConnections.isEmpty(); }

    static QPoint placement(const QRect &available, const QSize &size);

private:
    void place();
    void observeScreenChanges();
    void stopObservingScreens();
    void deleteRetiredPanels();

    QQmlEngine *m_engine;
    MeetingAlertCardState &m_card;
    std::unique_ptr<QQuickWindow> m_panel;
    // Hidden panels waiting for their deferred deletion; deleted with the controller at the latest, while
    // their engine still exists.
    QList<QPointer<QQuickWindow>> m_retired;
    QList<QMetaObject::Connection> m_screenConnections;
};

} // namespace quorvel
