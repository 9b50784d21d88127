#include "AppLaunch.h"

#include "EventWait.h"
#include "PulseServer.h"
#include "TaggedProcesses.h"
#include "TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <algorithm>
#include <utility>

#include <csignal>

namespace quorvel::test {

namespace {

constexpr const char *launchTagVariable = "TUVO_LAUNCH_TAG";

// Whether `pid` runs speech-dispatcher or one of its output modules.
bool isSpeechDispatcher(qint64 pid)
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    return QFileInfo(program).fileName() == QStringLiteral("speech-dispatcher")
        || program.contains(QStringLiteral("/speech-dispatcher-modules/"));
}

// The secret store's service name in the keyring.
QString keyringService()
{
    return QStringLiteral("Quorvel");
}

// Waits with the event loop running: the app may still ask this process's wallet for its keyring while it quits.
void endLaunchedProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

} // namespace

AppLaunch::AppLaunch(Display display, const QString &screen)
{
    if (!m_home.isValid()) {
        m_problem = QStringLiteral("no temporary folder for the app's home");
        return;
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    // Nothing of the developer's own session reaches the run: no backend, bus, sound server, compositor or
    // folders; the bus and the sound server are those a test gives it, or none.
    giveHomeOfItsOwn(m_environment, m_home.path());
    m_tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_environment.insert(QString::fromLatin1(launchTagVariable), m_tag);

    if (display == Display::Offscreen) {
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return;
    }
    m_server = std::make_unique<PrivateXServer>(QStringList{}, screen);
    if (m_server->display().isEmpty()) {
        m_problem = m_server->problem();
        m_missingTool = m_problem.contains(QStringLiteral("not installed"));
        return;
    }
    m_environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_server->display()));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    startWindowManager();
}

AppLaunch::~AppLaunch()
{
    stop();
    endLaunchedProcess(m_windowManager);
    m_wallet.reset();
    m_stalling.reset();
    m_speechDispatcher.reset();
    m_soundServer.reset();
    m_secretService.reset();
    m_busConnection.reset();
}

