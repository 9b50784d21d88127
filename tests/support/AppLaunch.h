#pragma once

#include "FakeWallet.h"
#include "PrivateSecretService.h"
#include "PrivateSessionBus.h"
#include "PrivateXServer.h"
#include "StallingDesktopServices.h"
#include "StoppedSpeechDispatcher.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace quorvel::test {

class PulseServer;

// One run of the app as a user starts it, in a home and XDG folders of its own, so runs side by side share no
// window, focus or file. On X11 it gets a private Xvfb with openbox managing it; offscreen it needs neither.
// Only the process it started is ever stopped.
class AppLaunch
{
public:
    enum class Display { WindowManaged, Offscreen };

    explicit AppLaunch(Display display = Display::WindowManaged, const QString &screen = QStringLiteral("1280x800x24"));
    ~AppLaunch();
    AppLaunch(const AppLaunch &) = delete;
    AppLaunch &operator=(const AppLaunch &) = delete;

    // Why the run cannot start, or empty. `missingTool()` tells a machine without Xvfb or openbox (a skip)
    // from a real failure.
    QString problem() const { return m_problem; }
    bool missingTool() const { return m_missingTool; }

    // Added to the app's environment for the next start (the backend double's address, a PulseAudio server).
    void setEnvironment(const QString &name, const QString &value);
    // Which keyring the launched app's keyring library speaks to, as on a desktop like this machine: with
    // libsecret installed a Secret Service (gnome-keyring's daemon on the private bus), without it the desktop
    // wallet (the in-memory stand-in). QUORVEL_TEST_KEYRING=wallet runs the second way on a machine with
    // libsecret too (the app is told it runs on Plasma, where the library prefers the wallet).
    enum class Keyring { SecretService, Wallet };
    static Keyring keyring();

    // Points the app at the backend double and gives it a private session bus whose keyring holds `session`
    // (the auth client's session JSON), so it starts signed in. Without a session it starts signed out. A
    // signed-in run is someone who finished the first-run walk on an earlier day, unless the test wrote
    // "mac.firstRun.completed.v1" itself. Where the keyring cannot be staged, `problem()` says why and `start`
    // fails: a test that needs a signed-in launch never passes without one.
    void useBackend(const QUrl &backend, const QByteArray &session = {});
    // The one-time prompts after a first run (analytics consent, typing setup, recording language) answered
    // on an earlier day, so no modal prompt takes what the run clicks or types.
    void answerFirstRunPrompts();
    // The desktop's services present and stalling for this run (call before `start`, before or after `useBackend`):
    // from `start` on, every name the app talks to on the run's private session bus answers after the mode's delay
    // or never, the keyring once it has handed over the stored sign-in (see StallingDesktopServices). False (and
    // `problem()`) when they could not be staged.
    bool stallDesktopServices(StallingDesktopServices::Mode mode);
    // The stand-ins `stallDesktopServices` gave the run, or null.
    const StallingDesktopServices *stallingServices() const { return m_stalling.get(); }
    // A real speech-dispatcher for this run, stopped once it listens; the app is pointed at it at `start`, whatever
    // SPEECHD_ADDRESS was set before. Continued and ended when the run stops. False (and `problem()`) without one.
    bool stopSpeechDispatcher();
    // A private PulseAudio for this run, as a desktop has one (a null sink and a live microphone); the app reaches
    // it through PULSE_SERVER. Ended after the app and its speech-dispatcher. False (and `problem()`) without one.
    bool giveSoundServer();
    // The sound server `giveSoundServer` gave the run, or null.
    const PulseServer *soundServer() const { return m_soundServer.get(); }
    // The speech-dispatcher processes (the server and its output modules) started for this run, alive now:
    // the one libspeechd spawned in the run's runtime folder, which a user's outlives the app by design.
    QList<qint64> speechDispatchers() const;
    // The stopped speech-dispatcher, or null.
    const StoppedSpeechDispatcher *stoppedSpeechDispatcher() const { return m_speechDispatcher.get(); }
    // The private session bus `useBackend` gave the run, or empty.
    QString busAddress() const { return m_bus ? m_bus->address() : QString(); }
    // The run's wallet once `useBackend` gave it one (the `Keyring::Wallet` way), else null.
    FakeWallet *wallet() { return m_wallet.get(); }
    // What the run's keyring holds under the app's service and `key`, whichever way it runs.
    std::optional<QByteArray> keyringEntry(const QString &key);

    // Starts the executable with these switches; false (and `problem()`) when it could not.
    bool start(const QStringList &arguments);

    // The run's private X display (":N"); empty offscreen.
    QByteArray display() const { return m_server ? m_server->display() : QByteArray(); }
    QProcess &app() { return m_app; }
    qint64 pid() const { return m_app.processId(); }
    QString homePath() const { return m_home.path(); }
    QString homeFile(const QString &relative) const { return m_home.filePath(relative); }
    // $XDG_DATA_HOME/Quorvel of the run, where reports and snapshots land.
    QString dataFolder() const;
    QString snapshot(const QString &name) const;
    QString output() const;

    // Waits until the app quits by itself (a probe), with a generous ceiling.
    bool waitForQuit(int timeoutMs = 180000);
    // Waits until the report (a file in the snapshots folder) holds a line for which `matches` holds, or the app
    // has quit; answers whether such a line came.
    bool waitForReportLine(const QString &name, const std::function<bool(const QString &)> &matches, int timeoutMs = 180000);
    bool waitForReportLine(const QString &name, const QString &prefix, int timeoutMs = 180000);

    // SIGTERM to the started pid, then a kill if it does not end; then the stand-ins and every speech-dispatcher of
    // the run (stopped or spawned) end (their records stay readable). The sound server ends with the object.
    void stop();

    static QString contents(const QString &path);

private:
    void startWindowManager();
    void endSpeechDispatchers();
    bool ensureBus();
    PrivateSecretService *secretService();

    std::unique_ptr<PrivateXServer> m_server;
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<QDBusConnection> m_busConnection;
    std::unique_ptr<FakeWallet> m_wallet;
    std::unique_ptr<PrivateSecretService> m_secretService;
    std::unique_ptr<StallingDesktopServices> m_stalling;
    std::unique_ptr<StoppedSpeechDispatcher> m_speechDispatcher;
    std::unique_ptr<PulseServer> m_soundServer;
    QProcess m_windowManager;
    QTemporaryDir m_home;
    QProcess m_app;
    QProcessEnvironment m_environment;
    QString m_problem;
    // In the environment of everything the run starts, so what outlives the app is still found as the run's.
    QString m_tag;
    bool m_restoresSession = false;
    bool m_keyringStaged = false;
    // The sign-in staged in the keyring (its key and value), staged again when the keyring moves behind a stand-in.
    QString m_sessionKey;
    QByteArray m_session;
    bool m_missingTool = false;
};

} // namespace quorvel::test
