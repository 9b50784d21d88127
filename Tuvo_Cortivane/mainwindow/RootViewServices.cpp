#include "RootViewServices.h"

#include "MainWindowProjects.h"
#include "MainWindowRequests.h"

#include "FirstRunWizard.h"
#include "LaunchDemos.h"
#include "ReadAloudCoordinator.h"
#include "TextInsertionService.h"
#include "UnbuiltFeatures.h"

#include "folders/ThemeStore.h"
#include "gateway/SupabaseService.h"
#include "preferences/SettingsPreferences.h"
#include "support/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

namespace quorvel {

namespace {

// Until the project list's view model is wired in.
class IdleMainWindowProjects final : public MainWindowProjects
{
public:
    const QList<Project> &projects() const override { return m_none; }
    bool isLoading() const override { return false; }
    QCoro::Task<> load() override { co_return; }
    QCoro::Task<bool> deleteProject(QUuid) override { co_return false; }

private:
    QList<Project> m_none;
};

MainWindowProjects &appProjects()
{
    static auto *projects = new IdleMainWindowProjects;
    return *projects;
}

} // namespace

RootViewServices RootViewServices::forApp()
{
    SupabaseService &account = SupabaseService::shared();
    const QStringList arguments = QCoreApplication::arguments();
    Preferences &defaults = account.standardPreferences();
    return RootViewServices{
        account,
        appProjects(),
        ThemeStore::shared(),
        defaults,
        NotificationCenter::shared(),
        arguments,
        [] { return TextInsertionService::shared().isProcessTrusted(); },
        [&defaults, arguments](const BackendUser &user) { return FirstRunWizard::shouldShow(user, defaults, arguments); },
        [] { UnbuiltFeatures::report(QStringLiteral("The settings window")); },
        [] {
            QTimer::singleShot(0, QCoreApplication::instance(),
                               [] { NotificationCenter::shared().post(MainWindowRequests::openDictionary); });
        },
        [](const QStringList &launchArguments) {
            ReadAloudCoordinator::shared().runDemo(launchArguments);
            PolishCoordinator::runDemo(launchArguments, PolishCoordinator::shared());
            LinkSaveCoordinator::runLaunchProbe(launchArguments, LinkSaveCoordinator::shared());
        },
    };
}

} // namespace quorvel
