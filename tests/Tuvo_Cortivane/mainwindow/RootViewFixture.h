#pragma once

#include "BackendServiceFixture.h"
#include "FakeThemeDataStore.h"
#include "Gate.h"

#include "MainWindowProjects.h"
#include "RootViewState.h"

#include "accessibility/AccessibilityTrust.h"
#include "boards/BoardService.h"
#include "folders/ThemeStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// A project list whose loads and deletes the test scripts and can hold.
class ScriptedProjects final : public MainWindowProjects
{
public:
    const QList<Project> &projects() const override { return list; }
    bool isLoading() const override { return loading; }
    bool loadFailed() const override { return failed; }
    QCoro::Task<> load() override;
    QCoro::Task<bool> deleteProject(QUuid id) override;

    // Publishes a new list now, as a finished load would.
    void publish(QList<Project> projects);

    QList<Project> list;
    // What the next loads publish; nothing keeps the list.
    std::optional<QList<Project>> loadedList;
    bool loading = false;
    // Set by the next loads when `failLoads`.
    bool failed = false;
    bool failLoads = false;
    int loads = 0;
    bool holdLoads = false;
    Gate loadGate;
    QList<QUuid> deletes;
    bool deleteSucceeds = true;
    bool holdDeletes = false;
    Gate deleteGate;
};

// A window holding the whole root view once its three states are set (an "AppWindow" in place of "Window" takes
// the appearance's colours, as the app's own window does).
const QByteArray &rootViewHost();

Project makeProject(const QString &name, const QString &emoji, const char *uuid);
ThemeSummary makeFolder(const QString &name, const std::optional<QString> &emoji, const char *uuid, const QUuid &project);

// The main window's state over a real gateway (signed in by publishing a user), a folder store on the
// in-memory data store, scripted projects and in-memory preferences; the app-level actions are counted.
// A plain member set, so fixtures of other kinds can hold one.
struct RootViewRig : BackendServiceRig
{
    RootViewRig();

    std::unique_ptr<RootViewState> makeRoot(QStringList arguments = {});
    void signIn(const QString &userId = QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000A1"));
    // Lets queued work (keyed tasks after an account change, the dictionary hop) run.
    static void settle();
    // The profiles row the backend holds for `userId`, naming no language.
    static nlohmann::ordered_json profileRow(const QString &userId = QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000A1"));

    FakeThemeDataStore themeData;
    BoardService boards;
    ThemeStore themes{themeData, boards};
    ScriptedProjects projects;
    InMemoryAccessibilityTrust trust;
    bool wizardWanted = false;
    // The first-run wizard's state; none: the wizard shows without one.
    std::function<std::unique_ptr<FirstRunWizardState>()> makeWizard;
    int settingsOpened = 0;
    int dictionaryOpened = 0;
    // How often the root told that its page went.
    int pagesWent = 0;
    QList<QStringList> demoRuns;
};

class RootViewTest : public ::testing::Test, public RootViewRig
{
};

} // namespace quorvel::test
