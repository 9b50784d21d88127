#include "LaunchRecoveryFixture.h"
#include "PulseServer.h"

#include "capture/AudioContainerCheck.h"

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Launch recovery of a meeting whose recorder was killed mid-way: a child process records from a
// private sound server and is killed with SIGKILL four seconds in. The sink is kept running, so the
// child's first audio comes at once.
class KilledMeetingRecoveryTest : public WithPulseServer<LaunchRecoveryTest>
{
protected:
    static void SetUpTestSuite() { server = new PulseServer(PulseServer::Microphone::blockSource, PulseServer::Sink::running); }
};

} // namespace

TEST_F(KilledMeetingRecoveryTest, AMeetingKilledFourSecondsInIsRecovered)
{
    QProcess child;
    child.start(QStringLiteral(TUVO_MEETING_CHILD), {folder()});
    ASSERT_TRUE(child.waitForStarted(10000));
    QString said;
    while (!said.startsWith(u"recording "_s) && !said.startsWith(u"failed"_s) && child.waitForReadyRead(30000))
        said = QString::fromLocal8Bit(child.readLine()).trimmed();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    ASSERT_TRUE(said.startsWith(u"recording "_s)) << said.toStdString();
    const QString file = said.mid(10);
    EXPECT_EQ(QFileInfo(file).dir().path(), pathTo(u"meetings"_s));

    const QDateTime now = clock.now();
    setModified(file, now.addSecs(-600));
    const QList<LeftoverRecording> candidates = queue->scanLeftovers({pathTo(u"meetings"_s), pathTo(u"recordings"_s)}, {},
                                                                      false, now);
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates[0].kind, LeftoverRecording::Kind::meeting);
    runTask(queue->recoverLeftovers(candidates, now));

    const QList<PendingCapture> records = store->all();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].kind, PendingCapture::Kind::meeting);
    EXPECT_EQ(records[0].status, PendingCapture::Status::awaitingConfirmation());
    EXPECT_GE(records[0].durationSeconds, 2.5);
    EXPECT_EQ(AudioContainerCheck::inspectFile(store->audioPath(records[0])), AudioContainerCheck::Verdict::ok);
}
