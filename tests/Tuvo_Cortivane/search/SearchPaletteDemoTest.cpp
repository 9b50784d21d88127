/*
 * Checks the launch demonstration of the search palette without any window: how its switch is
 * read, when it asks for the palette and what its click check reports. Each demonstration gets the
 * launch arguments, a manual clock and a reference to a "started" flag. Tests call `run()`, move
 * the clock to just before a delay ends and then past it, and count the signals.
 */
#include "SearchPaletteDemo.h"

#include "ManualClock.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// No mode means that the switch is absent; a switch with nothing after it means "open". The switch
// must match a whole argument, case included, and the first one found decides.
TEST(SearchPaletteDemoTest, ReadsTheSwitchAndItsMode)
{
    struct Case
    {
        QStringList arguments;
        std::optional<QString> mode;
    };
    const QList<Case> cases{
        {{u"app"_s}, std::nullopt},
        {{u"app"_s, u"--demo-search-palette"_s}, u"open"_s},
        {{u"app"_s, u"--demo-search-palette"_s, u"clicks"_s}, u"clicks"_s},
        // The next argument is the mode even when it is another switch.
        {{u"app"_s, u"--demo-search-palette"_s, u"--open-actions"_s, u"clicks"_s}, u"--open-actions"_s},
        {{u"app"_s, u"--demo-search-palette"_s, u"clicks"_s, u"--demo-search-palette"_s}, u"clicks"_s},
        {{u"app"_s, u"--Demo-Search-Palette"_s}, std::nullopt},
        {{u"app"_s, u"--demo-search-palette-now"_s}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SearchPaletteDemo::modeIn(c.arguments), c.mode) << c.arguments.join(u' ').toStdString();
}

TEST(SearchPaletteDemoTest, OpensAfterThreeSecondsOncePerLaunchAndNeverWithoutTheSwitch)
{
    ManualClock clock;
    bool started = false;
    SearchPaletteDemo first({u"app"_s, u"--demo-search-palette"_s, u"clicks"_s}, clock, started);
    // Both demonstrations share `started`, as two windows of one launch would. Of the three
    // `run()` calls below only the very first may lead to a request.
    SearchPaletteDemo second({u"app"_s, u"--demo-search-palette"_s}, clock, started);
    QSignalSpy firstPresents(&first, &SearchPaletteDemo::presentRequested);
    QSignalSpy secondPresents(&second, &SearchPaletteDemo::presentRequested);
    first.run();
    second.run();
    first.run();
    clock.advance(SearchPaletteDemo::openDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(firstPresents.count(), 0);
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(firstPresents.count(), 1);
    EXPECT_EQ(secondPresents.count(), 0);

    bool quiet = false;
    // "--demo-search" is only the beginning of the switch, so it must not count. The flag stays
    // false as well: a run without the switch does not use up the launch.
    SearchPaletteDemo without({u"app"_s, u"--demo-search"_s, u"budget"_s}, clock, quiet);
    QSignalSpy withoutPresents(&without, &SearchPaletteDemo::presentRequested);
    without.run();
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(withoutPresents.count(), 0);
    EXPECT_FALSE(quiet);
}

TEST(SearchPaletteDemoTest, TheClickCheckWithoutAMainWindowReportsOnlyThat)
{
    ManualClock clock;
    bool started = false;
    SearchPaletteDemo clicks({u"app"_s, u"--demo-search-palette"_s, u"clicks"_s}, clock, started);
    QSignalSpy written(&clicks, &SearchPaletteDemo::reportWritten);
    clicks.run();
    // The report comes after both delays, one following the other. One millisecond short of their
    // sum there is none, and the last millisecond brings it.
    clock.advance(SearchPaletteDemo::openDelay + SearchPaletteDemo::clicksDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(written.count(), 0);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(clicks.reportLines(), QStringList{u"FAILED \u2014 no main window"_s});

    // Without "clicks" the palette only opens: no report.
    bool again = false;
    SearchPaletteDemo open({u"app"_s, u"--demo-search-palette"_s}, clock, again);
    QSignalSpy openWritten(&open, &SearchPaletteDemo::reportWritten);
    open.run();
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(openWritten.count(), 0);
    EXPECT_TRUE(open.reportLines().isEmpty());
}

} // namespace
} // namespace quorvel::test
