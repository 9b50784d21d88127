#pragma once

#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace quorvel {

class MainWindowProjects;
class NotificationCenter;
class OwedEdits;
class Preferences;
class SupabaseService;
class ThemeStore;
class FirstRunWizardState;
struct BackendUser;

// What the main window's content is built over; the app's shared instances by default (forApp), private
// ones in tests.
struct RootViewServices
{
    SupabaseService &account;
    MainWindowProjects &projects;
    ThemeStore &themes;
    Preferences &defaults;
    NotificationCenter &notifications;
    QStringList arguments;
    // Whether synthetic keys can reach other programs (asked only when the set-up prompt is due).
    std::function<bool()> isProcessTrusted;
    std::function<bool(const BackendUser &)> shouldShowFirstRunWizard;
    std::function<void()> openSettings;
    // Activates the window and asks for the dictation page's Dictionary tab.
    std::function<void()> openDictionary;
    // The other screens' demonstration hooks; each acts only under its own launch switch.
    std::function<void(const QStringList &)> runLaunchDemos;
    // The state of a first-run wizard coming on screen; none: the wizard shows without one.
    std::function<std::unique_ptr<FirstRunWizardState>()> makeFirstRunWizard;
    // The edits the backend has not taken; its one-time notice shows over the content. None: no notice.
    OwedEdits *owedEdits = nullptr;
    // The page shown in the window changed and the one before goes: the app gives back the heap it freed once
    // the page's deletions ran (`FreedMemoryRelease`). None: nothing follows.
    std::function<void()> pageWent = nullptr;

    static RootViewServices forApp();
};

} // namespace quorvel
