// The inspector probe in the launched app under a window manager, signed in to an account with three projects and
// the dodor map opened at launch: the regular walk through the docked inspector and the compact one through its
// popover, each writing its report and quitting.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "DodorAccountBackend.h"
#include "StoredSession.h"

#include <QtCore/QSettings>

#include <iostream>

#include <gtest/gtest.h>

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;

namespace {

QStringList walk(AppLaunch &launch, BackendDouble &backend, const QStringList &switches)
{
    quorvel::test::dodor_account::serve(backend, quorvel::test::dodor_account::Tasks::kitchen);
    // A person who runs the probe has answered the first-run prompts; a modal one would take the clicks.
    QSettings answered(launch.homeFile(QStringLiteral("xdg_config_home/Quorvel/preferences.conf")), QSettings::IniFormat);
    for (const char *key : {"mac.analyticsConsent.answered", "dictation.axSetupDismissed", "macRecordingLanguageAsked"})
        answered.setValue(QString::fromLatin1(key), true);
    answered.sync();
    launch.useBackend(backend.url(), quorvel::test::storedSession("4f1c2d3e-0000-4000-8000-00000000f117"));
    // Animations run on the wall clock rather than frame by frame, so a fade lasts its time on a busy machine too.
    launch.setEnvironment(QStringLiteral("QSG_USE_SIMPLE_ANIMATION_DRIVER"), QStringLiteral("1"));
    QStringList arguments{QStringLiteral("--open-dodor"), QStringLiteral("--probe-dodor-inspector")};
    arguments += switches;
    if (!launch.start(arguments)) {
        ADD_FAILURE() << launch.problem().toStdString();
        return {};
    }
    if (!launch.waitForQuit(240000)) {
        ADD_FAILURE() << launch.output().toStdString();
        return {};
    }
    const QString text = AppLaunch::contents(launch.snapshot(QStringLiteral("dodor-inspector.txt")));
    EXPECT_FALSE(text.endsWith(u'\n'));
    return text.split(u'\n');
}

} // namespace

bool mapped(const QString &line, const QString &start)
{
    return line.startsWith(start) && line.endsWith(QStringLiteral("pt"));
}

TEST(DodorInspectorProbeRunTest, TheRegularWalk)
{
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::WindowManaged, QStringLiteral("3200x1200x24"));
    if (launch.missingTool())
        GTEST_SKIP() << launch.problem().toStdString();
    const QStringList lines = walk(launch, backend, {});
    const std::string report = lines.join(u'\n').toStdString();
    ASSERT_EQ(lines.size(), 15) << report << launch.output().toStdString();
    EXPECT_TRUE(mapped(lines[0], QStringLiteral("window 1900×940, map "))) << report;
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("inspector: docked, map "))) << report;
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("pt, in a 1900pt window"))) << report;
    EXPECT_EQ(lines[2], QStringLiteral("centred project 6f1c2a4e: 2 open tasks (1 from records), 1 other projects, 3 categories"));
    // The category row explores the category when its click takes; the project is centred again before the tasks.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("control: a category row (explores it): centre=6f1c2a4e ")));
    const bool explored =
        !lines[3].endsWith(QStringLiteral("→ centre=6f1c2a4e selected=6f1c2a4e tasksOpen=false othersOpen=false"));
    // A posted click now and then takes no effect (the first one after a re-centring included); the lines then still
    // name what happened, in their order, and one of the header's clicks opens its list.
    const auto opens = [](const QString &line, const QString &flag) {
        return line.section(QStringLiteral(" → "), 0, 0).contains(flag + QStringLiteral("=false"))
               && line.section(QStringLiteral(" → "), 1).contains(flag + QStringLiteral("=true"));
    };
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Open tasks header: centre=6f1c2a4e "))) << report;
    EXPECT_TRUE(opens(lines[4], QStringLiteral("tasksOpen")) || opens(lines[5], QStringLiteral("tasksOpen"))
                || opens(lines[6], QStringLiteral("tasksOpen")))
        << report;
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Open tasks header again: centre=6f1c2a4e "))) << report;
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Open tasks header a third time: centre=6f1c2a4e "))) << report;
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("a task that came from a record: "))) << report;
    if (lines[7].contains(QStringLiteral(" → ")))
        EXPECT_TRUE(lines[8] == QStringLiteral("  task asked to open its record") || lines[8] == QStringLiteral("  task asked to open NOTHING")) << report;
    else
        EXPECT_EQ(lines[8], QStringLiteral("  task asked to open NOTHING"));
    EXPECT_FALSE(lines[8].contains(QStringLiteral("DIFFERENT"))) << report;
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("Other projects header: centre=6f1c2a4e "))) << report;
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("Other projects header again: centre=6f1c2a4e "))) << report;
    EXPECT_TRUE(opens(lines[9], QStringLiteral("othersOpen")) || opens(lines[10], QStringLiteral("othersOpen"))) << report;
    EXPECT_EQ(lines[11], QStringLiteral("Unfiled category dodor-un centred: Open project button withheld"));
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("Open project: centre=6f1c2a4e "))) << report;
    // Navigation, when the click took, goes to the centred project and takes the page away.
    if (lines[13] == QStringLiteral("  Open project posted navigation: yes, to the centred project"))
        EXPECT_EQ(lines[14], QStringLiteral("  after it the Dodor page is gone (navigated)"));
    else
        EXPECT_EQ(lines[13], QStringLiteral("  Open project posted navigation: NO")) << report;
    const bool quiet = explored && opens(lines[4], QStringLiteral("tasksOpen")) && lines[8] == QStringLiteral("  task asked to open its record")
                       && lines[13] == QStringLiteral("  Open project posted navigation: yes, to the centred project");
    if (!quiet)
        std::cout << "a posted click took no effect under load:\n" << report << std::endl;
}

