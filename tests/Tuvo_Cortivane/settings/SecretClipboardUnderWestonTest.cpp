// The connectors page's secret copies in a Wayland session whose compositor keeps the clipboard after its owner
// lets go (weston's keeper, as GNOME's and Klipper do): the app on XWayland, its default there, in a child over a
// manual clock; what any program can paste is read with wl-paste, and another program copies with wl-copy.
#include "EventWait.h"
#include "HeadlessWeston.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class SecretClipboardUnderWestonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
        for (const char *tool : {"wl-paste", "wl-copy"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing (scripts/setup installs wl-clipboard)";
        QProcessEnvironment environment = weston.clientEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"DISPLAY"_s, weston.display());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromUtf8(TUVO_SECRET_CLIPBOARD_CHILD), {});
        ASSERT_TRUE(child.waitForStarted(10000));
    }
    void TearDown() override
    {
        for (QProcess *process : {&child, &otherProgram}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished(10000);
        }
    }

    void tell(const QString &command)
    {
        child.write(command.toUtf8() + '\n');
        QByteArray answer;
        ASSERT_TRUE(waitUntil([&] {
            child.waitForReadyRead(50);
            answer += child.readAllStandardOutput();
            return answer.contains("done\n") || child.state() == QProcess::NotRunning;
        }, 30000));
        ASSERT_TRUE(answer.contains("done\n")) << command.toStdString();
    }

    // What a paste in any program of the session gives now.
    QString pasted()
    {
        QProcess paste;
        paste.setProcessEnvironment(weston.clientEnvironment());
        paste.start(u"wl-paste"_s, {u"--no-newline"_s});
        if (!paste.waitForFinished(20000)) {
            paste.kill();
            paste.waitForFinished(5000);
            return u"(wl-paste hung)"_s;
        }
        return paste.exitCode() == 0 ? QString::fromUtf8(paste.readAllStandardOutput()) : QString();
    }

    HeadlessWeston weston{HeadlessWeston::X::seatWithXWayland};
    QProcess child;
    QProcess otherProgram;
};

TEST_F(SecretClipboardUnderWestonTest, TheKeeperHoldsNoTokenAfterTheTakeBackEvenOnceTheAppIsGone)
{
    const struct
    {
        const char *when;
        const char *command;
    } cases[] = {{"the minute ran out", "advance 60"}, {"the account changed", "take-back"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        const QString token = u"qvmcp_"_s + QString::fromLatin1(c.command).remove(u' ');
        tell(u"copy "_s + token);
        ASSERT_TRUE(waitUntil([&] { return pasted() == token; }, 30000)) << "the copy reached the session: " << pasted().toStdString();
        tell(QString::fromLatin1(c.command));
        QString seen;
        EXPECT_TRUE(waitUntil([&] { seen = pasted(); return seen.isEmpty(); }, 30000)) << seen.toStdString();
        // The empty text is let go once the keeper has had it; the keeper serves that, not the token.
        tell(u"advance 2"_s);
        EXPECT_EQ(pasted(), QString());
    }
    // Quitting lets go of everything: the keeper still has nothing of a token to serve.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_FALSE(pasted().contains(u"qvmcp_"_s));
}

TEST_F(SecretClipboardUnderWestonTest, WhatAnotherProgramCopiedAfterTheTokenIsKept)
{
    tell(u"copy qvmcp_secret"_s);
    ASSERT_TRUE(waitUntil([&] { return pasted() == u"qvmcp_secret"_s; }, 30000));
    otherProgram.setProcessEnvironment(weston.clientEnvironment());
    otherProgram.start(u"wl-copy"_s, {u"--foreground"_s, u"the user's own words"_s});
    ASSERT_TRUE(waitUntil([&] { return pasted() == u"the user's own words"_s; }, 30000));
    tell(u"take-back"_s);
    tell(u"advance 2"_s);
    EXPECT_EQ(pasted(), u"the user's own words"_s);
}

} // namespace
} // namespace quorvel::test
