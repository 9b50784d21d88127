/*
 * Collects QML warnings while a test runs and turns those left at its end into test failures.
 * Messages arrive through the Qt message handler or the log capture's observer, and both lead to
 * recordMessage, which filters them into a shared list. The test listener empties that list and
 * the expected patterns around each test, and one mutex guards both.
 */
#include "QmlWarningGuard.h"

#include "LogCapture.h"

#include <QtCore/QMutex>
#include <QtCore/QtMessageHandler>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Qt may call a message handler from any thread, so both lists below are touched only under this
// lock.
QMutex guardMutex;
QStringList caught;
QList<QRegularExpression> expected;
QtMessageHandler previousHandler = nullptr;

// Qt's own messages that say nothing about our views.
const QStringList &allowList()
{
    static const QStringList list{
        // The offscreen platform has no window-manager features (raise, size hints, …) a window asks for.
        QStringLiteral("This plugin does not support"),
    };
    return list;
}

// The forms of the faults the guard exists for, whatever logged them.
bool hasFaultForm(const QString &message)
{
    // Matched as case-sensitive substrings, so a warning logged from C++ counts as well when its
    // text holds one of these.
    static const QStringList forms{QStringLiteral("Binding loop detected"), QStringLiteral("TypeError"),
                                   QStringLiteral("ReferenceError"),         QStringLiteral("Cannot assign"),
                                   QStringLiteral("Unable to assign"),       QStringLiteral("is not a type"),
                                   QStringLiteral("Cannot read property"),   QStringLiteral("failed to load component"),
                                   QStringLiteral("Cannot anchor"),          QStringLiteral("Detected anchors on an item")};
    for (const QString &form : forms)
        if (message.contains(form))
            return true;
    return false;
}

// Notes a message the current test did not expect; prints nothing.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info messages are dropped first, so a plain console.log in QML never fails a test.
    if (type != QtDebugMsg && type != QtInfoMsg
        && QmlWarningGuard::isQmlMessage(context.file, context.category, message)
        && !QmlWarningGuard::isAllowed(message)) {
        QMutexLocker lock(&guardMutex);
        bool wanted = false;
        for (const QRegularExpression &pattern : std::as_const(expected))
            wanted = wanted || pattern.match(message).hasMatch();
        if (!wanted)
            caught.append(message);
    }
}

void guardHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Recording does not consume the message: it still goes on to the handler that was there
    // before.
    recordMessage(type, context, message);
    if (previousHandler)
        previousHandler(type, context, message);
}

class GuardListener final : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        // Whatever was logged since the last test ended, such as in a suite's setup, is not
        // charged to this one.
        QMutexLocker lock(&guardMutex);
        caught.clear();
        expected.clear();
    }
    // Called before the result printer's own end (listeners end in reverse order), so the failure counts.
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // unexpected() takes the lock itself and returns a copy. The mutex is not recursive, so
        // this call must stay ahead of the locker below.
        const QStringList found = QmlWarningGuard::unexpected();
        for (const QString &message : found)
            ADD_FAILURE() << "unexpected QML message: " << message.toStdString();
        QMutexLocker lock(&guardMutex);
        caught.clear();
        expected.clear();
    }
};

} // namespace

void QmlWarningGuard::install()
{
    // Install once: a second call would make guardHandler its own previous handler, and the next
    // message would recurse without end.
    previousHandler = qInstallMessageHandler(guardHandler);
    // A test that captures the log still has its QML messages checked.
    LogCapture::setObserver(recordMessage);
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuardListener);
}

// Works in both directions: the pattern holds for later messages until the test ends, and matching
// ones already caught are taken out, so it may be called before or after the warning.
void QmlWarningGuard::expect(const QRegularExpression &pattern)
{
    QMutexLocker lock(&guardMutex);
    expected.append(pattern);
    caught.erase(std::remove_if(caught.begin(), caught.end(),
                                [&](const QString &message) { return pattern.match(message).hasMatch(); }),
                 caught.end());
}

bool QmlWarningGuard::isQmlMessage(const char *file, const char *category, const QString &message)
{
    // Qt can pass a null file or category, as when a build leaves out the message context; both
    // become empty and match no source test.
    const QByteArray source(file ? file : "");
    const QByteArray kind(category ? category : "");
    const bool fromQml = source.endsWith(".qml") || source.endsWith(".js") || source.startsWith("qrc:")
                         || source.startsWith("file:") || source.startsWith("inline:") || source.startsWith("data:")
                         || kind == "qml" || kind == "js" || kind.startsWith("qt.qml");
    // The allow-list plays no part in this answer; recordMessage asks isAllowed separately.
    return fromQml || hasFaultForm(message);
}

bool QmlWarningGuard::isAllowed(const QString &message)
{
    for (const QString &noise : allowList())
        if (message.contains(noise))
            return true;
    return false;
}

QStringList QmlWarningGuard::unexpected()
{
    QMutexLocker lock(&guardMutex);
    return caught;
}

} // namespace quorvel::test