void AppLaunch::startWindowManager()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        m_problem = QStringLiteral("openbox is not installed (scripts/setup installs it)");
        m_missingTool = true;
        return;
    }
    // openbox runs its start-up command once it manages the screen: the marker file says it is in charge.
    const QString ready = m_home.filePath(QStringLiteral("openbox-ready"));
    QProcessEnvironment environment = m_environment;
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.setStandardOutputFile(m_home.filePath(QStringLiteral("openbox.txt")));
    m_windowManager.start(openbox, {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    const bool started = waitUntil(
        [&] { return QFile::exists(ready) || m_windowManager.state() == QProcess::NotRunning; }, 20000);
    if (!started || !QFile::exists(ready))
        m_problem = QStringLiteral("openbox did not start: ") + contents(m_home.filePath(QStringLiteral("openbox.txt")));
}

void AppLaunch::setEnvironment(const QString &name, const QString &value)
{
    m_environment.insert(name, value);
}

AppLaunch::Keyring AppLaunch::keyring()
{
    if (qEnvironmentVariable("QUORVEL_TEST_KEYRING") == QStringLiteral("wallet"))
        return Keyring::Wallet;
    // The keyring library loads libsecret at run time and speaks to a Secret Service whenever it is there.
    QLibrary libsecret(QStringLiteral("secret-1"), 0);
    if (!libsecret.load())
        return Keyring::Wallet;
    libsecret.unload();
    return Keyring::SecretService;
}

bool AppLaunch::ensureBus()
{
    if (m_bus)
        return m_bus->running();
    m_bus = std::make_unique<PrivateSessionBus>();
    if (!m_bus->running()) {
        m_problem = QStringLiteral("no private session bus (dbus-daemon)");
        return false;
    }
    m_busConnection = m_bus->connect(QStringLiteral("app-launch-keyring"));
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    return true;
}

PrivateSecretService *AppLaunch::secretService()
{
    return m_stalling ? m_stalling->keyring() : m_secretService.get();
}

void AppLaunch::useBackend(const QUrl &backend, const QByteArray &session)
{
    m_environment.insert(QStringLiteral("TUVO_BACKEND_URL"), backend.toString());
    m_environment.insert(QStringLiteral("TUVO_BACKEND_ANON_KEY"), QStringLiteral("anon-key-launch"));
    if (!std::exchange(m_keyringStaged, true)) {
        if (!ensureBus())
            return;
        if (keyring() == Keyring::SecretService) {
            // Behind the stalling keyring when the run stalls the desktop's services.
            if (!m_stalling) {
                m_secretService = std::make_unique<PrivateSecretService>(*m_busConnection, m_environment);
                if (!m_secretService->problem().isEmpty()) {
                    m_problem = m_secretService->problem();
                    return;
                }
            }
        } else {
            m_wallet = std::make_unique<FakeWallet>();
            if (!m_wallet->registerOn(*m_busConnection)) {
                m_problem = QStringLiteral("the wallet could not claim its name on the private bus");
                return;
            }
            // Where libsecret is installed, the keyring library still asks the wallet first on Plasma.
            m_environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
            m_environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
        }
    }
    if (!session.isEmpty() && m_problem.isEmpty()) {
        m_restoresSession = true;
        // The auth client's key for a project address: "sb-<first label of the host>-auth-token".
        m_sessionKey = QStringLiteral("sb-%1-auth-token").arg(backend.host().section(u'.', 0, 0));
        m_session = session;
        if (m_wallet)
            m_wallet->put(keyringService(), m_sessionKey, session);
        else if (!secretService() || !secretService()->put(keyringService(), m_sessionKey, session))
            m_problem = QStringLiteral("the private Secret Service refused to store the sign-in");
    }
}

bool AppLaunch::stallDesktopServices(StallingDesktopServices::Mode mode)
{
    if (!m_problem.isEmpty() || !ensureBus())
        return false;
    // The keyring moves behind its stand-in, which must hold its name: the one on the bus ends (its files stay).
    const bool secretService = keyring() == Keyring::SecretService;
    m_secretService.reset();
    m_stalling = std::make_unique<StallingDesktopServices>(m_bus->address(), m_environment, mode, secretService);
    if (!m_stalling->problem().isEmpty()) {
        m_problem = m_stalling->problem();
        return false;
    }
    if (!m_session.isEmpty() && secretService && !m_stalling->keyring()->put(keyringService(), m_sessionKey, m_session)) {
        m_problem = QStringLiteral("the keyring behind the stalling one refused to store the sign-in");
        return false;
    }
    return true;
}

bool AppLaunch::stopSpeechDispatcher()
{
    if (!m_problem.isEmpty())
        return false;
    m_speechDispatcher = std::make_unique<StoppedSpeechDispatcher>(m_environment, m_home.filePath(QStringLiteral("run/speechd.sock")));
    if (!m_speechDispatcher->problem().isEmpty()) {
        m_problem = m_speechDispatcher->problem();
        return false;
    }
    return true;
}

bool AppLaunch::giveSoundServer()
{
    if (!m_problem.isEmpty())
        return false;
    // A live microphone on a sink of its own, and the null sink the app plays into kept rendering as a device does,
    // so a sound starts at once.
    m_soundServer = std::make_unique<PulseServer>(PulseServer::Microphone::liveOwnSink, PulseServer::Sink::running);
    if (!m_soundServer->running()) {
        m_problem = m_soundServer->problem();
        return false;
    }
    m_environment.insert(QStringLiteral("PULSE_SERVER"), m_soundServer->address());
    return true;
}

QList<qint64> AppLaunch::speechDispatchers() const
{
    QList<qint64> found = processesTagged(launchTagVariable, m_tag);
    found.removeIf([](qint64 pid) { return !isSpeechDispatcher(pid); });
    return found;
}

void AppLaunch::endSpeechDispatchers()
{
    // The server ends its modules itself on TERM; whatever is left after the ceiling is killed.
    for (const qint64 pid : speechDispatchers()) {
        ::kill(static_cast<pid_t>(pid), SIGCONT);
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    if (waitUntil([this] { return speechDispatchers().isEmpty(); }, 10000))
        return;
    for (const qint64 pid : speechDispatchers())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    waitUntil([this] { return speechDispatchers().isEmpty(); }, 10000);
}

std::optional<QByteArray> AppLaunch::keyringEntry(const QString &key)
{
    if (m_wallet)
        return m_wallet->entry(keyringService(), key);
    if (PrivateSecretService *service = secretService())
        return service->entry(keyringService(), key);
    return std::nullopt;
}

void AppLaunch::answerFirstRunPrompts()
{
    QSettings answered(homeFile(QStringLiteral("xdg_config_home/Quorvel/preferences.conf")), QSettings::IniFormat);
    for (const char *key : {"mac.analyticsConsent.answered", "dictation.axSetupDismissed", "macRecordingLanguageAsked"})
        answered.setValue(QString::fromLatin1(key), true);
    answered.sync();
}

bool AppLaunch::start(const QStringList &arguments)
{
    if (!m_problem.isEmpty())
        return false;
    if (m_restoresSession) {
        QDir().mkpath(homeFile(QStringLiteral("xdg_config_home/Quorvel")));
        QSettings preferences(homeFile(QStringLiteral("xdg_config_home/Quorvel/preferences.conf")), QSettings::IniFormat);
        if (!preferences.contains(QStringLiteral("mac.firstRun.completed.v1")))
            preferences.setValue(QStringLiteral("mac.firstRun.completed.v1"), true);
        preferences.sync();
    }
    if (m_speechDispatcher)
        m_environment.insert(QStringLiteral("SPEECHD_ADDRESS"), m_speechDispatcher->address());
    if (m_stalling && !m_stalling->start(m_restoresSession)) {
        m_problem = m_stalling->problem();
        return false;
    }
    m_app.setProcessEnvironment(m_environment);
    m_app.setProcessChannelMode(QProcess::MergedChannels);
    // A file, not a pipe: while a test waits on another run, nothing reads this one's output.
    m_app.setStandardOutputFile(m_home.filePath(QStringLiteral("output.txt")));
    // A benchmark may measure another build of the app (the optimized one a user runs).
    m_app.start(qEnvironmentVariable("TUVO_APP_UNDER_TEST", QStringLiteral(TUVO_APP_EXECUTABLE)), arguments);
    if (!m_app.waitForStarted(10000)) {
        m_problem = QStringLiteral("the app did not start: ") + m_app.errorString();
        return false;
    }
    return true;
}

QString AppLaunch::dataFolder() const
{
    return m_home.filePath(QStringLiteral("xdg_data_home/Quorvel"));
}

QString AppLaunch::snapshot(const QString &name) const
{
    return dataFolder() + QStringLiteral("/snapshots/") + name;
}

QString AppLaunch::output() const
{
    return contents(m_home.filePath(QStringLiteral("output.txt")));
}

bool AppLaunch::waitForQuit(int timeoutMs)
{
    return waitUntil([this] { return m_app.state() == QProcess::NotRunning; }, timeoutMs);
}

bool AppLaunch::waitForReportLine(const QString &name, const std::function<bool(const QString &)> &matches, int timeoutMs)
{
    const QString path = snapshot(name);
    const auto found = [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        return std::any_of(lines.begin(), lines.end(), matches);
    };
    waitUntil([&] { return found() || m_app.state() == QProcess::NotRunning; }, timeoutMs);
    return found();
}

bool AppLaunch::waitForReportLine(const QString &name, const QString &prefix, int timeoutMs)
{
    return waitForReportLine(name, [&](const QString &line) { return line.startsWith(prefix); }, timeoutMs);
}

void AppLaunch::stop()
{
    endLaunchedProcess(m_app);
    if (m_speechDispatcher)
        m_speechDispatcher->end();
    // libspeechd's own, spawned in the run's runtime folder: a user's lives on for its idle time after the app.
    endSpeechDispatchers();
    if (m_stalling)
        m_stalling->stop();
}

QString AppLaunch::contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<no %1>").arg(path);
}

} // namespace quorvel::test
