#pragma once

#include <QtCore/QStringList>
#include <QtCore/QtMessageHandler>

namespace quorvel::test {

// Collects every Qt log line written while it lives (and still lets nothing through to the console).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &text) const;
    // The lines holding `text` that a thread other than the caller's wrote (work done on a worker says so there).
    QStringList fromOtherThreads(const QString &text) const;

    // Sees every captured message too (the QML-warning guard), though nothing reaches the console.
    static void setObserver(QtMessageHandler observer);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QtMessageHandler m_previous;
};

} // namespace quorvel::test
