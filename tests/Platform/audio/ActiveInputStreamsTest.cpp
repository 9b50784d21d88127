#include "PulseServer.h"

#include "audio/ActiveInputStreams.h"
#include "audio/PulseAudioInput.h"
#include "meetings/CallAppPrograms.h"
#include "EventWait.h"

#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;

namespace {

class ActiveInputStreamsTest : public test::PulseServerTest
{
protected:
    // Starts the program called "zoom" recording from `device`; true once its stream is up.
    bool startCall(const QString &device, bool corked = false)
    {
        m_child = std::make_unique<QProcess>();
        QStringList arguments{device};
        if (corked)
            arguments << QStringLiteral("corked");
        m_child->start(QStringLiteral(TUVO_INPUT_STREAM_CHILD), arguments);
        return test::waitUntil([&] { return m_child->readAllStandardOutput().contains("recording")
                                            || m_child->state() == QProcess::NotRunning; },
                               30000)
            && m_child->state() == QProcess::Running;
    }

    void TearDown() override
    {
        if (m_child) {
            m_child->kill();
            m_child->waitForFinished(30000);
        }
        test::PulseServerTest::TearDown();
    }

    std::unique_ptr<QProcess> m_child;
};

QStringList keysOf(const std::vector<InputStreamProgram> &programs)
{
    QStringList keys;
    for (const auto &program : programs) {
        const auto row = CallAppRegistry::matchProgram(program.appId, program.binary);
        keys << (row ? row->key() : QStringLiteral("?") + program.binary);
    }
    return keys;
}

TEST_F(ActiveInputStreamsTest, CallProgramRecordingFromAMicrophoneIsFound)
{
    EXPECT_TRUE(activeInputBundleIds().empty());
    ASSERT_TRUE(startCall(QStringLiteral("sine")));
    const auto programs = activeInputBundleIds();
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs.front().binary, QStringLiteral("zoom"));
    EXPECT_EQ(keysOf(programs), QStringList{QStringLiteral("us.zoom.xos")});
}

TEST_F(ActiveInputStreamsTest, CorkedStreamsAndMonitorsDoNotCount)
{
    ASSERT_TRUE(startCall(QStringLiteral("sine"), true));
    EXPECT_TRUE(activeInputBundleIds().empty());
    m_child->kill();
    m_child->waitForFinished(30000);
    ASSERT_TRUE(startCall(QStringLiteral("testsink.monitor")));
    EXPECT_TRUE(activeInputBundleIds().empty());
}

TEST_F(ActiveInputStreamsTest, OurOwnRecordingDoesNotCount)
{
    PulseAudioInput input;
    const auto recorder = input.createRecorder(pathTo(QStringLiteral("own.m4a")), AudioRecorderSettings{44100, 1, 128000});
    ASSERT_TRUE(recorder->record());
    ASSERT_TRUE(test::waitUntil([&] { return recorder->currentTime() > 0.1; }, 15000));
    EXPECT_TRUE(activeInputBundleIds().empty());
    recorder->stop();
}

TEST_F(ActiveInputStreamsTest, NoServerAnswersEmpty)
{
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + pathTo(QStringLiteral("no-server"))).toUtf8());
    EXPECT_TRUE(activeInputBundleIds().empty());
    qputenv("PULSE_SERVER", previous);
}

} // namespace
