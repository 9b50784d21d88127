/*
 * Runs a real speech-dispatcher process for as long as the object lives. The constructor works in
 * a fixed order: find the program, copy the system configuration into a temporary folder, append
 * overrides, launch, then wait for the socket file. It throws nothing and returns at the first
 * step that fails, leaving the reason in a string, so a test checks the strings or running()
 * before it connects to address().
 */
#pragma once

#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <memory>

namespace quorvel::test {

// A speech-dispatcher of the test's own with espeak-ng, on a socket in a temporary folder (reached through
// SPEECHD_ADDRESS=unix_socket:<socket>), speaking into PulseAudio (the private server PULSE_SERVER names) and ended
// by its own process id. `problem` says why it is not running; `skipReason` when it is not installed.
class PrivateSpeechDispatcher
{
public:
    PrivateSpeechDispatcher()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
        if (program.isEmpty() || !QFile::exists(QStringLiteral("/etc/speech-dispatcher/speechd.conf"))) {
            skipReason = QStringLiteral("speech-dispatcher is not installed (scripts/setup installs it)");
            return;
        }
        if (!m_folder.isValid()) {
            problem = QStringLiteral("no temporary folder for speech-dispatcher");
            return;
        }
        const QString config = m_folder.filePath(QStringLiteral("conf"));
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral("/etc/speech-dispatcher"), config}) != 0) {
            problem = QStringLiteral("cannot copy the speech-dispatcher configuration");
            return;
        }
        QFile conf(config + QStringLiteral("/speechd.conf"));
        if (!conf.open(QIODevice::Append)) {
            problem = QStringLiteral("cannot write the speech-dispatcher configuration");
            return;
        }
        conf.write("AudioOutputMethod \"pulse\"\n"
                   "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                   "DefaultModule espeak-ng\n");
        conf.close();
        socket = m_folder.filePath(QStringLiteral("speechd.sock"));
        // `-s` keeps the dispatcher in the foreground, so m_process follows the server itself and
        // processId() is the one to signal. `-t 0` turns off its exit when no client is connected.
        m_process.start(program, {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-c"),
                                  QStringLiteral("unix_socket"), QStringLiteral("-S"), socket, QStringLiteral("-C"), config});
        if (!m_process.waitForStarted(5000)) {
            problem = QStringLiteral("speech-dispatcher did not start");
            return;
        }
        // A started process is not yet listening, so the socket file is the sign of readiness. On
        // a timeout the process may still be up, which is why running() looks at `problem` as well
        // as the state.
        if (!waitUntil([this] { return QFile::exists(socket); }, 10000))
            problem = QStringLiteral("speech-dispatcher did not listen");
    }

    ~PrivateSpeechDispatcher()
    {
        // Without a process processId() is 0, and kill() with 0 signals the caller's whole process
        // group, so this return has to come before resume().
        if (m_process.state() == QProcess::NotRunning)
            return;
        // A process halted by SIGSTOP keeps SIGTERM pending until it continues. Without this, a
        // test that ended after stop() would wait out the full 5 seconds and need the kill.
        resume();
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    PrivateSpeechDispatcher(const PrivateSpeechDispatcher &) = delete;
    PrivateSpeechDispatcher &operator=(const PrivateSpeechDispatcher &) = delete;

    bool running() const { return skipReason.isEmpty() && problem.isEmpty() && m_process.state() == QProcess::Running; }
    QByteArray address() const { return "unix_socket:" + socket.toUtf8(); }
    qint64 processId() const { return m_process.processId(); }
    // A stopped dispatcher still takes connections into its socket's queue and answers none of them.
    void stop() { ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT); }

    QString socket;
    QString skipReason;
    QString problem;

private:
    // Declared before m_process so that it is destroyed after it: the socket and configuration
    // stay on disk until the process object is gone.
    QTemporaryDir m_folder;
    QProcess m_process;
};

} // namespace quorvel::test
