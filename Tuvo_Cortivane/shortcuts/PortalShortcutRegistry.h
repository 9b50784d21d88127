#pragma once

#include "GlobalShortcutRegistry.h"
#include "PortalShortcut.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusObjectPath>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

// The shortcut registry of a Wayland session: the desktop portal's GlobalShortcuts interface binds each
// name that has a handler, with its stored combination as the preferred trigger (the desktop decides, and
// the user may change it in the desktop's own settings). Activated runs the name's handlers; the dictation
// key (a lone modifier, where the desktop takes one) reports its press and release. Where the portal lacks
// the interface, or the session cannot be made, nothing listens: the desktop then runs the bound commands
// ("--action"), which arrive through activate(). UI thread only.
class PortalShortcutRegistry final : public GlobalShortcutRegistry
{
    Q_OBJECT

public:
    enum class State { starting, bound, unavailable };

    static inline const QString interfaceName = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
    static inline const QString dictationKeyId = QStringLiteral("dictationKey");

    PortalShortcutRegistry(Preferences &preferences, QDBusConnection bus, QObject *parent = nullptr);
    ~PortalShortcutRegistry() override;

    // Asks the portal once: its interface, a session, then the bindings.
    void start();
    State state() const { return m_state; }
    bool commandsOnly() const override { return m_state == State::unavailable; }

    // What the desktop bound a name to ("Super+Shift+D"); empty while it is not bound.
    QString triggerDescription(GlobalShortcutName name) const;

    // The dictation key's trigger to ask for ("Super_R"), or none to stop asking.
    void setDictationKeyTrigger(std::optional<QString> trigger);
    // The desktop answered for this trigger and bound nothing to it (it needs a combination).
    bool dictationKeyRefused(const QString &trigger) const { return m_refusedDictationTrigger == trigger; }
    bool dictationKeyBound() const;

    // The XDG shortcut form of a one-chord combination ("LOGO+SHIFT+d"); none for keys it cannot name.
    static std::optional<QString> preferredTrigger(const QKeySequence &sequence);

Q_SIGNALS:
    void stateChanged();
    // The portal answered a binding: triggers, the dictation key's acceptance.
    void bindingsAnswered();
    void dictationKey(bool down);

protected:
    void bindingChanged(GlobalShortcutName name) override;
    void handlersChanged(GlobalShortcutName name) override { bindingChanged(name); }

private Q_SLOTS:
    void onActivated(const QDBusObjectPath &session, const QString &id, qulonglong timestamp, const QVariantMap &options);
    void onDeactivated(const QDBusObjectPath &session, const QString &id, qulonglong timestamp, const QVariantMap &options);

private:
    QCoro::Task<> run();
    QCoro::Task<> bindNow();
    void scheduleBind();
    PortalShortcutList wantedShortcuts() const;
    void setState(State state);

    QDBusConnection m_bus;
    State m_state = State::starting;
    bool m_started = false;
    QString m_session;
    bool m_bindScheduled = false;
    bool m_binding = false;
    bool m_bindAgain = false;
    std::optional<PortalShortcutList> m_lastAsked;
    QHash<QString, QString> m_triggers;
    std::optional<QString> m_dictationTrigger;
    QString m_refusedDictationTrigger;
};

} // namespace quorvel
