/*
 * Turns key presses in this app's windows, trial phases and island hover into events for
 * KeyCoachReducer, and publishes the state it returns. start() chooses the sources by beat and
 * stop() detaches them. Keys go from eventFilter() through a queued call to handleKey(), which
 * parts ordinary keys, matched against a stored shortcut, from modifier keys, matched against a
 * chord or the dictation trigger key. A timer limits how long a press waits for a reaction. If no
 * trigger service is armed, the coach also starts and ends the dictation itself, and
 * m_drivingFallback marks that it did.
 */
#include "KeyCoach.h"

#include "QuickActionsCoordinator.h"
#include "dictation/DictationCoordinator.h"
#include "DictationTrial.h"
#include "QuickNoteTrial.h"
#include "GlobalShortcutRegistry.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>

namespace quorvel {

namespace {

// The modifiers a press is compared with; Caps Lock, Num Lock and the keypad flag do not count.
constexpr Qt::KeyboardModifiers heldMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// X keysyms of the modifier keys (X11/keysymdef.h).
constexpr quint32 keysymControlL = 0xffe3;
constexpr quint32 keysymControlR = 0xffe4;
constexpr quint32 keysymAltL = 0xffe9;
constexpr quint32 keysymAltR = 0xffea;
constexpr quint32 keysymSuperL = 0xffeb;
constexpr quint32 keysymSuperR = 0xffec;

// The modifier a modifier key holds; none for every other key.
std::optional<Qt::KeyboardModifier> modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Qt::MetaModifier;
    default: return std::nullopt;
    }
}

bool isModifierKey(int key)
{
    // The keys named here beyond modifierOf() take the modifier path without adding a held
    // modifier. Caps Lock pressed during a held trigger is thus not taken for another key joining
    // it.
    return modifierOf(key) || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock
        || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R;
}

} // namespace

std::optional<KeyCoach::TriggerKeyForm> KeyCoach::triggerKeyForm(DictationTriggerKey key)
{
    // Left and right keys share one Qt modifier, so the keysym tells the sides apart. The modifier
    // is kept for removing the key's own share from the held set: rightCommand gives keysymSuperR
    // with Meta.
    switch (key) {
    case DictationTriggerKey::rightCommand: return TriggerKeyForm{keysymSuperR, Qt::MetaModifier};
    case DictationTriggerKey::leftCommand: return TriggerKeyForm{keysymSuperL, Qt::MetaModifier};
    case DictationTriggerKey::rightOption: return TriggerKeyForm{keysymAltR, Qt::AltModifier};
    case DictationTriggerKey::leftOption: return TriggerKeyForm{keysymAltL, Qt::AltModifier};
    case DictationTriggerKey::rightControl: return TriggerKeyForm{keysymControlR, Qt::ControlModifier};
    case DictationTriggerKey::leftControl: return TriggerKeyForm{keysymControlL, Qt::ControlModifier};
    // There is no Globe key on these keyboards.
    case DictationTriggerKey::globe:
    case DictationTriggerKey::none: return std::nullopt;
    }
    return std::nullopt;
}

KeyCoach::KeyCoach(Services services, QObject *parent) : QObject(parent), m_services(std::move(services)) {}

KeyCoach::~KeyCoach()
{
    stop();
}

