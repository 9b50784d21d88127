/*
 * Has the desktop portal listen for the shortcuts and turns its signals into handler runs. start()
 * launches run(), which checks that the portal offers shortcuts, connects to its signals, opens a
 * session and makes the first bind. Later changes go through scheduleBind, which gathers them into
 * one bindNow. The coroutines can outlast the registry, so they test a QPointer after waiting and
 * before they touch a member again. m_state, m_binding and m_bindAgain see to it that a bind needs
 * an open session and that only one is out at a time.
 */
#include "PortalShortcutRegistry.h"

#include "DesktopPortalRequest.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>
#include <qcoro/qcorodbuspendingcall.h>

namespace quorvel {

namespace {

const Logger &portalLog()
{
    static const Logger log(QStringLiteral("GlobalShortcuts"));
    return log;
}

// Sent to the portal as the words that tell the user what the shortcut does.
QString descriptionOf(GlobalShortcutName name)
{
    switch (name) {
    case GlobalShortcutName::startRecording: return QStringLiteral("Start or stop a voice note");
    case GlobalShortcutName::startMeetingRecording: return QStringLiteral("Start or stop recording a meeting");
    case GlobalShortcutName::toggleFocusTimer: return QStringLiteral("Start or pause the focus timer");
    case GlobalShortcutName::startDictation: return QStringLiteral("Start or stop a dictation");
    case GlobalShortcutName::readAloud: return QStringLiteral("Read the selected text aloud");
    case GlobalShortcutName::polishSelection: return QStringLiteral("Polish the selected text");
    case GlobalShortcutName::saveCopiedLink: return QStringLiteral("Save the copied link as a note");
    case GlobalShortcutName::callTuvo: return QStringLiteral("Call Tuvo, or end the call");
    case GlobalShortcutName::cancelDictation: return QStringLiteral("Cancel the dictation");
    }
    return {};
}

// The xkb keysym name of a Qt key, which is what the portal's trigger text is made of. A key not
// covered here gives nothing, and its shortcut is then asked for without a preferred trigger.
std::optional<QString> keysymName(int key)
{
    // Lower case, as Shift is named apart: Key_D is 3 past Key_A, which gives "d".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    // Key_F5 is 4 past Key_F1, and adding 1 gives "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // The spelling is the keysym's and its case counts: "BackSpace", "Page_Up".
    switch (key) {
    case Qt::Key_Space: return QStringLiteral("space");
    case Qt::Key_Escape: return QStringLiteral("Escape");
    case Qt::Key_Tab: return QStringLiteral("Tab");
    case Qt::Key_Return: return QStringLiteral("Return");
    case Qt::Key_Backspace: return QStringLiteral("BackSpace");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_Insert: return QStringLiteral("Insert");
    case Qt::Key_Home: return QStringLiteral("Home");
    case Qt::Key_End: return QStringLiteral("End");
    case Qt::Key_PageUp: return QStringLiteral("Page_Up");
    case Qt::Key_PageDown: return QStringLiteral("Page_Down");
    case Qt::Key_Left: return QStringLiteral("Left");
    case Qt::Key_Up: return QStringLiteral("Up");
    case Qt::Key_Right: return QStringLiteral("Right");
    case Qt::Key_Down: return QStringLiteral("Down");
    case Qt::Key_Comma: return QStringLiteral("comma");
    case Qt::Key_Period: return QStringLiteral("period");
    case Qt::Key_Slash: return QStringLiteral("slash");
    case Qt::Key_Semicolon: return QStringLiteral("semicolon");
    case Qt::Key_Minus: return QStringLiteral("minus");
    case Qt::Key_Equal: return QStringLiteral("equal");
    case Qt::Key_Tools: return QStringLiteral("XF86Tools");
    case Qt::Key_Launch5: return QStringLiteral("XF86Launch5");
    case Qt::Key_Launch6: return QStringLiteral("XF86Launch6");
    case Qt::Key_Launch7: return QStringLiteral("XF86Launch7");
    case Qt::Key_Launch8: return QStringLiteral("XF86Launch8");
    case Qt::Key_Launch9: return QStringLiteral("XF86Launch9");
    default: return std::nullopt;
    }
}

} // namespace

PortalShortcutRegistry::PortalShortcutRegistry(Preferences &preferences, QDBusConnection bus, QObject *parent)
    : GlobalShortcutRegistry(preferences, parent)
    , m_bus(std::move(bus))
{
    // Has to come before the signals are connected and before a list is sent, as both need the
    // types.
    registerPortalShortcutTypes();
}

PortalShortcutRegistry::~PortalShortcutRegistry() = default;

void PortalShortcutRegistry::start()
{
    if (m_started)
        return;
    // Set before run() begins, so calling start() again cannot open a second session.
    m_started = true;
    fireAndForget(run(), QStringLiteral("PortalShortcutRegistry.run"));
}

std::optional<QString> PortalShortcutRegistry::preferredTrigger(const QKeySequence &sequence)
{
    // A trigger is a single chord, while a QKeySequence can hold several in a row; those, and an
    // empty one, have no trigger text.
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const std::optional<QString> key = keysymName(combination.key());
    if (!key)
        return std::nullopt;
    // Meta+Shift+D collects SHIFT, LOGO and d, in the order of the tests below, and becomes
    // "SHIFT+LOGO+d".
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    parts << *key;
    return parts.join(u'+');
}

QString PortalShortcutRegistry::triggerDescription(GlobalShortcutName name) const
{
    // Empty when the desktop has not bound the name or has given no description for it.
    return m_triggers.value(GlobalShortcutNames::toString(name));
}

bool PortalShortcutRegistry::dictationKeyBound() const
{
    // Both are needed: m_triggers holds the last answer and can still list the key after the app
    // stopped asking for it.
    return m_dictationTrigger && !m_triggers.value(dictationKeyId).isEmpty();
}

void PortalShortcutRegistry::setDictationKeyTrigger(std::optional<QString> trigger)
{
    if (m_dictationTrigger == trigger)
        return;
    m_dictationTrigger = std::move(trigger);
    scheduleBind();
}

void PortalShortcutRegistry::bindingChanged(GlobalShortcutName)
{
    // Which name changed does not matter, as a bind sends the whole list.
    scheduleBind();
}

void PortalShortcutRegistry::setState(State state)
{
    if (m_state == state)
        return;
    // Stored before the signals, so a slot that asks for the state gets the new one.
    m_state = state;
    Q_EMIT stateChanged();
    Q_EMIT listeningChanged();
}

PortalShortcutList PortalShortcutRegistry::wantedShortcuts() const
{
    // Built in the fixed order of all() with the dictation key last, so two lists differ only when
    // what is asked for differs.
    PortalShortcutList wanted;
    for (GlobalShortcutName name : GlobalShortcutNames::all()) {
        // Escape is ours only while a dictation runs; a desktop-wide binding would take it from every program.
        if (name == GlobalShortcutName::cancelDictation || handlerCount(name) == 0 || !isEnabled(name))
            continue;
        QVariantMap properties{{QStringLiteral("description"), descriptionOf(name)}};
        // A name without a combination, or with one that has no trigger text, is still sent, with
        // its description alone.
        if (const std::optional<QKeySequence> sequence = shortcut(name))
            if (const std::optional<QString> trigger = preferredTrigger(*sequence))
                properties.insert(QStringLiteral("preferred_trigger"), *trigger);
        wanted.append({GlobalShortcutNames::toString(name), properties});
    }
    if (m_dictationTrigger)
        wanted.append({dictationKeyId,
                       {{QStringLiteral("description"), QStringLiteral("Dictate while held, or tap twice for hands-free")},
                        {QStringLiteral("preferred_trigger"), *m_dictationTrigger}}});
    return wanted;
}

void PortalShortcutRegistry::scheduleBind()
{
    if (m_bindScheduled)
        return;
    m_bindScheduled = true;
    // Start-up adds its handlers one by one: they go to the portal together, on a later turn.
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a change made from here on schedules a turn of its own.
        m_bindScheduled = false;
        // Nothing is lost before there is a session: run() binds the list as it stands once the
        // session is open.
        if (m_state != State::bound)
            return;
        // A request is already out; bindNow sees the flag when its answer arrives and goes round
        // again.
        if (m_binding) {
            m_bindAgain = true;
            return;
        }
        fireAndForget(bindNow(), QStringLiteral("PortalShortcutRegistry.bind"));
    });
}

