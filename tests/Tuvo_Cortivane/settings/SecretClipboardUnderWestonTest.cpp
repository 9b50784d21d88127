// The connectors page's secret copies in a Wayland session whose compositor keeps the clipboard after its owner
// lets go (weston's keeper, as GNOME's and Klipper do): the app on XWayland, its default there, and as a native
// client, in a child over a manual clock; what any program can paste is read with wl-paste, another program copies
// with wl-copy, and keys reach the native child's window through weston's own X server.
#include "EventWait.h"
#include "HeadlessWeston.h"
#include "XTestKeyboard.h"

#include <QtCore/QProcess>

#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <memory>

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
    }
    // On XWayland, or natively with a window of its own.
    void start(bool native)
    {
        QProcessEnvironment environment = weston.clientEnvironment();
        if (native) {
            environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
            environment.remove(u"DISPLAY"_s);
        } else {
            environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
            environment.insert(u"DISPLAY"_s, weston.display());
        }
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromUtf8(TUVO_SECRET_CLIPBOARD_CHILD), native ? QStringList{u"--window"_s} : QStringList{});
        ASSERT_TRUE(child.waitForStarted(10000));
    }
    void TearDown() override
    {
        keyboard.reset();
        if (seat)
            xcb_disconnect(seat);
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

    // A key into whatever window of the session has the keyboard, until the native child says its window had one.
    void keyIntoTheWindow()
    {
        if (!seat) {
            seat = xcb_connect(weston.seatDisplay().toLatin1().constData(), nullptr);
            ASSERT_FALSE(xcb_connection_has_error(seat));
            keyboard = std::make_unique<XTestKeyboard>(seat);
        }
        child.write("keys\n");
        QByteArray answer;
        ASSERT_TRUE(waitUntil([&] {
            keyboard->chord({XK_Shift_L});
            child.waitForReadyRead(100);
            answer += child.readAllStandardOutput();
            return answer.contains("done\n") || child.state() == QProcess::NotRunning;
        }, 30000));
        ASSERT_TRUE(answer.contains("done\n")) << "the child's window never had a key";
    }

    HeadlessWeston weston{HeadlessWeston::X::seatWithXWayland};
    QProcess child;
    QProcess otherProgram;
    xcb_connection_t *seat = nullptr;
    std::unique_ptr<XTestKeyboard> keyboard;
};

TEST_F(SecretClipboardUnderWestonTest, TheKeeperHoldsNoTokenAfterTheTakeBackEvenOnceTheAppIsGone)
{
    start(false);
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
        // Time passing changes nothing: a paste gets the empty text, never the token.
        tell(u"advance 2"_s);
        EXPECT_EQ(pasted(), QString());
    }
    // Quitting lets go of everything: the keeper still has nothing of a token to serve.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_FALSE(pasted().contains(u"qvmcp_"_s));
}

// The keeper learns of the empty text only once it has asked the app for it: an app that let go of it before that
// (a busy desktop, the hold's time passing at once) would leave the keeper the token to serve.
TEST_F(SecretClipboardUnderWestonTest, TheTokenStaysGoneWhenTheHoldEndsBeforeTheKeeperAskedForTheEmptyText)
{
    start(false);
    tell(u"copy qvmcp_unasked"_s);
    ASSERT_TRUE(waitUntil([&] { return pasted() == u"qvmcp_unasked"_s; }, 30000)) << pasted().toStdString();
    tell(u"take-back;advance 60"_s);
    QString seen;
    EXPECT_TRUE(waitUntil([&] { seen = pasted(); return seen.isEmpty(); }, 30000)) << seen.toStdString();
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(20000));
    seen = pasted();
    EXPECT_FALSE(seen.contains(u"qvmcp_"_s)) << "after the app quit: " << seen.toStdString();
}

TEST_F(SecretClipboardUnderWestonTest, WhatAnotherProgramCopiedAfterTheTokenIsKept)
{
    start(false);
    tell(u"copy qvmcp_secret"_s);
    ASSERT_TRUE(waitUntil([&] { return pasted() == u"qvmcp_secret"_s; }, 30000));
    otherProgram.setProcessEnvironment(weston.clientEnvironment());
    otherProgram.start(u"wl-copy"_s, {u"--foreground"_s, u"the user's own words"_s});
    ASSERT_TRUE(waitUntil([&] { return pasted() == u"the user's own words"_s; }, 30000));
    tell(u"take-back"_s);
    tell(u"advance 2"_s);
    EXPECT_EQ(pasted(), u"the user's own words"_s);
}

// weston takes a native client's clipboard only with an input event newer than the one that set it: after a silent
// minute the token's own offer turns empty, and the next key in the app's window replaces it for the keeper.
TEST_F(SecretClipboardUnderWestonTest, ANativeClientsTakeBackAfterASilentMinuteLeavesTheKeeperNoToken)
{
    start(true);
    keyIntoTheWindow();
    tell(u"copy qvmcp_native"_s);
    ASSERT_TRUE(waitUntil([&] { return pasted() == u"qvmcp_native"_s; }, 30000)) << pasted().toStdString();
    tell(u"advance 60"_s);
    QString seen = pasted();
    EXPECT_FALSE(seen.contains(u"qvmcp_"_s)) << "a paste right after the minute: " << seen.toStdString();
    keyIntoTheWindow();
    tell(u"advance 2"_s);
    seen = pasted();
    EXPECT_FALSE(seen.contains(u"qvmcp_"_s)) << seen.toStdString();
    // Gone, the app leaves the keeper what it last took: the empty text.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(20000));
    seen = pasted();
    EXPECT_FALSE(seen.contains(u"qvmcp_"_s)) << "after the app quit: " << seen.toStdString();
}

} // namespace
} // namespace quorvel::test
