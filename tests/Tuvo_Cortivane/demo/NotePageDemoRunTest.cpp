// The note page demonstrations in the app as it is launched: the to-do clicks end in a report without a
// failure and a picture of the ticked page; the focus probe names its report only from a note id.
#include "AppLaunch.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

bool endsTheRun(const QString &line)
{
    return line.startsWith(u"PASS \u2014"_s) || line == u"FAIL"_s || line.startsWith(u"FAILED \u2014"_s);
}

QStringList reportLines(const AppLaunch &launch, const QString &name)
{
    return AppLaunch::contents(launch.snapshot(name)).split(u'\n');
}

TEST(NotePageDemoRunTest, TheToDoClicksShowOnTheRowAndAreSaved)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"todos"_s})) << launch.problem().toStdString();
    const bool ended = launch.waitForReportLine(u"entry-todos.txt"_s, endsTheRun);
    const QStringList lines = reportLines(launch, u"entry-todos.txt"_s);
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_TRUE(stillRunning) << "no demonstration quits the app";
    for (const QString &line : lines)
        EXPECT_FALSE(line.trimmed().startsWith(u"FAIL"_s)) << line.toStdString() << "\n" << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), u"PASS \u2014 each click showed on the row at once and was saved"_s);
    EXPECT_TRUE(lines.contains(u"the note's capture note survived the clicks: true"_s));

    // The page as the first click left it: a real page, not an empty window.
    const QImage picture(launch.snapshot(u"entry-todos-ticked.png"_s));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(900, 820));
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 8u) << "the picture shows the page's text and controls";
}

TEST(NotePageDemoRunTest, TheFocusProbeNamesItsReportOnlyFromANoteId)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // A value that would lead out of the report folder if it named the file.
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"focus"_s, u"--open-entry"_s, u"/../../x"_s}))
        << launch.problem().toStdString();
    const bool ended = launch.waitForReportLine(u"entry-focus-none.txt"_s, [](const QString &line) {
        return line == u"FAIL"_s || line.startsWith(u"FAILED \u2014"_s) || line.startsWith(u"FAIL \u2014 the page"_s);
    });
    const QStringList lines = reportLines(launch, u"entry-focus-none.txt"_s);
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_EQ(lines.first(), u"FAIL \u2014 the value after --open-entry is not a note id, so this report is entry-focus-none.txt"_s);
    const QStringList written = QDir(launch.dataFolder() + u"/snapshots"_s).entryList(QDir::Files);
    EXPECT_EQ(written, QStringList{u"entry-focus-none.txt"_s}) << "nothing else is written";
    EXPECT_FALSE(QFile::exists(launch.homeFile(u"x"_s)));
}

} // namespace
} // namespace quorvel::test
