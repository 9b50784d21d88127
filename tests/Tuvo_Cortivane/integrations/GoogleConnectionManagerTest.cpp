/*
 * Drives GoogleConnectionManager through sign-in, client files, disconnecting and loading, with an
 * HTTP double as Google, an in-memory store as the keyring and the test itself as the browser. In
 * a sign-in the manager loads the stored connection and opens an address that the rig records. The
 * test then sends a GET to the redirect port named in it, and the manager asks for tokens and the
 * profile and saves the account. Stored data and scripted replies must be in place before the step
 * that uses them. Waiting is done by pumping the Qt event loop, so the manager's work can go on
 * meanwhile.
 */
#include "integrations/GoogleConnectionManager.h"

#include "ManualClock.h"
#include "TaskRunner.h"
#include "backend/BackendDouble.h"
#include "google/GoogleReadLog.h"
#include "secrets/InMemorySecretStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QTcpSocket>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel::test {
namespace {

// A chooser's answer at once; a plain function, so nothing it needs dies at a suspension.
QCoro::Task<std::optional<QString>> readyChoice(std::optional<QString> path)
{
    co_return path;
}

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Checks the condition first, so one that already holds returns without handling any event. The
// limit is 20 seconds of real time, not of the manual clock, so a condition that never comes true
// ends in false and not in a hang.
bool signInSpinUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(20'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The browser's request for the redirect; the status line's code, 0 when the port is closed.
int signInBrowserGet(quint16 port, const QString &target)
{
    // A bare socket is used so that a closed port can be told from an HTTP error: the first gives
    // 0, the second its status code.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Leaving both pending states means the attempt has ended, either connected or failed.
    signInSpinUntil([&] { return socket.state() != QAbstractSocket::ConnectingState
                                 && socket.state() != QAbstractSocket::HostLookupState; });
    if (socket.state() != QAbstractSocket::ConnectedState)
        return 0;
    socket.write("GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // The reply is taken as complete when the other side closes the connection; no length is read
    // from the headers.
    signInSpinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    // In "HTTP/1.1 404 Not Found" the three characters from offset 9 are "404". An empty reply
    // turns into 0.
    return socket.readAll().mid(9, 3).toInt();
}

// The three literals join into one string with the scopes separated by spaces, which is also the
// form used in the token replies below.
const QString signInScopes = u"https://www.googleapis.com/auth/gmail.readonly "
                             u"https://www.googleapis.com/auth/calendar.calendarlist.readonly "
                             u"https://www.googleapis.com/auth/calendar.events.readonly"_s;
// The client id matters to later tests: a file or shipped client with this id keeps the accounts,
// a different id drops them.
const GoogleClient signInClient{u"id.apps.googleusercontent.com"_s, u"secret"_s};

// The manager's callbacks hold this rig's address, so a rig has to stay where it was built. The
// manager is declared last and therefore destroyed first, while everything it refers to still
// exists.
struct SignInRig
{
    BackendDouble google;
    ManualClock clock;
    QNetworkAccessManager network;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    bool preview = true;
    QList<QUrl> opened;
    std::optional<QString> chosenFile;
    std::unique_ptr<GoogleConnectionManager> manager;

    explicit SignInRig(std::optional<GoogleClient> resource = std::nullopt)
    {
        const QUrl base = google.url();
        GoogleConnectionManager::Collaborators collaborators;
        collaborators.secrets = secrets;
        collaborators.http = GoogleHTTP{&network, &clock, [base](const QUrl &url) {
                                            QUrl routed = base;
                                            routed.setPath(u"/"_s + url.host() + url.path());
                                            routed.setQuery(url.query());
                                            return routed;
                                        }};
        // Read at each call, so a test can change the preference after the rig is built.
        collaborators.previewOn = [this] { return preview; };
        // Records the address and reports success, so no real browser starts and the test can take
        // the state and port from it.
        collaborators.openBrowser = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        // The lambda is not a coroutine itself. It copies chosenFile at the time of the call, so
        // tests may set the path after construction.
        collaborators.chooseFile = [this] { return readyChoice(chosenFile); };
        collaborators.resourceClient = resource;
        manager = std::make_unique<GoogleConnectionManager>(std::move(collaborators));
    }

    // Writes to the store behind the manager's back, so it has to run before the manager loads.
    void store(const GoogleConnection &connection)
    {
        runTask(secrets->write(u"google"_s, connection.toJson()));
    }
    // A missing entry and bytes that can't be parsed both come back as an empty connection, with
    // no client and no accounts.
    GoogleConnection stored()
    {
        return GoogleConnection::fromJson(runTask(secrets->read(u"google"_s)).value_or(QByteArray())).value_or(GoogleConnection{});
    }
    void scriptGoogle(ScriptedReply token, ScriptedReply profile)
    {
        google.on("POST", "/oauth2.googleapis.com/token", std::move(token));
        google.on("GET", "/gmail.googleapis.com/gmail/v1/users/me/profile", std::move(profile));
        google.on("POST", "/oauth2.googleapis.com/revoke", ScriptedReply::json(200, nlohmann::ordered_json::object()));
    }
    // Starts a sign-in and waits for the browser to be sent to Google.
    QUrlQuery startSignIn()
    {
        // Loading comes first because the client used for the sign-in is in the stored connection.
        runTask(manager->load());
        manager->connectAccount();
        EXPECT_TRUE(manager->isConnecting());
        // The sign-in counts as connecting at once, but the browser may be opened only after some
        // events have run, hence the wait.
        EXPECT_TRUE(signInSpinUntil([&] { return !opened.isEmpty(); }));
        return QUrlQuery(opened.value(0));
    }
    quint16 redirectPort(const QUrlQuery &query) const
    {
        return static_cast<quint16>(QUrl(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded)).port());
    }
    // Notice, error and stored accounts are to be read after this. Revocations may still be under
    // way.
    void finish() { EXPECT_TRUE(signInSpinUntil([&] { return !manager->isConnecting(); })); }
    // Lists the tokens in the order in which their revoke requests reached the double.
    QStringList revoked() const
    {
        QStringList tokens;
        for (const RecordedRequest &request : google.requestsTo("POST", "/oauth2.googleapis.com/revoke"))
            tokens << QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(u"token"_s);
        return tokens;
    }
};

TEST(GoogleConnectionManagerTest, ASignInWaitsForTheRightRedirectThenSavesTheAccount)
{
    SignInRig rig;
    // The stored address differs from the one in the profile reply only in letter case. It has to
    // be taken as the same account, so the result is two accounts and not three.
    rig.store({signInClient, {{u"Ann@Example.com"_s, u"old-refresh"_s}, {u"bob@example.com"_s, u"bob-refresh"_s}}});
    rig.scriptGoogle(ScriptedReply::json(200, {{"access_token", "acc"}, {"refresh_token", "ref"}, {"expires_in", 1800},
                                               {"scope", signInScopes.toStdString()}}),
                     ScriptedReply::json(200, {{"emailAddress", "ann@example.com"}}));
    const QUrlQuery query = rig.startSignIn();
    EXPECT_EQ(query.queryItemValue(u"code_challenge_method"_s), u"S256"_s);
    EXPECT_EQ(query.queryItemValue(u"state"_s).size(), 32);
    const QUrl redirect(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), u"127.0.0.1"_s);
    EXPECT_TRUE(redirect.path().isEmpty());
    const quint16 port = rig.redirectPort(query);
    const QString state = query.queryItemValue(u"state"_s);

    // None of these three requests may end the wait: one is for another path, one has the wrong
    // state, and one has the right state but neither a code nor an error.
    EXPECT_EQ(signInBrowserGet(port, u"/favicon.ico"_s), 404);
    EXPECT_EQ(signInBrowserGet(port, u"/?code=abc&state=wrong"_s), 404);
    EXPECT_EQ(signInBrowserGet(port, u"/?state="_s + state), 404);
    EXPECT_TRUE(rig.manager->isConnecting());
    EXPECT_TRUE(rig.manager->isWaiting());
    EXPECT_EQ(signInBrowserGet(port, u"/?code=abc&state="_s + state), 200);
    rig.finish();

    EXPECT_EQ(rig.manager->notice(), u"Connected ann@example.com."_s);
    EXPECT_EQ(rig.manager->error(), std::nullopt);
    EXPECT_FALSE(rig.manager->isWaiting());
    const GoogleConnection saved = rig.stored();
    ASSERT_EQ(saved.accounts.size(), 2);
    // The old entry for Ann is removed and the new one is added at the end, which puts Bob first.
    EXPECT_EQ(saved.accounts[0].email, u"bob@example.com"_s);
    EXPECT_EQ(saved.accounts[1], (GoogleAccount{u"ann@example.com"_s, u"ref"_s}));
    EXPECT_EQ(rig.manager->connection(), saved);
    const auto cached = rig.manager->tokens()->cached(u"ann@example.com"_s);
    ASSERT_TRUE(cached);
    // The 1800 comes from expires_in in the reply. The sign-in's access token goes straight into
    // the cache, so the first use needs no renewal.
    EXPECT_EQ(rig.clock.now().secsTo(cached->second), 1800);
    const QUrlQuery exchange(QString::fromUtf8(rig.google.requestsTo("POST", "/oauth2.googleapis.com/token").value(0).body));
    EXPECT_EQ(exchange.queryItemValue(u"code"_s), u"abc"_s);
    // The exchange must repeat the very redirect address that was sent to the browser.
    EXPECT_EQ(exchange.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded), redirect.toString());
    EXPECT_EQ(exchange.queryItemValue(u"code_verifier"_s).size(), 64);
    // Replacing Ann's account doesn't revoke her earlier refresh token.
    EXPECT_TRUE(rig.revoked().isEmpty());
    // The port closed with the sign-in.
    EXPECT_EQ(signInBrowserGet(port, u"/?code=abc&state="_s + state), 0);
}

