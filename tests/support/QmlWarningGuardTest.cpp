// The QML-warning guard: which messages are QML's, and that a view's TypeError and binding loop are caught.
#include "EventWait.h"
#include "LogCapture.h"
#include "QmlHarness.h"
#include "QmlWarningGuard.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The rows reach the answer by different routes: the file, the category, or the text alone. The
// Row.cpp row has a C++ file and a default category, so only "Binding loop detected" makes it
// QML's; "qt.qpa.xcb" shows that a Qt category outside "qt.qml" is not enough.
TEST(QmlWarningGuardTest, TellsQmlMessagesByTheirSourceOrForm)
{
    const struct
    {
        const char *file;
        const char *category;
        QString message;
        bool qml;
    } cases[] = {
        {"qrc:/TuvoCortivane/notes/Row.qml", "default", u"qrc:/TuvoCortivane/notes/Row.qml:3: something odd"_s, true},
        {"file:///tmp/Host.qml", "default", u"Unable to assign [undefined] to QColor"_s, true},
        {nullptr, "js", u"Error: oops"_s, true},
        {nullptr, "qml", u"a console warning"_s, true},
        {"../Tuvo_Cortivane/notes/Row.cpp", "default", u"QML Item: Binding loop detected for property \"width\""_s, true},
        {nullptr, "default", u"TypeError: Cannot read property 'x' of null"_s, true},
        {"../QuorvelCore/gateway/SupabaseService.cpp", "quorvel", u"⚠️ [Gateway] offline"_s, false},
        {nullptr, "qt.qpa.xcb", u"could not connect to display"_s, false},
    };
    // The message is printed on failure because it tells which row broke.
    for (const auto &c : cases)
        EXPECT_EQ(QmlWarningGuard::isQmlMessage(c.file, c.category, c.message), c.qml) << c.message.toStdString();
}

TEST(QmlWarningGuardTest, CatchesATypeErrorAndABindingLoopOfAView)
{
    // A message caught before the load would blur the checks below, so the test stops here if
    // there is one.
    ASSERT_TRUE(QmlWarningGuard::unexpected().isEmpty());
    QmlHarness harness;
    // Assigning to a property of null throws the TypeError. Width is height + 1 and height is
    // width + 1, which no pair of sizes satisfies, so the bindings keep triggering each other.
    harness.loadInline(R"(
import QtQuick
Window {
    width: 200; height: 200
    property var missing: null
    Item {
        id: looping
        width: height + 1
        height: width + 1
    }
    Component.onCompleted: missing.value = 1
})");
    // An inline component loads asynchronously.
    ASSERT_TRUE(waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    // A copy, so the checks and their failure text describe the same moment even if more is
    // logged.
    const QStringList caught = QmlWarningGuard::unexpected();
    const auto has = [&](const QString &text) {
        return std::any_of(caught.begin(), caught.end(), [&](const QString &line) { return line.contains(text); });
    };
    EXPECT_TRUE(has(u"TypeError"_s)) << caught.join(u'\n').toStdString();
    EXPECT_TRUE(has(u"Binding loop detected"_s)) << caught.join(u'\n').toStdString();
    // Said to be expected, they do not fail this test.
    QmlWarningGuard::expect(QRegularExpression(u"TypeError|Binding loop detected"_s));
    // The expect call above also removed what was already caught; otherwise the listener would
    // fail this test at its end.
    EXPECT_TRUE(QmlWarningGuard::unexpected().isEmpty());
}


// A test that captures the log still has its QML messages checked.
TEST(QmlWarningGuardTest, SeesWhatALogCaptureSwallows)
{
    // Made before the harness, so the capture is in place when the QML loads and outlives the
    // window.
    LogCapture capture;
    QmlHarness harness;
    harness.loadInline(R"(
import QtQuick
Window {
    property var missing: null
    Component.onCompleted: missing.value = 1
})");
    ASSERT_TRUE(waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(capture.contains(u"TypeError"_s));
    // Exactly one: the error reached the guard despite the capture, and was not recorded a second
    // time by the other route.
    EXPECT_EQ(QmlWarningGuard::unexpected().size(), 1) << QmlWarningGuard::unexpected().join(u'\n').toStdString();
    // Clears the provoked error before the listener's check at the end of the test.
    QmlWarningGuard::expect(QRegularExpression(u"TypeError"_s));
}

} // namespace
} // namespace quorvel::test
