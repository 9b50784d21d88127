#pragma once

#include "AudioSignals.h"
#include "CaptureUploadQueueFixture.h"
#include "Mp4Boxes.h"

#include "audio/AacFileWriter.h"
#include "EventWait.h"

#include <QtCore/QProcess>
#include <QtTest/QTest>

#include <csignal>

namespace quorvel::test {

// A network status the test reports by hand.
class FakeNetworkMonitor final : public NetworkStatusMonitor
{
public:
    void begin() override { ++begun; }
    void report(bool satisfied) { Q_EMIT statusReported(satisfied); }
    int begun = 0;
};

class FakeWakeMonitor final : public WakeMonitor
{
public:
    void wake() { Q_EMIT woke(); }
};

// The upload queue with capture folders, a scripted capture state, a remux that copies the raw meeting
// file (our fixtures hold MPEG-4 audio under the ".caf" name), and triggers the test drives.
class LaunchRecoveryTest : public CaptureUploadQueueTest
{
protected:
    void customize(CaptureUploadQueue::Collaborators &collaborators) override
    {
        collaborators.captureFolders = {pathTo(QStringLiteral("meetings")), pathTo(QStringLiteral("recordings"))};
        collaborators.captureFiles = [this] { return captureFiles; };
        collaborators.remuxMeeting = [](QString caf) { return copyRemux(caf); };
        collaborators.normalLaunch = normalLaunch;
        collaborators.network = &network;
        collaborators.wake = &wake;
        collaborators.watchAccount = [this](QObject *, std::function<void()> changed) { accountChanged = changed; };
    }

    static QCoro::Task<QString> copyRemux(QString caf)
    {
        const QString m4a = caf.chopped(3) + QStringLiteral("m4a");
        QFile::remove(m4a);
        if (!QFile::copy(caf, m4a))
            throw std::runtime_error("remux failed");
        co_return m4a;
    }

    QString meetings(const QString &name) { return pathTo(QStringLiteral("meetings/") + name); }
    QString recordings(const QString &name) { return pathTo(QStringLiteral("recordings/") + name); }

    static QString ensureFolder(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    }

    // A tone through the recorder's own writer (44.1 kHz mono AAC at `bitRate`).
    static QString tone(const QString &path, double seconds, int bitRate = 128000)
    {
        ensureFolder(path);
        AacFileWriter writer(path, AudioRecorderSettings{44100, 1, bitRate});
        const QList<float> samples = sine(440, seconds);
        writer.write(samples.constData(), samples.size());
        writer.finish();
        return path;
    }

    // A file type box and 60,000 bytes of media data, no movie box: a recording interrupted before it was finalised.
    static QString unfinalized(const QString &path)
    {
        QFile file(ensureFolder(path));
        file.open(QIODevice::WriteOnly);
        file.write(Mp4Boxes::ftyp() + Mp4Boxes::box("mdat", QByteArray(60000, '\x21')));
        return path;
    }

    static QString emptyFile(const QString &path)
    {
        QFile(ensureFolder(path)).open(QIODevice::WriteOnly);
        return path;
    }

    // What a kill leaves of a recording in progress: the recorder's writer in a child process, killed
    // after `seconds` of audio were handed to it.
    static QString killedRecording(const QString &path, double seconds)
    {
        ensureFolder(path);
        QProcess child;
        child.start(QStringLiteral(TUVO_RECORDING_CHILD), {path, QString::number(seconds)});
        if (!child.waitForStarted(10000) || !child.waitForReadyRead(30000))
            ADD_FAILURE() << "the recording child never wrote its recording";
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        return path;
    }

    static void setModified(const QString &path, const QDateTime &when)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }

    // "recording_" / "meeting_" name for a recording that started at `start`.
    static QString recorderName(const QString &prefix, const QDateTime &start, const QString &extension)
    {
        return prefix + QString::number(start.toMSecsSinceEpoch()) + QLatin1Char('.') + extension;
    }

    std::optional<PendingCapture> recordStartedAt(const QDateTime &start) const
    {
        for (const PendingCapture &capture : store->all())
            if (std::abs(capture.recordedAt.msecsTo(start)) < 1000)
                return capture;
        return std::nullopt;
    }

    void waitUntil(const std::function<bool()> &condition)
    {
        EXPECT_TRUE(test::waitUntil(condition, 20000));
    }

    CaptureUploadQueue::CaptureFilesState captureFiles;
    bool normalLaunch = true;
    FakeNetworkMonitor network;
    FakeWakeMonitor wake;
    std::function<void()> accountChanged;
};

} // namespace quorvel::test
