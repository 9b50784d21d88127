#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace quorvel {

class QuickActionsPanelController;

// Whether the capture island is on screen. It follows the signed-in state (the island exists only for a
// signed-in user) and the tray's toggle, owns the island's panel controller and publishes whether the user
// really sees the island: while they do, the capture and dictation coordinators leave their own recording
// panel and dictation card out. Without an island window (Wayland, tests) `isIslandDisplayed` stays false.
class QuickActionsCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isIslandDisplayed READ isIslandDisplayed NOTIFY isIslandDisplayedChanged)
    Q_PROPERTY(bool isIslandHovered READ isIslandHovered WRITE setIslandHovered NOTIFY isIslandHoveredChanged)

public:
    struct Services
    {
        // Makes the island's controller on the first show; none gives no island window.
        std::function<std::unique_ptr<QuickActionsPanelController>()> makeController;
        // Written into the capture and dictation coordinators' "the island shows it" flags.
        std::function<void(bool)> setWidgetHandling;
        std::function<void()> startOnboarding;
    };

    // The island's face shows a recording, a dictation and a call itself, so while it is seen the recording
    // panel, the dictation card and the call's panel stay away.
    static constexpr bool faceHostsCaptureStates = true;

    // No default constructor: QML would build one of its own instead of taking shared() from create().
    explicit QuickActionsCoordinator(QObject *parent);
    ~QuickActionsCoordinator() override;

    static QuickActionsCoordinator &shared();
    static QuickActionsCoordinator *create(QQmlEngine *, QJSEngine *);

    void setServices(Services services);

    bool isVisible() const { return m_isVisible; }
    bool isIslandDisplayed() const { return m_isIslandDisplayed; }
    // Displayed, and able to show what the other panels would.
    bool hostsCaptureStates() const { return faceHostsCaptureStates && m_isIslandDisplayed; }
    bool isIslandHovered() const { return m_isIslandHovered; }
    void setIslandHovered(bool hovered);
    QuickActionsPanelController *panelController() const { return m_controller.get(); }

    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    // The tray's reset: shows the island if needed and docks it at its default place.
    Q_INVOKABLE void resetPosition();
    // Called whenever the panel's exposure, desktop or visibility may have changed.
    void refreshDisplayState();

Q_SIGNALS:
    void isVisibleChanged();
    void isIslandDisplayedChanged();
    void isIslandHoveredChanged();

private:
    bool displayTest() const;
    void setVisible(bool visible);
    void setDisplayed(bool displayed);
    void writeWidgetHandling(bool handling);

    Services m_services;
    std::unique_ptr<QuickActionsPanelController> m_controller;
    bool m_isVisible = false;
    bool m_isIslandDisplayed = false;
    bool m_isIslandHovered = false;
};

} // namespace quorvel
