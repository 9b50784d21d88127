// Every QML file of the app that animates anything, found by reading them all: none holds a loop that turns at the
// display's rate. A spinner, a ring of dots or a pulse steps on OnScreenTicker's beat (SmallSpinner), only while it
// is on screen; the Controls' BusyIndicator, an infinite animation, an indeterminate progress bar, a canvas that
// asks for every frame and a repeating timer faster than the beat each keep a core busy for as long as they show
// (a note stuck in processing showed two spinners at a hundred frames a second). WindowsAtRestSweepTest walks the
// item trees of the running windows for the same loops.
#include "OnScreenTicker.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The text without its comments, so a comment that names a construct is not one.
QString withoutComments(const QString &source)
{
    static const QRegularExpression block(uR"(/\*.*?\*/)"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(uR"((^|\s)//[^\n]*)"_s);
    return QString(source).remove(block).remove(line);
}

// The body of each `Timer {` block (its own level only is enough for the properties read here).
QStringList timerBodies(const QString &source)
{
    QStringList bodies;
    static const QRegularExpression opening(uR"(\bTimer\s*\{)"_s);
    QRegularExpressionMatchIterator timers = opening.globalMatch(source);
    while (timers.hasNext()) {
        const QRegularExpressionMatch timer = timers.next();
        int depth = 1;
        qsizetype at = timer.capturedEnd();
        const qsizetype start = at;
        for (; at < source.size() && depth > 0; ++at) {
            if (source[at] == u'{')
                ++depth;
            else if (source[at] == u'}')
                --depth;
        }
        bodies << source.mid(start, at - start);
    }
    return bodies;
}

// What in one file turns at the display's rate.
QStringList fastLoopsIn(const QString &source)
{
    QStringList found;
    const struct
    {
        const char *what;
        QRegularExpression pattern;
    } forbidden[] = {
        {"a Controls BusyIndicator", QRegularExpression(uR"(\bBusyIndicator\s*\{)"_s)},
        {"an infinite loop", QRegularExpression(uR"(\bloops\s*:\s*Animation\.Infinite\b)"_s)},
        {"an indeterminate progress bar", QRegularExpression(uR"(\bindeterminate\s*:\s*true\b)"_s)},
        {"a canvas asking for every frame", QRegularExpression(uR"(\brequestAnimationFrame\s*\()"_s)},
    };
    for (const auto &rule : forbidden)
        if (rule.pattern.match(source).hasMatch())
            found << QString::fromLatin1(rule.what);
    static const QRegularExpression repeat(uR"(\brepeat\s*:\s*true\b)"_s);
    static const QRegularExpression interval(uR"(\binterval\s*:\s*(\d+)\b)"_s);
    for (const QString &body : timerBodies(source)) {
        if (!repeat.match(body).hasMatch())
            continue;
        const QRegularExpressionMatch given = interval.match(body);
        if (!given.hasMatch() || given.captured(1).toInt() < OnScreenTicker::beatMilliseconds)
            found << u"a repeating timer faster than the beat (%1)"_s.arg(given.hasMatch() ? given.captured(0) : u"no interval"_s);
    }
    return found;
}

// Whether a file animates anything at all: it is a row of the sweep.
bool animates(const QString &source)
{
    static const QRegularExpression any(
        uR"(\b(\w*Animation|\w*Animator|BusyIndicator|Timer|OnScreenTicker|SmallSpinner|ProgressBar|Behavior)\b)"_s);
    return any.match(source).hasMatch();
}

TEST(BusySignsSweepTest, NoViewLoopsAtTheDisplaysRate)
{
    const QString root = QStringLiteral(TUVO_SOURCE_DIR "/Tuvo_Cortivane");
    QDirIterator files(root, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    int views = 0;
    int animating = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString source = withoutComments(QString::fromUtf8(file.readAll()));
        ++views;
        if (!animates(source))
            continue;
        ++animating;
        EXPECT_EQ(fastLoopsIn(source), QStringList()) << path.mid(root.size() + 1).toStdString();
    }
    EXPECT_GT(views, 300) << "the app's views were not found under " << root.toStdString();
    EXPECT_GT(animating, 50);
    std::printf("%d of %d views animate something\n", animating, views);
}

// The rules themselves, on the spellings they must catch and those they must let pass.
TEST(BusySignsSweepTest, TheRulesCatchEachFastLoop)
{
    const struct
    {
        const char *source;
        bool fast;
    } cases[] = {
        {"BusyIndicator { running: true }", true},
        {"RotationAnimator on rotation { loops: Animation.Infinite }", true},
        {"ProgressBar { indeterminate: true }", true},
        {"Canvas { onPaint: requestAnimationFrame(paint) }", true},
        {"Timer { interval: 16; repeat: true }", true},
        {"Timer { repeat: true; running: true }", true},
        {"Timer { interval: 1000; repeat: true }", false},
        {"Timer { interval: 16 }", false},
        {"SmallSpinner { running: busy }", false},
        {"SequentialAnimation on y { loops: 3 }", false},
        {"// BusyIndicator { }\nItem {}", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!fastLoopsIn(withoutComments(QString::fromUtf8(c.source))).isEmpty(), c.fast) << c.source;
}

} // namespace
} // namespace quorvel::test
