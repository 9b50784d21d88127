#include "WindowSnapshot.h"
#include "AppAppearance.h"
#include "LogCapture.h"

#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

TEST(WindowSnapshotTest, PictureNamesGetPngOnceAndNeverLeaveTheFolder)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Quorvel/snapshots/"_s;
    EXPECT_EQ(WindowSnapshot::picturePath(u"entry-todos-ticked"_s), folder + u"entry-todos-ticked.png"_s);
    EXPECT_EQ(WindowSnapshot::picturePath(u"already.png"_s), folder + u"already.png"_s);
    EXPECT_EQ(WindowSnapshot::picturePath(u"SHOUT.PNG"_s), folder + u"SHOUT.PNG.png"_s);
    for (const QString &name : {u"../escape"_s, u"/etc/passwd"_s, u"sub/dir"_s, u".."_s, u""_s})
        EXPECT_EQ(WindowSnapshot::picturePath(name), std::nullopt) << name.toStdString();
}

TEST(WindowSnapshotTest, TheDelayIsTenSecondsUnlessANonNegativeNumberIsGiven)
{
    const auto delay = [](QStringList tail) { return WindowSnapshot::delaySeconds(QStringList{u"app"_s} + tail); };
    EXPECT_EQ(delay({}), 10.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s}), 10.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"soon"_s}), 10.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"-3"_s}), 10.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"inf"_s}), 10.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"0"_s}), 0.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"2.5"_s}), 2.5);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u" 2.5"_s}), 10.0) << "a blank is not trimmed away";
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"2.5s"_s}), 10.0);
}

TEST(WindowSnapshotTest, TheAppearanceSwitchTakesLightOrDarkInAnyCaseAndLogsAnythingElse)
{
    AppAppearance appearance(nullptr);
    test::LogCapture log;
    WindowSnapshot::applyAppearanceOverride({u"app"_s}, appearance);
    EXPECT_EQ(appearance.forced(), std::nullopt);
    WindowSnapshot::applyAppearanceOverride({u"app"_s, u"--appearance"_s, u"DARK"_s}, appearance);
    EXPECT_EQ(appearance.forced(), ColorAppearance::dark);
    WindowSnapshot::applyAppearanceOverride({u"app"_s, u"--appearance"_s, u"Sepia"_s}, appearance);
    EXPECT_EQ(appearance.forced(), ColorAppearance::dark);
    WindowSnapshot::applyAppearanceOverride({u"app"_s, u"--appearance"_s, u"light"_s}, appearance);
    EXPECT_EQ(appearance.forced(), ColorAppearance::light);
    EXPECT_EQ(log.lines(), QStringList{u"📸 [WindowSnapshot] unknown --appearance \"Sepia\""_s});
}

TEST(WindowSnapshotTest, ABadNameIsAWriteFailureAndNothingIsWritten)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    test::LogCapture log;
    EXPECT_EQ(WindowSnapshot::writeBitmapPNG(image, u"../../outside"_s, u"4x4"_s), std::nullopt);
    EXPECT_EQ(log.lines(), QStringList{u"📸 [WindowSnapshot] write failed: the picture name must be a plain file name"_s});
    const std::optional<QString> written = WindowSnapshot::writeBitmapPNG(image, u"tiny"_s, u"4x4 page with its popover"_s);
    ASSERT_TRUE(written);
    EXPECT_EQ(log.lines().last(), u"📸 [WindowSnapshot] wrote 4x4 page with its popover → "_s + *written);
}

} // namespace
} // namespace quorvel