void KeyCoach::start(OnboardingBeat beat, FirstRunTrials trials, bool hasTriggerKey)
{
    // Drops the previous beat's connections, key filter and timers, so a restart never listens
    // twice.
    stop();
    m_trials = trials;
    m_frozen = false;
    const KeyCoachState fresh(KeyCoachBeat::from(beat, hasTriggerKey));
    if (fresh != m_state) {
        m_state = fresh;
        Q_EMIT stateChanged();
    }
    // A break leads on to the key filter at the end, a return skips it: the meeting and island
    // beats listen to no keys.
    switch (beat) {
    case OnboardingBeat::dictate:
        if (trials.dictation) {
            m_connections.append(connect(trials.dictation, &DictationTrial::phaseChanged, this, &KeyCoach::followDictation));
            // The trial may have left its first phase before the connection was made, so its
            // current phase is read once by hand.
            followDictation();
        }
        break;
    case OnboardingBeat::quickNote:
        if (trials.quickNote) {
            m_connections.append(connect(trials.quickNote, &QuickNoteTrial::phaseChanged, this, &KeyCoach::followQuickNote));
            followQuickNote();
        }
        break;
    case OnboardingBeat::meeting: return;
    case OnboardingBeat::island:
        if (m_services.island) {
            m_connections.append(connect(m_services.island, &QuickActionsCoordinator::isIslandHoveredChanged, this,
                                         &KeyCoach::followHover));
            // The pointer may already be over the island, in which case no change signal would
            // come.
            followHover();
        }
        return;
    }
    // The app-local key monitor: a filter that sees the keys typed into our own windows.
    QCoreApplication::instance()->installEventFilter(this);
    m_watchingKeys = true;
}

void KeyCoach::stop()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // The application object can be gone already when the coach is destroyed late in shutdown.
    if (m_watchingKeys && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_watchingKeys = false;
    cancelPressTimer();
    m_pulseTimer.reset();
    // Toggles only a dictation this coach began, and only while it still listens; one started
    // elsewhere is left alone.
    if (m_drivingFallback && m_trials && m_trials->dictation
        && m_trials->dictation->coordinator().phase() == DictationCoordinator::Phase::listening)
        m_trials->dictation->coordinator().toggle();
    m_drivingFallback = false;
    m_chordDown = false;
    setTriggerKeyIsDown(false);
    setHeldModifiers({});
    m_keyDownAt.reset();
    // Cleared last, since the step above reaches the dictation through it. Being empty, it also
    // makes handleKey() drop keys that were queued before the stop.
    m_trials.reset();
}

void KeyCoach::setDemonstratedState(const KeyCoachState &state, bool triggerKeyIsDown)
{
    // Bypasses the reducer and does not freeze anything: without setFrozen(true), the next key or
    // phase moves the state on from here.
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
    setTriggerKeyIsDown(triggerKeyIsDown);
}

bool KeyCoach::eventFilter(QObject *watched, QEvent *event)
{
    // Each key reaches the window first and then its items; the window alone counts it once.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        // Copied out because the event no longer exists when the queued call runs. On X11
        // nativeVirtualKey() holds the keysym, which handleTriggerKey() compares.
        const SeenKey seen{event->type() == QEvent::KeyPress, keyEvent->isAutoRepeat(), keyEvent->key(),
                           keyEvent->nativeVirtualKey(), keyEvent->modifiers()};
        // Handled one turn later, in arrival order; the key goes on to its window untouched.
        QMetaObject::invokeMethod(this, [this, seen] { handleKey(seen); }, Qt::QueuedConnection);
    }
    return false;
}

void KeyCoach::handleKey(const SeenKey &key)
{
    if (m_frozen || !m_trials)
        return;
    if (!isModifierKey(key.key)) {
        // Releases of ordinary keys are dropped. After a shortcut's press, the press timer or the
        // trial's phase carries the state on.
        if (key.press)
            handleShortcutPress(key);
        return;
    }
    handleChord(key);
}

