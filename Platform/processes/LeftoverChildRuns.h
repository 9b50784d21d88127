#pragma once

#include "processes/ChildRunFile.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;

// What the last process of the app left running when it was killed: at start, every run of the run file
// still alive is ended as a stop ends it (interrupt, terminate, kill), then its row goes. Rows of another copy
// that still runs (a probe launched beside it, a test or a benchmark: it holds its lock) are left to it.
class LeftoverChildRuns : public QObject
{
    Q_OBJECT
public:
    LeftoverChildRuns(ChildRunFile &file, Clock &clock, QObject *parent = nullptr);
    static LeftoverChildRuns &shared();

    // Reads the file now and ends its runs in the background; once.
    void start();
    // The rows whose processes had to be ended (waits until they are); none before start().
    QCoro::Task<QList<ChildRunFile::Entry>> ended();

Q_SIGNALS:
    void done();

private:
    static QCoro::Task<> endAll(QPointer<LeftoverChildRuns> self, QList<ChildRunFile::Entry> rows);

    ChildRunFile &m_file;
    Clock &m_clock;
    bool m_started = false;
    std::optional<QList<ChildRunFile::Entry>> m_ended;
};

} // namespace quorvel
