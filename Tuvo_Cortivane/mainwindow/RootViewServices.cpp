/*
 * Gathers the app's shared instances into the one bundle that the main window's state is built
 * over. The services are passed as references, and the actions as small callables, some of which
 * find their target only when they run. The shared project view model is not handed over directly:
 * an adapter forwards calls to it and repeats its two signals, so the window depends only on the
 * `MainWindowProjects` interface.
 */
#include "RootViewServices.h"

#include "editing/OwedEdits.h"
#include "TaskViewServices.h"

#include "MainWindowProjects.h"

#include "FirstRunWizard.h"
#include "FirstRunWizardState.h"
#include "LaunchDemos.h"
#include "MainWindowActivator.h"
#include "ReadAloudCoordinator.h"
#include "TextInsertionService.h"
#include "AppCommands.h"
#include "FreedMemoryRelease.h"

#include "folders/ThemeStore.h"
#include "planning/ProjectsViewModel.h"
#include "gateway/SupabaseService.h"
#include "preferences/SettingsPreferences.h"
#include "support/NotificationCenter.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

namespace {

// The shared project view model as the main window reads it.
class SharedProjectList final : public MainWindowProjects
{
public:
    explicit SharedProjectList(ProjectsViewModel &model)
        : m_model(model)
    {
        // Signal to signal: a change in the shared model comes out unchanged as the adapter's own
        // signal.
        connect(&model, &ProjectsViewModel::projectsChanged, this, &MainWindowProjects::projectsChanged);
        connect(&model, &ProjectsViewModel::isLoadingChanged, this, &MainWindowProjects::isLoadingChanged);
    }

    const QList<Project> &projects() const override { return m_model.projects(); }
    ProjectsViewModel *editing() override { return &m_model; }
    bool isLoading() const override { return m_model.isLoading(); }
    // There is no separate failure flag; an error message held by the model counts as a failed
    // load.
    bool loadFailed() const override { return m_model.errorMessage().has_value(); }
    QCoro::Task<> load() override { return m_model.load(); }
    QCoro::Task<bool> deleteProject(QUuid id) override { return m_model.deleteProject(id); }

private:
    ProjectsViewModel &m_model;
};

MainWindowProjects &appProjects()
{
    // Made on the first call and never deleted, so the reference handed out stays valid until the
    // process ends.
    static auto *projects = new SharedProjectList(ProjectsViewModel::shared());
    return *projects;
}

} // namespace

RootViewServices RootViewServices::forApp()
{
    SupabaseService &account = SupabaseService::shared();
    const QStringList arguments = QCoreApplication::arguments();
    Preferences &defaults = account.standardPreferences();
    // The values fill the struct by position, so their order must match the declaration order of
    // the fields in `RootViewServices`.
    return RootViewServices{
        account,
        appProjects(),
        ThemeStore::shared(),
        defaults,
        NotificationCenter::shared(),
        arguments,
        [] { return TextInsertionService::shared().isProcessTrusted(); },
        [&account, &defaults, arguments](const BackendUser &user) {
            // `arguments` is captured by value because this callable outlives the function; the
            // clock is read at each call, not when the bundle is built.
            return FirstRunWizard::shouldShow(user, defaults, arguments, account.clock().now());
        },
        [] {
            if (AppCommands *app = AppCommands::current())
                app->openSettings();
        },
        [] { MainWindowActivator::shared().openDictionary(); },
        [](const QStringList &launchArguments) {
            ReadAloudCoordinator::shared().runDemo(launchArguments);
            runPolishAndLinkSaveLaunchDemos(launchArguments);
        },
        [] { return std::make_unique<FirstRunWizardState>(FirstRunWizardState::Services::forApp()); },
        &appOwedEdits(),
        [] { FreedMemoryRelease::shared().pageWent(); },
    };
}

} // namespace quorvel
