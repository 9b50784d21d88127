#include "dictation/DictationTriggerService.h"

#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QPointer>

namespace quorvel {

namespace {

using Key = DictationTriggerKey;

std::optional<WatchedKey> watchedKeyOf(Key key)
{
    switch (key) {
    case Key::rightCommand: return WatchedKey::rightSuper;
    case Key::leftCommand: return WatchedKey::leftSuper;
    case Key::rightOption: return WatchedKey::rightAlt;
    case Key::leftOption: return WatchedKey::leftAlt;
    case Key::rightControl: return WatchedKey::rightControl;
    case Key::leftControl: return WatchedKey::leftControl;
    case Key::none:
    case Key::globe: return std::nullopt;
    }
    return std::nullopt;
}

// The two keys of a family count as one modifier; Caps Lock, Num Lock and plain keys are no modifiers.
enum class Family { super, alt, control, shift, altGr, none };

Family familyOf(WatchedKey key)
{
    switch (key) {
    case WatchedKey::leftSuper:
    case WatchedKey::rightSuper: return Family::super;
    case WatchedKey::leftAlt:
    case WatchedKey::rightAlt: return Family::alt;
    case WatchedKey::leftControl:
    case WatchedKey::rightControl: return Family::control;
    case WatchedKey::shift: return Family::shift;
    case WatchedKey::altGr: return Family::altGr;
    case WatchedKey::lock:
    case WatchedKey::other: return Family::none;
    }
    return Family::none;
}

} // namespace

DictationTriggerService::DictationTriggerService(QObject *parent)
    : QObject(parent)
{
}

DictationTriggerService::~DictationTriggerService()
{
    if (m_setup.watch)
        m_setup.watch->stop();
}

DictationTriggerService &DictationTriggerService::shared()
{
    static auto *service = new DictationTriggerService;
    return *service;
}

void DictationTriggerService::configure(Setup setup)
{
    if (m_setup.watch)
        m_setup.watch->stop();
    m_setup = std::move(setup);
}

QString DictationTriggerService::tapHint(DictationTriggerKey key)
{
    return QStringLiteral("tap ") + DictationTriggerKeys::tapSymbol(key) + QStringLiteral(" to insert · esc cancel");
}

QString DictationTriggerService::holdHint()
{
    return QStringLiteral("release to insert · esc cancel");
}

void DictationTriggerService::start()
{
    if (m_setup.observeActivation)
        m_setup.observeActivation([self = QPointer(this)] {
            if (self)
                self->refreshArming();
        });
    arm();
}

void DictationTriggerService::setTriggerKey(DictationTriggerKey key)
{
    if (m_setup.preferences)
        m_setup.preferences->setString(QString::fromUtf16(DictationTriggerKeys::storageKey),
                                       DictationTriggerKeys::rawValue(key));
    arm();
}

void DictationTriggerService::arm()
{
    if (m_setup.watch)
        m_setup.watch->stop();
    resetPressState();
    m_held.clear();
    setArmedKey(Key::none);
    if (!m_setup.preferences || !m_setup.watch)
        return;
    const Key key = DictationTriggerKeys::current(*m_setup.preferences);
    if (!watchedKeyOf(key))
        return;
    const bool watching = m_setup.watch->start([self = QPointer(this)](WatchedKey watched, bool down) {
        if (self)
            self->handleKey(watched, down);
    });
    if (!watching) {
        if (!m_reportedUnavailable)
            Logger(QStringLiteral("DictationTrigger"))
                .warning(u"⚠️", QStringLiteral("the dictation key needs an X11 session with XInput 2.1; it stays off"));
        m_reportedUnavailable = true;
        return;
    }
    // A modifier already down when watching begins still counts (Shift held across a change of key).
    for (WatchedKey held : m_setup.watch->heldKeys())
        m_held.insert(held);
    setArmedKey(key);
}

void DictationTriggerService::refreshArming()
{
    if (!m_setup.preferences || !m_setup.watch)
        return;
    const Key stored = DictationTriggerKeys::current(*m_setup.preferences);
    const bool watching = m_setup.watch->isWatching();
    if (watchedKeyOf(stored)) {
        if (!watching || m_armedKey != stored)
            arm();
    } else if (watching) {
        arm();
    }
}

void DictationTriggerService::setArmedKey(DictationTriggerKey key)
{
    if (m_armedKey == key)
        return;
    m_armedKey = key;
    Q_EMIT armedKeyChanged();
}

void DictationTriggerService::resetPressState()
{
    m_engaged = false;
    m_engagedAt.reset();
    m_chorded = false;
    m_stopOnUp = false;
    m_startedByThisPress = false;
    m_holdSessionActive = false;
    m_lastTapAt.reset();
    m_holdTimer.reset();
}

std::chrono::milliseconds DictationTriggerService::now() const
{
    return m_setup.clock->monotonic();
}

bool DictationTriggerService::isBusy() const
{
    return m_setup.phase && DictationCoordinator::isBusy(m_setup.phase());
}

bool DictationTriggerService::otherModifierHeld(DictationTriggerKey key) const
{
    const Family own = familyOf(*watchedKeyOf(key));
    for (WatchedKey held : m_held) {
        const Family family = familyOf(held);
        if (family != Family::none && family != own)
            return true;
    }
    return false;
}

void DictationTriggerService::handleKey(WatchedKey watched, bool down)
{
    if (watched != WatchedKey::other) {
        if (down)
            m_held.insert(watched);
        else
            m_held.remove(watched);
    }
    // Read afresh: the key may have been changed since arming.
    const Key key = DictationTriggerKeys::current(*m_setup.preferences);
    const std::optional<WatchedKey> trigger = watchedKeyOf(key);
    if (!trigger)
        return;
    if (watched == *trigger) {
        if (!down) {
            if (m_engaged)
                keyReleased();
        } else if (!m_engaged && !otherModifierHeld(key)) {
            keyPressed(key);
        }
        return;
    }
    if (watched == WatchedKey::other) {
        if (down && m_engaged)
            chordSpoiled();
        return;
    }
    if (m_engaged && otherModifierHeld(key))
        chordSpoiled();
}

void DictationTriggerService::keyPressed(DictationTriggerKey key)
{
    m_engaged = true;
    m_engagedAt = now();
    m_chorded = false;
    if (m_setup.phase && m_setup.phase() == DictationCoordinator::Phase::listening) {
        m_stopOnUp = true;
        return;
    }
    if (m_lastTapAt && now() - *m_lastTapAt < doubleTapWindow) {
        m_lastTapAt.reset();
        if (isBusy())
            return;
        m_startedByThisPress = true;
        if (m_setup.toggle)
            m_setup.toggle(tapHint(key));
        return;
    }
    m_holdTimer = m_setup.clock->singleShot(holdDelay, [this] {
        if (!m_engaged || m_chorded || isBusy())
            return;
        m_holdSessionActive = true;
        if (m_setup.toggle)
            m_setup.toggle(holdHint());
    });
}

void DictationTriggerService::keyReleased()
{
    m_engaged = false;
    m_holdTimer.reset();
    const bool isShort = !m_engagedAt || now() - *m_engagedAt < holdDelay;
    m_engagedAt.reset();
    if (m_holdSessionActive) {
        m_holdSessionActive = false;
        stopWhenListening();
    } else if (m_stopOnUp) {
        m_stopOnUp = false;
        if (!m_chorded)
            stopWhenListening();
    } else if (m_startedByThisPress) {
        // The hands-free dictation keeps running.
        m_startedByThisPress = false;
    } else if (!m_chorded && isShort) {
        m_lastTapAt = now();
    }
    m_chorded = false;
}

void DictationTriggerService::chordSpoiled()
{
    if (!m_engaged)
        return;
    m_chorded = true;
    m_stopOnUp = false;
    m_lastTapAt.reset();
    m_holdTimer.reset();
    if (m_holdSessionActive) {
        m_holdSessionActive = false;
        if (m_setup.cancel)
            m_setup.cancel();
    }
}

namespace {

// A release may come while the microphone is still starting: look again a few times before giving up.
QCoro::Task<> stopOnceListening(QPointer<DictationTriggerService> service, Clock &clock,
                                std::function<DictationCoordinator::Phase()> phase,
                                std::function<void(std::optional<QString>)> toggle)
{
    for (int check = 0; check < DictationTriggerService::releaseChecks; ++check) {
        if (check > 0)
            co_await clock.sleep(DictationTriggerService::releaseCheckInterval);
        if (!service)
            co_return;
        if (phase() == DictationCoordinator::Phase::listening) {
            toggle(std::nullopt);
            co_return;
        }
    }
}

} // namespace

void DictationTriggerService::stopWhenListening()
{
    if (!m_setup.phase || !m_setup.toggle)
        return;
    fireAndForget(stopOnceListening(QPointer(this), *m_setup.clock, m_setup.phase, m_setup.toggle),
                  QStringLiteral("dictation key release"));
}

} // namespace quorvel
