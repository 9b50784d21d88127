#include "BusCallWatch.h"

#include <QtCore/QRegularExpression>

#include <csignal>

#include <sys/prctl.h>

namespace quorvel::test {

namespace {

// A message's first line in dbus-monitor's own format, e.g.
// "method call time=1.2 sender=:1.4 -> destination=org.freedesktop.Notifications serial=7
//  path=/org/freedesktop/Notifications; interface=org.freedesktop.Notifications; member=Notify".
QString field(const QString &line, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("(?:^| )%1=([^ ;]*)").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = pattern.match(line);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

BusCallWatch::BusCallWatch(const QString &busAddress)
{
    m_monitor.setProcessChannelMode(QProcess::SeparateChannels);
    m_monitor.setStandardErrorFile(QProcess::nullDevice());
    // The stand-ins end by a signal, without a word to their monitor: it ends with them.
    m_monitor.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(&m_monitor, &QProcess::readyReadStandardOutput, this, &BusCallWatch::readLines);
    m_monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--address"), busAddress, QStringLiteral("--monitor")});
    if (!m_monitor.waitForStarted(10000))
        m_problem = QStringLiteral("dbus-monitor did not start: ") + m_monitor.errorString();
}

BusCallWatch::~BusCallWatch()
{
    if (m_monitor.state() == QProcess::NotRunning)
        return;
    m_monitor.terminate();
    if (!m_monitor.waitForFinished(5000)) {
        m_monitor.kill();
        m_monitor.waitForFinished(5000);
    }
}

void BusCallWatch::readLines()
{
    m_partial += m_monitor.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_partial.left(end));
        m_partial.remove(0, end + 1);
        if (!line.startsWith(u' ')) {
            // A new message: the one being read is whole (a call with a reply is followed by it at once).
            finishCall();
            if (line.startsWith(QStringLiteral("method call ")))
                m_call = Call{field(line, QStringLiteral("sender")), field(line, QStringLiteral("destination")),
                              field(line, QStringLiteral("path")), field(line, QStringLiteral("interface")),
                              field(line, QStringLiteral("member")), {}};
            continue;
        }
        const QString argument = line.trimmed();
        if (m_call && m_call->firstText.isNull() && argument.startsWith(QStringLiteral("string \""))
            && argument.endsWith(u'"'))
            m_call->firstText = argument.mid(8, argument.size() - 9);
        else if (m_call && m_call->firstText.isNull())
            m_call->firstText = QStringLiteral("");
    }
}

void BusCallWatch::finishCall()
{
    if (!m_call)
        return;
    const Call call = *m_call;
    m_call.reset();
    Q_EMIT called(call);
}

} // namespace quorvel::test
