/*
 * Checks that query values in links are blanked out of log lines. A table of lines goes straight
 * through the redaction function, which takes the category into account, and a last test sends a
 * real Qt warning through the installed handler. That test puts a recorder in front first, so it
 * sees the text the redacting handler passes on.
 */
#include "RedactingMessageHandler.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

Q_LOGGING_CATEGORY(lcQtLikeCategory, "qt.network.access")

struct LogLineRedactionCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    // May be null: a line without a category is still redacted.
    const char *category;
    QString message;
    QString expected;
};

class RedactedForLogTest : public testing::TestWithParam<LogLineRedactionCase>
{
};

TEST_P(RedactedForLogTest, Line)
{
    EXPECT_EQ(redactedForLog(GetParam().category, GetParam().message), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RedactedForLogTest,
    testing::Values(
        LogLineRedactionCase{"QtWarningWithAMeetingLink", "qt.network.access",
                      u"Request to https://us02web.zoom.us/j/8812345?pwd=Secret42 failed"_s,
                      u"Request to https://us02web.zoom.us/j/8812345?pwd=<redacted> failed"_s},
        LogLineRedactionCase{"QmlWarning", "qml", u"Unable to open https://meet.example.com/x?tk=abc&u=me"_s,
                      u"Unable to open https://meet.example.com/x?tk=<redacted>&u=<redacted>"_s},
        LogLineRedactionCase{"NoCategory", nullptr, u"see https://a.example.com/?code=1"_s, u"see https://a.example.com/?code=<redacted>"_s},
        LogLineRedactionCase{"OurOwnLine", "quorvel", u"🔔 [X] opened https://h.example.com/p?q=1"_s,
                      u"🔔 [X] opened https://h.example.com/p?q=<redacted>"_s},
        LogLineRedactionCase{"ContentKeepsItsText", "quorvel.content", u"note: https://h.example.com/p?q=1"_s,
                      u"note: https://h.example.com/p?q=1"_s},
        LogLineRedactionCase{"QmlFileNamesStay", "qml", u"qrc:/TuvoCortivane/Main.qml:12: TypeError"_s,
                      u"qrc:/TuvoCortivane/Main.qml:12: TypeError"_s}),
    [](const testing::TestParamInfo<LogLineRedactionCase> &info) { return std::string(info.param.name); });

// Global because a QtMessageHandler is a plain function pointer, which cannot carry a capture.
QStringList linesPassedOn;

void lineRecordingHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    linesPassedOn.append(message);
}

TEST(RedactingMessageHandlerTest, QtsOwnWarningsReachTheLogRedacted)
{
    // The recorder goes in before the redacting handler, which then passes its lines on to it.
    const QtMessageHandler original = qInstallMessageHandler(lineRecordingHandler);
    installRedactingMessageHandler();
    // Without noquote the stream would put the string in quotes and the comparison would fail.
    qCWarning(lcQtLikeCategory).noquote() << u"Redirect to https://meet.example.com/abc?pwd=Secret42 refused"_s;
    // Put back before the check, so a failure leaves no test handler installed.
    qInstallMessageHandler(original);
    EXPECT_EQ(linesPassedOn, QStringList{u"Redirect to https://meet.example.com/abc?pwd=<redacted> refused"_s});
}

} // namespace
} // namespace quorvel::test
