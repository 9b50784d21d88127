// The walk judges the warnings a program writes from its first line: one written while the first windows are
// made, before the event loop first turns, reaches the walk's report, and the program's own handler still hears it.
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(WalkWarningsTest, AWarningBeforeTheFirstTurnIsJudgedAndStillReachesTheProgramsHandler)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString report = folder.filePath(u"walk.txt"_s);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LD_PRELOAD"_s, QStringLiteral(TUVO_CONTROL_WALK_LIBRARY));
    environment.insert(u"TUVO_WALK_REPORT"_s, report);
    environment.insert(u"TUVO_WALK_PRESSES"_s, u"0"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(TUVO_WALK_WARNING_CHILD), {});
    ASSERT_TRUE(child.waitForFinished(60000)) << child.readAllStandardError().toStdString();
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(lines.contains(u"warning qrc:/Main.qml:12: TypeError: Cannot read property 'title' of null"_s)) << lines.toStdString();
    EXPECT_TRUE(output.contains(u"own handler: qrc:/Main.qml:12: TypeError"_s)) << output.toStdString();
}

} // namespace
} // namespace quorvel::test
