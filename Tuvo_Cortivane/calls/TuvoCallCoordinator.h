#pragma once

#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "TuvoCallBoardModel.h"

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class GlobalShortcutRegistry;
class Preferences;
class TuvoCallCoordinator;
class TuvoCallPanelController;
class TuvoCallPanelState;
class TuvoCallSession;
struct CCBridgeStatus;

// What the coordinator reads and drives outside itself; app() fills them from the shared instances.
struct TuvoCallCoordinatorServices
{
    std::function<std::optional<QUuid>()> currentUserId;
    std::function<bool()> isAuthenticated;
    std::function<bool()> islandDisplayed;
    // A voice note or meeting records, or a dictation listens, transcribes or inserts.
    std::function<bool()> captureBusy;
    // Fails on a backend error.
    std::function<QCoro::Task<std::optional<CCBridgeStatus>>(QUuid)> fetchBridge;
    std::function<std::shared_ptr<TuvoCallSession>()> makeSession;
    std::function<std::unique_ptr<TuvoCallPanelController>(TuvoCallCoordinator *)> makePanel;
    std::function<void()> activateMainWindow;
    std::function<void()> showSettingsWindow;
    // Starts the desktop's sound settings; false when there is none.
    std::function<bool()> openSoundSettings;
    // Connects the user id, bridge switch and island signals to the coordinator (queued).
    std::function<void(TuvoCallCoordinator &)> subscribe;
    GlobalShortcutRegistry *shortcuts = nullptr;
    Preferences *preferences = nullptr;
    // The Claude Code chats board read while a call is up.
    TuvoCallBoardServices board;

    static TuvoCallCoordinatorServices app();
};

// The one owner of voice calls with the assistant: starts, refuses, ends and replaces calls from every
// entry point, keeps the call hot key live only while someone is signed in, and shows the call in the
// capture island or the call panel. Changes it follows are handled one event-loop turn later. Made by the
// start-up step "TuvoCallCoordinator.shared". Entry points: `toggle` (toolbar, hot key, island),
// `toggleFromMenuBar`, and `startCall` (settings, dashboard), which ends a running call first. A recording
// or dictation under way refuses a call; a sign-out ends it. The `callTuvo` shortcut is enabled only while
// signed in (GlobalShortcutRegistry::setEnabled; X11 ungrabs a disabled name). It owns the chats `board`
// (polled while a call is up; a bridge row it reads counts as a bridge) and the panel state `ui`, reset on
// adoption and close. Its collaborators are filled by app() in TuvoCallServices.cpp.
class TuvoCallCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY callStateChanged)
    Q_PROPERTY(bool hasBridge READ hasBridge NOTIFY callStateChanged)
    Q_PROPERTY(bool isCallActive READ isCallActive NOTIFY callStateChanged)
    Q_PROPERTY(bool isCallAvailable READ offersCall NOTIFY callStateChanged)
    Q_PROPERTY(QString toolbarHelpText READ toolbarHelpText NOTIFY callStateChanged)

public:
    enum class Source { toolbar, hotkey, menuBar, settings, island, dashboard };
    Q_ENUM(Source)

    static inline const QString busyText = QStringLiteral("Finish the recording first, then call Tuvo.");
    static inline const QString claudeCodeCategory = QStringLiteral("claudeCode");

    explicit TuvoCallCoordinator(TuvoCallCoordinatorServices services, QObject *parent = nullptr);
    ~TuvoCallCoordinator() override;

    static TuvoCallCoordinator &shared();
    static TuvoCallCoordinator *create(QQmlEngine *, QJSEngine *);

    TuvoCallSession *session() const { return m_session.get(); }
    bool hasSession() const { return m_session != nullptr; }
    bool isSignedIn() const { return m_isSignedIn; }
    bool hasBridge() const { return m_hasBridge; }
    bool isCallActive() const { return m_isCallActive; }
    bool callInIsland() const { return m_callInIsland; }
    bool isCallCompact() const { return m_isCallCompact; }
    void setCallCompact(bool compact);
    bool islandHoldsKeyboard() const { return m_islandHoldsKeyboard; }
    void setIslandHoldsKeyboard(bool holds) { m_islandHoldsKeyboard = holds; }
    std::optional<Source> lastSource() const { return m_lastSource; }
    bool offersCall() const { return m_isSignedIn || m_session; }
    QString toolbarHelpText() const;
    TuvoCallPanelController &panel();
    TuvoCallBoardModel &board() { return m_board; }
    TuvoCallPanelState &ui() { return *m_ui; }

    void startCall(Source source);
    // Takes the call down at once; the conversation ends in a task.
    Q_INVOKABLE void endCall();
    // Takes the call down without telling the session.
    Q_INVOKABLE void closeCall();
    Q_INVOKABLE void callAgain();
    Q_INVOKABLE void openClaudeCodeSettings();
    Q_INVOKABLE void openMicrophoneSettings();
    // The toolbar button, the hot key and the island: end a connecting or live call, else start one.
    void toggle(Source source);
    Q_INVOKABLE void toggleFromToolbar() { toggle(Source::toolbar); }
    // The tray's tile: ends an active call, else starts one.
    void toggleFromMenuBar();

    // What the subscriptions deliver.
    void userChanged(std::optional<QUuid> userId);
    void refreshAvailability();
    void islandDisplayChanged();

Q_SIGNALS:
    void callStateChanged();

private:
    void adoptSession(std::shared_ptr<TuvoCallSession> session);
    void observeSession();
    void sessionPhaseChanged();
    void showPanel();
    void giveIslandKeyboardBack();
    QCoro::Task<> refreshServerBridge();
    void boardBridgeChanged();

    TuvoCallCoordinatorServices m_services;
    std::shared_ptr<TuvoCallSession> m_session;
    bool m_isSignedIn = false;
    bool m_hasBridge = false;
    std::optional<Source> m_lastSource;
    bool m_callInIsland = false;
    bool m_isCallCompact = false;
    bool m_islandHoldsKeyboard = false;
    TuvoCallBoardModel m_board;
    std::unique_ptr<TuvoCallPanelState> m_ui;
    std::unique_ptr<TuvoCallPanelController> m_panel;
    bool m_serverBridge = false;
    QMetaObject::Connection m_sessionSink;
    bool m_isCallActive = false;
    std::optional<bool> m_shortcutLive;
};

} // namespace quorvel
