#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel::test {

// A private X server (Xvfb) on a display number it picks itself (-displayfd tells it once clients can
// connect), stopped with the object. `problem()` says why there is none.
class PrivateXServer
{
public:
    // `screen` is the screen's width x height x depth; windows that a window manager decorates need room.
    explicit PrivateXServer(const QStringList &extraArguments = {}, const QString &screen = QStringLiteral("64x64x24"))
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            m_problem = QStringLiteral("Xvfb is not installed (scripts/setup installs it)");
            return;
        }
        m_process.start(program, QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                             screen}
                                     + extraArguments);
        QByteArray output;
        while (m_process.waitForReadyRead(10000)) {
            output += m_process.readAllStandardOutput();
            if (output.endsWith('\n')) {
                m_display = ':' + output.trimmed();
                return;
            }
        }
        m_problem = QStringLiteral("Xvfb did not start");
    }
    ~PrivateXServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    const QByteArray &display() const { return m_display; }
    const QString &problem() const { return m_problem; }

private:
    QProcess m_process;
    QByteArray m_display;
    QString m_problem;
};

} // namespace quorvel::test