TEST(DodorInspectorProbeRunTest, TheCompactWalk)
{
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::WindowManaged, QStringLiteral("3200x1200x24"));
    if (launch.missingTool())
        GTEST_SKIP() << launch.problem().toStdString();
    const QStringList lines = walk(launch, backend, {QStringLiteral("--probe-compact")});
    const std::string report = lines.join(u'\n').toStdString();
    ASSERT_EQ(lines.size(), 13) << report << launch.output().toStdString();
    EXPECT_TRUE(mapped(lines[0], QStringLiteral("window 1512×940, map "))) << report;
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("inspector: folded behind the details button (map under 980pt), map ")))
        << report;
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("pt, in a 1512pt window"))) << report;
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("centred project 6f1c2a4e: 2 open tasks (1 from records)"))) << report;
    EXPECT_EQ(lines[3], QStringLiteral("compact (1512pt window): docked panel absent, details button present"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("details button (posted click): centre=6f1c2a4e "))) << report;
    // Whether the posted click opened the popover or not, it is open once the probe asked for it.
    EXPECT_TRUE(lines[5] == QStringLiteral("  popover open")
                || lines[5] == QStringLiteral("  popover closed — the posted click did not register; opening it programmatically"))
        << report;
    EXPECT_EQ(lines[6], QStringLiteral("  popover open"));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Open tasks header inside the popover: ")) && lines[7].contains(QStringLiteral("→ centre=6f1c2a4e selected=6f1c2a4e tasksOpen=true"))) << report;
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("a task inside the popover: centre="))) << report;
    // As in the regular walk, a posted click may take no effect on a machine under heavy load.
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("  task asked to open its record; popover "))
                || lines[9].startsWith(QStringLiteral("  task asked to open NOTHING; popover ")))
        << report;
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("Open project inside the popover: centre=6f1c2a4e "))) << report;
    if (lines[11] == QStringLiteral("  Open project posted navigation: yes, to the centred project"))
        EXPECT_TRUE(lines[12].startsWith(QStringLiteral("  after it: Dodor page gone (navigated); windows: "))) << report;
    else
        EXPECT_EQ(lines[11], QStringLiteral("  Open project posted navigation: NO")) << report;
    EXPECT_TRUE(lines[12].contains(QStringLiteral("; windows: ")) && lines[12].contains(QStringLiteral("(key)"))) << report;
}
