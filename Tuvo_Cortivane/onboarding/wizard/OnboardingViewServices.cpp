#include "OnboardingViewServices.h"
#include "DesktopOffers.h"
#include "ShortcutActions.h"

#include "AppAccountServices.h"
#include "AppDictation.h"
#include "TextInsertionService.h"
#include "QuickNoteChordTrigger.h"
#include "QuickNoteKeyText.h"
#include "meetings/CalendarGateway.h"
#include "IPhonePresenceService.h"
#include "IPhoneStoreCode.h"
#include "SetupPermissionsStatus.h"
#include "preferences/SettingsPreferences.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"
#include "support/NotificationCenter.h"

namespace quorvel {

namespace {

OnboardingViewServices *installed = nullptr;

} // namespace

OnboardingViewServices &appOnboardingViews()
{
    if (installed)
        return *installed;
    static OnboardingViewServices app{
        .preferences = SettingsPreferences::standard(),
        .shortcuts = GlobalShortcutRegistry::shared(),
        .notifications = NotificationCenter::shared(),
        .openTypingSetup = [] { TextInsertionService::shared().openAccessibilitySettings(); },
        .setup = &SetupPermissionsStatus::shared(),
        .languages = {},
        .dictationRecorder = [] { return dictationVoiceRecorder(); },
        .authorizeGoogleCalendar = []() -> QCoro::Task<> { co_await appCalendarGateway().authorizeGoogleCalendar(); },
        .iPhonePresence = &IPhonePresenceService::shared(),
        .iPhoneAppQRImage = [] { return IPhoneStoreCode::iPhoneAppQRImage(); },
        // The first read asks the portal (the user is asked nothing); the answer is in long before a try-out has
        // words to say it of.
        .typesIntoOtherPrograms = [] { return TextInsertionService::shared().typesIntoOtherPrograms(); },
    };
    return app;
}

void setAppOnboardingViews(OnboardingViewServices *services)
{
    installed = services;
}

bool typesIntoOtherPrograms(const OnboardingViewServices &services)
{
    return !services.typesIntoOtherPrograms || services.typesIntoOtherPrograms();
}

QString quickNoteShortcutLabel(const Preferences &preferences, const GlobalShortcutRegistry &shortcuts)
{
    // The chord too reaches the app only in its own windows there.
    if (!DesktopOffers::systemWideKeys(shortcuts))
        return ShortcutActions::switchText(GlobalShortcutName::startRecording);
    return quickNoteKeyText(shortcuts.shortcut(GlobalShortcutName::startRecording),
                            QuickNoteChordTrigger::isEnabled(preferences));
}

QString meetingShortcutLabel(const GlobalShortcutRegistry &shortcuts)
{
    if (!DesktopOffers::systemWideKeys(shortcuts))
        return ShortcutActions::switchText(GlobalShortcutName::startMeetingRecording);
    const QString text = ShortcutText::displayText(shortcuts.shortcut(GlobalShortcutName::startMeetingRecording));
    return text.isEmpty() ? QStringLiteral("—") : text;
}

WelcomePlatform welcomePlatform(const GlobalShortcutRegistry &shortcuts, QString dictationLabel, QString quickNoteLabel,
                                bool typesIntoOtherPrograms)
{
    WelcomePlatform platform = DesktopOffers::systemWideKeys(shortcuts)
                                   ? WelcomePlatform::mac(std::move(dictationLabel), std::move(quickNoteLabel))
                                   : WelcomePlatform::commandsOnly(std::move(dictationLabel), std::move(quickNoteLabel));
    platform.typesIntoOtherPrograms = typesIntoOtherPrograms;
    return platform;
}

} // namespace quorvel