void KeyCoach::handleShortcutPress(const SeenKey &key)
{
    // Applies only to a dictation the coach drives. Holding the trigger and typing C, for example,
    // cancels that dictation; the trigger's later release is then ignored, because
    // m_triggerKeyIsDown is already false.
    if (m_drivingFallback && m_triggerKeyIsDown) {
        // Another key joined the held trigger: this is a chord, not a dictation.
        setTriggerKeyIsDown(false);
        m_drivingFallback = false;
        if (m_trials->dictation)
            m_trials->dictation->coordinator().cancel();
        send(KeyCoachEvent::keyUp(0));
        cancelPressTimer();
        return;
    }
    // Quick note listens for its recording shortcut, and dictation for its own only when there is
    // no trigger key. Other beats leave the name empty, so ordinary keys do nothing there.
    std::optional<GlobalShortcutName> name;
    if (m_state.beat.kind() == KeyCoachBeat::Kind::quickNote)
        name = GlobalShortcutName::startRecording;
    else if (m_state.beat == KeyCoachBeat::dictate(false))
        name = GlobalShortcutName::startDictation;
    if (!name || key.autoRepeat || !m_services.shortcuts)
        return;
    const std::optional<QKeySequence> shortcut = m_services.shortcuts->shortcut(*name);
    if (!shortcut || shortcut->isEmpty())
        return;
    // Only the first combination of a multi-step sequence is compared.
    const QKeyCombination combination = (*shortcut)[0];
    // The held modifiers must match exactly: with Ctrl+Shift+D stored, Ctrl+D and Ctrl+Shift+Alt+D
    // both fail, while the keypad flag is masked out.
    if (int(combination.key()) == key.key && combination.keyboardModifiers() == (key.modifiers & heldMask)) {
        send(KeyCoachEvent::keyDown());
        restartPressTimer();
    }
}

void KeyCoach::handleChord(const SeenKey &key)
{
    // X reports the modifiers as they were before this key; add or remove the key's own.
    Qt::KeyboardModifiers held = key.modifiers & heldMask;
    // Pressing Meta with Control held reports Control alone, and adding Meta completes the chord.
    // Releasing Control from that chord reports both, and removing it leaves Meta.
    if (const std::optional<Qt::KeyboardModifier> own = modifierOf(key.key))
        held.setFlag(*own, key.press);
    setHeldModifiers(held);

    // The bare Control+Meta chord counts only while startRecording has no shortcut entry;
    // otherwise handleShortcutPress() does the matching.
    const bool quickNoteChord = m_state.beat.kind() == KeyCoachBeat::Kind::quickNote
        && !(m_services.shortcuts && m_services.shortcuts->shortcut(GlobalShortcutName::startRecording));
    if (quickNoteChord) {
        const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::MetaModifier;
        // Starting needs exactly Control+Meta, but ending needs one of the two to be missing.
        // Adding Shift to a chord that is down therefore neither ends nor restarts it.
        if (held == chord) {
            if (!m_chordDown) {
                m_chordDown = true;
                m_keyDownAt = m_services.clock.monotonic();
                send(KeyCoachEvent::keyDown());
                restartPressTimer();
            }
        } else if (m_chordDown && (held & chord) != chord) {
            m_chordDown = false;
            send(KeyCoachEvent::keyUp(secondsSinceKeyDown()));
            m_keyDownAt.reset();
        }
        return;
    }
    if (m_state.beat == KeyCoachBeat::dictate(true))
        handleTriggerKey(key);
}

void KeyCoach::handleTriggerKey(const SeenKey &key)
{
    // Read on each event, so a trigger key changed in the preferences counts from the next key on.
    const std::optional<TriggerKeyForm> form = triggerKeyForm(DictationTriggerKeys::current(m_services.preferences));
    if (!form || key.keysym != form->keysym)
        return;
    if (key.press) {
        // The key's own modifier is taken out first: right Command alone leaves nothing and
        // counts, while with Shift held Shift remains and the press is ignored. The check on
        // m_triggerKeyIsDown also swallows auto-repeat.
        const Qt::KeyboardModifiers others = m_heldModifiers & ~Qt::KeyboardModifiers(form->ownModifier);
        if (m_triggerKeyIsDown || others != Qt::NoModifier)
            return;
        setTriggerKeyIsDown(true);
        m_keyDownAt = m_services.clock.monotonic();
        send(KeyCoachEvent::keyDown());
        restartPressTimer();
        // keyDown went out before this, so a phase change raised by startFromButton() finds the
        // press already recorded. The flag is set first for the same reason, and tells the release
        // to end what was started here.
        if (!(m_services.triggerServiceArmed && m_services.triggerServiceArmed()) && m_trials->dictation) {
            m_drivingFallback = true;
            m_trials->dictation->startFromButton();
        }
        return;
    }
    // A release whose press was not counted, or whose dictation was cancelled by another key, ends
    // here.
    if (!m_triggerKeyIsDown)
        return;
    setTriggerKeyIsDown(false);
    send(KeyCoachEvent::keyUp(secondsSinceKeyDown()));
    m_keyDownAt.reset();
    cancelPressTimer();
    if (m_drivingFallback) {
        m_drivingFallback = false;
        if (m_trials->dictation && m_trials->dictation->coordinator().phase() == DictationCoordinator::Phase::listening)
            m_trials->dictation->coordinator().toggle();
    }
}

