#pragma once

#include <QtCore/QFile>
#include <QtCore/QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::test {

// A pipe no program writes where a file is expected (at `path`, or linked from it): opening it for reading waits
// until a writer comes, as a read of a stalled disk or a remote folder would.
inline bool makeHeldPipe(const QString &pipe, const QString &linkedFrom = {})
{
    if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
        return false;
    return linkedFrom.isEmpty() || QFile::link(pipe, linkedFrom);
}

// Ends a read waiting on the pipe: a writer that opens and closes it gives the reader an empty file.
inline void releaseHeldPipe(const QString &pipe)
{
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

} // namespace quorvel::test
