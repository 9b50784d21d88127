// The launched app on a private Xvfb under openbox with the control walk's lists mode: a script opens the pages,
// popups and windows a user reaches (the notes and a note page, its project and link pickers, the map's page, the
// dictation page's dictionary, the search palette, the Settings window), and after each step every list shown in
// every window, found from the windows' item trees, is walked by the keys: a click leaves the keyboard in it, Tab
// reaches it and leaves it, the list keys move its current row and show it whole, each control of the current
// row shows and is reached by Tab, a picker's search field moves its row, and Return activates the row.
#include "WalkAccounts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(ListKeysWalkTest, EveryListOfEveryWindowTheAppOpensMovesByTheKeys)
{
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    // scripts/setup installs Xvfb and openbox: a run without them is a failure, never a skip.
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    ASSERT_TRUE(walk_accounts::stageAccountWithLists(launch, backend, 14)) << launch.problem().toStdString();
    const QStringList script{
        u"press:sidebarRow_chats"_s,   u"press:sidebarRow_chats"_s,     u"press:\"Planning note 1\""_s,
        u"press:projectChip"_s,        u"press:changeProjectItem"_s,    u"key:Escape"_s,
        u"press:moreMenuButton"_s,     u"press:moreItem_linkNote"_s,    u"key:Escape"_s,
        u"press:sidebarRow_dodorGraph"_s, u"press:sidebarRow_dictation"_s, u"press:dictationTabDictionary"_s,
        u"key:Ctrl+K"_s,               u"press:searchPaletteField"_s,   u"key:Escape"_s,
        u"press:\"Tuvo Cortivane\""_s, u"press:settingsActionItem"_s, u"close:settingsWindow"_s,
    };
    const ControlWalkPlan plan{.seed = 1,
                               .presses = int(script.size()),
                               .seconds = 100,
                               .script = script,
                               .onlyScript = true,
                               .ceilingMs = 150000,
                               .cycle = true,
                               .lists = true};
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    const ControlWalkResult result = finishControlWalk(launch, plan);
    launch.stop();
    const QString report = AppLaunch::contents(launch.homeFile(u"walk.txt"_s));

    EXPECT_TRUE(result.appAlive) << "the app ended during the walk\n" << result.tail.toStdString();
    EXPECT_TRUE(result.finished) << result.tail.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    // The places the script opens: each has its list in the tree, and the walk found it there.
    for (const QString &place : {u"settingsWindow"_s, u"projectPickerList"_s, u"linkPickerList"_s, u"dodorSidebarList"_s,
                                 u"dictionaryList"_s, u"searchPaletteResults"_s, u"sidebarList"_s, u"chatsList"_s}) {
        EXPECT_TRUE(std::any_of(result.listsWalked.begin(), result.listsWalked.end(),
                                [&](const QString &walked) { return walked.contains(place); }))
            << place.toStdString() << " was not walked\n" << report.toStdString();
    }
    EXPECT_TRUE(result.listFaults.isEmpty()) << result.listFaults.join(u'\n').toStdString() << "\n" << report.toStdString();
}

} // namespace
} // namespace quorvel::test
