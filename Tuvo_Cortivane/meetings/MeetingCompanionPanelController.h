#pragma once

#include "CompanionPanelGeometry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;

namespace quorvel {

class Clock;
class ClockTimer;
class CompanionDragProbe;
class CompanionKeyPanel;
class CompanionPanelChrome;
class DictationCoordinator;
class MeetingCompanionPanelState;
class MeetingCompanionPillState;
class MeetingCompanionSession;
class NotetakerSettingsStore;
class Preferences;

// Puts the meeting companion on screen: one floating window beside a recording meeting, the full panel or
// the pill, which the controller alone sizes and places. Its top-right corner is the only position state:
// both forms share it, it is clamped into the visible area of the display holding most of the window, and
// it is saved after the user moves the window and on close. The window takes the keyboard only while the
// notes or the link field want it and no dictation is typing into another program. UI thread only.
// The window is one `CompanionKeyPanel` holding `MeetingCompanionPanelRoot.qml`, which shows `MeetingCompanionPill`
// or `MeetingCompanionPanel` by `CompanionPanelChrome`. Placement is pure (`CompanionPanelGeometry`): the corner is
// clamped 8 px inside the visible area and settled 0.35 s after the user's last move (a move to where the
// controller put the window is its own), saved under "meetingCompanionPanel.topRight" except in the demonstration.
// The keyboard is refused while `DictationCoordinator::isBusy`.
class MeetingCompanionPanelController : public QObject
{
    Q_OBJECT

public:
    static inline const QString topRightKey = QStringLiteral("meetingCompanionPanel.topRight");
    static inline const QString originKey = QStringLiteral("meetingCompanionPanel.origin");
    static inline const QString collapsedKey = QStringLiteral("meetingCompanionPanel.collapsed");
    static constexpr std::chrono::milliseconds settleDelay{350};

    struct Setup
    {
        QQmlEngine *engine = nullptr;
        // The capture coordinator, read by property (its phase, duration, meeting engine…).
        QObject *coordinator = nullptr;
        NotetakerSettingsStore *notetaker = nullptr;
        DictationCoordinator *dictation = nullptr;
        Preferences *preferences = nullptr;
        Clock *clock = nullptr;
        QStringList arguments;
        // The displays now; none given: the application's screens.
        std::function<CompanionPanelGeometry::Displays()> displays;
        // Whether the primary mouse button is held; none given: Qt's global button state.
        std::function<bool()> primaryButtonHeld;
        // The panel's clipboard reader (MeetingCompanionPanelState::Setup::readClipboardText).
        std::function<QCoro::Task<QString>()> readClipboardText;
    };

    explicit MeetingCompanionPanelController(Setup setup, QObject *parent = nullptr);
    ~MeetingCompanionPanelController() override;

    // Opens the companion for the session, or expands and raises the open one (which keeps its session).
    void show(MeetingCompanionSession *session);
    // Saves the corner and drops the window; the recording and session go on. Safe when closed.
    void close();

    void expand();
    void collapse();
    // Takes the window's corner where the user left it, clamps it and saves it.
    void settle();
    // The notes or the link field gained or lost the focus.
    void setEditorFocus(bool focused);
    // The displays were added, removed or resized.
    void displaysChanged();

    CompanionKeyPanel *panel() const;
    CompanionPanelChrome *chrome() const { return m_chrome.get(); }
    QQuickItem *root() const;
    MeetingCompanionSession *session() const;
    MeetingCompanionPanelState *panelState() const;
    QPointF anchorTopRight() const { return m_anchorTopRight; }
    bool settlePending() const { return m_settleWork != nullptr; }
    CompanionPanelGeometry::Displays displays() const;

private Q_SLOTS:
    void onEditorFocus(bool focused);
    void onCollapse();
    void onExpand();
    void onDragEnded();
    void onClose();

private:
    void build(MeetingCompanionSession *session);
    void applyFrame();
    void scheduleSettle();
    void windowMoved();
    void savePosition();
    void persistCollapsed(bool collapsed);
    bool demo() const;
    void makePanelState();
    void dropPanelState();
    void dictationChanged();
    void watchScreens();

    Setup m_setup;
    std::unique_ptr<CompanionPanelChrome> m_chrome;
    std::unique_ptr<MeetingCompanionPillState> m_pillState;
    QPointer<MeetingCompanionPanelState> m_panelState;
    std::unique_ptr<CompanionKeyPanel> m_panel;
    QPointer<QQuickItem> m_root;
    QPointer<MeetingCompanionSession> m_session;
    QPointF m_anchorTopRight;
    // Where the controller last put the window: xcb reports that move later, and it is not the user's.
    QRectF m_appliedFrame;
    std::unique_ptr<ClockTimer> m_settleWork;
    QList<QMetaObject::Connection> m_watches;
    QPointer<CompanionDragProbe> m_probe;
};

} // namespace quorvel
