#include "IslandServices.h"

#include "AppCaptureUploadQueue.h"
#include "QuickActionsCoordinator.h"
#include "QuickActionsPanelController.h"
#include "QuickNoteChordTrigger.h"
#include "VoiceCaptureCoordinator.h"
#include "accessibility/PasteKeyboard.h"
#include "accessibility/WindowActivation.h"
#include "TuvoCallCoordinator.h"
#include "AppDictation.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/RecentDictationsStore.h"
#include "TextInsertionService.h"
#include "editing/EntryManualEditService.h"
#include "FocusTimerService.h"
#include "MainWindowActivator.h"
#include "X11Connection.h"
#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"
#include "support/Clock.h"
#include "support/ExitWork.h"

#include <QtGui/QGuiApplication>
#include <xcb/xcb.h>

namespace quorvel {

namespace {

// Parameters by value: the note is stored even when the island went first; a quit waits for it.
QCoro::Task<> createIslandNote(QString title, QString text)
{
    const ExitWork::Hold held = ExitWork::shared().hold(ExitWork::Kind::notePage);
    co_await EntryManualEditService::shared().createEntry(std::move(title), std::move(text), std::nullopt, std::nullopt,
                                                          std::nullopt, {});
}

// Under Wayland there is no island, so neither is ever made there.
PasteKeyboard *frontWindowReader()
{
    static const std::unique_ptr<PasteKeyboard> keyboard = [] {
        xcb_connection_t *connection = x11Connection();
        return connection ? std::make_unique<X11PasteKeyboard>(connection, x11Root(connection)) : std::unique_ptr<PasteKeyboard>();
    }();
    return keyboard.get();
}

WindowActivation *windowActivation()
{
    static const std::unique_ptr<WindowActivation> activation = [] {
        xcb_connection_t *connection = x11Connection();
        return connection ? std::make_unique<X11WindowActivation>(connection, x11Root(connection)) : std::unique_ptr<WindowActivation>();
    }();
    return activation.get();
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
    // A hint beside a control names a combination only where it reaches the app.
    services.shortcutText = [](GlobalShortcutName name) {
        return DesktopOffers::reachableShortcut(GlobalShortcutRegistry::shared(), name);
    };
    services.chordAvailable = [] { return QuickNoteChordTrigger::shared().isChordAvailable(); };
    services.typesIntoOtherPrograms = [] { return TextInsertionService::shared().typesIntoOtherPrograms(); };
    services.openMainWindow = [] { MainWindowActivator::shared().activate(); };
    services.createNote = createIslandNote;
    services.setIslandKeyFocus = [](bool focus) { QuickActionsPanelController::setIslandKeyFocus(focus); };
    services.frontProcess = []() -> std::optional<qint32> {
        PasteKeyboard *reader = frontWindowReader();
        const std::optional<FrontWindow> front = reader ? reader->frontWindow() : std::nullopt;
        return front ? front->pid : std::nullopt;
    };
    services.ownWindowHasFocus = [] { return qGuiApp && qGuiApp->focusWindow() != nullptr; };
    services.activateProcess = [](qint32 pid) {
        WindowActivation *activation = windowActivation();
        return activation && activation->activateProcess(pid);
    };
    services.processHoldsKeyboard = [](qint32 pid) {
        WindowActivation *activation = windowActivation();
        return activation && activation->holdsKeyboard(pid);
    };
    services.insertKeepingText = [](QString text, std::optional<qint32> pid) {
        return TextInsertionService::shared().insert(std::move(text), pid, true);
    };
    services.copiedPasteChord = [] { return TextInsertionService::shared().copiedPasteChord(); };
    services.refreshRecents = [] { RecentDictationsStore::shared().refresh(); };
    services.islandHovered = [](bool hovered) { QuickActionsCoordinator::shared().setIslandHovered(hovered); };
    return services;
}

} // namespace quorvel
