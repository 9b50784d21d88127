// Records a meeting from the sound server into the working folder given, says so once four seconds
// are in the file, and waits to be killed: the file left behind is what a crash leaves of a meeting.
#include "MeetingCaptureEngine.h"
#include "audio/PulseCaptureGraphHost.h"
#include "support/Clock.h"
#include "support/QuorvelError.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

namespace {

QCoro::Task<> startRecording(quorvel::MeetingCaptureEngine *engine)
{
    try {
        co_await engine->start();
    } catch (const std::exception &error) {
        std::printf("failed: %s\n", error.what());
        std::fflush(stdout);
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    quorvel::PulseCaptureGraphHost host;
    quorvel::MeetingCaptureEngine engine(host, quorvel::Clock::system(), QString::fromLocal8Bit(argv[1]));
    bool said = false;
    QObject::connect(&engine, &quorvel::MeetingCaptureEngine::recordingDurationChanged, &engine, [&] {
        if (said || engine.recordingDuration() < 4.0)
            return;
        said = true;
        std::printf("recording %s\n", engine.currentFile().toLocal8Bit().constData());
        std::fflush(stdout);
    });
    [[maybe_unused]] auto starting = startRecording(&engine);
    return application.exec();
}
