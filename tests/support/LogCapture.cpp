/*
 * Installs a Qt message handler that appends messages to lists shared by all captures under one
 * mutex. Captures nest: only the outermost clears the lists, so an inner one also sees the lines
 * written before it. Each destructor reinstalls the handler its constructor found, so captures
 * must end in the reverse order of their start.
 */
#include "LogCapture.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>

namespace quorvel::test {

namespace {
QMutex s_mutex;
QStringList s_lines;
// Entry i is the thread that wrote line i of s_lines, so both lists are cleared and appended
// together under the mutex.
QList<QThread *> s_threads;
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
    if (s_depth++ == 0) {
        s_lines.clear();
        s_threads.clear();
    }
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

QStringList LogCapture::fromOtherThreads(const QString &text) const
{
    QMutexLocker lock(&s_mutex);
    QStringList found;
    for (qsizetype i = 0; i < s_lines.size(); ++i) {
        if (s_lines.at(i).contains(text) && s_threads.at(i) != QThread::currentThread())
            found.append(s_lines.at(i));
    }
    return found;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QtMessageHandler observer = nullptr;
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(message);
        s_threads.append(QThread::currentThread());
        observer = s_observer;
    }
    // Runs outside the lock, so an observer can call lines() or setObserver() without deadlocking
    // on the mutex.
    if (observer)
        observer(type, context, message);
}

} // namespace quorvel::test
