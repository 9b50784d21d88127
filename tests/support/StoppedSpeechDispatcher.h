#pragma once

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

namespace quorvel::test {

// A real speech-dispatcher for one launch on a socket of its own, stopped (SIGSTOP) once it listens, as one stuck
// on its sound output: a client connects, and every command it sends waits for an answer that never comes. It
// runs with the app's environment, so its configuration, logs and pid file lie in the app's home and runtime
// folder; the pid file is what keeps libspeechd's autospawn (`speech-dispatcher --spawn`, run on every open) from
// starting another one. Continued (SIGCONT) and ended with the object, its output modules with it.
class StoppedSpeechDispatcher
{
public:
    // `socketPath` must be short enough for a Unix socket (under 108 bytes).
    StoppedSpeechDispatcher(const QProcessEnvironment &environment, const QString &socketPath);
    ~StoppedSpeechDispatcher();
    StoppedSpeechDispatcher(const StoppedSpeechDispatcher &) = delete;
    StoppedSpeechDispatcher &operator=(const StoppedSpeechDispatcher &) = delete;

    // Why there is no stopped dispatcher, or empty.
    QString problem() const { return m_problem; }
    // SPEECHD_ADDRESS for the app.
    QString address() const { return QStringLiteral("unix_socket:") + m_socket; }
    qint64 pid() const { return m_process.processId(); }
    // Connections made to it that it never took, being stopped: each is a client that met the stall.
    int waitingConnections() const;
    // The speech-dispatcher processes and their modules alive now with the tag this one was started with.
    QList<qint64> processes() const;

    // Continues and ends it (and its modules).
    void end();

private:
    QProcess m_process;
    QString m_socket;
    QString m_tag;
    QString m_problem;
};

} // namespace quorvel::test
