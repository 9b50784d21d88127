#include "TuvoCallCardState.h"

#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"
#include "TuvoCallBoardModel.h"
#include "TuvoCallCoordinator.h"
#include "TuvoCallPanelState.h"
#include "TuvoCallSession.h"
#include "support/Clock.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QVariantMap lineItem(const TuvoCallLine &line)
{
    return {{u"id"_s, qlonglong(line.id)}, {u"text"_s, line.text}, {u"isUser"_s, line.isUser}};
}

QVariantMap chatRow(const CCSession &session, const std::optional<QString> &detail)
{
    return {{u"title"_s, session.title}, {u"detail"_s, detail.value_or(QString())}};
}

struct EndButton
{
    TuvoCallEndAction action;
    const char16_t *symbol;
    int diameter;
    bool brand;
    const char16_t *label;
};

constexpr EndButton endButtons[] = {
    {TuvoCallEndAction::close, u"xmark", 40, false, u"Close"},
    {TuvoCallEndAction::callAgain, u"phone.fill", 48, true, u"Call again"},
    {TuvoCallEndAction::settings, u"gearshape.fill", 48, true, u"Settings"},
    {TuvoCallEndAction::allowMicrophone, u"mic.fill", 48, true, u"Allow"},
};

} // namespace

TuvoCallCardState::TuvoCallCardState(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    if (!m_setup.clock)
        m_setup.clock = &Clock::system();
    TuvoCallCoordinator *coordinator = m_setup.coordinator;
    connect(coordinator, &TuvoCallCoordinator::callStateChanged, this, &TuvoCallCardState::followSession);
    TuvoCallBoardModel &board = coordinator->board();
    connect(&board, &TuvoCallBoardModel::bridgeChanged, this, &TuvoCallCardState::changed);
    connect(&board, &TuvoCallBoardModel::sessionsChanged, this, &TuvoCallCardState::changed);
    TuvoCallPanelState &ui = coordinator->ui();
    connect(&ui, &TuvoCallPanelState::isTypingChanged, this, &TuvoCallCardState::changed);
    connect(&ui, &TuvoCallPanelState::showsChatsChanged, this, &TuvoCallCardState::changed);
    connect(&ui, &TuvoCallPanelState::sendFailedChanged, this, &TuvoCallCardState::changed);
    connect(&ui, &TuvoCallPanelState::draftChanged, this, &TuvoCallCardState::draftChanged);
    if (m_setup.shortcuts)
        connect(m_setup.shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, &TuvoCallCardState::changed);
    followSession();
}

TuvoCallCardState::~TuvoCallCardState()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_sessionWatches))
        disconnect(watch);
}

void TuvoCallCardState::followSession()
{
    TuvoCallSession *current = m_setup.coordinator->session();
    if (current != m_session) {
        for (const QMetaObject::Connection &watch : std::as_const(m_sessionWatches))
            disconnect(watch);
        m_sessionWatches.clear();
        m_session = current;
        if (current) {
            m_sessionWatches = {
                connect(current, &TuvoCallSession::phaseChanged, this, &TuvoCallCardState::phaseChanged),
                connect(current, &TuvoCallSession::linesChanged, this, &TuvoCallCardState::changed),
                connect(current, &TuvoCallSession::agentSignalsChanged, this, &TuvoCallCardState::changed),
                connect(current, &TuvoCallSession::mutedChanged, this, &TuvoCallCardState::changed),
            };
        }
    }
    Q_EMIT changed();
}

void TuvoCallCardState::phaseChanged()
{
    if (!isLive() && isTyping())
        leftLiveWhileTyping();
    Q_EMIT changed();
}

void TuvoCallCardState::leftLiveWhileTyping()
{
    // No microphone request: the call is no longer live, so there is nothing to give back.
    setFieldFocused(false);
    m_setup.coordinator->ui().dropTyping();
    if (m_setup.releaseWindowFocus)
        m_setup.releaseWindowFocus();
}

void TuvoCallCardState::draftChanged()
{
    m_setup.coordinator->ui().setSendFailed(false);
    if (m_session)
        m_session->userTyping();
    Q_EMIT changed();
}

TuvoCallSession *TuvoCallCardState::session() const
{
    return m_session.data();
}

bool TuvoCallCardState::hasSession() const
{
    return m_session != nullptr;
}

QString TuvoCallCardState::phase() const
{
    return m_session ? toString(m_session->phase().kind) : QString();
}

bool TuvoCallCardState::isLive() const
{
    return m_session && m_session->phase().kind == TuvoCallPhase::Kind::live;
}

bool TuvoCallCardState::isFailed() const
{
    return m_session && m_session->phase().kind == TuvoCallPhase::Kind::failed;
}

bool TuvoCallCardState::isOver() const
{
    return m_session && (isFailed() || m_session->phase().kind == TuvoCallPhase::Kind::ended);
}

bool TuvoCallCardState::isMuted() const
{
    return m_session && m_session->isMuted();
}

bool TuvoCallCardState::isTyping() const
{
    return m_setup.coordinator->ui().isTyping();
}

QString TuvoCallCardState::statusLine() const
{
    return m_session ? m_session->statusLine(isTyping()) : QString();
}

QString TuvoCallCardState::mood() const
{
    return toString(m_session ? m_session->sphereMood(isTyping()) : EchoSphereMood::resting);
}

double TuvoCallCardState::level() const
{
    return m_session ? m_session->currentLevel() : 0.0;
}

QString TuvoCallCardState::hint() const
{
    return m_setup.coordinator->hasBridge()
        ? u"Ask where a project stands, check your notes, or hand off new work. Nothing changes code without your yes."_s
        : u"Ask about your notes and meetings, check what's on your list, or add a task."_s;
}

