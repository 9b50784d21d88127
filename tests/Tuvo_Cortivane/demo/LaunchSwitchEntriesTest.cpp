// Every launch-switch entry of start-up is inert without its exact switch: no start, no timer, no file, nothing
// touched on the coordinators, the queue or the account.
#include "../capture/VoiceCaptureCoordinatorFixture.h"
#include "gateway/BackendServiceFixture.h"

#include "AppAppearance.h"
#include "CaptureIslandLaunch.h"
#include "CaptureStartProbe.h"
#include "ClaudeCodeProbe.h"
#include "DictationStartProbe.h"
#include "EntryAddProbe.h"
#include "EntryPageDemo.h"
#include "NotePageClicksProbe.h"
#include "PendingCapturesDemo.h"
#include "RetainedDictationProbe.h"
#include "SearchPaletteDemo.h"
#include "UploadQueueProbe.h"
#include "WindowSnapshot.h"

#include <QtCore/QDirIterator>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class LaunchSwitchEntriesTest : public VoiceCaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        VoiceCaptureCoordinatorTest::SetUp();
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_previousDataHome);
        VoiceCaptureCoordinatorTest::TearDown();
    }

    QTemporaryDir dataHome;
    BackendServiceRig account{u"anon-key"_s};

private:
    QByteArray m_previousDataHome;
};

TEST_F(LaunchSwitchEntriesTest, EveryEntryIsInertWithoutItsExactSwitch)
{
    // Each row lacks every switch as it must be written: other letter cases, longer names, a switch as the
    // program's own path, a value-taking switch that is last or has the wrong value.
    const std::vector<std::pair<const char *, QStringList>> launches = {
        {"no switch at all", {u"tuvo-cortivane"_s}},
        {"other letter cases",
         {u"tuvo-cortivane"_s, u"--Probe-dictation-retained"_s, u"--PROBE-CAPTURE-START"_s, u"memo"_s,
          u"--probe-Dictation-start"_s, u"--Demo-pending-captures"_s, u"--Snapshot"_s, u"shot"_s,
          u"--Demo-search-palette"_s, u"--Demo-entry-page"_s, u"page"_s, u"--Probe-capture-paste"_s,
          u"--Probe-entry-add"_s, u"--Probe-note-page-clicks"_s, u"--Probe-upload-queue"_s,
          u"--Probe-claude-code"_s}},
        {"longer names",
         {u"tuvo-cortivane"_s, u"--probe-dictation-retained-now"_s, u"--probe-capture-start-x"_s, u"memo"_s,
          u"--probe-dictation-start=1"_s, u"--demo-pending-captures-all"_s, u"--snapshot-delay"_s, u"1"_s,
          u"--demo-search-palettes"_s, u"--demo-entry-pages"_s, u"page"_s, u"--probe-capture-paste2"_s,
          u"--probe-entry-add-now"_s, u"--probe-note-page-clicks-all"_s, u"--probe-upload-queues"_s,
          u"--probe-claude-code-x"_s}},
        {"the program's own path", {u"--probe-dictation-retained"_s}},
        {"a kind of capture other than memo or meeting", {u"tuvo-cortivane"_s, u"--probe-capture-start"_s, u"Memo"_s}},
        {"value switches given last", {u"tuvo-cortivane"_s, u"--snapshot"_s}},
        {"the capture kind missing", {u"tuvo-cortivane"_s, u"--probe-capture-start"_s}},
    };
    AppAppearance appearance(nullptr);
    const int accountChildren = int(account.service.children().size());
    for (const auto &[why, arguments] : launches) {
        EXPECT_FALSE(runRetainedDictationProbeIfRequested(arguments, dictation)) << why;
        EXPECT_FALSE(runCaptureStartProbeIfRequested(arguments, *coordinator)) << why;
        EXPECT_FALSE(runDictationStartProbeIfRequested(arguments)) << why;
        runEntryAddProbeIfRequested(arguments);
        runNotePageClicksProbeIfRequested(arguments);
        UploadQueueProbe::runIfRequested(arguments);
        startClaudeCodeProbeIfRequested(arguments);
        PendingCapturesDemo::seedIfRequested(arguments, *queue, account.service);
        EXPECT_FALSE(WindowSnapshot::scheduleIfRequested(nullptr, arguments, clock)) << why;
        WindowSnapshot::applyAppearanceOverride(arguments, appearance);
        EXPECT_EQ(CaptureStartProbe::requestedKind(arguments), std::nullopt) << why;
        EXPECT_EQ(SearchPaletteDemo::modeIn(arguments), std::nullopt) << why;
        EXPECT_EQ(EntryPageDemo::modeIn(arguments), std::nullopt) << why;
        EXPECT_FALSE(CaptureIslandLaunch::clicksThroughTheCard(arguments)) << why;
    }
    settle();
    EXPECT_EQ(phase(), VoiceCaptureCoordinator::PhaseState::idle);
    EXPECT_EQ(dictation.phase(), DictationCoordinator::Phase::idle);
    EXPECT_FALSE(dictation.retainedFailure().has_value());
    EXPECT_TRUE(store->all().isEmpty());
    EXPECT_EQ(int(account.service.children().size()), accountChildren) << "no sign-in subscription";
    EXPECT_EQ(appearance.forced(), std::nullopt);
    EXPECT_EQ(clock.pendingCount(), 0) << "no timer in virtual time";
    QDirIterator written(dataHome.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    EXPECT_FALSE(written.hasNext()) << "no report or picture: " << (written.hasNext() ? written.next().toStdString() : "");
}

} // namespace
} // namespace quorvel::test