TEST(GoogleConnectionManagerTest, ASignInThatCannotFinishSaysWhyAndRevokesWhatItGot)
{
    const auto tokenWith = [](nlohmann::ordered_json fields) { return ScriptedReply::json(200, fields); };
    // The revoked column holds "r" just where a refresh token was received and the sign-in still
    // failed. With no refresh token nothing is revoked, not even the access token "a".
    const struct
    {
        const char *name;
        const char *redirect;
        ScriptedReply token;
        ScriptedReply profile;
        QString error;
        QStringList revoked;
    } cases[] = {
        {"denied", "error=access_denied", tokenWith({}), tokenWith({}),
         u"Google says access wasn't allowed, so nothing was connected."_s, {}},
        {"token refused", "code=c", ScriptedReply::json(400, {{"error", "invalid_grant"}}), tokenWith({}),
         u"Google refused the sign-in. Load the client file again and retry."_s, {}},
        {"scope missing", "code=c",
         tokenWith({{"access_token", "a"}, {"refresh_token", "r"}, {"scope", "https://www.googleapis.com/auth/gmail.readonly"}}),
         tokenWith({{"emailAddress", "ann@example.com"}}),
         u"Tick both Gmail and Calendar on Google's page, then try again."_s, {u"r"_s}},
        {"no refresh token", "code=c", tokenWith({{"access_token", "a"}, {"scope", signInScopes.toStdString()}}),
         tokenWith({{"emailAddress", "ann@example.com"}}), u"Google didn't give Tuvo a lasting sign-in. Try again."_s, {}},
        {"no e-mail", "code=c",
         tokenWith({{"access_token", "a"}, {"refresh_token", "r"}, {"scope", signInScopes.toStdString()}}),
         tokenWith({{"messagesTotal", 3}}), u"Couldn't read which account that was. Try again."_s, {u"r"_s}},
    };
    for (const auto &c : cases) {
        SignInRig rig;
        rig.store({signInClient, {}});
        rig.scriptGoogle(c.token, c.profile);
        const QUrlQuery query = rig.startSignIn();
        // The state is right in each row, even for the denial, so the redirect is accepted and the
        // browser gets a 200. The failure shows only in the manager's error.
        const QString target = u"/?"_s + QString::fromLatin1(c.redirect) + u"&state="_s + query.queryItemValue(u"state"_s);
        EXPECT_EQ(signInBrowserGet(rig.redirectPort(query), target), 200) << c.name;
        rig.finish();
        EXPECT_EQ(rig.manager->error(), c.error) << c.name;
        EXPECT_EQ(rig.manager->notice(), std::nullopt) << c.name;
        EXPECT_TRUE(rig.stored().accounts.isEmpty()) << c.name;
        // The revoke request isn't part of what finish waits for, so it gets its own wait. When
        // none is expected the condition holds at once.
        signInSpinUntil([&] { return rig.revoked().size() >= c.revoked.size(); });
        EXPECT_EQ(rig.revoked(), c.revoked) << c.name;
    }
}

