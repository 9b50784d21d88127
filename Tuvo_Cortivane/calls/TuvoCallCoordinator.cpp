#include "TuvoCallCoordinator.h"

#include "GlobalShortcutRegistry.h"
#include "IslandPresence.h"
#include "SafeLinkOpener.h"
#include "SoundSettingsLauncher.h"
#include "DesktopOffers.h"
#include "TuvoCallPanelController.h"
#include "TuvoCallPanelState.h"
#include "TuvoCallSession.h"
#include "claudecode/CCBridgeRecords.h"
#include "ClaudeCodeBridge.h"
#include "preferences/Preferences.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString coordinatorTag = u"TuvoCall"_s;

const Logger &coordinatorLog()
{
    static const Logger log(u"TuvoCall"_s);
    return log;
}

// Holds the session until its conversation has ended.
QCoro::Task<> endCallSession(std::shared_ptr<TuvoCallSession> session)
{
    co_await session->end();
}

QCoro::Task<> startCallSession(std::shared_ptr<TuvoCallSession> session)
{
    co_await session->start();
}

} // namespace

TuvoCallCoordinator::TuvoCallCoordinator(TuvoCallCoordinatorServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_board(m_services.board)
    , m_ui(std::make_unique<TuvoCallPanelState>())
{
    if (m_services.subscribe)
        m_services.subscribe(*this);
    connect(&m_board, &TuvoCallBoardModel::bridgeChanged, this, &TuvoCallCoordinator::boardBridgeChanged,
            Qt::QueuedConnection);
    // Sign-in state, hot key and island placement settle on the first turns of the event loop.
    QPointer<TuvoCallCoordinator> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->userChanged(self->m_services.currentUserId());
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->islandDisplayChanged();
        },
        Qt::QueuedConnection);
}

TuvoCallCoordinator::~TuvoCallCoordinator()
{
    disconnect(m_sessionSink);
}

TuvoCallCoordinator &TuvoCallCoordinator::shared()
{
    static auto *coordinator = new TuvoCallCoordinator(TuvoCallCoordinatorServices::app());
    return *coordinator;
}

TuvoCallCoordinator *TuvoCallCoordinator::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

TuvoCallPanelController &TuvoCallCoordinator::panel()
{
    if (!m_panel)
        m_panel = m_services.makePanel ? m_services.makePanel(this) : std::make_unique<TuvoCallPanelController>(this);
    return *m_panel;
}

void TuvoCallCoordinator::setCallCompact(bool compact)
{
    if (compact == m_isCallCompact)
        return;
    m_isCallCompact = compact;
    Q_EMIT callStateChanged();
}

QString TuvoCallCoordinator::toolbarHelpText() const
{
    if (m_isCallActive)
        return u"End the call with Tuvo"_s;
    QString text = m_hasBridge ? u"Talk to Tuvo about your notes and Claude Code chats"_s
                               : u"Talk to Tuvo about your notes, meetings and tasks"_s;
    if (m_services.shortcuts)
        text += DesktopOffers::shortcutSuffix(*m_services.shortcuts, GlobalShortcutName::callTuvo);
    return text;
}

void TuvoCallCoordinator::toggle(Source source)
{
    if (m_session && m_session->isActive())
        endCall();
    else
        startCall(source);
}

void TuvoCallCoordinator::toggleFromMenuBar()
{
    if (m_isCallActive)
        endCall();
    else
        startCall(Source::menuBar);
}

void TuvoCallCoordinator::startCall(Source source)
{
    m_lastSource = source;
    if (!m_services.isAuthenticated()) {
        m_services.activateMainWindow();
        return;
    }
    // A call still connecting or live would otherwise go on unseen with the microphone open.
    if (std::shared_ptr<TuvoCallSession> previous = m_session; previous && previous->isActive())
        fireAndForget(endCallSession(previous), coordinatorTag);
    std::shared_ptr<TuvoCallSession> session = m_services.makeSession();
    adoptSession(session);
    if (m_services.captureBusy()) {
        session->setPhase(TuvoCallPhase::failed(TuvoCallFailure::busy(busyText)));
        return;
    }
    fireAndForget(startCallSession(session), coordinatorTag);
}

void TuvoCallCoordinator::adoptSession(std::shared_ptr<TuvoCallSession> session)
{
    m_ui->reset();
    m_isCallCompact = false;
    m_session = std::move(session);
    observeSession();
    m_callInIsland = m_services.islandDisplayed();
    Q_EMIT callStateChanged();
    if (!m_callInIsland)
        showPanel();
    m_board.startPolling();
}

void TuvoCallCoordinator::observeSession()
{
    disconnect(m_sessionSink);
    refreshAvailability();
    m_sessionSink = connect(m_session.get(), &TuvoCallSession::phaseChanged, this,
                            &TuvoCallCoordinator::sessionPhaseChanged, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &TuvoCallCoordinator::sessionPhaseChanged, Qt::QueuedConnection);
}

