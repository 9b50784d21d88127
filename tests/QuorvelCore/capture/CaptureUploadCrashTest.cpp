#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "capture/PendingCaptureStore.h"
#include "support/Json.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

using namespace quorvel;
using namespace Qt::StringLiterals;
using quorvel::test::runTask;

namespace {

class CaptureUploadCrashTest : public test::TempFolderTest
{
protected:
    // Runs the helper; true when it ended by SIGKILL.
    bool runHelper(const QString &storeDir, const QString &serverFile, int dieAt, int *exitCode = nullptr)
    {
        QProcess helper;
        helper.start(QStringLiteral(CAPTURE_UPLOAD_CRASH_HELPER), {storeDir, serverFile, QString::number(dieAt)});
        EXPECT_TRUE(helper.waitForFinished(60000));
        if (exitCode)
            *exitCode = helper.exitCode();
        return helper.exitStatus() == QProcess::CrashExit;
    }
};

} // namespace

// The uploader is killed with SIGKILL at every point of an upload (before and after the server applies
// each step); a second run recovers from the record alone. Every time the recording reaches the server
// intact as exactly one note with its audio, transcription is never asked for a missing row, and the
// store ends empty.
TEST_F(CaptureUploadCrashTest, KilledAtAnyPointLosesNothingAndMakesOneNote)
{
    const QByteArray audio = QByteArray("recording-") + QByteArray(2048, 'x');
    int killedRuns = 0;
    for (int dieAt = 1; dieAt < 40; ++dieAt) {
        const QString base = pathTo(QString::number(dieAt));
        const QString storeDir = base + u"/pending"_s;
        const QString serverFile = base + u"/server.json"_s;
        QDir().mkpath(base);
        const QString source = base + u"/take.m4a"_s;
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(audio);
        file.close();
        const PendingCaptureStore store(storeDir);
        const PendingCapture capture(QUuid::createUuid(), PendingCapture::Kind::voiceNote, QString(), 1.0,
                                     QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC), std::nullopt, std::nullopt,
                                     u"p"_s, std::nullopt, std::nullopt, PendingCapture::Origin::uploadFailed,
                                     PendingCapture::Status::waiting(), QUuid::createUuid());
        runTask(store.adopt(source, capture));

        const bool killed = runHelper(storeDir, serverFile, dieAt);
        if (killed) {
            ++killedRuns;
            // Nothing is lost at the moment of the crash: the record and its audio are still there,
            // unless the server already has everything. The helper changed the folder behind this store.
            store.reload();
            const QList<PendingCapture> left = store.all();
            if (!left.isEmpty()) {
                ASSERT_EQ(left.size(), 1);
                ASSERT_TRUE(QFile::exists(store.audioPath(left.first()))) << "dieAt " << dieAt;
            }
        }
        int exitCode = -1;
        ASSERT_FALSE(runHelper(storeDir, serverFile, 0, &exitCode)) << "dieAt " << dieAt;
        EXPECT_EQ(exitCode, 0) << "dieAt " << dieAt;

        QFile serverState(serverFile);
        ASSERT_TRUE(serverState.open(QIODevice::ReadOnly)) << "dieAt " << dieAt;
        const Json server = parseJson(serverState.readAll());
        const std::string key = lowerText(capture.id).toStdString();
        store.reload();
        EXPECT_TRUE(store.all().isEmpty()) << "dieAt " << dieAt;
        EXPECT_EQ(server["rowsCreated"], 1) << "dieAt " << dieAt;
        EXPECT_EQ(server["objects"].size(), 1u) << "dieAt " << dieAt;
        const std::string path = server["rowAudio"][key].get<std::string>();
        EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(server["objects"][path].get<std::string>())), audio)
            << "dieAt " << dieAt;
        EXPECT_EQ(server.value("transcriptionsWithoutRow", 0), 0) << "dieAt " << dieAt;
        EXPECT_GE(server.value("transcriptions", 0), 1) << "dieAt " << dieAt;
        // The audio is sent again only when the crash fell between the server storing it and the record
        // saying so.
        EXPECT_LE(server.value("uploads", 0), 2) << "dieAt " << dieAt;
        if (!killed)
            break; // every point of the upload has been crashed through
    }
    EXPECT_GE(killedRuns, 8);
}