TEST(GoogleConnectionManagerTest, CancelOrFiveMinutesEndTheWaitQuietly)
{
    for (const bool cancel : {true, false}) {
        SignInRig rig;
        rig.store({signInClient, {}});
        const QUrlQuery query = rig.startSignIn();
        rig.manager->connectAccount(); // a second connect while waiting does nothing
        EXPECT_EQ(rig.opened.size(), 1);
        if (cancel) {
            rig.manager->stopWaiting();
        } else {
            // 299 seconds is one short of the limit. Events are run before the check so that a
            // timeout coming too early would show; one more second makes the 300.
            rig.clock.advance(299s);
            QCoreApplication::processEvents();
            EXPECT_TRUE(rig.manager->isConnecting());
            rig.clock.advance(1s);
        }
        rig.finish();
        EXPECT_EQ(rig.manager->error(), std::nullopt);
        EXPECT_EQ(rig.manager->notice(), std::nullopt);
        EXPECT_EQ(signInBrowserGet(rig.redirectPort(query), u"/"_s), 0);
        // With no code received there is nothing to exchange, so Google gets no request at all.
        EXPECT_TRUE(rig.google.requests().isEmpty());
    }
}

TEST(GoogleConnectionManagerTest, ClientFilesAndThePreviewGate)
{
    QTemporaryDir folder;
    // The file is closed when the lambda returns, which also flushes its bytes, so the manager can
    // read it afterwards.
    const auto writeFile = [&](const char *name, const QByteArray &bytes) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The id equals the stored client's and only the secret differs, so this counts as the same
    // client and the account stays.
    const QString same = writeFile("same.json", R"({"installed":{"client_id":"id.apps.googleusercontent.com","client_secret":"s2"}})");
    const QString other = writeFile("other.json", R"({"installed":{"client_id":"x.apps.googleusercontent.com","client_secret":"s"}})");
    const QString web = writeFile("web.json", R"({"web":{"client_id":"x.apps.googleusercontent.com","client_secret":"s"}})");
    const QString junk = writeFile("junk.json", "not json");
    // The accounts column is what remains of one stored account: 0 only for a valid file with
    // another id, 1 when the file is refused or the id is the same.
    const struct
    {
        QString path;
        std::optional<QString> notice;
        std::optional<QString> error;
        qsizetype accounts;
    } cases[] = {
        {same, u"Loaded. You can delete the file from Downloads now."_s, std::nullopt, 1},
        {other, u"Loaded. That's a different client, so connect your accounts again. You can delete the file from Downloads now."_s,
         std::nullopt, 0},
        {web, std::nullopt, u"That client isn't a Desktop app client. Make one with the type Desktop app."_s, 1},
        {junk, std::nullopt, u"That isn't a client file from Google Cloud."_s, 1},
        {folder.filePath(u"missing.json"_s), std::nullopt, u"Couldn't read that file."_s, 1},
    };
    for (const auto &c : cases) {
        SignInRig rig;
        rig.store({signInClient, {{u"ann@example.com"_s, u"r"_s}}});
        rig.chosenFile = c.path;
        // There is no load call before this, yet the results depend on the stored client and
        // account, so choosing a file has to take the stored connection into account by itself.
        runTask(rig.manager->chooseClientFile());
        EXPECT_EQ(rig.manager->notice(), c.notice) << c.path.toStdString();
        EXPECT_EQ(rig.manager->error(), c.error) << c.path.toStdString();
        EXPECT_EQ(rig.stored().accounts.size(), c.accounts) << c.path.toStdString();
    }

    // Preference off: nothing offered without accounts, nothing chosen or connected.
    SignInRig off;
    off.preview = false;
    // This file would load if the preference were on, so the client staying unset below is due to
    // the preference alone.
    off.chosenFile = other;
    runTask(off.manager->load());
    EXPECT_FALSE(off.manager->isOffered());
    runTask(off.manager->chooseClientFile());
    off.manager->connectAccount();
    EXPECT_FALSE(off.manager->isConnecting());
    EXPECT_FALSE(off.manager->connection().client);

    // With an account it stays offered and can be disconnected: removed, revoked, its token dropped.
    SignInRig connected;
    connected.preview = false;
    connected.store({signInClient, {{u"ann@example.com"_s, u"ann-refresh"_s}}});
    connected.google.on("POST", "/oauth2.googleapis.com/revoke", ScriptedReply::json(200, nlohmann::ordered_json::object()));
    runTask(connected.manager->load());
    EXPECT_TRUE(connected.manager->isOffered());
    // No sign-in ran in this rig, so the cache is seeded by hand to show that disconnecting clears
    // it.
    connected.manager->tokens()->remember(u"ann@example.com"_s, u"acc"_s, connected.clock.now().addSecs(600));
    // The store starts failing only after the load, so it is the disconnect that can't be saved.
    // The account must then stay in memory, in step with what is stored.
    connected.secrets->setFailing(true);
    runTask(connected.manager->disconnect({u"ann@example.com"_s, u"ann-refresh"_s}));
    EXPECT_EQ(connected.manager->error(), u"Couldn't save that to the keyring."_s);
    EXPECT_EQ(connected.manager->connection().accounts.size(), 1);
    connected.secrets->setFailing(false);
    runTask(connected.manager->disconnect({u"ann@example.com"_s, u"ann-refresh"_s}));
    EXPECT_TRUE(connected.stored().accounts.isEmpty());
    EXPECT_FALSE(connected.manager->tokens()->cached(u"ann@example.com"_s));
    // Exactly one entry is expected after two attempts, so the one that couldn't be saved must not
    // have revoked the token.
    EXPECT_TRUE(signInSpinUntil([&] { return connected.revoked() == QStringList{u"ann-refresh"_s}; }));
    // The last account is gone and the preference is off, so neither reason to offer the
    // connection is left.
    EXPECT_FALSE(connected.manager->isOffered());
}