void TuvoCallCoordinator::sessionPhaseChanged()
{
    if (!m_session)
        return;
    const bool active = m_session->isActive();
    if (active != m_isCallActive) {
        m_isCallActive = active;
        Q_EMIT callStateChanged();
    }
    panel().scheduleFit();
}

void TuvoCallCoordinator::showPanel()
{
    panel().show();
}

void TuvoCallCoordinator::giveIslandKeyboardBack()
{
    if (!m_islandHoldsKeyboard)
        return;
    m_islandHoldsKeyboard = false;
    IslandPresence::shared().setKeyFocus(false);
}

void TuvoCallCoordinator::islandDisplayChanged()
{
    if (!m_session) {
        if (m_callInIsland) {
            m_callInIsland = false;
            Q_EMIT callStateChanged();
        }
        return;
    }
    const bool displayed = m_services.islandDisplayed();
    if (displayed == m_callInIsland)
        return;
    m_callInIsland = displayed;
    Q_EMIT callStateChanged();
    if (displayed) {
        panel().hide();
    } else {
        giveIslandKeyboardBack();
        showPanel();
    }
}

void TuvoCallCoordinator::closeCall()
{
    disconnect(m_sessionSink);
    m_isCallActive = false;
    m_board.stopPolling();
    if (m_panel)
        m_panel->hide();
    giveIslandKeyboardBack();
    m_session.reset();
    m_callInIsland = false;
    m_isCallCompact = false;
    m_ui->reset();
    Q_EMIT callStateChanged();
    refreshAvailability();
}

void TuvoCallCoordinator::boardBridgeChanged()
{
    // A bridge row the board read proves the bridge even when the server check failed.
    if (m_board.bridge())
        m_serverBridge = true;
    refreshAvailability();
}

void TuvoCallCoordinator::endCall()
{
    std::shared_ptr<TuvoCallSession> session = m_session;
    closeCall();
    if (session)
        fireAndForget(endCallSession(session), coordinatorTag);
}

void TuvoCallCoordinator::callAgain()
{
    const Source source = m_lastSource.value_or(Source::toolbar);
    if (std::shared_ptr<TuvoCallSession> previous = m_session) {
        fireAndForget(endCallSession(previous), coordinatorTag);
        // Already being ended: startCall must not end it a second time.
        disconnect(m_sessionSink);
        m_session.reset();
    }
    startCall(source);
}

void TuvoCallCoordinator::openClaudeCodeSettings()
{
    closeCall();
    m_services.preferences->setString(u"settingsSelectedCategory"_s, claudeCodeCategory);
    m_services.showSettingsWindow();
}

void TuvoCallCoordinator::openMicrophoneSettings()
{
    if (!m_services.openSoundSettings()) {
        coordinatorLog().warning(u"⚠️", u"No sound settings program is installed"_s);
        SafeLinkOpener::shared().sayNotOpened(SoundSettingsLauncher::notOpenedSentence);
    }
}

void TuvoCallCoordinator::userChanged(std::optional<QUuid> userId)
{
    m_serverBridge = false;
    refreshAvailability();
    if (!userId) {
        endCall();
        return;
    }
    fireAndForget(refreshServerBridge(), coordinatorTag);
}

QCoro::Task<> TuvoCallCoordinator::refreshServerBridge()
{
    const std::optional<QUuid> userId = m_services.currentUserId();
    if (!userId)
        co_return;
    QPointer<TuvoCallCoordinator> self(this);
    try {
        const std::optional<CCBridgeStatus> bridge = co_await m_services.fetchBridge(*userId);
        if (!self)
            co_return;
        // A reply for an account that is no longer signed in says nothing about the current one.
        if (m_services.currentUserId() == userId)
            m_serverBridge = bridge.has_value();
    } catch (...) {
        if (!self)
            co_return;
    }
    refreshAvailability();
}

void TuvoCallCoordinator::refreshAvailability()
{
    const bool signedIn = m_services.currentUserId().has_value();
    const bool bridgeEnabled = m_services.preferences->boolValue(ClaudeCodeBridge::enabledKey).value_or(false);
    const bool bridge = signedIn && (bridgeEnabled || m_serverBridge);
    if (signedIn != m_isSignedIn || bridge != m_hasBridge) {
        m_isSignedIn = signedIn;
        m_hasBridge = bridge;
        Q_EMIT callStateChanged();
    }
    if (m_shortcutLive == signedIn)
        return;
    m_shortcutLive = signedIn;
    if (m_services.shortcuts)
        m_services.shortcuts->setEnabled(GlobalShortcutName::callTuvo, signedIn);
}

} // namespace quorvel
