#pragma once

#include "IslandControl.h"
#include "PickFeedback.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class IslandPickState;

// The pointer over the capture island: it expands while the pointer is in its hover zone and collapses a
// moment after it left; the control under the pointer is the one whose centre is nearest along x; resting
// on the dictate control opens the recent-dictations bubble, leaving both the control and the bubble closes
// it a moment later, and a capture or a call closes it at once. Each new plan replaces the pending one.
// UI thread only.
class IslandHoverState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds collapseDelay{300};
    static constexpr std::chrono::milliseconds bubbleOpenDelay{350};
    static constexpr std::chrono::milliseconds bubbleCloseDelay{300};

    // What the face decides, read again after each of its changes.
    struct Conditions
    {
        bool isExpanded = false;
        bool isBusy = false;
        bool showsCallInIsland = false;
        bool noteMode = false;
        bool isWelded = false;
        bool focusActive = false;
        double housingWidth = 0;
        double housingHeight = 0;
        double trayWidth = 0;
        QSizeF drawnSize;
    };

    struct Setup
    {
        Clock *clock = nullptr;
        // The process of the window in front now, none when there is none.
        std::function<std::optional<qint32>()> frontProcess;
        // Asks the recent dictations to be read again (not awaited).
        std::function<void()> refreshRecents;
        // Each control's rectangle in the surface's coordinates (empty: not laid out yet).
        std::function<QMap<IslandControl, QRectF>()> controlFrames;
    };

    IslandHoverState(Setup setup, IslandPickState &pick, QObject *parent = nullptr);
    ~IslandHoverState() override;

    // The face's conditions; a capture or a call that appears closes the bubble at once.
    void setConditions(const Conditions &conditions);

    // The pointer entered (true) or left the hover zone.
    void hoverChanged(bool inside);
    // The pointer inside the zone (zone coordinates), none when it left.
    void pointerMoved(std::optional<QPointF> location);
    void setHoverZoneOrigin(QPointF origin) { m_hoverZoneOrigin = origin; }
    // The pointer entered or left the bubble's card.
    void bubbleHoverChanged(bool inside);

    std::optional<IslandControl> controlUnderPointer(QPointF surfacePoint, bool ended) const;
    bool bubbleWanted() const;
    void updateBubble();
    void dismissBubble();

    double hoverZoneWidth() const;
    double hoverZoneHeight() const;

    bool isHovering() const { return m_isHovering; }
    const std::optional<IslandControl> &hoveredControl() const { return m_hoveredControl; }
    bool showBubble() const { return m_showBubble; }
    bool bubbleHovering() const { return m_bubbleHovering; }
    const std::optional<qint32> &bubbleTargetPid() const { return m_bubbleTargetPid; }

    // "--debug-open-recents": the bubble opens as soon as the island has a window.
    void openBubbleNow();

Q_SIGNALS:
    void isHoveringChanged(bool hovering);
    void hoveredControlChanged();
    void showBubbleChanged(bool shown);
    void changed();

private:
    void setShowBubble(bool shown);
    void setHoveredControl(std::optional<IslandControl> control);
    void openBubble();

    Setup m_setup;
    IslandPickState &m_pick;
    Conditions m_conditions;
    bool m_isHovering = false;
    std::optional<IslandControl> m_hoveredControl;
    QPointF m_hoverZoneOrigin;
    bool m_bubbleHovering = false;
    bool m_showBubble = false;
    std::optional<qint32> m_bubbleTargetPid;
    std::unique_ptr<ClockTimer> m_collapse;
    std::unique_ptr<ClockTimer> m_bubbleOpen;
    std::unique_ptr<ClockTimer> m_bubbleClose;
};

} // namespace quorvel
