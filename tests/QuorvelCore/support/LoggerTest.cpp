/*
 * Captures the log lines to check their layout, and checks when user content is shown or replaced
 * by its length.
 */
#include "LogCapture.h"

#include "support/Logger.h"

#include <gtest/gtest.h>

TEST(LoggerTest, WritesEmojiTagAndMessage)
{
    // Created before anything is logged, so that it sees the lines.
    quorvel::test::LogCapture capture;
    quorvel::Logger log(QStringLiteral("CaptureUploadQueue"));
    log.info(u"📤", u"Uploading 2 captures");
    log.warning(u"⚠️", u"Retry in 60 s");
    // An empty emoji leaves no space before the bracket.
    log.error({}, u"no emoji");
    EXPECT_EQ(capture.lines(), (QStringList{QStringLiteral("📤 [CaptureUploadQueue] Uploading 2 captures"),
                                            QStringLiteral("⚠️ [CaptureUploadQueue] Retry in 60 s"),
                                            QStringLiteral("[CaptureUploadQueue] no emoji")}));
}

TEST(LoggerTest, AnEmptyTagWritesTheLineWithoutBrackets)
{
    quorvel::test::LogCapture capture;
    quorvel::Logger log{QString()};
    log.error(u"❌", u"OpenAI API: Rate limit exceeded");
    // The message's own leading spaces survive, so indented lines stay indented.
    log.info({}, u"   Tasks: 3");
    EXPECT_EQ(capture.lines(), (QStringList{QStringLiteral("❌ OpenAI API: Rate limit exceeded"), QStringLiteral("   Tasks: 3")}));
}

TEST(LoggerTest, UserContentShowsOnlyWhileTheContentCategoryIsOn)
{
    // Filter rules hold for the whole process, so the test sets each state itself.
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.content.debug=false"));
    EXPECT_FALSE(quorvel::Logger::showsContent());
    // The hidden form gives the length alone: "Dinner with Ana" has 15 characters.
    EXPECT_EQ(quorvel::Logger::content(u"Dinner with Ana"), QStringLiteral("<15 chars>"));
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.content.debug=true"));
    EXPECT_EQ(quorvel::Logger::content(u"Dinner with Ana"), QStringLiteral("Dinner with Ana"));
    // Clearing the rules brings back the category's default, checked next, and leaves no rule
    // behind for later tests.
    QLoggingCategory::setFilterRules(QString());
#ifdef QT_NO_DEBUG
    EXPECT_FALSE(quorvel::Logger::showsContent()) << "release builds keep note text out by default";
#else
    EXPECT_TRUE(quorvel::Logger::showsContent()) << "debug builds show it by default";
#endif
}
