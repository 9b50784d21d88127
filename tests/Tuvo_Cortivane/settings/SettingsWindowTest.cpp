#include "QmlHarness.h"

#include "preferences/InMemoryPreferences.h"
#include "settings/SettingsViewState.h"
#include "shell/MainWindowLoader.h"

#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(SettingsWindowTest, TheSelectedCategoryIsKeptAndAccountComesFirst)
{
    InMemoryPreferences preferences;
    SettingsViewState state(preferences);
    EXPECT_EQ(state.storedCategory(), u"account"_s);
    QSignalSpy changed(&state, &SettingsViewState::storedCategoryChanged);
    state.setStoredCategory(u"calendar"_s);
    state.setStoredCategory(u"calendar"_s);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(preferences.stringValue(u"settingsSelectedCategory"_s), u"calendar"_s);
    EXPECT_EQ(SettingsViewState(preferences).storedCategory(), u"calendar"_s);
}

TEST(SettingsWindowTest, OpensAtItsIdealSizeAndNoSmallerThanItsMinimum)
{
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    QQuickWindow *window = harness.load(QUrl(u"qrc:/TuvoCortivane/settings/SettingsWindow.qml"_s));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(850, 620));
    EXPECT_EQ(window->minimumSize(), QSize(780, 540));
    EXPECT_FALSE(harness.saveGrab(u"settings-window"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
