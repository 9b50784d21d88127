#include "MeetingProbeRecorders.h"

#include "audio/PulseCaptureGraphHost.h"
#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace quorvel {

CaptureGraphHost &meetingProbeSoundSystem()
{
    // Never destroyed: a recorder's worker may still use it while the process ends.
    static auto *host = new PulseCaptureGraphHost;
    return *host;
}

QString meetingProbeScratchFolder()
{
    // Made 0700, and removed with what is in it when the app ends.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quorvel-meeting-probe-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

MeetingProbeRig appMeetingProbeRig()
{
    return {&meetingProbeSoundSystem(), &Clock::system(), meetingProbeScratchFolder()};
}

} // namespace quorvel
