#pragma once

#include "google/GoogleOAuth.h"
#include "google/GoogleReadTools.h"
#include "GoogleAccessTokens.h"
#include "GoogleHTTP.h"
#include "LoopbackServer.h"
#include "support/QuorvelError.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class GoogleReadLog;
class SecretStore;

// The Google accounts plan runs may read: the OAuth client, the connected accounts (in the Secret
// Service, "com.quorvel.mac.google-connection", key "google"), the browser sign-in and the read tools of a
// run. The client is the shipped :/GoogleClient.json when a build has one, else the user's client file.
// The sign-in redirects to the loopback with PKCE S256 and a state, and waits 300 s on the Clock (Cancel
// ends it). UI thread only.
class GoogleConnectionManager : public QObject
{
    Q_OBJECT

public:
    struct Collaborators
    {
        std::shared_ptr<SecretStore> secrets;
        GoogleHTTP http;
        std::function<bool()> previewOn;
        // Opens the sign-in page in the user's browser; false when the desktop refused.
        std::function<bool(const QUrl &)> openBrowser;
        // The chosen client file, or none when the user cancelled.
        std::function<QCoro::Task<std::optional<QString>>()> chooseFile;
        std::optional<GoogleClient> resourceClient;
    };

    class SignInFailure : public QuorvelError
    {
    public:
        using QuorvelError::QuorvelError;
        const QString &line() const noexcept { return sentence(); }
    };

    explicit GoogleConnectionManager(Collaborators collaborators, QObject *parent = nullptr);
    ~GoogleConnectionManager() override;

    static GoogleConnectionManager &shared();
    // The client shipped as the resource "GoogleClient.json", when a build ships one.
    static std::optional<GoogleClient> bundledClient();

    static constexpr auto secretService = u"com.quorvel.mac.google-connection";
    static constexpr auto secretKey = u"google";
    static constexpr std::chrono::seconds signInWait{300};

    const GoogleConnection &connection() const { return m_connection; }
    bool isConnecting() const { return m_isConnecting; }
    const std::optional<QString> &notice() const { return m_notice; }
    const std::optional<QString> &error() const { return m_error; }
    bool isLoaded() const { return m_loaded; }
    bool isWaiting() const { return static_cast<bool>(m_stopWaiting); }
    bool hasResourceClient() const { return m_collaborators.resourceClient.has_value(); }
    const std::shared_ptr<GoogleAccessTokens> &tokens() const { return m_tokens; }

    QCoro::Task<> load();
    bool isOffered() const;
    QCoro::Task<> chooseClientFile();
    void connectAccount();
    // Ends a sign-in that waits for the browser, with nothing changed.
    void stopWaiting();
    QCoro::Task<> disconnect(GoogleAccount account);
    QCoro::Task<std::optional<GoogleReadTools>> readTools(std::shared_ptr<GoogleReadLog> log);

    // Returns the connected e-mail, or none when the wait ended. Throws SignInFailure with its line,
    // other errors for the network or the listener.
    QCoro::Task<std::optional<QString>> signIn(GoogleClient client);
    void revoke(const QString &token);

    // The redirect catcher: 404 for anything but a callback with the right state.
    static LoopbackHTTP::Response redirectAnswer(const LoopbackHTTP::Request &request, const QString &state,
                                                 std::optional<GoogleOAuth::Callback> *delivered);
    static QString redirectPage(bool connected);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runConnect(GoogleClient client);
    QCoro::Task<bool> writeSecret(GoogleConnection connection);
    void setLines(std::optional<QString> notice, std::optional<QString> error);

    Collaborators m_collaborators;
    GoogleConnection m_connection;
    bool m_isConnecting = false;
    std::optional<QString> m_notice;
    std::optional<QString> m_error;
    bool m_loaded = false;
    std::function<void()> m_stopWaiting;
    std::shared_ptr<GoogleAccessTokens> m_tokens;
};

} // namespace quorvel
