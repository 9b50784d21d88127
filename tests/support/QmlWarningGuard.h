#pragma once

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace quorvel::test {

// Fails the running test on every QML warning or error it did not expect: a TypeError or ReferenceError
// in a handler, a binding loop, a value QML could not assign, a component that did not load. Qt's own
// known noise is on a short allow-list; a test that provokes a warning on purpose says so with `expect`.
// The GUI tests' main installs it once for the whole process.
class QmlWarningGuard
{
public:
    // Installs the message handler (before it, whatever handler was there keeps getting every message)
    // and the listener that checks each test at its end.
    static void install();

    // The current test expects QML messages matching `pattern`; they are neither failures nor printed twice.
    static void expect(const QRegularExpression &pattern);

    // Whether a message is QML's (by its source or its form) and not on the allow-list; pure, for its test.
    static bool isQmlMessage(const char *file, const char *category, const QString &message);
    static bool isAllowed(const QString &message);

    // The unexpected messages since the current test started.
    static QStringList unexpected();
};

} // namespace quorvel::test
