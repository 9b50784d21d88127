/*
 * Fills one IslandServices value with the app's process-wide objects and a few callbacks. The
 * pointers are taken once, when the value is built, while the lambdas look their objects up at
 * each call and so answer with the current state. Note creation runs as a coroutine that holds off
 * a quit until the entry is stored.
 */
#include "IslandServices.h"

#include "AppCaptureUploadQueue.h"
#include "QuickActionsPanelController.h"
#include "QuickNoteChordTrigger.h"
#include "VoiceCaptureCoordinator.h"
#include "calls/TuvoCallCoordinator.h"
#include "dictation/AppDictation.h"
#include "dictation/DictationCoordinator.h"
#include "editing/EntryManualEditService.h"
#include "focus/FocusTimerService.h"
#include "shell/MainWindowActivator.h"
#include "shortcuts/GlobalShortcutRegistry.h"
#include "shortcuts/ShortcutText.h"
#include "support/Clock.h"
#include "support/ExitWork.h"

namespace quorvel {

namespace {

// Parameters by value: the note is stored even when the island went first; a quit waits for it.
QCoro::Task<> createIslandNote(QString title, QString text)
{
    // Needs its name: it lives in the coroutine frame across the await and is released once
    // createEntry has finished or thrown. An unnamed temporary would end on this very line.
    const ExitWork::Hold held = ExitWork::shared().hold(ExitWork::Kind::notePage);
    co_await EntryManualEditService::shared().createEntry(std::move(title), std::move(text), std::nullopt, std::nullopt,
                                                          std::nullopt, {});
}

} // namespace

IslandServices IslandServices::app()
{
    IslandServices services;
    services.voice = &VoiceCaptureCoordinator::shared();
    services.dictation = &DictationCoordinator::shared();
    services.dictationRecorder = dictationVoiceRecorder();
    services.focus = &FocusTimerService::shared();
    services.uploads = &AppCaptureUploadQueue::shared().queue();
    services.call = &TuvoCallCoordinator::shared();
    services.shortcuts = &GlobalShortcutRegistry::shared();
    services.clock = &Clock::system();
    services.shortcutText = [](GlobalShortcutName name) {
        // Read from the registry at each call, so a shortcut changed later is returned without
        // building the services again.
        return ShortcutText::displayText(GlobalShortcutRegistry::shared().shortcut(name));
    };
    services.chordAvailable = [] { return QuickNoteChordTrigger::shared().isChordAvailable(); };
    services.openMainWindow = [] { MainWindowActivator::shared().activate(); };
    services.createNote = createIslandNote;
    services.setIslandKeyFocus = QuickActionsPanelController::setIslandKeyFocus;
    return services;
}

} // namespace quorvel
