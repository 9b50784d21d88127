#include "LogCapture.h"

#include "support/Logger.h"

#include <gtest/gtest.h>

TEST(LoggerTest, WritesEmojiTagAndMessage)
{
    quorvel::test::LogCapture capture;
    quorvel::Logger log(QStringLiteral("CaptureUploadQueue"));
    log.info(u"📤", u"Uploading 2 captures");
    log.warning(u"⚠️", u"Retry in 60 s");
    log.error({}, u"no emoji");
    EXPECT_EQ(capture.lines(), (QStringList{QStringLiteral("📤 [CaptureUploadQueue] Uploading 2 captures"),
                                            QStringLiteral("⚠️ [CaptureUploadQueue] Retry in 60 s"),
                                            QStringLiteral("[CaptureUploadQueue] no emoji")}));
}