void KeyCoach::followDictation()
{
    if (m_trials && m_trials->dictation)
        handleSignal(KeyCoachSignal::fromDictationPhase(m_trials->dictation->phase()));
}

void KeyCoach::followQuickNote()
{
    if (m_trials && m_trials->quickNote)
        handleSignal(KeyCoachSignal::fromQuickNotePhase(m_trials->quickNote->phase()));
}

void KeyCoach::followHover()
{
    // Only the pointer's arrival is sent; its leaving changes nothing in the coach.
    if (!m_frozen && m_services.island && m_services.island->isIslandHovered())
        send(KeyCoachEvent::hovered());
}

void KeyCoach::handleSignal(const KeyCoachSignal &signal)
{
    if (m_frozen)
        return;
    using S = KeyCoachStage::Kind;
    const S old = m_state.stage.kind();
    send(KeyCoachEvent::signal(signal));
    const S now = m_state.stage.kind();
    // Going from pressed to reacting is the answer to a press the coach saw, so it does not count.
    // Reaching reacting from another stage means the app was set off some other way.
    const bool startedReacting = now == S::reacting && old != S::reacting && old != S::pressed;
    const bool startedWorking = now == S::working && old != S::working;
    if (!startedReacting && !startedWorking)
        return;
    // The app reacted to a press the coach did not see.
    if (!m_state.keyIsDown)
        startPulse();
    cancelPressTimer();
}

void KeyCoach::send(const KeyCoachEvent &event)
{
    KeyCoachState next = KeyCoachReducer::reduce(m_state, event);
    // An event that leaves the state equal sends no signal, so listeners run only on real changes.
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

void KeyCoach::restartPressTimer()
{
    // Replacing the handle restarts the wait, so the timeout counts from the latest press.
    m_pressTimer = m_services.clock.singleShot(KeyCoachReducer::pressTimeout, [this] {
        m_pressTimer.reset();
        // The stage may have moved on while the timer ran, as when pressed became reacting, and
        // then there is nothing to time out.
        if (m_state.stage.kind() == KeyCoachStage::Kind::pressed)
            send(KeyCoachEvent::pressTimedOut());
    });
}

void KeyCoach::cancelPressTimer()
{
    m_pressTimer.reset();
}

void KeyCoach::startPulse()
{
    m_pulse = true;
    Q_EMIT pulseChanged();
    // A second pulse during the first replaces this timer, so m_pulse stays true for a full
    // pulseLength from the latest start.
    m_pulseTimer = m_services.clock.singleShot(pulseLength, [this] {
        m_pulseTimer.reset();
        m_pulse = false;
        Q_EMIT pulseChanged();
    });
}

void KeyCoach::setTriggerKeyIsDown(bool down)
{
    if (m_triggerKeyIsDown == down)
        return;
    m_triggerKeyIsDown = down;
    Q_EMIT triggerKeyIsDownChanged();
}

void KeyCoach::setHeldModifiers(Qt::KeyboardModifiers modifiers)
{
    if (m_heldModifiers == modifiers)
        return;
    m_heldModifiers = modifiers;
    Q_EMIT heldModifiersChanged();
}

double KeyCoach::secondsSinceKeyDown() const
{
    if (!m_keyDownAt)
        return 0;
    // The division takes the clock's count as milliseconds: a difference of 350 gives 0.35.
    // Without a recorded press the result is 0.
    return double((m_services.clock.monotonic() - *m_keyDownAt).count()) / 1000.0;
}

} // namespace quorvel
