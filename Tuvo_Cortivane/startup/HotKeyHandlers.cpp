#include "HotKeyHandlers.h"

#include "FocusTimerService.h"
#include "capture/VoiceCaptureCoordinator.h"
#include "support/Logger.h"

namespace quorvel::HotKeyHandlers {
namespace {

void notBuiltYet(const char16_t *handler)
{
    Logger(QStringLiteral("QuorvelMacApp")).debug(u"⌨️", QString::fromUtf16(handler) + QStringLiteral(": nothing to do in this build"));
}

} // namespace

void onStartRecordingKey() { VoiceCaptureCoordinator::shared().toggleCapture(true); }
void onStartMeetingKey() { VoiceCaptureCoordinator::shared().toggleCapture(false); }
void onToggleFocusTimerKey()
{
    // Running pauses; idle, paused and completed start (a paused session resumes).
    FocusTimerService &focus = FocusTimerService::shared();
    if (focus.state() == FocusTimerService::State::running)
        focus.pause();
    else
        focus.start();
}
void onStartDictationKey() { notBuiltYet(u"onStartDictationKey"); }
void onCancelDictationKey() { notBuiltYet(u"onCancelDictationKey"); }
void onReadAloudKey() { notBuiltYet(u"onReadAloudKey"); }
void onPolishSelectionKey() { notBuiltYet(u"onPolishSelectionKey"); }
void onSaveCopiedLinkKey() { notBuiltYet(u"onSaveCopiedLinkKey"); }
void onCallTuvoKey() { notBuiltYet(u"onCallTuvoKey"); }

} // namespace quorvel::HotKeyHandlers