QCoro::Task<> PortalShortcutRegistry::run()
{
    // Turns null if the registry is destroyed while the coroutine waits, and every use of a member
    // after a wait depends on it.
    QPointer<PortalShortcutRegistry> self(this);
    QDBusMessage versionCall = QDBusMessage::createMethodCall(DesktopPortalRequest::service, DesktopPortalRequest::objectPath,
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
    // Reading the version changes nothing and shows whether the interface is there: without it the
    // bus replies with an error.
    versionCall << interfaceName << QStringLiteral("version");
    const QDBusMessage version = co_await m_bus.asyncCall(versionCall);
    if (!self)
        co_return;
    if (version.type() == QDBusMessage::ErrorMessage) {
        portalLog().info(u"ℹ️", QStringLiteral("The desktop portal offers no global shortcuts (%1): bind the "
                                               "\"--action\" commands in the desktop's keyboard settings")
                                    .arg(version.errorName()));
        setState(State::unavailable);
        co_return;
    }

    // Only the portal's own signals count: matched against the unique name that owns it now.
    QDBusMessage ownerCall = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ownerCall << DesktopPortalRequest::service;
    const QDBusMessage owner = co_await m_bus.asyncCall(ownerCall);
    if (!self)
        co_return;
    // An error reply may carry other text or no arguments at all; value(0) then gives an empty
    // variant instead of reading past the end.
    const QString portalName = owner.arguments().value(0).toString();
    if (owner.type() == QDBusMessage::ErrorMessage || portalName.isEmpty()) {
        setState(State::unavailable);
        co_return;
    }
    // Connected before the session exists, so no early key press is missed. The slot is found by
    // its text at run time, so the types named here must match its declaration.
    m_bus.connect(portalName, DesktopPortalRequest::objectPath, interfaceName, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(portalName, DesktopPortalRequest::objectPath, interfaceName, QStringLiteral("Deactivated"), this,
                  SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));

    DesktopPortalRequest create(m_bus);
    // Named before the co_await: GCC 12 cannot braced-initialise a list inside it.
    QVariantMap sessionOptions;
    // The portal builds the session's path from this token, but the path used later is the one in
    // its answer.
    sessionOptions.insert(QStringLiteral("session_handle_token"), QStringLiteral("quorvel_shortcuts"));
    const DesktopPortalRequest::Answer created
        = co_await create.call(interfaceName, QStringLiteral("CreateSession"), QVariantList(), std::move(sessionOptions));
    if (!self)
        co_return;
    m_session = DesktopPortalRequest::objectPathIn(created.results.value(QStringLiteral("session_handle")));
    // A portal response of 0 means success. Without a session path nothing could be bound, so that
    // counts as a failure too.
    if (!created.asked || created.response != 0 || m_session.isEmpty()) {
        portalLog().warning(u"⚠️", QStringLiteral("The desktop portal gave no shortcut session (%1 %2): bind the "
                                                  "\"--action\" commands in the desktop's keyboard settings")
                                       .arg(created.error)
                                       .arg(created.response));
        setState(State::unavailable);
        co_return;
    }
    // Means that the session is open, not that a key is bound yet. It comes before the bind
    // because scheduleBind drops its turn in any other state.
    setState(State::bound);
    co_await bindNow();
}

QCoro::Task<> PortalShortcutRegistry::bindNow()
{
    QPointer<PortalShortcutRegistry> self(this);
    // Set before the first wait, so a scheduled turn that comes up meanwhile leaves its change to
    // this loop.
    m_binding = true;
    do {
        // Cleared before the list is read: a change made while the portal is answering sets it
        // again and brings one more round, which ends at once if the list is the same after all.
        m_bindAgain = false;
        const PortalShortcutList wanted = wantedShortcuts();
        // Some desktops ask the user at every binding: only a changed list goes to the portal again.
        if (m_lastAsked == wanted)
            break;
        // Noted before the answer is known, so a list the desktop turned down is not put to the
        // user again until it changes.
        m_lastAsked = wanted;
        // The trigger can change during the wait; the answer has to be judged by the one that was
        // asked for.
        const std::optional<QString> dictationTrigger = m_dictationTrigger;
        DesktopPortalRequest bind(m_bus);
        QVariantList arguments;
        arguments << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(wanted) << QString();
        const DesktopPortalRequest::Answer answer
            = co_await bind.call(interfaceName, QStringLiteral("BindShortcuts"), std::move(arguments), QVariantMap());
        if (!self)
            co_return;
        if (!answer.asked || answer.response != 0) {
            portalLog().warning(u"⚠️", QStringLiteral("The desktop did not bind the shortcuts (%1 %2)")
                                           .arg(answer.error)
                                           .arg(answer.response));
            // Goes to the loop's condition, not straight to its top: another round follows only if
            // something changed meanwhile. The triggers from the last good answer stay.
            continue;
        }
        // The answer replaces the whole picture; an id it leaves out is no longer bound.
        m_triggers.clear();
        for (const PortalShortcut &bound : portalShortcutsFrom(answer.results.value(QStringLiteral("shortcuts"))))
            m_triggers.insert(bound.id, bound.properties.value(QStringLiteral("trigger_description")).toString());
        // A refusal is kept while the key is not asked for, so re-arming does not ask again.
        if (dictationTrigger)
            m_refusedDictationTrigger = m_triggers.value(dictationKeyId).isEmpty() ? *dictationTrigger : QString();
        // Sent after a successful answer only, when m_triggers and the refusal already match it.
        Q_EMIT bindingsAnswered();
    } while (m_bindAgain);
    // Reached after an unchanged list as well, so later turns can bind again.
    m_binding = false;
}

void PortalShortcutRegistry::onActivated(const QDBusObjectPath &session, const QString &id, qulonglong, const QVariantMap &)
{
    // The signal names its session, and one for a session other than ours is ignored.
    if (session.path() != m_session)
        return;
    // This key is no GlobalShortcutName: it needs its press and its release, so it has its own
    // signal instead of handlers.
    if (id == dictationKeyId) {
        Q_EMIT dictationKey(true);
        return;
    }
    // An id that is no known name is ignored; a known one takes the usual path, where a disabled
    // name runs nothing.
    if (const std::optional<GlobalShortcutName> name = GlobalShortcutNames::parse(id))
        activate(*name);
}

void PortalShortcutRegistry::onDeactivated(const QDBusObjectPath &session, const QString &id, qulonglong, const QVariantMap &)
{
    // The other shortcuts act on the press alone, so their release is dropped.
    if (session.path() == m_session && id == dictationKeyId)
        Q_EMIT dictationKey(false);
}

} // namespace quorvel
