#pragma once

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "TempFolderTest.h"
#include "EventWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include <signal.h>

namespace quorvel::test {

// A private PulseAudio server for one test suite: no system configuration, its socket in a temp
// folder, a null sink and a 440 Hz tone as the default microphone. Clients of this process reach it
// through PULSE_SERVER; the server is stopped by its own process id.
class PulseServer
{
public:
    enum class Microphone {
        // module-sine-source: hands audio over in large blocks ahead of real time.
        blockSource,
        // A sine played into the null sink and recorded from its monitor: paced by the sink's clock like a
        // real device, so meters, watchdogs and lengths meet live audio. Suspending the sink stalls it.
        liveSinkMonitor,
        // The same live sine on a null sink of its own ("microphone"), so the null sink the app plays into
        // carries only what the app plays.
        liveOwnSink,
    };

    enum class Sink {
        // Only the test's own streams play into the null sink. With none it renders in blocks of up to 2 s, and a
        // stream that starts there waits for the block to end (nothing heard on the monitor, the player's
        // position standing still) for up to 2 s.
        idle,
        // A silent stream plays into the null sink all the time, so it renders in small blocks like a device
        // and streams start at once. Listings of the server's streams show this one too (module-loopback,
        // from the null source "silence").
        running,
    };

    explicit PulseServer(Microphone microphone = Microphone::blockSource, Sink sink = Sink::idle)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            m_problem = QStringLiteral("the pulseaudio program is not installed (scripts/setup installs it)");
            return;
        }
        if (!m_folder.isValid()) {
            m_problem = QStringLiteral("no temporary folder for the server");
            return;
        }
        QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_socket = m_folder.filePath(QStringLiteral("native"));
        const QString config = m_folder.filePath(QStringLiteral("server.pa"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            m_problem = QStringLiteral("cannot write the server configuration");
            return;
        }
        // A null sink renders in blocks of up to 2 s unless someone asks for less; a low-latency loopback from
        // its monitor keeps it rendering like a device, from the first block on once the sink has been
        // suspended and resumed with the loopback in place.
        const auto liveSine = [](const QString &sinkName) {
            return QStringLiteral("load-module module-sine sink=%1 frequency=440\n"
                                  "load-module module-null-sink sink_name=drain\n"
                                  "load-module module-loopback source=%1.monitor sink=drain latency_msec=30\n"
                                  "suspend-sink %1 1\nsuspend-sink %1 0\n"
                                  "set-default-source %1.monitor\n")
                .arg(sinkName);
        };
        const QString source = microphone == Microphone::liveSinkMonitor ? liveSine(QStringLiteral("testsink"))
                               : microphone == Microphone::liveOwnSink
                                   ? QStringLiteral("load-module module-null-sink sink_name=microphone\n")
                                         + liveSine(QStringLiteral("microphone"))
                                   : QStringLiteral("load-module module-sine-source source_name=sine frequency=440\n"
                                                    "set-default-source sine\n");
        const QString keptRunning = sink == Sink::running
                                        ? QStringLiteral("load-module module-null-source source_name=silence\n")
                                              + keepRunningCommands(QStringLiteral("testsink"))
                                        : QString();
        file.write((QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                                   "load-module module-null-sink sink_name=testsink\n")
                        .arg(m_socket)
                    + keptRunning + source + QStringLiteral("set-default-sink testsink\n"))
                       .toUtf8());
        file.close();

