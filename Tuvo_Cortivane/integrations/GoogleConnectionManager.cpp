#include "GoogleConnectionManager.h"

#include "backend/BackendRequest.h"
#include "google/GoogleReadLog.h"
#include "SafeLinkOpener.h"
#include "preferences/SettingsPreferences.h"
#include "FileChooser.h"
#include "secrets/KeychainSecretStore.h"
#include "secrets/SecretStore.h"
#include "support/AsyncSettle.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/OffThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString googleSaveFailed = u"Couldn't save that to the keyring."_s;
const QString googleRefused = u"Google refused the sign-in. Load the client file again and retry."_s;

using GoogleCallbackWait = Settlement<std::optional<GoogleOAuth::Callback>>;

} // namespace

GoogleConnectionManager::GoogleConnectionManager(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_tokens(std::make_shared<GoogleAccessTokens>(m_collaborators.http))
{
}

GoogleConnectionManager::~GoogleConnectionManager() = default;

std::optional<GoogleClient> GoogleConnectionManager::bundledClient()
{
    QFile file(u":/GoogleClient.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return GoogleClient::parse(file.readAll());
    } catch (const GoogleClient::FileRefused &) {
        return std::nullopt;
    }
}

GoogleConnectionManager &GoogleConnectionManager::shared()
{
    static auto *manager = [] {
        Collaborators collaborators;
        collaborators.secrets = std::make_shared<KeychainSecretStore>(QString::fromUtf16(secretService));
        collaborators.http = GoogleHTTP::system();
        collaborators.previewOn = [] {
            return SettingsPreferences::standard().boolValue(QString::fromUtf16(GoogleConnectGate::preferenceKey)).value_or(false);
        };
        collaborators.openBrowser = [](const QUrl &url) { return SafeLinkOpener::shared().open(url, SafeLinkOpener::NotOpened::callerSays); };
        // Captures nothing: a coroutine's captures would die at its first suspension.
        collaborators.chooseFile = []() -> QCoro::Task<std::optional<QString>> {
            FilePanel panel;
            panel.title = u"Choose the client file you downloaded from Google Cloud"_s;
            panel.acceptLabel = u"Load"_s;
            panel.nameFilters = {u"JSON (*.json)"_s};
            panel.startFolder = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
            const QList<QUrl> chosen = co_await FileChooser::shared().choose(std::move(panel));
            if (chosen.isEmpty())
                co_return std::nullopt;
            co_return chosen.constFirst().toLocalFile();
        };
        collaborators.resourceClient = bundledClient();
        return new GoogleConnectionManager(std::move(collaborators), QCoreApplication::instance());
    }();
    return *manager;
}

void GoogleConnectionManager::setLines(std::optional<QString> notice, std::optional<QString> error)
{
    m_notice = std::move(notice);
    m_error = std::move(error);
    Q_EMIT changed();
}

QCoro::Task<bool> GoogleConnectionManager::writeSecret(GoogleConnection connection)
{
    try {
        co_await m_collaborators.secrets->write(QString::fromUtf16(secretKey), connection.toJson());
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> GoogleConnectionManager::load()
{
    if (m_loaded)
        co_return;
    QPointer<GoogleConnectionManager> self(this);
    std::optional<QByteArray> stored;
    try {
        stored = co_await m_collaborators.secrets->read(QString::fromUtf16(secretKey));
    } catch (...) {
        co_return; // not loaded: the next call reads again
    }
    if (!self || m_loaded)
        co_return;
    if (stored) {
        const std::optional<GoogleConnection> connection = GoogleConnection::fromJson(*stored);
        if (!connection)
            co_return;
        m_connection = *connection;
    }
    m_loaded = true;
    const std::optional<GoogleClient> &resource = m_collaborators.resourceClient;
    if (resource && m_connection.client != resource) {
        m_connection.replaceClient(*resource);
        Q_EMIT changed();
        co_await writeSecret(m_connection);
        co_return;
    }
    Q_EMIT changed();
}

bool GoogleConnectionManager::isOffered() const
{
    return GoogleConnectGate::isOpen(m_collaborators.previewOn && m_collaborators.previewOn(),
                                     !m_connection.accounts.isEmpty());
}

QCoro::Task<> GoogleConnectionManager::chooseClientFile()
{
    QPointer<GoogleConnectionManager> self(this);
    co_await load();
    if (!self || !m_collaborators.previewOn() || m_collaborators.resourceClient)
        co_return;
    const std::optional<QString> path = co_await m_collaborators.chooseFile();
    if (!self || !path)
        co_return;
    setLines(std::nullopt, std::nullopt);
    // The user's file may be anywhere (a network folder, a slow disk): read on a worker.
    const std::optional<QByteArray> bytes = co_await runOffThread([chosen = *path]() -> std::optional<QByteArray> {
        QFile file(chosen);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    });
    if (!self)
        co_return;
    if (!bytes) {
        setLines(std::nullopt, u"Couldn't read that file."_s);
        co_return;
    }
    GoogleClient client;
    try {
        client = GoogleClient::parse(*bytes);
    } catch (const GoogleClient::FileRefused &refused) {
        setLines(std::nullopt, refused.sentence());
        co_return;
    }
    GoogleConnection copy = m_connection;
    const bool dropped = copy.replaceClient(client);
    const bool written = co_await writeSecret(copy);
    if (!self)
        co_return;
    if (!written) {
        setLines(std::nullopt, googleSaveFailed);
        co_return;
    }
    m_connection = copy;
    m_loaded = true;
    setLines(dropped ? u"Loaded. That's a different client, so connect your accounts again. You can delete the file "
                       u"from Downloads now."_s
                     : u"Loaded. You can delete the file from Downloads now."_s,
             std::nullopt);
}

void GoogleConnectionManager::connectAccount()
{
    if (!m_collaborators.previewOn() || !m_connection.client || m_isConnecting)
        return;
    m_isConnecting = true;
    setLines(std::nullopt, std::nullopt);
    fireAndForget(runConnect(*m_connection.client), u"GoogleConnectionManager.connect"_s);
}

QCoro::Task<> GoogleConnectionManager::runConnect(GoogleClient client)
{
    QPointer<GoogleConnectionManager> self(this);
    std::optional<QString> notice;
    std::optional<QString> error;
    try {
        const std::optional<QString> email = co_await signIn(client);
        if (email)
            notice = u"Connected "_s + *email + u"."_s;
    } catch (const SignInFailure &failure) {
        error = failure.line();
    } catch (...) {
        error = u"Couldn't reach Google. Check the connection and try again."_s;
    }
    if (!self)
        co_return;
    m_isConnecting = false;
    setLines(notice, error);
}

void GoogleConnectionManager::stopWaiting()
{
    if (m_stopWaiting)
        m_stopWaiting();
}

QString GoogleConnectionManager::redirectPage(bool connected)
{
    return u"<!doctype html><meta charset=\"utf-8\"><title>Tuvo</title><body style=\"font:17px "
           u"-apple-system,sans-serif;margin:20vh auto;max-width:28em;text-align:center\">"_s
         + (connected ? u"Tuvo is connected. You can close this tab."_s : u"Nothing was connected. You can close this tab."_s)
         + u"</body>"_s;
}

LoopbackHTTP::Response GoogleConnectionManager::redirectAnswer(const LoopbackHTTP::Request &request,
                                                               const QString &state,
                                                               std::optional<GoogleOAuth::Callback> *delivered)
{
    if (request.method != u"GET"_s || request.path() != u"/"_s)
        return {404, std::nullopt, {}};
    const GoogleOAuth::Callback callback = GoogleOAuth::Callback::parse(request.queryItems(), state);
    if (callback.kind == GoogleOAuth::Callback::Kind::notACallback
        || callback.kind == GoogleOAuth::Callback::Kind::wrongState)
        return {404, std::nullopt, {}};
    *delivered = callback;
    return LoopbackHTTP::Response::html(redirectPage(callback.kind == GoogleOAuth::Callback::Kind::code), 200);
}

QCoro::Task<std::optional<QString>> GoogleConnectionManager::signIn(GoogleClient client)
{
    const QString verifier = GoogleOAuth::randomToken(48);
    const QString state = GoogleOAuth::randomToken(24);
    auto wait = std::make_shared<GoogleCallbackWait>();
    std::weak_ptr<GoogleCallbackWait> weakWait = wait;
    auto server = std::make_unique<LoopbackServer>([state, weakWait](LoopbackHTTP::Request request)
                                                       -> QCoro::Task<LoopbackHTTP::Response> {
        std::optional<GoogleOAuth::Callback> delivered;
        LoopbackHTTP::Response response = redirectAnswer(request, state, &delivered);
        if (delivered)
            if (const auto waiting = weakWait.lock())
                waiting->succeed(delivered);
        co_return response;
    });
    const quint16 port = server->start();
    const QString redirect = u"http://127.0.0.1:%1"_s.arg(port);
    m_stopWaiting = [weakWait] {
        if (const auto waiting = weakWait.lock())
            waiting->succeed(std::nullopt);
    };
    Q_EMIT changed();
    auto timeout = m_collaborators.http.clock->singleShot(signInWait, [weakWait] {
        if (const auto waiting = weakWait.lock())
            waiting->succeed(std::nullopt);
    });
    QPointer<GoogleConnectionManager> self(this);
    // Every way out: the time-out, the cancel action and the port go.
    struct CleanUp
    {
        QPointer<GoogleConnectionManager> manager;
        std::unique_ptr<LoopbackServer> *server;
        std::unique_ptr<ClockTimer> *timeout;
        ~CleanUp()
        {
            timeout->reset();
            server->reset();
            if (manager) {
                manager->m_stopWaiting = nullptr;
                Q_EMIT manager->changed();
            }
        }
    } cleanUp{self, &server, &timeout};

    if (!m_collaborators.openBrowser(GoogleOAuth::authorizationURL(client.clientId, redirect, verifier, state)))
        throw SignInFailure(u"Couldn't open your browser."_s);

    const std::optional<GoogleOAuth::Callback> callback = co_await GoogleCallbackWait::result(wait);
    if (!callback)
        co_return std::nullopt;
    if (callback->kind != GoogleOAuth::Callback::Kind::code)
        throw SignInFailure(u"Google says access wasn't allowed, so nothing was connected."_s);
    timeout.reset();

    const GoogleHTTP http = m_collaborators.http;
    const BackendResponse exchange = co_await http.postForm(
        QUrl(GoogleOAuth::tokenEndpoint), GoogleOAuth::tokenRequestBody(client, callback->code, redirect, verifier));
    const std::optional<GoogleOAuth::TokenResponse> token =
        exchange.status == 200 ? GoogleOAuth::TokenResponse::parse(exchange.body) : std::nullopt;
    if (!token)
        throw SignInFailure(googleRefused);
    if (!self)
        co_return std::nullopt;
    if (!GoogleOAuth::missingScopes(token->scope).isEmpty()) {
        revoke(token->refreshToken.value_or(token->accessToken));
        throw SignInFailure(u"Tick both Gmail and Calendar on Google's page, then try again."_s);
    }
    if (!token->refreshToken)
        throw SignInFailure(u"Google didn't give Tuvo a lasting sign-in. Try again."_s);
    const BackendResponse profile = co_await http.getWithBearer(GoogleReadTools::profileURL(), token->accessToken);
    if (!self)
        co_return std::nullopt;
    const std::optional<QString> email = GoogleReadTools::emailAddress(profile.body);
    if (!email) {
        revoke(*token->refreshToken);
        throw SignInFailure(u"Couldn't read which account that was. Try again."_s);
    }
    GoogleConnection copy = m_connection;
    copy.upsert({*email, *token->refreshToken});
    if (!co_await writeSecret(copy))
        throw SignInFailure(googleSaveFailed);
    if (!self)
        co_return std::nullopt;
    m_connection = copy;
    m_loaded = true;
    m_tokens->remember(*email, token->accessToken, http.clock->now().addMSecs(static_cast<qint64>(token->expiresIn * 1000)));
    co_return email;
}

void GoogleConnectionManager::revoke(const QString &token)
{
    const GoogleHTTP http = m_collaborators.http;
    auto send = [](GoogleHTTP http, QByteArray body) -> QCoro::Task<> {
        try {
            co_await http.postForm(QUrl(GoogleOAuth::revokeEndpoint), std::move(body));
        } catch (...) {
            // Nobody waits for a revocation.
        }
    };
    fireAndForget(send(http, GoogleOAuth::revokeRequestBody(token)), u"GoogleConnectionManager.revoke"_s);
}

QCoro::Task<> GoogleConnectionManager::disconnect(GoogleAccount account)
{
    setLines(std::nullopt, std::nullopt);
    GoogleConnection copy = m_connection;
    copy.accounts.removeIf([&](const GoogleAccount &candidate) { return candidate.email == account.email; });
    QPointer<GoogleConnectionManager> self(this);
    if (!co_await writeSecret(copy)) {
        if (self)
            setLines(std::nullopt, googleSaveFailed);
        co_return;
    }
    if (!self)
        co_return;
    m_connection = copy;
    m_loaded = true;
    revoke(account.refreshToken);
    m_tokens->forget(account.email);
    Q_EMIT changed();
}

QCoro::Task<std::optional<GoogleReadTools>> GoogleConnectionManager::readTools(std::shared_ptr<GoogleReadLog> log)
{
    QPointer<GoogleConnectionManager> self(this);
    co_await load();
    if (!self || !m_connection.client || m_connection.accounts.isEmpty())
        co_return std::nullopt;
    QStringList emails;
    for (const GoogleAccount &account : std::as_const(m_connection.accounts))
        emails << account.email;
    co_return GoogleReadTools(emails, QString::fromUtf8(QTimeZone::systemTimeZoneId()), *m_collaborators.http.clock,
                              std::move(log),
                              GoogleAccessTokens::authorizedGet(m_connection.accounts, *m_connection.client, m_tokens));
}

} // namespace quorvel
