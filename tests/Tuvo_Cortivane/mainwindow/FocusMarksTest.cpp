// On every page of the main window, in both appearances: Tab stops at each control in turn, and the mark that
// shows where the keyboard is stands out from what it is drawn on (the sidebar's grey, the page's white) by 3:1,
// measured from the pixels before and after Tab lands there.
#include "MainWindowPages.h"

#include "FocusMarks.h"
#include "QmlHarness.h"

#include "appearance/AppAppearance.h"

#include <QtQuick/QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(FocusMarksTest, EveryFocusMarkOfEveryPageStandsOutFromItsSurfaceInBothAppearances)
{
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        const std::string name = look == ColorAppearance::dark ? "dark" : "light";
        appearance.setForced(look);
        QmlHarness harness;
        MainWindowPages pages;
        QQuickWindow *window = pages.open(harness);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        QStringList reached;
        for (const QString &view : pages.views()) {
            pages.show(view);
            QStringList stops;
            EXPECT_EQ(FocusMarks::faint(window, &stops, 60), QStringList()) << name << " " << view.toStdString();
            reached += stops;
        }
        EXPECT_TRUE(std::any_of(reached.cbegin(), reached.cend(), [](const QString &stop) { return stop.startsWith(u"newProjectButton"_s); }))
            << name << ": Tab reaches the sidebar's New Project button: " << reached.join(u", "_s).toStdString();
    }
    appearance.setForced(forcedBefore);
}

} // namespace
} // namespace quorvel::test