QVariantList TuvoCallCardState::previewLines() const
{
    if (!m_session || isFailed())
        return {};
    const QList<TuvoCallLine> &all = m_session->lines();
    QVariantList result;
    for (qsizetype i = std::max<qsizetype>(0, all.size() - 2); i < all.size(); ++i)
        result.append(lineItem(all[i]));
    return result;
}

QVariantList TuvoCallCardState::lines() const
{
    QVariantList result;
    if (m_session) {
        for (const TuvoCallLine &line : m_session->lines())
            result.append(lineItem(line));
    }
    return result;
}

QVariantList TuvoCallCardState::endActions() const
{
    QVariantList result;
    if (!m_session)
        return result;
    for (TuvoCallEndAction action : m_session->endActions()) {
        for (const EndButton &button : endButtons) {
            if (button.action != action)
                continue;
            result.append(QVariantMap{{u"action"_s, toString(action)},
                                      {u"symbol"_s, QString::fromUtf16(button.symbol)},
                                      {u"diameter"_s, button.diameter},
                                      {u"brand"_s, button.brand},
                                      {u"label"_s, QString::fromUtf16(button.label)}});
        }
    }
    return result;
}

QString TuvoCallCardState::endTooltip() const
{
    return u"End the call"_s
           + (m_setup.shortcuts ? DesktopOffers::shortcutSuffix(*m_setup.shortcuts, GlobalShortcutName::callTuvo) : QString());
}

bool TuvoCallCardState::showsChatsSection() const
{
    return m_setup.coordinator->board().bridge().has_value();
}

bool TuvoCallCardState::showsChats() const
{
    return m_setup.coordinator->ui().showsChats();
}

bool TuvoCallCardState::bridgeOnline() const
{
    const std::optional<CCBridgeStatus> &bridge = m_setup.coordinator->board().bridge();
    if (!bridge)
        return false;
    const std::optional<QDateTime> seen = CCDates::parse(bridge->lastSeenAt);
    return seen && seen->secsTo(m_setup.clock->now()) < onlineSeconds;
}

QString TuvoCallCardState::chatsStatusText() const
{
    const TuvoCallBoardModel &board = m_setup.coordinator->board();
    if (!board.bridge())
        return {};
    if (bridgeOnline())
        return TuvoCallBoardModel::summary(board.sessions(), m_setup.clock->now());
    return board.bridge()->deviceName + u" is offline"_s;
}

QVariantList TuvoCallCardState::waitingRows() const
{
    const QDateTime cutOff = TuvoCallBoardModel::waitingCutOff(m_setup.clock->now());
    QVariantList rows;
    for (const CCSession &session : m_setup.coordinator->board().sessions()) {
        if (rows.size() == rowsPerGroup)
            break;
        if (TuvoCallBoardModel::isWaiting(session, cutOff))
            rows.append(chatRow(session, session.needsAction ? session.needsAction : session.statusDetail));
    }
    return rows;
}

QVariantList TuvoCallCardState::workingRows() const
{
    QVariantList rows;
    for (const CCSession &session : m_setup.coordinator->board().working()) {
        if (rows.size() == rowsPerGroup)
            break;
        rows.append(chatRow(session, session.statusDetail));
    }
    return rows;
}

QString TuvoCallCardState::draft() const
{
    return m_setup.coordinator->ui().draft();
}

void TuvoCallCardState::setDraft(const QString &draft)
{
    m_setup.coordinator->ui().setDraft(draft);
}

bool TuvoCallCardState::sendFailed() const
{
    return m_setup.coordinator->ui().sendFailed();
}

bool TuvoCallCardState::canSend() const
{
    return !draft().trimmed().isEmpty();
}

void TuvoCallCardState::setFieldFocused(bool focused)
{
    if (focused == m_fieldFocused)
        return;
    m_fieldFocused = focused;
    Q_EMIT fieldFocusedChanged();
}

void TuvoCallCardState::toggleMute()
{
    if (m_session && isLive())
        m_session->toggleMute();
}

void TuvoCallCardState::endCall()
{
    m_setup.coordinator->endCall();
}

void TuvoCallCardState::startTyping()
{
    if (m_session && isLive() && !isTyping())
        m_setup.coordinator->ui().startTyping(*m_session);
}

void TuvoCallCardState::leaveTyping()
{
    setFieldFocused(false);
    if (m_session)
        m_setup.coordinator->ui().stopTyping(*m_session);
    else
        m_setup.coordinator->ui().dropTyping();
    if (m_setup.releaseWindowFocus)
        m_setup.releaseWindowFocus();
}

void TuvoCallCardState::send()
{
    if (m_session)
        m_setup.coordinator->ui().send(*m_session);
}

void TuvoCallCardState::toggleChats()
{
    TuvoCallPanelState &ui = m_setup.coordinator->ui();
    ui.setShowsChats(!ui.showsChats());
}

void TuvoCallCardState::runEndAction(const QString &action)
{
    TuvoCallCoordinator *coordinator = m_setup.coordinator;
    if (action == toString(TuvoCallEndAction::close))
        coordinator->closeCall();
    else if (action == toString(TuvoCallEndAction::callAgain))
        coordinator->callAgain();
    else if (action == toString(TuvoCallEndAction::settings))
        coordinator->openClaudeCodeSettings();
    else if (action == toString(TuvoCallEndAction::allowMicrophone))
        coordinator->openMicrophoneSettings();
}

void TuvoCallCardState::typingViewShown()
{
    if (m_setup.focusWindow)
        m_setup.focusWindow();
    setFieldFocused(true);
}

} // namespace quorvel
