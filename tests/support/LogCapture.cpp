#include "LogCapture.h"

#include <QtCore/QMutex>

namespace quorvel::test {

namespace {
QMutex s_mutex;
QStringList s_lines;
int s_depth = 0;
QtMessageHandler s_observer = nullptr;
} // namespace

void LogCapture::setObserver(QtMessageHandler observer)
{
    QMutexLocker lock(&s_mutex);
    s_observer = observer;
}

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

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QtMessageHandler observer = nullptr;
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(message);
        observer = s_observer;
    }
    if (observer)
        observer(type, context, message);
}

} // namespace quorvel::test
