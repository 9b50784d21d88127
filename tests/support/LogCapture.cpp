#include "LogCapture.h"

#include <QtCore/QMutex>

namespace quorvel::test {

namespace {
QMutex s_mutex;
QStringList s_lines;
int s_depth = 0;
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&s_mutex);
    if (s_depth++ == 0)
        s_lines.clear();
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&s_mutex);
    --s_depth;
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&s_mutex);
    return s_lines;
}

bool LogCapture::contains(const QString &text) const
{
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.contains(text))
            return true;
    }
    return false;
}

void LogCapture::handle(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&s_mutex);
    s_lines.append(message);
}

} // namespace quorvel::test