TEST(GoogleConnectionManagerTest, LoadingAppliesAShippedClient)
{
    const GoogleClient shipped{u"id.apps.googleusercontent.com"_s, u"new-secret"_s};
    const GoogleClient otherShipped{u"other.apps.googleusercontent.com"_s, u"s"_s};
    // The first client has the stored id with a new secret and keeps the account. The second has
    // another id, so the account is dropped.
    for (const auto &[resource, accounts] : {std::pair{shipped, 1}, std::pair{otherShipped, 0}}) {
        SignInRig rig(resource);
        rig.store({signInClient, {{u"ann@example.com"_s, u"r"_s}}});
        // If the chooser were used, this path would lead to the error for an unreadable file, so
        // the missing error shows it was not.
        rig.chosenFile = u"/nonexistent"_s;
        runTask(rig.manager->chooseClientFile());
        EXPECT_EQ(rig.manager->error(), std::nullopt); // the chooser never opens
        EXPECT_EQ(rig.manager->connection().client, resource);
        EXPECT_EQ(rig.stored().accounts.size(), accounts);
    }
    // A failed read leaves it unloaded, and the next load reads again.
    SignInRig rig;
    rig.store({signInClient, {}});
    rig.secrets->setFailing(true);
    runTask(rig.manager->load());
    EXPECT_FALSE(rig.manager->isLoaded());
    rig.secrets->setFailing(false);
    runTask(rig.manager->load());
    EXPECT_TRUE(rig.manager->isLoaded());
    // This rig has no shipped client, so the client can only have come from the second read of the
    // store.
    EXPECT_EQ(rig.manager->connection().client, signInClient);
}

} // namespace
} // namespace quorvel::test
