#pragma once

#include "accessibility/TextTyper.h"

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>

#include <memory>

namespace quorvel {

class SecretStore;

// Typing on a Wayland session through the desktop portal's RemoteDesktop interface: one session with the
// keyboard device, made at the first typing (the desktop asks the user once) and kept while the app runs;
// the portal's restore token (persist mode 2) is kept in the secret store under
// "remoteDesktop.restoreToken", so a later start is not asked again. Each
// character goes as its keysym (pressed, released), which every program takes, terminals included.
// UI thread only.
class PortalKeyboardTyper final : public QObject, public TextTyper
{
    Q_OBJECT

public:
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
    static inline const QString restoreTokenKey = QStringLiteral("remoteDesktop.restoreToken");
    static constexpr uint keyboardDevice = 1;
    static constexpr uint persistUntilRevoked = 2;

    PortalKeyboardTyper(QDBusConnection bus, std::shared_ptr<SecretStore> secrets, QObject *parent = nullptr);
    ~PortalKeyboardTyper() override;

    QCoro::Task<Result> typeLine(QString line) override;
    // Reads whether the portal has the RemoteDesktop interface at all; asks the user nothing.
    QCoro::Task<Result> availability() override;

    // The keysym of a character: Latin-1 as itself, the rest as Unicode keysyms; none for control characters.
    static std::optional<int> keysymOf(char32_t character);

Q_SIGNALS:
    void sessionSettled();

private Q_SLOTS:
    void onSessionClosed();

private:
    QCoro::Task<Result> ensureSession();
    void closeSession(const QString &session);

    QDBusConnection m_bus;
    std::shared_ptr<SecretStore> m_secrets;
    QString m_session;
    bool m_starting = false;
    // Said no once: not asked again while the app runs.
    bool m_refused = false;
};

} // namespace quorvel
