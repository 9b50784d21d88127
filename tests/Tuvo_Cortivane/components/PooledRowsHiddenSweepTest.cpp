// Every list that keeps its rows aside for reuse hides a row while it is kept aside, found by reading the views:
// Qt stops drawing such a row but leaves it visible where it was, so Tab, a press and a reading of the window reach
// a row that is not drawn (the readability walk read an undrawn header's count over the task row drawn there).
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Whether `qml` hides its reused rows while they are kept aside: each reusing list's file marks the row pooled on
// `ListView.onPooled`, clears it on `ListView.onReused` and binds the row's `visible` to it.
QStringList faultsOf(const QString &qml)
{
    static const QRegularExpression reuses(uR"(\breuseItems\s*:\s*true\b)"_s);
    static const QRegularExpression marks(uR"(ListView\.onPooled\s*:[^\n]*\bpooled\s*=\s*true)"_s);
    static const QRegularExpression clears(uR"(ListView\.onReused\s*:[^\n]*\bpooled\s*=\s*false)"_s);
    static const QRegularExpression hides(uR"(\bvisible\s*:\s*!\s*pooled\b)"_s);
    QStringList faults;
    const qsizetype lists = qml.count(reuses);
    if (lists == 0)
        return faults;
    if (qml.count(marks) < lists)
        faults << u"a row kept aside is not marked as such (ListView.onPooled: pooled = true)"_s;
    if (qml.count(clears) < lists)
        faults << u"a reused row is not marked back (ListView.onReused: pooled = false)"_s;
    if (qml.count(hides) < lists)
        faults << u"a row kept aside stays visible (visible: !pooled)"_s;
    return faults;
}

TEST(PooledRowsHiddenSweepTest, EveryReusingListHidesTheRowsItKeepsAside)
{
    int reusing = 0;
    QDirIterator views(QStringLiteral(TUVO_SOURCE_DIR "/Tuvo_Cortivane"), {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (views.hasNext()) {
        const QString path = views.next();
        const QString qml = fileText(path);
        if (qml.contains(QRegularExpression(uR"(\breuseItems\s*:\s*true\b)"_s)))
            ++reusing;
        for (const QString &fault : faultsOf(qml))
            ADD_FAILURE() << path.toStdString() << ": " << fault.toStdString();
    }
    // The notes list, Actions, a project's tasks and its matrix reuse their rows today.
    EXPECT_GE(reusing, 4);
}

TEST(PooledRowsHiddenSweepTest, AListThatLeavesItsKeptRowsVisibleIsNamed)
{
    const QString left = u"ListView { reuseItems: true\n delegate: Row { ListView.onPooled: closePopups() } }"_s;
    EXPECT_EQ(faultsOf(left).size(), 3);
    const QString hidden = u"ListView { reuseItems: true\n delegate: Row { property bool pooled: false\n visible: !pooled\n"
                           "ListView.onPooled: { pooled = true; closePopups() }\n ListView.onReused: pooled = false } }"_s;
    EXPECT_TRUE(faultsOf(hidden).isEmpty()) << faultsOf(hidden).join(u'\n').toStdString();
    EXPECT_TRUE(faultsOf(u"ListView { delegate: Row {} }"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
