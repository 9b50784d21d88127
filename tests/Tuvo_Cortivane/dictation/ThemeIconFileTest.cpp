#include "EnvironmentFor.h"
#include "EventLoopStall.h"
#include "EventWait.h"
#include "HeldPipe.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "AppPolish.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QIcon>
#include <QtGui/QImage>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

QCoro::Task<> keepAnswer(QCoro::Task<QString> task, QString *into)
{
    *into = co_await std::move(task);
}

// A theme of one icon, the polish demonstration's mail program's, in place of the desktop's while it lives.
class ThemeIconFileTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(pathTo(u"themes/plain/48x48/apps"_s)));
        QFile index(pathTo(u"themes/plain/index.theme"_s));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Plain\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        QImage mail(48, 48, QImage::Format_ARGB32);
        mail.fill(Qt::darkBlue);
        ASSERT_TRUE(mail.save(pathTo(u"themes/plain/48x48/apps/internet-mail.png"_s)));
        m_paths = QIcon::themeSearchPaths();
        m_theme = QIcon::themeName();
        QIcon::setThemeSearchPaths({pathTo(u"themes"_s)});
        QIcon::setThemeName(u"plain"_s);
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
    }

private:
    QStringList m_paths;
    QString m_theme;
};

// The icon's file in the cache is a pipe no program reads: opening it for writing waits until one does, as a write
// to a stalled disk would. The window's thread goes on meanwhile; the worker's write ends once a reader comes.
TEST_F(ThemeIconFileTest, TheIconIsWrittenToTheCacheOffTheWindowsThread)
{
    const EnvironmentFor cache{{"XDG_CACHE_HOME", pathTo(u"cache"_s)}};
    const QString file = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/icons/internet-mail.png"_s;
    ASSERT_TRUE(file.startsWith(pathTo(u"cache"_s)));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(makeHeldPipe(file));

    std::atomic<int> reader = -1;
    const auto openReader = [&reader, file] {
        if (reader < 0)
            reader = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK);
    };
    auto outcome = std::make_shared<TaskOutcome>();
    QString written;
    std::optional<QCoro::Task<>> writing;
    {
        // A write held on this thread is let go by a reader.
        const EventLoopStall stall(openReader);
        writing.emplace(trackOutcome(keepAnswer(themeIconFile(u"internet-mail"_s), &written), outcome));
        EXPECT_FALSE(stall.released()) << "the window's thread waited " << stall.longestMs() << " ms on the cache";
    }
    openReader();
    ASSERT_GE(reader, 0);
    QByteArray bytes;
    ASSERT_TRUE(waitUntil(
        [&] {
            char chunk[4096];
            for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) > 0;)
                bytes.append(chunk, n);
            return outcome->done;
        },
        30000));
    ::close(reader);
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(written, file);
    EXPECT_TRUE(bytes.startsWith("\x89PNG")) << bytes.size() << " bytes";
}

} // namespace
} // namespace quorvel::test