        m_program = program;
        m_config = config;
        if (!launch())
            return;
        m_previousServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QByteArrayLiteral("unix:") + m_socket.toUtf8());
        m_running = true;
    }

    ~PulseServer()
    {
        if (m_running) {
            if (m_previousServer.isEmpty())
                qunsetenv("PULSE_SERVER");
            else
                qputenv("PULSE_SERVER", m_previousServer);
        }
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    bool running() const { return m_running; }
    // PULSE_SERVER for a client in another environment (a launched app).
    QString address() const { return QStringLiteral("unix:") + m_socket; }

    // Kills the server as a crash would (its clients lose their connections); waits until it is gone.
    bool crash()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_pid.store(0);
        m_process.kill();
        const bool gone = m_process.waitForFinished(30000);
        QFile::remove(m_socket);
        return gone;
    }

    // Stops the server as `systemctl --user restart` does (SIGTERM: it closes its clients and removes its
    // socket); waits until it is gone.
    bool stopCleanly()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_pid.store(0);
        m_process.terminate();
        const bool gone = m_process.waitForFinished(30000);
        QFile::remove(m_socket);
        return gone;
    }

    // Stops the server's process where it is (SIGSTOP), as a hung server: its socket still takes connections and
    // nothing is answered. continueRunning() lets it go on; both may be called from any thread.
    bool pause() const { return signalServer(SIGSTOP); }
    bool continueRunning() const { return signalServer(SIGCONT); }

    // Starts the server again after crash() or stopCleanly(), with its first configuration (modules loaded since are gone).
    bool restart()
    {
        if (m_process.state() != QProcess::NotRunning)
            return true;
        return launch();
    }
    const QString &problem() const { return m_problem; }

    // Runs pactl against this server ("load-module", "set-default-sink", …); its output, or nullopt
    // when it failed.
    std::optional<QString> control(const QStringList &arguments) const
    {
        QProcess pactl;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_socket);
        pactl.setProcessEnvironment(environment);
        pactl.start(QStringLiteral("pactl"), arguments);
        if (!pactl.waitForFinished(10000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed();
    }

    // Runs pactl against this server ("suspend-sink testsink 1"); true when it succeeded.
    bool pactl(const QStringList &arguments) const { return control(arguments).has_value(); }

    // Keeps another null sink running as Sink::running keeps the test sink (on a server started so): its
    // first audio comes at once instead of after a block of up to 2 s. Answers the loopback's module index.
    std::optional<QString> keepRunning(const QString &sinkName) const
    {
        const std::optional<QString> module = control({QStringLiteral("load-module"), QStringLiteral("module-loopback"),
                                                       QStringLiteral("source=silence"), QStringLiteral("sink=") + sinkName,
                                                       QStringLiteral("latency_msec=30"), QStringLiteral("source_dont_move=true"),
                                                       QStringLiteral("sink_dont_move=true")});
        if (!module || !pactl({QStringLiteral("suspend-sink"), sinkName, QStringLiteral("1")})
            || !pactl({QStringLiteral("suspend-sink"), sinkName, QStringLiteral("0")}))
            return std::nullopt;
        return module;
    }

private:
    bool signalServer(int signal) const
    {
        const qint64 pid = m_pid.load();
        return pid > 0 && ::kill(pid_t(pid), signal) == 0;
    }

    // A silent low-latency stream into the sink, and a restart of the sink so that it renders in small blocks
    // from now on rather than after the block it is in. The stream stays where it is put: PulseAudio moves
    // streams that were on the default device to the next default (the silence would record the microphone).
    static QString keepRunningCommands(const QString &sinkName)
    {
        return QStringLiteral("load-module module-loopback source=silence sink=%1 latency_msec=30 "
                              "source_dont_move=true sink_dont_move=true\n"
                              "suspend-sink %1 1\nsuspend-sink %1 0\n")
            .arg(sinkName);
    }

    bool launch()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(m_program, {QStringLiteral("-n"), QStringLiteral("-F"), m_config, QStringLiteral("--daemonize=no"),
                                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes")});
        if (!m_process.waitForStarted(10000)) {
            m_problem = QStringLiteral("pulseaudio did not start: ") + m_process.errorString();
            return false;
        }
        m_pid.store(m_process.processId());
        // The socket's file is there before the server listens on it, and the server answers only once it has
        // run its whole configuration: it is ready when a client's question is answered.
        const bool up = test::waitUntil(
            [this] {
                return (QFile::exists(m_socket) && control({QStringLiteral("info")}))
                       || m_process.state() == QProcess::NotRunning;
            },
            60000);
        if (!up || m_process.state() == QProcess::NotRunning) {
            m_problem = QStringLiteral("pulseaudio did not answer on its socket: ")
                + QString::fromLocal8Bit(m_process.readAll()).trimmed().right(400);
            return false;
        }
        return true;
    }

    QString m_program;
    QString m_config;
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_socket;
    QString m_problem;
    QByteArray m_previousServer;
    bool m_running = false;
    std::atomic<qint64> m_pid{0};
};

// A test suite over `Fixture` sharing one private server; each test is skipped, with the reason, where
// none could start.
template<typename Fixture>
class WithPulseServer : public Fixture
{
protected:
    static void SetUpTestSuite() { server = new PulseServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        Fixture::SetUp();
        if (!server->running())
            GTEST_SKIP() << "no private PulseAudio server could start here: " << server->problem().toStdString();
    }

    static inline PulseServer *server = nullptr;
};

using PulseServerTest = WithPulseServer<TempFolderTest>;

// The same over a live microphone (the monitor of a null sink playing a sine in real time).
class LivePulseServerTest : public PulseServerTest
{
protected:
    static void SetUpTestSuite() { server = new PulseServer(PulseServer::Microphone::liveSinkMonitor); }
};

} // namespace quorvel::test
