// The launched app on a private Xvfb under openbox with the control walk's checks on: wherever the walk goes, each
// window the app shows and each popup open in one (a sheet, a dialog, a menu with a row highlighted, a combo list,
// a tooltip, a card, made on first use or not) is measured from its pixels when its look changes: texts at 4.5:1
// (large text 3:1), symbols and the marks of switches and radio buttons at 3:1. Every list shown in them is walked
// by the keys: Tab in and out, the arrows (Left and Right in a grid), Page Up/Down, Home/End, the current row drawn
// the moment the keys move it, and Return acting only on a row drawn as current. The places measured are what the
// running app showed, not a list of pages.
#include "../menubar/StatusNotifierWatcherStandIn.h"
#include "WalkAccounts.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// `listsToo`: the walk came to a list and walked it.
void expectReadAndWalked(const ControlWalkResult &result, const QString &report, bool listsToo = true)
{
    EXPECT_TRUE(result.appAlive) << "the app ended during the walk\n" << result.tail.toStdString();
    EXPECT_TRUE(result.finished) << result.tail.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(result.readFaults.isEmpty()) << "below their contrast where the walk went (" << result.readCost.toStdString()
                                             << "):\n" << result.readFaults.join(u'\n').toStdString();
    EXPECT_TRUE(result.listFaults.isEmpty()) << "lists the keys do not move as a user expects:\n"
                                             << result.listFaults.join(u'\n').toStdString();
    // The walk measured what it came to: windows, and popups open in them.
    EXPECT_TRUE(std::any_of(result.readMeasured.begin(), result.readMeasured.end(), [](const QString &place) { return place.contains(u'/'); }))
        << "no popup was measured: " << result.readMeasured.join(u", "_s).toStdString() << '\n' << lastLines(report, 30).toStdString();
    if (listsToo)
        EXPECT_FALSE(result.listsWalked.isEmpty()) << lastLines(report, 30).toStdString();
}

