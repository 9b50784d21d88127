#pragma once

#include "capture/RecordingLanguage.h"
#include "onboarding/WelcomeCopy.h"

#include <QtCore/QList>
#include <QtGui/QImage>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class GlobalShortcutRegistry;
class IPhonePresenceService;
class MacVoiceRecorder;
class NotificationCenter;
class Preferences;
class SetupPermissionsStatus;

// What the first-run step views read and ask beyond the wizard's state: the trigger and shortcut labels, the
// typing setup, the last microphone check, the calendar sign-in and the phone card. The app's shared instances unless a
// test or a picture run installs others before the views load.
struct OnboardingViewServices
{
    Preferences &preferences;
    GlobalShortcutRegistry &shortcuts;
    NotificationCenter &notifications;
    // Shows the auto-insert sheet's explanation of typing for the user (no system pane here).
    std::function<void()> openTypingSetup;
    // What dictation lacks, with the last microphone check; none: the microphone counts as not yet known.
    SetupPermissionsStatus *setup = nullptr;
    // The recording languages offered; empty: the catalogue.
    QList<RecordingLanguage::Option> languages;
    // The dictation's recorder, for its live level; none in tests and pictures.
    std::function<MacVoiceRecorder *()> dictationRecorder;
    std::function<QCoro::Task<>()> authorizeGoogleCalendar;
    IPhonePresenceService *iPhonePresence = nullptr;
    std::function<std::optional<QImage>()> iPhoneAppQRImage;
    // Words can reach other programs on this session at all (an X display's XTEST, whose permission the steps
    // ask for, or a Wayland desktop's portal that types); none: as on an X display.
    std::function<bool()> typesIntoOtherPrograms;
};

OnboardingViewServices &appOnboardingViews();
// Replaces the services for views made from now on; none restores the app's.
void setAppOnboardingViews(OnboardingViewServices *services);

// Whether the try-outs may say that dictation types into other programs (the permission aside).
bool typesIntoOtherPrograms(const OnboardingViewServices &services);
// The quick-note shortcut as the steps name it: the recorded one, else the chord while it is on, else "—".
QString quickNoteShortcutLabel(const Preferences &preferences, const GlobalShortcutRegistry &shortcuts);
// The meeting-recording shortcut, else "—".
QString meetingShortcutLabel(const GlobalShortcutRegistry &shortcuts);
// Where the welcome note is written, with the labels the wizard names its two ways in by: keys where they reach
// the app, the commands (which its sentences say to run) where they do not; "any app" only where dictated words
// reach other programs.
WelcomePlatform welcomePlatform(const GlobalShortcutRegistry &shortcuts, QString dictationLabel, QString quickNoteLabel,
                                bool typesIntoOtherPrograms);

} // namespace quorvel
