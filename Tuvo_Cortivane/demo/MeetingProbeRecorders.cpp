#include "MeetingProbeRecorders.h"

#include "audio/PulseCaptureGraphHost.h"
#include "support/Clock.h"

#include <QtCore/QFile>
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
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quorvel-meeting-probe-XXXXXX"));
    if (!folder.isValid())
        return {};
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder.path();
}

MeetingProbeRig appMeetingProbeRig()
{
    return {&meetingProbeSoundSystem(), &Clock::system(), meetingProbeScratchFolder()};
}

} // namespace quorvel