// Short walks drawn from fixed seeds over a new account's first run and a used account. A panel's tray host is on
// the run's bus, and now and then the walk's user presses the tray icon: the tray popup is walked too.
TEST(WalkedReadabilityTest, WhereverTheWalkGoesTextsReadAndListsMoveByTheKeys)
{
    struct Walk
    {
        const char *what;
        bool newAccount;
        quint32 seed;
        int presses;
    };
    const Walk walks[] = {
        {"a new account's first run", true, 7, 150},
        {"a used account", false, 11, 200},
    };
    // A first run's steps may show no list a walk comes to: the walks together walk lists.
    qsizetype listsWalked = 0;
    for (const Walk &walk : walks) {
        SCOPED_TRACE(walk.what);
        BackendDouble backend;
        AppLaunch launch(AppLaunch::Display::WindowManaged);
        // scripts/setup installs Xvfb and openbox: a run without them is a failure, never a skip.
        ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
        const bool staged = walk.newAccount ? walk_accounts::stageNewAccount(launch, backend)
                                            : walk_accounts::stageUsedAccount(launch, backend, 30, 30);
        ASSERT_TRUE(staged) << launch.problem().toStdString();
        const QString panelName = u"walked-readability-panel"_s;
        QDBusConnection panel = QDBusConnection::connectToBus(launch.busAddress(), panelName);
        StatusNotifierWatcherStandIn watcher;
        ASSERT_TRUE(panel.registerService(u"org.kde.StatusNotifierWatcher"_s)
                    && panel.registerObject(u"/StatusNotifierWatcher"_s, &watcher,
                                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        // The tray icon pressed at these presses of the walk (each press opens or closes its popup).
        QList<int> trayPresses{walk.presses / 5, walk.presses / 2};
        ControlWalkPlan plan{
            .seed = walk.seed, .presses = walk.presses, .script = {}, .onlyScript = false, .ceilingMs = 600000, .checks = true, .restEvery = 0};
        plan.onReportLine = [&](const QString &line) {
            if (trayPresses.isEmpty() || watcher.registered.isEmpty() || line.section(u' ', 0, 0).toInt() < trayPresses.constFirst())
                return;
            trayPresses.removeFirst();
            panel.call(QDBusMessage::createMethodCall(watcher.registered.constFirst(), u"/StatusNotifierItem"_s,
                                                      u"org.kde.StatusNotifierItem"_s, u"Activate"_s)
                           << 640 << 10,
                       QDBus::NoBlock);
        };
        ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
        ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
        const ControlWalkResult result = finishControlWalk(launch, plan);
        launch.stop();
        QDBusConnection::disconnectFromBus(panelName);
        expectReadAndWalked(result, AppLaunch::contents(launch.homeFile(u"walk.txt"_s)), false);
        listsWalked += result.listsWalked.size();
        EXPECT_TRUE(trayPresses.isEmpty()) << "the tray icon was not pressed: no tray item registered";
        EXPECT_TRUE(result.readMeasured.contains(u"menuBarPopup"_s)) << "the tray popup was not measured: "
                                                                    << result.readMeasured.join(u", "_s).toStdString();
        // The walk rests on controls with tooltips until they show: tooltips are measured too.
        EXPECT_TRUE(std::any_of(result.readMeasured.begin(), result.readMeasured.end(),
                                [](const QString &place) { return place.contains(u"ToolTip"_s); }))
            << "no tooltip was measured: " << result.readMeasured.join(u", "_s).toStdString();
    }
    EXPECT_GT(listsWalked, 0) << "no walk came to a list";
}

// The places a user goes through on purpose, by a script: the application menu, a note's project and link
// pickers, the Media grid, the map, the dictionary, the search palette, Settings; each step's windows and popups measured and
// their lists walked as they are shown.
TEST(WalkedReadabilityTest, ThePlacesAUserOpensReadAndMoveByTheKeys)
{
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    ASSERT_TRUE(walk_accounts::stageAccountWithLists(launch, backend, 14)) << launch.problem().toStdString();
    // Its notes are its media too: the Media page shows them as a grid of cards.
    backend.on("POST", "/rest/v1/rpc/media_library_page",
               ScriptedReply::json(200, walk_accounts::Json{{"entries", walk_accounts::usedNoteRows(12)}, {"has_more", false}}));
    const QStringList script{
        u"press:\"Tuvo Cortivane\""_s, u"key:Escape"_s,                 u"press:sidebarRow_chats"_s,
        u"press:\"Planning note 1\""_s, u"press:projectChip"_s,        u"press:changeProjectItem"_s,
        u"key:Escape"_s,               u"press:moreMenuButton"_s,       u"press:moreItem_linkNote"_s,
        u"key:Escape"_s,
        // Each picker again: the first time its choice closed it, and what else it shows is walked now.
        u"press:projectChip"_s,        u"press:changeProjectItem"_s,    u"key:Escape"_s,
        u"press:moreMenuButton"_s,     u"press:moreItem_linkNote"_s,    u"key:Escape"_s,
        u"press:sidebarRow_media"_s,   u"press:sidebarRow_dodorGraph"_s, u"press:sidebarRow_dictation"_s,
        u"press:dictationTabDictionary"_s, u"key:Ctrl+K"_s,            u"key:Escape"_s,
        u"press:\"Tuvo Cortivane\""_s, u"press:settingsActionItem"_s,   u"close:settingsWindow"_s,
    };
    const ControlWalkPlan plan{.seed = 1,
                               .presses = int(script.size()),
                               .seconds = 200,
                               .script = script,
                               .onlyScript = true,
                               .ceilingMs = 300000,
                               .cycle = true,
                               .checks = true,
                               .restEvery = 0};
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    const ControlWalkResult result = finishControlWalk(launch, plan);
    launch.stop();
    expectReadAndWalked(result, AppLaunch::contents(launch.homeFile(u"walk.txt"_s)));
    EXPECT_TRUE(std::any_of(result.readMeasured.begin(), result.readMeasured.end(),
                            [](const QString &place) { return place.contains(u"Menu"_s); }))
        << "the application menu was not measured: " << result.readMeasured.join(u", "_s).toStdString();
}

} // namespace
} // namespace quorvel::test
