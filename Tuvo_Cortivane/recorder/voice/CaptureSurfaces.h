#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {
class MeetingCompanionSession;
// What the capture coordinator shows or sounds on the desktop: the beep, the recording panel, the
// companion panel, the primer and the no-audio alert. Silent until the app sets one
// (capture/recording/DesktopCaptureSurfaces).
class CaptureSurfaces {
public:
    virtual ~CaptureSurfaces() = default;
    virtual void beep() = 0;                                  // a refused start
    virtual void showRecordingPanel() = 0;                    // create-on-first-need + show
    virtual void hideRecordingPanel() = 0;                    // order out and drop the panel window
    virtual void openCompanionPanel(MeetingCompanionSession *session) = 0;
    virtual void closeCompanionPanel() = 0;
    virtual QCoro::Task<void> showSystemAudioPrimer() = 0;    // resolves when the user dismissed it
    virtual void showNoSystemAudioAlert() = 0;                // non-blocking; its button opens sound settings
};
}
